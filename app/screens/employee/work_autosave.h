#pragma once
#include "core/json_value.h"
#include "core/services/work.h"
#include "widgets/navigator.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

class QTimer;

// Where the day's work form stands with the web service.
enum class SaveState {
    idle,    // nothing edited since the screen opened, the last check-out or stop of extra time
    pending, // an edit waits for the quiet period to end
    saving,  // a save is in flight
    saved,   // the last save succeeded and nothing was edited since
    failed,  // the last save failed
};

// The autosave of the day's work: every edit restarts a short quiet period, after which the
// whole form goes out in one PUT.
//
// One PUT at a time: an edit made while a save is in flight waits for that save's answer and
// is sent after it, so answers can never arrive out of order. Every failure ends in `failed`
// with its message (never stuck at `saving`), and a successful answer whose data is empty or
// not an object changes nothing in the day. reset() disowns a save in flight: its answer,
// good or bad, changes neither the day nor the state.
class WorkAutosave : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay{900};

    // What a save sends, decided when it goes out.
    struct Target {
        bool extra = false; // the extra session, else the office day
        JsonValue body;
    };

    explicit WorkAutosave(WorkService service, QObject *parent = nullptr);
    ~WorkAutosave() override;

    // The screen's side, all required before the first save.
    std::function<Target()> target;
    // A successful answer that is a non-empty object, for the target it was sent to.
    std::function<void(bool extra, JsonValue reply)> apply;
    // The failure's message, to show.
    std::function<void(const QString &message)> failed;

    SaveState state() const { return m_state; }
    // Pending or saving: the periodic reload waits.
    bool isBusy() const { return m_state == SaveState::pending || m_state == SaveState::saving; }
    // Busy or failed: the form holds values that the web service does not have, so a refill
    // from the day must not replace them.
    bool holdsUnsaved() const { return isBusy() || m_state == SaveState::failed; }
    bool inFlight() const { return m_inFlight; }

    // After every edit: pending, and the quiet period starts again.
    void queueSave();
    // Sends the form when an edit is pending; completes when that save has been answered, or
    // at once when nothing is pending. A pending edit behind a save in flight goes out after it.
    QCoro::Task<> flushSave();
    // As flushSave, and values whose last save failed go out too (the app paused).
    QCoro::Task<> flushUnsaved();
    // As flushUnsaved, but also waits for a save already in flight: when it completes, the web
    // service has answered every edit made so far. Used before the token goes away.
    QCoro::Task<> flushPending();
    // The form's values are done with: after check-out or a stop of extra time, whose requests
    // carried them, or when the session they belong to is no longer the one shown. Idle, no
    // timer, and the answer of a save in flight is dropped.
    void reset();
    void cancelTimer();

    // What is left to send when this object goes: the values (pending or failed) and, when a
    // save is in flight, its answer to wait for first.
    struct Leftover {
        Target target;
        std::optional<PendingResult> after;
    };
    // Takes unsaved values out of the pipeline (timer stopped, state idle) for a sender that
    // outlives this object; none when nothing is unsaved.
    std::optional<Leftover> takeUnsaved();

    void setDelay(std::chrono::milliseconds delay);

    // The card header's texts: "Saves automatically", "Saving...", ...
    static QString label(SaveState state);
    QString label() const { return label(m_state); }

signals:
    void stateChanged();

private:
    void setState(SaveState state);
    QCoro::Task<> send();

    WorkService m_service;
    QTimer *m_timer;
    SaveState m_state = SaveState::idle;
    bool m_inFlight = false;
    // Raised by reset(): a save sent under an older value has lost its say.
    quint64 m_epoch = 0;
    // Completes when the save in flight has been answered (or this object goes).
    PendingResult m_flightDone;
    // Completes only when the save in flight has been answered.
    PendingResult m_answered;
};
