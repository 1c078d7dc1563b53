/*
 * Saves a document by writing a temporary in the target's directory and renaming it over the
 * target, so a reader finds either the old file or the whole new one. start() forks a child that
 * runs writeFile(); the child's exit closes a pipe, whose notifier calls reap() in the parent,
 * while wait() calls reap() directly. reap() collects the exit status, clears the running state
 * and emits finished(). writeNow() uses writeFile() without a fork, and off Unix it goes through
 * QSaveFile.
 */
#include "snapshot_saver.h"

#include "data_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <ostream>
#include <sstream>
#include <streambuf>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// A stream onto a file descriptor with a large buffer, so that the document is written as it
// is serialised instead of first becoming one string of hundreds of megabytes.
class FdBuffer : public std::streambuf {
public:
    explicit FdBuffer(int fd) : m_fd(fd), m_buffer(1 << 20) { setp(m_buffer.data(), m_buffer.data() + m_buffer.size()); }
    bool failed() const { return m_failed; }

protected:
    // Called when the buffer is full: it is written out first, then `ch` becomes the first
    // character of the emptied buffer. An eof `ch` asks for the drain alone.
    int_type overflow(int_type ch) override
    {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        const char *at = pbase();
        // write() may take just a part of the bytes, so the loop goes on from where it stopped,
        // and an interrupted call is repeated. After a failure the loop is skipped and later
        // output is dropped.
        while (!m_failed && at < pptr()) {
            const ssize_t n = ::write(m_fd, at, size_t(pptr() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_failed = true;
            else
                at += n;
        }
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return !m_failed;
    }

    int m_fd;
    std::vector<char> m_buffer;
    bool m_failed = false;
};

QByteArray temporaryFor(const QString &path, long long pid)
{
    // Hidden, and named by the writing process, so that two writers never share one.
    const QFileInfo info(path);
    return QFile::encodeName(info.absoluteDir().filePath(QStringLiteral(".%1.saving-%2").arg(info.fileName()).arg(pid)));
}

// Everything here runs in the forked child as well: plain system calls and the serialiser only.
bool writeFile(const JsonValue &doc, const DataFile::Days *days, const QByteArray &target, const QByteArray &temporary,
               int *failure)
{
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *failure = errno;
        return false;
    }
    FdBuffer buffer(fd);
    {
        std::ostream out(&buffer);
        DataFile::write(doc, out, days);
        out.flush();
    }
    // The bytes are synced before the rename below; renamed first, a crash could leave the
    // target's name on an incomplete file.
    bool ok = !buffer.failed() && ::fsync(fd) == 0;
    *failure = ok ? 0 : errno;
    // close() stands first in the expression so that the descriptor is closed after a failure too.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        *failure = errno;
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}
#endif

} // namespace

SnapshotSaver::SnapshotSaver(QObject *parent) : QObject(parent) {}

SnapshotSaver::~SnapshotSaver() { wait(); }

bool SnapshotSaver::writeNow(const JsonValue &doc, const QString &path, QString *error, const DataFile::Days *days)
{
#ifdef Q_OS_UNIX
    int failure = 0;
    if (writeFile(doc, days, QFile::encodeName(path), temporaryFor(path, ::getpid()), &failure))
        return true;
    *error = QString::fromLocal8Bit(std::strerror(failure));
    return false;
#else
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    std::ostringstream out;
    DataFile::write(doc, out, days);
    const std::string bytes = std::move(out).str();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
#endif
}

bool SnapshotSaver::start(const JsonValue &doc, const QString &path, QString *error, const DataFile::Days *days)
{
    if (running()) {
        *error = QStringLiteral("a save is still running");
        return false;
    }
#ifdef Q_OS_UNIX
    const QByteArray target = QFile::encodeName(path);
    const QByteArray directory = QFile::encodeName(QFileInfo(path).absolutePath()) + '/';
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        // The child keeps only the pipe's writing end (closed by its end) and the standard
        // streams: a listening socket or a connection kept open here would outlive the
        // service's own closing of it.
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        // Everything from 3 up but this descriptor is closed: with 7 as the writing end, 3 to 6 go
        // in the first loop and 8 upward after it.
        const int keep = fds[1];
        for (int fd = 3; fd < keep; ++fd)
            ::close(fd);
#ifdef SYS_close_range
        if (::syscall(SYS_close_range, unsigned(keep + 1), ~0u, 0u) != 0)
#endif
            for (long fd = keep + 1, last = ::sysconf(_SC_OPEN_MAX); fd < last; ++fd)
                ::close(int(fd));
        // Must match temporaryFor() for this process id, as reap() uses that name to remove what a
        // killed child left: state.json and process 4321 give .state.json.saving-4321.
        const QByteArray temporary = directory + '.' + name + ".saving-" + QByteArray::number(::getpid());
        int failure = 0;
        ::_exit(writeFile(doc, days, target, temporary, &failure) ? 0 : 1);
    }
    ::close(fds[1]);
    m_child = child;
    m_pipe = fds[0];
    m_path = path;
    // Nothing is sent through the pipe. With the parent's writing end closed, the child's is the
    // last one, so its exit makes the pipe readable as end of file.
    m_notifier = new QSocketNotifier(qintptr(m_pipe), QSocketNotifier::Read, this);
    // The blocking wait is brief here: the child's descriptors close during its exit, just before
    // waitpid() can collect it.
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { reap(true); });
    return true;
#else
    const bool ok = writeNow(doc, path, error, days);
    emit finished(ok);
    return ok;
#endif
}

bool SnapshotSaver::wait()
{
    if (!running())
        return true;
    bool ok = false;
    // reap(true) emits finished() before it returns, so the reference to the local `ok` is used
    // while it lives, and the single shot then removes the connection.
    connect(this, &SnapshotSaver::finished, this, [&ok](bool done) { ok = done; }, Qt::SingleShotConnection);
    reap(true);
    return ok;
}

void SnapshotSaver::reap(bool block)
{
#ifdef Q_OS_UNIX
    if (!running())
        return;
    int status = 0;
    pid_t done = 0;
    do
        done = ::waitpid(pid_t(m_child), &status, block ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_pipe);
    m_pipe = -1;
    const bool ok = done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A writer that was killed leaves its temporary behind.
    if (!ok)
        ::unlink(temporaryFor(m_path, m_child).constData());
    // Cleared before the signal, so that a slot sees running() false and may start the next save,
    // but after the temporary's name was made from it.
    m_child = 0;
    emit finished(ok);
#else
    Q_UNUSED(block);
#endif
}
