#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace GuardDetail {
template <typename T>
struct Result {
    using type = std::optional<T>;
};
// An action without a value: true when it succeeded.
template <>
struct Result<void> {
    using type = bool;
};
template <typename F>
using ActionValue = typename std::invoke_result_t<F &>::value_type;

template <typename T>
bool isNothing(const T &) { return false; }
inline bool isNothing(const JsonValue &value) { return value.is_null(); }

// Shows `text` through `context` when it still exists and was not popped or closed.
void report(const QPointer<QWidget> &context, const QString &text, bool error);
bool mounted(const QPointer<QWidget> &context);
} // namespace GuardDetail

// Where an ApiException goes instead of the error message (a form's own error box).
using GuardErrorSink = std::function<void(const ApiException &)>;

// Runs one server action for a screen and tells the user how it went.
// - Success: shows `success` (when not empty) as a message, if `context` is still mounted, and
//   gives the action's value. A JsonValue action that succeeds with null gives nothing, like a
//   failure; only the message tells the user which it was.
// - ApiException (also one thrown as the action starts): shows its message as an error, if
//   `context` is still mounted, and gives nothing. No retry, no log line.
// - Any other error: shows nothing and reaches the caller unchanged.
// The answer is std::optional<T> for an action giving T; for an action without a value it is
// true on success and false after an ApiException.
// With `onError`, an ApiException is handed to it (while `context` is mounted) instead.
// `context` is watched, never touched once it is deleted; the action is kept in this task's
// frame until it ends, so it may capture what it needs by value.
// Screens run their actions through Action::run (widgets/action.h), which adds the busy mark.
template <typename F>
auto guard(QWidget *context, F action, QString success = QString(), GuardErrorSink onError = {})
    -> QCoro::Task<typename GuardDetail::Result<GuardDetail::ActionValue<F>>::type>
{
    using T = GuardDetail::ActionValue<F>;
    QPointer<QWidget> watched = context;
    std::optional<ApiException> failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await action();
        } catch (const ApiException &e) {
            failure = e;
        }
        if (failure) {
            if (onError) {
                if (GuardDetail::mounted(watched))
                    onError(*failure);
            } else {
                GuardDetail::report(watched, failure->message, true);
            }
            co_return false;
        }
        if (!success.isEmpty())
            GuardDetail::report(watched, success, false);
        co_return true;
    } else {
        std::optional<T> value;
        try {
            value.emplace(co_await action());
        } catch (const ApiException &e) {
            failure = e;
        }
        if (failure) {
            if (onError) {
                if (GuardDetail::mounted(watched))
                    onError(*failure);
            } else {
                GuardDetail::report(watched, failure->message, true);
            }
            co_return std::nullopt;
        }
        if (!success.isEmpty())
            GuardDetail::report(watched, success, false);
        if (GuardDetail::isNothing(*value))
            co_return std::nullopt;
        co_return value;
    }
}
