#pragma once
#include "screens/employee/today_card.h"

#include <QString>
#include <QStringList>
#include <optional>

class BusyButton;
class ClockText;
class AppCard;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Extra time after the office day, or work from home without an office check-in: the running
// clock with its stop button, or the start button, and today's finished sessions.
class ExtraCard : public KeyedTodayCard {
    Q_OBJECT
public:
    explicit ExtraCard(TodayScreen &screen, QWidget *parent = nullptr);
    void tick() override;

    QString title() const;
    QString subtitle() const;
    QString intro() const;
    QString note() const;
    QString clockText() const;
    QStringList sessionLines() const { return m_sessionLines; }
    QPushButton *recheckButton() const { return m_recheck; }
    BusyButton *startButton() const { return m_start; }
    BusyButton *stopButton() const { return m_stop; }

private:
    void rebuild(const QString &key) override;
    QString structureKey() const override;

    AppCard *m_card;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_intro = nullptr;
    QLabel *m_note = nullptr;
    ClockText *m_clock = nullptr;
    QStringList m_sessionLines;
    QPushButton *m_recheck = nullptr;
    BusyButton *m_start = nullptr;
    BusyButton *m_stop = nullptr;
};

namespace ExtraTime {

// Why office check-in is not offered on this computer; none when it is, or when it does not
// matter.
std::optional<QString> placeNote(const TodayScreen &screen);
// "Check again" is offered: the office check is on, this computer may check in, and there is
// no check-in yet.
bool canRecheck(const TodayScreen &screen);
QCoro::Task<> recheckNetwork(TodayScreen &screen);
QCoro::Task<> start(TodayScreen &screen);
QCoro::Task<> stop(TodayScreen &screen);

} // namespace ExtraTime
