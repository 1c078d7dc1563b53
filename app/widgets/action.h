#pragma once
#include "widgets/guard.h"

#include <QObject>
#include <QPointer>
#include <optional>

// The one way a screen runs a server action: at most one run per mark at a time, the
// service's refusal shown (as a message, or handed to a form's error sink) and the success
// text shown, all while the screen is still mounted. guard() is the core; Action adds the
// mark, which lives on an owner as a dynamic property, so controls rebuilt meanwhile (a
// reload, an autosave's reply) still refuse a second press.
//
//   // in a coroutine function taking its inputs by value:
//   const Action::Job send = [team = ctx.services->team, id] { return team.resetPassword(id); };
//   auto run = Action::run(self, Action::Busy{screen, "qv_x_busy"}, send, QStringLiteral("Saved"));
//   const std::optional<JsonValue> reply = co_await std::move(run);
//   if (!alive(self) || !reply)
//       co_return;
namespace Action {

using Job = std::function<QCoro::Task<JsonValue>()>;
// A job whose reply nobody reads: its run answers whether it went through.
using Send = std::function<QCoro::Task<>()>;

// Where a run is marked: `flag` on `owner`; no owner, no mark.
struct Busy {
    QObject *owner = nullptr;
    const char *flag = nullptr;
};

// Marks a run on `owner` for as long as it lives.
class Mark {
public:
    Mark(QObject &owner, const char *flag);
    ~Mark();
    Mark(const Mark &) = delete;
    Mark &operator=(const Mark &) = delete;
    static bool isSet(const QObject &owner, const char *flag);

private:
    QPointer<QObject> m_owner;
    const char *m_flag;
};

// For a run that marks nothing (the caller holds a Mark over a longer flow, or none is needed).
inline constexpr Busy unmarked{};

inline bool isRunning(Busy busy) { return busy.owner && Mark::isSet(*busy.owner, busy.flag); }

// guard()'s answer for `job`: nothing (false for a Task<> job) when it failed with an
// ApiException, or was refused at once because `busy` is marked. `job` must outlive the run:
// pass a named object (g++ 12 destroys a std::function made inside a co_await expression
// twice, so the runner holds only a reference).
template <typename F>
auto run(QWidget *context, Busy busy, const F &job, QString success = QString(), GuardErrorSink onError = {})
    -> QCoro::Task<typename GuardDetail::Result<GuardDetail::ActionValue<const F>>::type>
{
    using Answer = typename GuardDetail::Result<GuardDetail::ActionValue<const F>>::type;
    if (isRunning(busy))
        co_return Answer{};
    std::optional<Mark> mark;
    if (busy.owner)
        mark.emplace(*busy.owner, busy.flag);
    // Holds only a reference, so guard's copies of it need no destruction.
    const auto call = [&job]() { return job(); };
    auto guarded = guard(context, call, std::move(success), std::move(onError));
    co_return co_await std::move(guarded);
}

} // namespace Action
