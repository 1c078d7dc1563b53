#include "drive_script.h"

#include "desktop/desktop_shell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMutex>
#include <QSystemTrayIcon>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr int kTickMs = 50;

// The first shown widget of that object name in any top-level window (dialogs and
// overlays included).
QWidget *shownWidget(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            return top;
        for (QWidget *w : top->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}

void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::OtherFocusReason);
    for (const QChar ch : text) {
        const int key = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(edit, &release);
    }
}

// One handle for the steps and the program's messages (two appending handles would write
// over each other on Windows), kept to the process's end: some messages come after the
// window has gone, and from other threads.
QFile *g_log = nullptr;
QMutex g_logLock;
QElapsedTimer g_clock;
QtMessageHandler g_previous = nullptr;

void writeLine(const QString &line)
{
    const QMutexLocker lock(&g_logLock);
    if (g_log)
        g_log->write((line + QLatin1Char('\n')).toUtf8());
}

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    writeLine(QStringLiteral("LOG %1 ").arg(g_clock.elapsed()) + text);
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

void DriveScript::startFromEnvironment(QMainWindow *window)
{
    const QString script = qEnvironmentVariable("QV_DRIVE_SCRIPT");
    if (script.isEmpty())
        return;
    QStringList steps;
    for (const QString &step : script.split(QLatin1Char(';')))
        if (!step.trimmed().isEmpty())
            steps << step.trimmed();
    bool ok = false;
    int timeout = qEnvironmentVariableIntValue("QV_DRIVE_TIMEOUT", &ok);
    if (!ok || timeout <= 0)
        timeout = 30;
    new DriveScript(window, steps, qEnvironmentVariable("QV_DRIVE_LOG"), timeout);
}

DriveScript::DriveScript(QMainWindow *window, QStringList steps, const QString &logPath, int timeoutSeconds)
    : QObject(window), m_window(window), m_steps(std::move(steps)), m_timeoutSeconds(timeoutSeconds)
{
    // Unbuffered: each line reaches the file as it is written, for a reader that waits on it.
    if (!logPath.isEmpty() && !g_log) {
        g_clock.start();
        auto *file = new QFile(logPath);
        if (file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            g_log = file;
            g_previous = qInstallMessageHandler(keepMessage);
        } else {
            delete file;
        }
    }
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { write(QStringLiteral("QUITTING")); });
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
}

DriveScript::~DriveScript() { write(QStringLiteral("ENDED")); }

void DriveScript::write(const QString &line) { writeLine(line); }

void DriveScript::tick()
{
    if (m_steps.isEmpty()) {
        m_timer.stop();
        write(QStringLiteral("DONE"));
        return;
    }
    const QString step = m_steps.first();
    if (!m_stepStarted) {
        m_stepStarted = true;
        m_deadline.setRemainingTime(m_timeoutSeconds * 1000);
    }
    m_failure.clear();
    const bool done = attempt(step.section(QLatin1Char(' '), 0, 0), step.section(QLatin1Char(' '), 1));
    if (!m_failure.isEmpty() || (!done && m_deadline.hasExpired())) {
        m_timer.stop();
        write(QStringLiteral("FAIL %1: %2").arg(step, m_failure.isEmpty()
                                                           ? QStringLiteral("not reached in %1 s").arg(m_timeoutSeconds)
                                                           : m_failure));
        write(QStringLiteral("STOPPED"));
        return;
    }
    if (!done)
        return;
    write(QStringLiteral("PASS ") + step);
    m_steps.removeFirst();
    m_stepStarted = false;
}

bool DriveScript::attempt(const QString &verb, const QString &argument)
{
    const QString name = argument.section(QLatin1Char(' '), 0, 0);
    if (!m_window) {
        m_failure = QStringLiteral("the main window is gone");
        return false;
    }
    if (verb == QLatin1String("visible"))
        return shownWidget(name) != nullptr;
    if (verb == QLatin1String("type")) {
        QWidget *w = shownWidget(name);
        if (!w)
            return false;
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit)
            edit = w->findChild<QLineEdit *>();
        if (!edit || !edit->isEnabled())
            return false;
        // The text is everything after the name: "type a b c" types "b c".
        typeInto(edit, argument.section(QLatin1Char(' '), 1));
        return true;
    }
    if (verb == QLatin1String("click")) {
        auto *button = qobject_cast<QAbstractButton *>(shownWidget(name));
        if (!button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
    if (verb == QLatin1String("close")) {
#ifdef Q_OS_WIN
        // What the title bar's close button sends; the system turns it into WM_CLOSE.
        PostMessageW(reinterpret_cast<HWND>(m_window->winId()), WM_SYSCOMMAND, SC_CLOSE, 0);
#else
        m_window->close();
#endif
        return true;
    }
    if (verb == QLatin1String("hidden"))
        return !m_window->isVisible();
    if (verb == QLatin1String("shown"))
        return m_window->isVisible() && !m_window->isMinimized();
    if (verb == QLatin1String("tray")) {
        auto *shell = m_window->findChild<DesktopShell *>(QString(), Qt::FindDirectChildrenOnly);
        if (!shell || !shell->trayReady() || !shell->trayIcon() || !shell->trayIcon()->isVisible() || !shell->trayMenu())
            return false;
        for (QAction *action : shell->trayMenu()->actions()) {
            if (action->text() == argument && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    if (verb == QLatin1String("tracking")) {
        auto *shell = m_window->findChild<DesktopShell *>(QString(), Qt::FindDirectChildrenOnly);
        return shell && shell->trayIconFile() == QLatin1String("tray/tray_on.ico");
    }
    m_failure = QStringLiteral("unknown step");
    return false;
}
