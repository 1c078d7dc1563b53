/*
 * Turns a run of form edits into single saves: queueSave() marks the form pending and restarts the
 * timer, whose timeout runs flushSave(), which waits out a save in flight and then calls send().
 * The state and m_inFlight are kept apart, since an edit made during a save moves the state to
 * pending while the request is still out. After a wait the coroutines check that this object still
 * exists before they touch it again. target must be set before a save goes out, because send()
 * calls it without a check.
 */
#include "screens/employee/work_autosave.h"

#include "core/api_types.h"
#include "core/tasks.h"

#include <QTimer>

WorkAutosave::WorkAutosave(WorkService service, QObject *parent)
    : QObject(parent), m_service(service), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDelay);
    connect(m_timer, &QTimer::timeout, this, [this] { startDetached(flushSave(), QStringLiteral("Autosave: ")); });
}

WorkAutosave::~WorkAutosave()
{
    // Waiters resume later, find this object gone and stop.
    m_flightDone.complete();
}

void WorkAutosave::setDelay(std::chrono::milliseconds delay) { m_timer->setInterval(delay); }

void WorkAutosave::setState(SaveState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void WorkAutosave::queueSave()
{
    m_timer->stop();
    // A repeat of pending still repaints: the header follows every edit.
    if (m_state == SaveState::pending)
        emit stateChanged();
    else
        setState(SaveState::pending);
    m_timer->start();
}

void WorkAutosave::cancelTimer() { m_timer->stop(); }

void WorkAutosave::reset()
{
    m_timer->stop();
    // m_inFlight stays set, so an edit made after the reset still waits for the disowned save. A
    // save sent at epoch 0 comes back to find 1 and is dropped.
    ++m_epoch;
    setState(SaveState::idle);
}

std::optional<WorkAutosave::Leftover> WorkAutosave::takeUnsaved()
{
    m_timer->stop();
    if ((m_state != SaveState::pending && m_state != SaveState::failed) || !target)
        return std::nullopt;
    Leftover left{target(), std::nullopt};
    // Not m_flightDone: the destructor completes that one before any answer has come.
    if (m_inFlight)
        left.after = m_answered;
    setState(SaveState::idle);
    return left;
}

QCoro::Task<> WorkAutosave::flushSave()
{
    const auto self = watch(this);
    m_timer->stop();
    if (m_state != SaveState::pending)
        co_return;
    // A loop, since another waiter may have started the next save, and a newer edit set pending
    // again, before this one resumes.
    while (m_inFlight) {
        PendingResult done = m_flightDone;
        co_await done.wait();
        if (!alive(self) || m_state != SaveState::pending)
            co_return;
    }
    co_await send();
}

QCoro::Task<> WorkAutosave::flushUnsaved()
{
    if (m_state == SaveState::failed)
        setState(SaveState::pending);
    co_await flushSave();
}

QCoro::Task<> WorkAutosave::flushPending()
{
    const auto self = watch(this);
    while (m_inFlight) {
        PendingResult done = m_flightDone;
        co_await done.wait();
        if (!alive(self))
            co_return;
    }
    co_await flushUnsaved();
}

QCoro::Task<> WorkAutosave::send()
{
    const auto self = watch(this);
    setState(SaveState::saving);
    m_inFlight = true;
    m_flightDone = PendingResult();
    m_answered = PendingResult();
    // Local copies, since this object and its members may be gone when the answer comes.
    PendingResult done = m_flightDone;
    PendingResult answered = m_answered;
    const quint64 epoch = m_epoch;
    const Target t = target();

    JsonValue reply;
    std::optional<QString> error;
    try {
        auto request = m_service.save(t.extra, t.body);
        reply = co_await std::move(request);
    } catch (const ApiException &e) {
        error = e.message;
    } catch (...) {
        // Transport errors the client lets through end the save like any other failure.
        error = currentExceptionText();
    }
    answered.complete();
    if (!alive(self)) {
        done.complete();
        co_return;
    }
    // Cleared before done completes, or the waiters would find a save still in flight.
    m_inFlight = false;
    if (epoch != m_epoch) {
        // Reset meanwhile (check-out, a stop of extra time, another session shown): what
        // that produced stands.
    } else if (error) {
        setState(SaveState::failed);
        if (failed)
            failed(*error);
    } else {
        if (reply.is_object() && !reply.empty() && apply)
            apply(t.extra, std::move(reply));
        // An edit made during the save has set pending; saved must not cover it, because
        // flushSave() sends only from pending.
        if (alive(self) && m_state == SaveState::saving)
            setState(SaveState::saved);
    }
    done.complete();
}

QString WorkAutosave::label(SaveState state)
{
    switch (state) {
    case SaveState::idle:
        return QStringLiteral("Saves automatically");
    case SaveState::pending:
    case SaveState::saving:
        return QStringLiteral("Saving...");
    case SaveState::saved:
        return QStringLiteral("All changes saved");
    case SaveState::failed:
        return QStringLiteral("Not saved. Change something to try again.");
    }
    return QString();
}
