// The Windows store: one file in the storage folder, a JSON object of text values protected
// for the signed-in user (platform/secure_file.h). Every call reads or rewrites the whole
// file, so the calls run one at a time on a private single-thread pool, in the order asked;
// the UI thread only awaits, and never longer than a limit: a job that does not answer (a file
// held by another program, a stuck DPAPI call) gives its caller the empty or failed answer and
// a debug line, so no start-up waits on it.
#include "core/secure_store.h"

#ifdef Q_OS_WIN

#include "core/preferences.h"
#include "platform/secure_file.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

void wipe(std::string &text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

struct FileOutcome {
    bool ok = false;
    std::optional<QString> value;
    QString error;
};

FileOutcome fileRead(std::string path, std::string key)
{
    FileOutcome out;
    std::string error;
    std::optional<std::string> value = platform::SecureFile(std::move(path)).read(key, &error);
    out.ok = error.empty();
    out.error = QString::fromStdString(error);
    if (value) {
        out.value = QString::fromStdString(*value);
        wipe(*value);
    }
    return out;
}

FileOutcome fileWrite(std::string path, std::string key, std::string value)
{
    const platform::SecureFileResult result = platform::SecureFile(std::move(path)).write(key, value);
    wipe(value);
    return FileOutcome{result.ok, std::nullopt, QString::fromStdString(result.error)};
}

FileOutcome fileRemove(std::string path, std::string key)
{
    const platform::SecureFileResult result = platform::SecureFile(std::move(path)).remove(key);
    return FileOutcome{result.ok, std::nullopt, QString::fromStdString(result.error)};
}

constexpr std::chrono::milliseconds kJobLimit{10000};

// The job's outcome, or a failed one once it has taken longer than the limit (it still runs,
// and what it returns is dropped with its future).
QCoro::Task<FileOutcome> within(QFuture<FileOutcome> job)
{
    QFutureWatcher<FileOutcome> watcher;
    watcher.setFuture(job);
    const auto finished = co_await qCoro(&watcher, &QFutureWatcherBase::finished, kJobLimit);
    if (!finished) {
        FileOutcome late;
        late.error = QStringLiteral("the secure file gave no answer within %1 ms").arg(kJobLimit.count());
        co_return late;
    }
    co_return watcher.future().result();
}

struct FileState {
    FileState() { pool.setMaxThreadCount(1); }
    QThreadPool pool;
};

class FileSecureStore : public SecureStore {
public:
    explicit FileSecureStore(QString path) : m_path(std::move(path)) {}

    QCoro::Task<Lookup> lookup(const QString &keyArg) override
    {
        const QString key = keyArg;
        const auto state = m_state;
        auto job = QtConcurrent::run(&state->pool, fileRead, m_path.toStdString(), key.toStdString());
        auto waited = within(std::move(job));
        const FileOutcome out = co_await std::move(waited);
        if (!out.ok)
            qDebug().noquote() << QStringLiteral("Secure store: \"%1\" could not be read: %2").arg(key, out.error);
        co_return answer(out.value, out.ok);
    }

    QCoro::Task<bool> write(const QString &keyArg, const QString &valueArg) override
    {
        const QString key = keyArg;
        std::string value = valueArg.toStdString();
        const auto state = m_state;
        auto job = QtConcurrent::run(&state->pool, fileWrite, m_path.toStdString(), key.toStdString(), std::move(value));
        auto waited = within(std::move(job));
        const FileOutcome out = co_await std::move(waited);
        if (!out.ok)
            qDebug().noquote() << QStringLiteral("Secure store: \"%1\" could not be stored: %2").arg(key, out.error);
        co_return out.ok;
    }

    QCoro::Task<bool> remove(const QString &keyArg) override
    {
        const QString key = keyArg;
        const auto state = m_state;
        auto job = QtConcurrent::run(&state->pool, fileRemove, m_path.toStdString(), key.toStdString());
        auto waited = within(std::move(job));
        const FileOutcome out = co_await std::move(waited);
        if (!out.ok)
            qDebug().noquote() << QStringLiteral("Secure store: \"%1\" could not be removed: %2").arg(key, out.error);
        co_return out.ok;
    }

private:
    QString m_path;
    // Shared with the jobs in flight, so a store that goes first leaves them a live pool.
    std::shared_ptr<FileState> m_state = std::make_shared<FileState>();
};

} // namespace

std::unique_ptr<SecureStore> makeFileSecureStore(const QString &path)
{
    return std::make_unique<FileSecureStore>(path);
}

std::unique_ptr<SecureStore> makeDefaultFileSecureStore()
{
    return makeFileSecureStore(Preferences::storageFolder() + QStringLiteral("/secure_store.dat"));
}

#endif
