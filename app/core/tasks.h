#pragma once
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

#include "core/json_value.h"

#include <memory>
#include <type_traits>
#include <vector>

class QWidget;

// Starts a coroutine without waiting for it. An exception escaping a detached task would be
// lost, so every one is caught here and written as a debug line prefixed with `what`
// (for example "Office network: "). Messages never carry secrets: ApiException texts are
// the server's display messages.
void startDetached(QCoro::Task<> task, const QString &what = QString());

// The results of requests that were started together (a task runs from its call), in their
// order. Every task is awaited even after one fails, so none is left running unowned; the
// first failure is then rethrown.
QCoro::Task<std::vector<JsonValue>> awaitAll(std::vector<QCoro::Task<JsonValue>> tasks);

// The text form of the exception currently being handled ("Exception: ..." for the app's
// own plain errors). Call only inside a catch block.
QString currentExceptionText();

// "Still there after an await", spelled one way: `const auto self = watch(this);` before the
// first co_await, `if (!alive(self)) co_return;` after each one, before touching members.
//
// Owners whose destructor resumes its own waiters (they run before ~QObject clears a
// QPointer) hold a Lifeline, end it first thing in the destructor and hand out its watches.
class Lifeline {
public:
    class Watch {
    public:
        bool alive() const { return m_flag && *m_flag; }

    private:
        friend class Lifeline;
        explicit Watch(std::shared_ptr<const bool> flag) : m_flag(std::move(flag)) {}
        std::shared_ptr<const bool> m_flag;
    };

    Lifeline() = default;
    Lifeline(const Lifeline &) = delete;
    Lifeline &operator=(const Lifeline &) = delete;
    ~Lifeline() { end(); }

    void end() { *m_flag = false; }
    Watch watch() const { return Watch(m_flag); }

private:
    std::shared_ptr<bool> m_flag = std::make_shared<bool>(true);
};

// Whoever takes an object off screen for good before deleting it later (a popped page, a
// closed overlay) marks it; `object` and everything under it then count as gone. Core keeps
// the mark itself, so `alive()` needs nothing from the layers above it.
void markGone(QObject *object);
// True when `object` or one of its parents carries the mark.
bool markedGone(const QObject *object);

template <class T>
    requires std::is_base_of_v<QObject, T>
QPointer<T> watch(T *object)
{
    return QPointer<T>(object);
}

inline Lifeline::Watch watch(const Lifeline &lifeline) { return lifeline.watch(); }

// A widget also counts as gone once it, or a page or overlay holding it, has been popped or
// closed (it is deleted later): nothing may be shown through it any more.
template <class T>
bool alive(const QPointer<T> &self)
{
    if (self.isNull())
        return false;
    if constexpr (std::is_base_of_v<QWidget, T>)
        return !markedGone(self.data());
    else
        return true;
}

inline bool alive(const Lifeline::Watch &watch) { return watch.alive(); }
