#pragma once
#include "core/json_value.h"

#include <QDateTime>
#include <QObject>
#include <QCoro/QCoroTask>
#include <optional>

class AppContext;

// The employee's day as the web service last told it, with the action replies written in,
// and what the cards derive from it. It holds no widgets: the screen runs the loads (its
// loader shows the spinner and the failure) and hands every reply to apply().
//
// Loads may overlap and only the newest started one counts; its reply is dropped when a
// write was applied after it started, so a slow load never undoes a check-in or refills the
// form with older values.
class TodayState : public QObject {
    Q_OBJECT
public:
    explicit TodayState(AppContext &ctx, QObject *parent = nullptr);

    // The last day loaded (action replies written in); null before the first success.
    const JsonValue *today() const { return m_today ? &*m_today : nullptr; }
    // The web service's clock minus this computer's, from the last reply that carried one.
    qint64 clockOffsetMs() const { return m_clockOffsetMs; }
    // This computer's clock corrected by the offset.
    QDateTime now() const;

    const JsonValue *attendance() const;
    const JsonValue &extra() const;
    const JsonValue *extraOpen() const;
    bool officeRunning() const;
    const JsonValue *session() const;
    bool sessionIsExtra() const;
    bool isReport() const;
    bool locationOn() const;
    const JsonValue &officeRules() const;
    bool pcAtOffice() const;
    bool hasCheckIn() const;
    qint64 workedSeconds() const;
    qint64 extraSeconds() const;
    int maxFiles() const;
    // The form's key of the running session ("o"/"x" + id), none without one.
    std::optional<QString> sessionKey() const;

    bool showOfficeCard() const;
    bool showExtraCard() const;
    bool showNotComing() const;
    // The calendar items shown as banners: the day's, or "Weekly off" on a weekly off that
    // has none. An empty array without a day.
    JsonValue banners() const;

    // One load: an office-network read (unforced), then GET /today. Call it for the newest
    // load only: a write applied after this start makes the reply stale.
    QCoro::Task<JsonValue> fetch();
    // The newest load's reply; false, and nothing changes, when it is stale.
    bool apply(const JsonValue &day);

    // Writes of action replies. Each is applied only with a day loaded; once applied, loads
    // that started before it are dropped when they answer.
    // Check-in, break start and end, check-out: the attendance; then the tracker syncs.
    void setAttendance(JsonValue attendance);
    // A photo reply: the open extra session while that runs, else the attendance.
    void setSession(JsonValue session);
    // Start and stop of extra time: the whole extra block.
    void setExtra(JsonValue extra);
    // Not coming in: the whole day.
    void setToday(JsonValue today);
    // A save's answer: the record of the session it was sent for.
    void setSaved(bool extraSession, JsonValue record);

signals:
    // A reply was taken, just before changed(): the form refills from it before the cards
    // read it.
    void loaded();
    // After every change of the day.
    void changed();

private:
    void wrote();

    AppContext &m_ctx;
    std::optional<JsonValue> m_today;
    qint64 m_clockOffsetMs = 0;
    // Raised by every applied write; the newest load remembers it when it starts.
    quint64 m_writeGeneration = 0;
    quint64 m_loadStartGeneration = 0;
};
