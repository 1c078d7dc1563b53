#pragma once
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

// What the daily review reads out of one GET /admin/daily reply, as plain functions, so the
// page and its tests agree on every line it writes.
namespace DailyReview {

// Today in India time, "yyyy-MM-dd".
QString today();
// `date` moved by `days` whole days (an unreadable `date` counts as today); a step forward that
// would pass today gives nothing.
std::optional<QString> stepped(const QString &date, int days);
// "Today, 3 Jun" for today, else the long form of the day.
QString dayTitle(const QString &date);

struct People {
    QList<JsonValue> content; // checked in, reply order
    QList<JsonValue> reports; // checked in, reply order
    // Both lists' entries without a check-in who did not work from home that day (status
    // "wfh", or a work-from-home session of theirs among the day's sessions), by name (code
    // units).
    QList<JsonValue> notIn;
};
People people(const JsonValue &data);

// The names under `reports.missing` as texts; anything but a list reads as no names.
QStringList missingNames(const JsonValue &data);
// "1 person", "2 people"; "Everyone came in" for none.
QString notInLine(qsizetype count);

struct Tile {
    QString label;
    QString value;
    QString unit;
    QString caption;
};
// The "Not in" tile counts the Not in list itself, and its line the people on leave in it.
QList<Tile> tiles(const JsonValue &data);

// The line under a report card's head when the report is not in: empty when it is.
QString reportWarning(const JsonValue &person);
// A session's "9:00 AM to now · Extra time".
QString sessionLine(const JsonValue &session);

} // namespace DailyReview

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
