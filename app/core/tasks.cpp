#include "core/tasks.h"

#include "core/api.h"

#include <QDebug>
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
