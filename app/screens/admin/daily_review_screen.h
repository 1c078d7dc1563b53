#pragma once
#include "core/daily_review.h"
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class AppContext;
class Loader;
class QPushButton;
class QVBoxLayout;

// One calendar day across the company: tiles, the content mix, who is not in, one card per
// content maker and report writer, and the extra-time sessions. Only the shown day is state;
// each day gets a loader of its own, so a reply for a day no longer shown lands nowhere.
class DailyReviewScreen : public QWidget {
    Q_OBJECT
public:
    // `date` is "yyyy-MM-dd"; without it the page opens on today in India time.
    explicit DailyReviewScreen(AppContext &ctx, std::optional<QString> date = std::nullopt, QWidget *parent = nullptr);

    QString date() const { return m_date; }
    Loader *loader() const { return m_loader; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *dayButton() const { return m_day; }
    QPushButton *nextButton() const { return m_next; }

    // Shows `date` and loads it afresh; the same day does nothing.
    void setDate(const QString &date);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void step(int days);
    void placeLoader();
    void refreshBar();
    QWidget *build(const JsonValue &data);
    void openPerson(qint64 userId);
    QCoro::Task<> choose();

    AppContext &m_ctx;
    QString m_date;
    QVBoxLayout *m_column;
    QPushButton *m_previous;
    QPushButton *m_day;
    QPushButton *m_next;
    QPointer<Loader> m_loader;
};
