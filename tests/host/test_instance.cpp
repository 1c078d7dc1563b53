#include <QtTest>

#include "core/preferences.h"
#include "core/tasks.h"
#include "desktop/desktop_shell.h"
#include "desktop/desktop_wiring.h"
#include "desktop/instance_guard.h"
#include "main.h"
#include "platform/platform.h"
#include "support/tasks.h"

#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <memory>

#ifdef Q_OS_WIN
#include "platform/host.h"
#else
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace {

constexpr int kStartMs = 15000;
// Whether it was still hidden by then depends on the session: signed out, the app shows its
// sign-in screen by itself. What counts is that it shows after the request.
const QRegularExpression kBroughtForward(
    QStringLiteral("Single instance: a later start asked for the window \\(was hidden: (true|false), shown now: true\\)"));

// A profile of its own (home, data, config) whose server address is a closed port, so a run
// sends nothing anywhere.
struct Profile {
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }
    QProcessEnvironment environment(const QString &runtime) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A Windows program without a console of its own sends its messages to the debugger.
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        return env;
    }
    // Written through the program's own store, in the folder the program reads.
    bool prepare()
    {
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        Preferences prefs(Preferences::defaultFilePath());
        const bool ok = prefs.setString(QStringLiteral("api_base"), QStringLiteral("http://127.0.0.1:9/app/api"));
        qputenv("XDG_DATA_HOME", data);
        return ok;
    }
};

// One start of the real program.
class Program {
public:
    Program(const Profile &profile, const QString &runtime, const QStringList &args) : m_runtime(runtime)
    {
        m_process.setProcessEnvironment(profile.environment(runtime));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(qEnvironmentVariable("QV_PROGRAM"), args);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess &process() { return m_process; }
    // Everything it wrote to standard error so far.
    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    bool ended() const { return m_process.state() == QProcess::NotRunning; }

private:
    QString m_runtime;
    QProcess m_process;
    QString m_log;
};

#ifndef Q_OS_WIN
// The soft and hard core file limits of a running process, as the system shows them.
QString coreLimits(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable)");
    for (const QByteArray &line : limits.readAll().split('\n')) {
        if (line.startsWith("Max core file size")) {
            const QList<QByteArray> fields = line.mid(18).simplified().split(' ');
            return fields.size() >= 2 ? QString::fromLatin1(fields[0] + ' ' + fields[1]) : QString::fromLatin1(line);
        }
    }
    return QStringLiteral("(no line)");
}
#endif

// The running instance listens in `runtime`; a probe that only connects asks for nothing.
// Windows has one place a logon session, whatever the folder.
bool listening(const QString &runtime)
{
    QLocalSocket probe;
#ifdef Q_OS_WIN
    Q_UNUSED(runtime);
    probe.connectToServer(QString::fromStdString(platform::instanceServerName()));
#else
    probe.connectToServer(QDir(runtime).filePath(QStringLiteral("quorvane.socket")));
#endif
    return probe.waitForConnected(200);
}

QCoro::Task<bool> answerQuit(int *asked, bool yes)
{
    ++*asked;
    co_return yes;
}

} // namespace

class InstanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(qEnvironmentVariable("QV_PROGRAM")).isExecutable());
        // The program's names first: the address goes where the program reads it.
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
        QVERIFY(profile.prepare());
    }

    void laterStartBringsTheHiddenWindowForward_data();
    void laterStartBringsTheHiddenWindowForward();
    void killedInstanceNeverBlocksTheNext();
    void runtimeFoldersAreSeparate();
    void guardInOneProcess();
    void hiddenOnlyForTheExactArgument_data();
    void hiddenOnlyForTheExactArgument();
    void quitEndsTheEventLoopWithZero();
    void coreDumpsAreOff();
    void windowWithoutATray_data();
    void windowWithoutATray();
    void windowFitsAScaledScreen();
    void secondLocalRunBringsTheFirstForward();

private:
    Profile profile;
};

void InstanceTest::laterStartBringsTheHiddenWindowForward_data()
{
    QTest::addColumn<QStringList>("laterArgs");
    QTest::newRow("plain") << QStringList{};
    QTest::newRow("--hidden has no effect") << QStringList{QStringLiteral("--hidden")};
}

void InstanceTest::laterStartBringsTheHiddenWindowForward()
{
    QFETCH(QStringList, laterArgs);
    QTemporaryDir runtime;
    Program first(profile, runtime.path(), {QStringLiteral("--hidden")});
    QTRY_VERIFY_WITH_TIMEOUT(listening(runtime.path()), kStartMs);

    Program later(profile, runtime.path(), laterArgs);
    QVERIFY(later.process().waitForFinished(5000));
    QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.process().exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(first.log().contains(kBroughtForward), 5000);
    QVERIFY(!first.ended());
}

void InstanceTest::killedInstanceNeverBlocksTheNext()
{
    QTemporaryDir runtime;
    {
        Program killed(profile, runtime.path(), {QStringLiteral("--hidden")});
        QTRY_VERIFY_WITH_TIMEOUT(listening(runtime.path()), kStartMs);
        killed.process().kill(); // SIGKILL; TerminateProcess on Windows
        QVERIFY(killed.process().waitForFinished(5000));
    }
#ifndef Q_OS_WIN
    // Its lock and socket are left behind (Windows ends its mutex and pipe with it).
    QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("quorvane.lock"))));
    QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("quorvane.socket"))));
#endif
    QVERIFY(!listening(runtime.path()));

    Program next(profile, runtime.path(), {QStringLiteral("--hidden")});
    QTRY_VERIFY_WITH_TIMEOUT(listening(runtime.path()), kStartMs);
    Program later(profile, runtime.path(), {});
    QVERIFY(later.process().waitForFinished(5000));
    QCOMPARE(later.process().exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(next.log().contains(kBroughtForward), 5000);
}

void InstanceTest::runtimeFoldersAreSeparate()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps one instance a logon session: there is no runtime folder to tell apart");
#endif
    QTemporaryDir one;
    QTemporaryDir two;
    Program first(profile, one.path(), {QStringLiteral("--hidden")});
    QTRY_VERIFY_WITH_TIMEOUT(listening(one.path()), kStartMs);
    // A start in the other folder is a first start there: it listens, it does not hand over.
    Program other(profile, two.path(), {QStringLiteral("--hidden")});
    QTRY_VERIFY_WITH_TIMEOUT(listening(two.path()), kStartMs);
    QVERIFY(!other.ended());

    Program later(profile, two.path(), {});
    QVERIFY(later.process().waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(other.log().contains(kBroughtForward), 5000);
    QVERIFY(!first.log().contains(kBroughtForward));
}

// The guard's own rules, without the program: the place, the request and its answer, and a
// later start that finds no one to answer.
void InstanceTest::guardInOneProcess()
{
    QTemporaryDir runtime;
    InstanceGuard::Options options;
    options.folder = runtime.path();
    options.connectFor = std::chrono::milliseconds(300);

    InstanceGuard first(options);
    QCOMPARE(first.claim(), InstanceGuard::Role::first);
    InstanceGuard later(options);
    QCOMPARE(later.claim(), InstanceGuard::Role::second);
    // Not listening yet (still starting): the later start gives up after its time.
    QVERIFY(!later.askToShow());

    QVERIFY(first.listen());
    QSignalSpy asked(&first, &InstanceGuard::showRequested);
    // The request is served by this thread's event loop, which the blocking ask cannot turn:
    // the later start asks from a thread of its own.
    std::atomic<bool> answered = false;
    std::unique_ptr<QThread> asker(QThread::create([&options, &answered] {
        InstanceGuard guard(options);
        guard.claim();
        answered = guard.askToShow();
    }));
    asker->start();
    QTRY_COMPARE(asked.count(), 1);
    QVERIFY(asker->wait(5000));
    QVERIFY(answered);

    // A stranger's bytes that are not a request are dropped, and ask for nothing.
    QLocalSocket junk;
    junk.connectToServer(first.serverName());
    QVERIFY(junk.waitForConnected(1000));
    junk.write(QByteArray(100, 'x'));
    QTRY_COMPARE(junk.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(asked.count(), 1);
}

void InstanceTest::hiddenOnlyForTheExactArgument_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("shown");
    QTest::newRow("--hidden") << QStringList{QStringLiteral("--hidden")} << false;
    QTest::newRow("--Hidden") << QStringList{QStringLiteral("--Hidden")} << true;
    QTest::newRow("-hidden") << QStringList{QStringLiteral("-hidden")} << true;
    QTest::newRow("--hidden=1") << QStringList{QStringLiteral("--hidden=1")} << true;
    QTest::newRow("none") << QStringList{} << true;
}

// The entry on a window of this process, as the program runs it.
void InstanceTest::hiddenOnlyForTheExactArgument()
{
    QFETCH(QStringList, args);
    QFETCH(bool, shown);
    qputenv("XDG_DATA_HOME", profile.path(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", profile.path(QStringLiteral("config")).toUtf8());
    auto window = std::make_unique<QMainWindow>();
    appMain(window.get(), args);
    // The app is in the window once the shell has decided.
    QTRY_VERIFY_WITH_TIMEOUT(window->centralWidget(), kStartMs);
    QCOMPARE(DesktopWiring::hiddenRequested(args), !shown);
    // Without a stored sign-in the session soon reads as signed out, and the gate then shows
    // the sign-in whatever the start asked; so only a start that is not hidden is checked
    // on the window itself.
    if (shown)
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), kStartMs);
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());

    // A later start's request shows it in any case.
    appBringForward(window.get());
    QTRY_VERIFY(window->isVisible());
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void InstanceTest::quitEndsTheEventLoopWithZero()
{
    QMainWindow window;
    DesktopShell shell;
    QTemporaryDir autostart;
    shell.setAutostart("/usr/bin/quorvane", autostart.filePath(QStringLiteral("entry")).toStdString());
    const auto init = launch(shell.init(&window, true));
    QTRY_VERIFY(init->finished);
    QEventLoop loop;
    QTimer::singleShot(0, &shell, [&shell] { startDetached(shell.quit(), QStringLiteral("Quit: ")); });
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(7); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(!window.isVisible());
}

// Its memory holds the token and, while signing in, the password: a crash writes no core.
void InstanceTest::coreDumpsAreOff()
{
#ifdef Q_OS_WIN
    QSKIP("Windows writes no core files (its crash dumps are Windows Error Reporting's, outside the program)");
#else
    QTemporaryDir runtime;
    Program program(profile, runtime.path(), {QStringLiteral("--hidden")});
    QTRY_VERIFY_WITH_TIMEOUT(listening(runtime.path()), kStartMs);
    QCOMPARE(coreLimits(program.process().processId()), QStringLiteral("0 0"));

    // The same call in this process: not dumpable either, which the limits do not show.
    QVERIFY(platform::disableCoreDumps());
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_cur, rlim_t(0));
    QCOMPARE(core.rlim_max, rlim_t(0));
#endif
}

// This process's platform has no system tray, as some desktops have none.
void InstanceTest::windowWithoutATray_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("answer"); // the quit question's answer; "" when not asked
    QTest::addColumn<bool>("quits");
    QTest::newRow("close quits") << false << "" << true;
    QTest::newRow("a hidden start shows the window, close quits") << true << "" << true;
    QTest::newRow("close asks while tracking, and quits") << false << "yes" << true;
    QTest::newRow("close asks while tracking, refused") << false << "no" << false;
}

void InstanceTest::windowWithoutATray()
{
    QFETCH(bool, hidden);
    QFETCH(QString, answer);
    QFETCH(bool, quits);
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QMainWindow window;
    DesktopShell shell;
    QTemporaryDir autostart;
    shell.setAutostart("/usr/bin/quorvane", autostart.filePath(QStringLiteral("entry")).toStdString());
    int asked = 0;
    if (!answer.isEmpty())
        shell.confirmQuit = [&asked, answer] { return answerQuit(&asked, answer == QLatin1String("yes")); };
    QList<int> exits;
    shell.setExit([&exits](int code) { exits << code; });
    const auto init = launch(shell.init(&window, hidden));
    QTRY_VERIFY(init->finished);
    QTRY_VERIFY(window.isVisible());

    window.close();
    QTRY_COMPARE(asked + int(!exits.isEmpty()), int(!answer.isEmpty()) + int(quits));
    QCOMPARE(exits, quits ? QList<int>{0} : QList<int>{});
    QCOMPARE(window.isVisible(), !quits);
}

// 1920 x 1200 at 150 %: 1280 x 800 logical, less than the window's usual 820 high.
void InstanceTest::windowFitsAScaledScreen()
{
    QMainWindow window;
    DesktopShell shell;
    QTemporaryDir autostart;
    shell.setAutostart("/usr/bin/quorvane", autostart.filePath(QStringLiteral("entry")).toStdString());
    shell.setExit([](int) {});
    const auto init = launch(shell.init(&window, false));
    QTRY_VERIFY(init->finished);
    QTRY_VERIFY(window.isVisible());
    QCOMPARE(window.screen()->geometry().size(), QSize(1280, 800));
    const QRect area = window.screen()->availableGeometry();
    QTest::qWait(400); // past the second look at the frame
    QVERIFY2(area.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.frameGeometry().x()).arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width()).arg(window.frameGeometry().height())));
    QCOMPARE(window.width(), 1280 - (window.frameGeometry().width() - window.width()));
    QVERIFY(window.height() >= 700);
}

// scripts/run against this build: a second run of the same profile hands over to the first
// and ends; it starts no stand-in of its own.
void InstanceTest::secondLocalRunBringsTheFirstForward()
{
#ifdef Q_OS_WIN
    QSKIP("scripts/run is the Linux demo run (bash, dbus-run-session, flock)");
#endif
    if (!QFileInfo(QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"))).isExecutable()
        || QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
        QSKIP("needs dbus-run-session and flock");
    QTemporaryDir demo;
    QTemporaryDir runtimeBase;
    const QString script = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/scripts/run");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_NO_BUILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QV_BUILD_DIR"), QFileInfo(qEnvironmentVariable("QV_PROGRAM")).dir().filePath(QStringLiteral("..")));
    env.insert(QStringLiteral("QV_DEMO_PROFILE"), demo.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeBase.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const auto start = [&env, &script](QProcess &run) {
        run.setProcessEnvironment(env);
        run.start(QStringLiteral("bash"), {script});
    };

    QProcess first;
    start(first);
    QString firstOut;
    QString firstErr;
    const auto readFirst = [&] {
        firstOut += QString::fromUtf8(first.readAllStandardOutput());
        firstErr += QString::fromUtf8(first.readAllStandardError());
    };
    // Its client listens in the profile's runtime folder.
    const auto clientListening = [&runtimeBase] {
        const QStringList folders = QDir(runtimeBase.path()).entryList({QStringLiteral("quorvane-demo-*")}, QDir::Dirs);
        return folders.size() == 1 && listening(runtimeBase.filePath(folders.first()));
    };
    // The stand-in makes its demo data first, which takes a while on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT((readFirst(), clientListening()), 4 * kStartMs);
    QVERIFY(firstOut.contains(QStringLiteral("Stand-in web service: ")));

    QProcess second;
    start(second);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    const QString secondOut = QString::fromUtf8(second.readAllStandardOutput());
    QVERIFY2(!secondOut.contains(QStringLiteral("Stand-in web service")), qPrintable(secondOut));
    QTRY_VERIFY_WITH_TIMEOUT((readFirst(), firstErr.contains(kBroughtForward)), 5000);
    QCOMPARE(first.state(), QProcess::Running);

    // The run stops its client and stand-in on the way out, which takes a while.
    first.terminate();
    QVERIFY(first.waitForFinished(60000));
}

QTEST_MAIN(InstanceTest)
#include "test_instance.moc"
