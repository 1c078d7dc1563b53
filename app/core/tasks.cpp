#include "core/tasks.h"

#include "core/api.h"

#include <QDebug>
#include <QVariant>
#include <exception>

namespace {
QCoro::Task<> runLogged(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        qDebug().noquote() << what + currentExceptionText();
    }
}
} // namespace

QCoro::Task<std::vector<JsonValue>> awaitAll(std::vector<QCoro::Task<JsonValue>> tasks)
{
    std::vector<JsonValue> results;
    results.reserve(tasks.size());
    std::exception_ptr first;
    for (QCoro::Task<JsonValue> &task : tasks) {
        try {
            JsonValue result = co_await std::move(task);
            results.push_back(std::move(result));
        } catch (...) {
            if (!first)
                first = std::current_exception();
            results.emplace_back();
        }
    }
    if (first)
        std::rethrow_exception(first);
    co_return results;
}

void startDetached(QCoro::Task<> task, const QString &what)
{
    // The wrapper runs to its first suspension now and frees itself when it finishes.
    runLogged(std::move(task), what);
}

QString currentExceptionText()
{
    try {
        throw;
    } catch (const ApiException &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception: unknown error");
    }
}

namespace {
constexpr const char *kGone = "_qv_unmounted";
} // namespace

void markGone(QObject *object)
{
    if (object)
        object->setProperty(kGone, true);
}

bool markedGone(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o->property(kGone).toBool())
            return true;
    }
    return false;
}
