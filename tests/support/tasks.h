#pragma once
// Running a coroutine from a test: start it detached and look at how it ended later, or run
// it to its end with the event loop turning.
//
//   const auto saving = launch(form->save());       // drive the dialogs it opens, then
//   QTRY_VERIFY(saving->finished);
//   const Ended end = finish(session.logout());     // or wait for it at once
//   QVERIFY(end.ok());
//   QCOMPARE(finish(api.get("/me")).value, ...);   // a task's value, when it gave one
#include "core/api.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTest>
#include <memory>
#include <optional>
#include <type_traits>

template <typename T>
struct OutcomeValue {
    std::optional<T> value; // what the task gave; empty while running or when it threw
};
template <>
struct OutcomeValue<void> {};

// How a task ended.
template <typename T = void>
struct Outcome : OutcomeValue<T> {
    bool finished = false;                // it returned or threw
    std::optional<ApiException> apiError; // it threw this
    bool otherError = false;              // it threw something that is not an ApiException
    QString error;                        // the text of whatever it threw

    bool threw() const { return apiError || otherError; }
    // Ended without throwing.
    bool ok() const { return finished && !threw(); }
};
using Ended = Outcome<>;

namespace tasks_detail {
// A plain function, not a lambda: a coroutine lambda's captures would not outlive its first
// suspension.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out->value = co_await std::move(task);
    } catch (const ApiException &e) {
        out->apiError = e;
        out->error = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        out->otherError = true;
        out->error = QString::fromUtf8(e.what());
    } catch (...) {
        out->otherError = true;
        out->error = QStringLiteral("(not a std::exception)");
    }
    out->finished = true;
}
} // namespace tasks_detail

// Starts `task` now; the outcome fills in when it ends.
template <typename T>
std::shared_ptr<Outcome<T>> launch(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    tasks_detail::collect(std::move(task), out);
    return out;
}

// Runs `task` to its end (processing events) and says how it ended; `finished` stays false
// when it did not end within `timeoutMs`.
template <typename T>
Outcome<T> finish(QCoro::Task<T> task, int timeoutMs = 10000)
{
    const auto out = launch(std::move(task));
    (void)QTest::qWaitFor([&] { return out->finished; }, timeoutMs);
    return *out;
}
