#pragma once
#include "core/json_value.h"
#include "screens/employee/today_card.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class BusyButton;
class ClockText;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ProgressRing;

// The office day at the top of the today screen, always dark: not started (why, and whether
// check-in is possible now), working (ring with the live worked time, chips, break and
// check-out) or closed (the day's result and figures).
class HeroCard : public KeyedTodayCard {
    Q_OBJECT
public:
    enum class Face { notStarted, working, closed };

    explicit HeroCard(TodayScreen &screen, QWidget *parent = nullptr);
    void tick() override;

    Face face() const { return m_face; }
    // What the card shows now, for checks: the title (or the ring's state line while working),
    // the line below it, chips, notes and stats as "label: value".
    QString title() const;
    QString line() const;
    QStringList chips() const;
    QStringList notes() const;
    QStringList stats() const;
    QString clockText() const;
    QString targetText() const;
    double progress() const;
    BusyButton *checkInButton() const { return m_checkIn; }
    QPushButton *breakButton() const { return m_break; }
    BusyButton *checkOutButton() const { return m_checkOut; }
    QPushButton *correctionButton() const { return m_correction; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild(const QString &key) override;
    QString structureKey() const override;
    void buildNotStarted();
    void buildWorking();
    void buildClosed();
    void updateBreakButton();

    Face m_face = Face::notStarted;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_outer;
    QLabel *m_title = nullptr;
    QLabel *m_line = nullptr;
    ClockText *m_clock = nullptr;
    QLabel *m_target = nullptr;
    std::optional<bool> m_targetExtra; // whether the target line shows extra time, once set
    ProgressRing *m_ring = nullptr;
    QStringList m_chips;
    QStringList m_notes;
    QStringList m_stats;
    BusyButton *m_checkIn = nullptr;
    QPushButton *m_break = nullptr;
    BusyButton *m_checkOut = nullptr;
    std::function<QCoro::Task<>()> m_checkOutAction;
    QPushButton *m_correction = nullptr;
};
