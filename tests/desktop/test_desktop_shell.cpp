#include <QtTest>

#include "core/preferences.h"
#include "widgets/theme.h"
#include "desktop/desktop_shell.h"
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QCoro/QCoroSignal>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include "support/message_log.h"
#include "support/tasks.h"
#include "support/settle.h"

using namespace std::chrono_literals;

namespace {

// A signal the test fires to answer a hook that is waiting.
class Gate : public QObject {
    Q_OBJECT
public:
    void open(bool answer) { emit opened(answer); }
signals:
    void opened(bool answer);
};

// The program path holds blanks: the entry must keep it whole.
const QString kProgram = QStringLiteral("/opt/Quorvane App/bin/Quorvane");
// The system's name in the start-with-the-system refusals.
#ifdef Q_OS_WIN
const QString kSystem = QStringLiteral("Windows");
#else
const QString kSystem = QStringLiteral("Linux");
#endif

// `answer` is "yes", "no" or "throws".
QCoro::Task<bool> answerQuit(QStringList *order, QString answer)
{
    *order << QStringLiteral("confirm");
    if (answer == QLatin1String("throws"))
        throw std::runtime_error("no answer");
    co_return answer == QLatin1String("yes");
}

QCoro::Task<> stopTracker(QStringList *order, bool fails)
{
    *order << QStringLiteral("stop tracker");
    if (fails)
        throw std::runtime_error("upload failed");
    co_return;
}

QCoro::Task<bool> askAtGate(Gate *gate, int *asked)
{
    ++*asked;
    co_return co_await qCoro(gate, &Gate::opened);
}

QCoro::Task<> countStop(int *stops)
{
    ++*stops;
    co_return;
}

} // namespace

class DesktopShellTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowOptions_data();
    void windowOptions();
    void hiddenStartShowsOnlyTheTray();
    void heldFirstShowWaitsForRelease_data();
    void heldFirstShowWaitsForRelease();
    void closeHidesUntilTheSessionEnds_data();
    void closeHidesUntilTheSessionEnds();
    void trayGoneWhileHiddenShowsTheWindow();
    void quit_data();
    void quit();
    void secondQuitWhileWaitingIsIgnored();
    void trayIconAndTooltip_data();
    void trayIconAndTooltip();
    void missingIconKeepsTheTooltip();
    void startWithTheSystem();
    void startWithTheSystemFailures();
    void changesTakeTurns_data();
    void changesTakeTurns();
    void addedOncePerProfile();
    void oldEntryMovedAtStart_data();
    void oldEntryMovedAtStart();

private:
    QString place() const { return dir->filePath(QStringLiteral("autostart")); }
    QString entryFile(const char *name) const { return place() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".desktop"); }
    void initShell(bool hidden)
    {
        const Ended end = finish(shell->init(window.get(), hidden));
        QVERIFY(end.finished && end.error.isEmpty());
        QVERIFY(shell->trayReady());
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<DesktopShell> shell;
    QList<int> exits;
};

void DesktopShellTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    prefs = std::make_unique<Preferences>(dir->filePath(QStringLiteral("preferences.json")));
    window = std::make_unique<QMainWindow>();
    shell = std::make_unique<DesktopShell>();
    shell->setPreferences(prefs.get());
    shell->setAutostart(kProgram.toStdString(), place().toStdString());
    shell->setAttentionTime(20ms);
    exits.clear();
    shell->setExit([this](int code) { exits.append(code); });
}

void DesktopShellTest::cleanup()
{
    shell.reset();
    window.reset();
    prefs.reset();
    dir.reset();
}

void DesktopShellTest::windowOptions_data()
{
    QTest::addColumn<Qt::WindowState>("before");
    QTest::newRow("normal") << Qt::WindowNoState;
    QTest::newRow("maximised") << Qt::WindowMaximized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

void DesktopShellTest::windowOptions()
{
    QFETCH(Qt::WindowState, before);
    window->setWindowState(before);
    initShell(false);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
    QCOMPARE(window->size(), QSize(1280, 820));
    QCOMPARE(window->minimumSize(), QSize(420, 600));
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(window->palette().color(QPalette::Window).rgba(), 0xFF08090Bu);
    const QRect area = window->screen()->availableGeometry();
    if (area.width() >= 1280 && area.height() >= 820)
        QCOMPARE(window->frameGeometry().center(), area.center());

    // The idle prompt's call: on top for a moment, then back to normal, still shown.
    const Ended end = finish(shell->attention());
    QVERIFY(end.finished);
    QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(window->isVisible());
}

void DesktopShellTest::hiddenStartShowsOnlyTheTray()
{
    initShell(true);
    QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    QTRY_VERIFY(!shell->trayIcon()->geometry().isEmpty());
    QVERIFY(shell->trayIcon()->isVisible());
    QCOMPARE(shell->trayIcon()->toolTip(), QStringLiteral("Quorvane"));
    QCOMPARE(shell->trayIconFile(), QStringLiteral("tray/tray_off.ico"));
    Settle::nothingMore();
    QVERIFY(!window->isVisible());

    QMenu *menu = shell->trayMenu();
    QVERIFY(menu);
    QStringList items;
    for (QAction *a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
    QCOMPARE(items, (QStringList{QStringLiteral("Open Quorvane"), QStringLiteral("-"), QStringLiteral("Quit")}));

    // A left click on the icon opens the window; so does "Open Quorvane" after a minimise.
    emit shell->trayIcon()->activated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(window->isVisible());
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    menu->actions().first()->trigger();
    QTRY_VERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
}

// The start-up builds its first screen after init and shows the window only then: init shows
// nothing, the release shows what init would have shown.
void DesktopShellTest::heldFirstShowWaitsForRelease_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plain start") << false << true << true;
    QTest::newRow("hidden start") << true << true << false;
    QTest::newRow("hidden start, no tray") << true << false << true;
}

void DesktopShellTest::heldFirstShowWaitsForRelease()
{
    QFETCH(bool, hidden);
    QFETCH(bool, tray);
    QFETCH(bool, shown);
    shell->setTrayAvailable([tray] { return tray; });
    shell->holdFirstShow();
    initShell(hidden);
    QCoreApplication::processEvents();
    QVERIFY(!window->isVisible());
    QCOMPARE(window->size(), QSize(1280, 820));
    shell->releaseFirstShow();
    if (shown)
        QTRY_VERIFY(window->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(window->isVisible(), shown);
    // Released once: a later release shows nothing more.
    window->hide();
    shell->releaseFirstShow();
    QCoreApplication::processEvents();
    QVERIFY(!window->isVisible());
}

void DesktopShellTest::closeHidesUntilTheSessionEnds_data()
{
    QTest::addColumn<bool>("quitFromOutside");
    QTest::newRow("log-off or shut-down") << false;
    QTest::newRow("asked to quit from outside") << true;
}

void DesktopShellTest::closeHidesUntilTheSessionEnds()
{
    QFETCH(bool, quitFromOutside);
    int saves = 0;
    shell->onSessionEnd = [&saves] { ++saves; };
    initShell(false);
    QTRY_VERIFY(window->isVisible());

    QVERIFY(!window->close());
    QVERIFY(!window->isVisible());
    QVERIFY(shell->trayIcon()->isVisible());
    QVERIFY(finish(shell->show()).finished);
    QVERIFY(window->isVisible());
    QCOMPARE(saves, 0);

    // What must survive is saved at once, and the close goes through. The quit event is
    // handed to the shell's filter alone: sent to the application it would end the suite.
    if (quitFromOutside) {
        QEvent quitEvent(QEvent::Quit);
        QObject *filter = shell.get();
        QVERIFY(!filter->eventFilter(qApp, &quitEvent));
    } else {
        shell->endSession();
    }
    QCOMPARE(saves, 1);
    // A cancelled log-off asked again later, or the quit that follows: saved again.
    shell->endSession();
    QCOMPARE(saves, 2);
    QVERIFY(window->close());
    QVERIFY(exits.isEmpty());
}

void DesktopShellTest::trayGoneWhileHiddenShowsTheWindow()
{
    bool tray = true;
    shell->setTrayAvailable([&tray] { return tray; });
    shell->setTrayWatchTime(20ms);
    initShell(true);
    Settle::nothingMoreAfter(2 * 20ms);
    QVERIFY(!window->isVisible());
    tray = false;
    QTRY_VERIFY(window->isVisible());
    // Nothing to hide it in now: closing quits.
    window->close();
    QTRY_COMPARE(exits, QList<int>{0});
    QVERIFY(!window->isVisible());
}

void DesktopShellTest::quit_data()
{
    QTest::addColumn<QString>("confirm"); // "unset", "yes", "no", "throws"
    QTest::addColumn<bool>("beforeQuitFails");
    QTest::addColumn<bool>("quits");

    QTest::newRow("no question") << "unset" << false << true;
    QTest::newRow("confirmed") << "yes" << false << true;
    QTest::newRow("cancelled") << "no" << false << false;
    QTest::newRow("the question fails") << "throws" << false << false;
    QTest::newRow("a failing last upload still quits") << "yes" << true << true;
}

void DesktopShellTest::quit()
{
    QFETCH(QString, confirm);
    QFETCH(bool, beforeQuitFails);
    QFETCH(bool, quits);

    QStringList order;
    if (confirm != QLatin1String("unset")) {
        shell->confirmQuit = [&order, confirm] { return answerQuit(&order, confirm); };
    }
    shell->beforeQuit = [&order, beforeQuitFails] { return stopTracker(&order, beforeQuitFails); };
    initShell(false);
    QTRY_VERIFY(window->isVisible());

    const Ended end = finish(shell->quit());
    QVERIFY(end.finished && end.error.isEmpty());
    QStringList expected;
    if (confirm != QLatin1String("unset"))
        expected << QStringLiteral("confirm");
    if (quits)
        expected << QStringLiteral("stop tracker");
    QCOMPARE(order, expected);
    QCOMPARE(exits, quits ? QList<int>{0} : QList<int>{});
    QCOMPARE(shell->trayIcon()->isVisible(), !quits);
    QCOMPARE(window->isVisible(), !quits);
    QCOMPARE(shell->isQuitting(), quits);
}

void DesktopShellTest::secondQuitWhileWaitingIsIgnored()
{
    Gate gate;
    int asked = 0;
    int stops = 0;
    shell->confirmQuit = [&gate, &asked] { return askAtGate(&gate, &asked); };
    shell->beforeQuit = [&stops] { return countStop(&stops); };
    initShell(false);

    // Cancelling lets a later Quit ask again.
    auto first = launch(shell->quit());
    auto second = launch(shell->quit());
    QTRY_VERIFY(second->finished);
    QCOMPARE(asked, 1);
    gate.open(false);
    QTRY_VERIFY(first->finished);
    QVERIFY(exits.isEmpty());

    auto third = launch(shell->quit());
    QTRY_COMPARE(asked, 2);
    shell->trayMenu()->actions().last()->trigger(); // "Quit" from the tray while waiting
    Settle::nothingMore();
    QCOMPARE(asked, 2);
    gate.open(true);
    QTRY_VERIFY(third->finished);
    QCOMPARE(stops, 1);
    QCOMPARE(exits, QList<int>{0});
}

void DesktopShellTest::trayIconAndTooltip_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("file");
    QTest::newRow("checked in") << true << "Quorvane: Checked in" << "tray/tray_on.ico";
    QTest::newRow("on a break") << false << "Quorvane: On a break" << "tray/tray_off.ico";
    QTest::newRow("not checked in") << false << "Quorvane: Not checked in" << "tray/tray_off.ico";
}

void DesktopShellTest::trayIconAndTooltip()
{
    QFETCH(bool, active);
    QFETCH(QString, tooltip);
    QFETCH(QString, file);
    initShell(true);
    QVERIFY(finish(shell->setTracking(active, tooltip)).finished);
    QCOMPARE(shell->trayIconFile(), file);
    QCOMPARE(shell->trayIcon()->toolTip(), tooltip);
    // Both icons are real images, in the sizes a tray asks for.
    const QList<QSize> sizes = shell->trayIcon()->icon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));
}

void DesktopShellTest::missingIconKeepsTheTooltip()
{
    initShell(true);
    QVERIFY(finish(shell->setTracking(true, QStringLiteral("Quorvane: Checked in"))).finished);
    shell->setIconFolder(dir->filePath(QStringLiteral("nowhere")));
    MessageLog log;
    QVERIFY(finish(shell->setTracking(false, QStringLiteral("Quorvane: Not checked in"))).finished);
    QCOMPARE(shell->trayIcon()->toolTip(), QStringLiteral("Quorvane: Checked in"));
    QCOMPARE(shell->trayIconFile(), QStringLiteral("tray/tray_on.ico"));
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().startsWith(QStringLiteral("Tray icon could not be updated: ")));
}

void DesktopShellTest::startWithTheSystem()
{
    QCOMPARE(finish(shell->startsWithWindows()).value, std::optional(false));
    // Off when there is no entry: no error.
    QVERIFY(finish(shell->setStartWithWindows(false)).error.isEmpty());

    QVERIFY(finish(shell->setStartWithWindows(true)).error.isEmpty());
    QCOMPARE(finish(shell->startsWithWindows()).value, std::optional(true));
    QFile file(entryFile("Quorvane"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("Exec=\"/opt/Quorvane App/bin/Quorvane\" --hidden\n")), qPrintable(text));
    QVERIFY(platform::Autostart(kProgram.toStdString(), place().toStdString()).query().pointsHere);

    QVERIFY(finish(shell->setStartWithWindows(false)).error.isEmpty());
    QVERIFY(!QFile::exists(entryFile("Quorvane")));
    QCOMPARE(finish(shell->startsWithWindows()).value, std::optional(false));
}

void DesktopShellTest::startWithTheSystemFailures()
{
    // The entry's folder cannot be made: a file holds its name.
    QFile blocker(place());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Ended on = finish(shell->setStartWithWindows(true));
    const QString refused = QStringLiteral("Could not set the app to start with ") + kSystem + QStringLiteral(": ");
    QVERIFY2(on.error.startsWith(refused), qPrintable(on.error));
    QVERIFY(on.error.size() > refused.size());
    QCOMPARE(finish(shell->startsWithWindows()).value, std::optional(false));
    QVERIFY(QFile::remove(place()));

    // Turning it off when the entry cannot be removed is a failure, not a success.
    QVERIFY(QDir().mkpath(entryFile("Quorvane") + QStringLiteral("/held")));
    Ended off = finish(shell->setStartWithWindows(false));
    QVERIFY2(off.error.startsWith(QStringLiteral("Could not stop the app from starting with ") + kSystem + QStringLiteral(": ")),
             qPrintable(off.error));
    QCOMPARE(finish(shell->startsWithWindows()).value, std::optional(true));
}

void DesktopShellTest::changesTakeTurns_data()
{
    QTest::addColumn<bool>("from");
    QTest::addColumn<int>("flips");
    QTest::newRow("on, off") << false << 2;
    QTest::newRow("on, off, on") << false << 3;
    QTest::newRow("off, on, off, on") << true << 4;
}

void DesktopShellTest::changesTakeTurns()
{
    QFETCH(bool, from);
    QFETCH(int, flips);
    if (from)
        QVERIFY(finish(shell->setStartWithWindows(true)).ok());
    // The first change to run is held on the worker until the test lets it go. The jobs share
    // the gate, not the test's locals; on the way out every job is let go, so a failure cannot
    // leave the worker waiting.
    struct Gate {
        QSemaphore letGo;
        QMutex lock;
        QList<bool> ran;
    };
    const auto gate = std::make_shared<Gate>();
    shell->setBeforeChange([gate](bool on) {
        bool first = false;
        {
            const QMutexLocker locked(&gate->lock);
            first = gate->ran.isEmpty();
            gate->ran << on;
        }
        if (first)
            gate->letGo.acquire();
    });
    const auto released = qScopeGuard([gate, flips] { gate->letGo.release(flips); });
    QList<bool> asked;
    std::vector<std::shared_ptr<Ended>> changes;
    bool on = from;
    for (int i = 0; i < flips; ++i) {
        on = !on;
        asked << on;
        changes.push_back(launch(shell->setStartWithWindows(on)));
    }
    // Nothing overtakes the held change.
    QVERIFY(!QTest::qWaitFor([&] { return changes.back()->finished; }, 200));
    gate->letGo.release();
    QTRY_VERIFY(std::all_of(changes.begin(), changes.end(), [](const auto &c) { return c->finished; }));
    for (const auto &change : changes)
        QVERIFY2(change->ok(), qPrintable(change->error));
    {
        const QMutexLocker locked(&gate->lock);
        QCOMPARE(gate->ran, asked);
    }
    shell->setBeforeChange({});
    // The last one asked for is what the system holds.
    QCOMPARE(finish(shell->startsWithWindows()).value, std::optional(on));
    QCOMPARE(QFile::exists(entryFile("Quorvane")), on);
}

void DesktopShellTest::addedOncePerProfile()
{
    const QString key = QString::fromLatin1(DesktopShell::kAutostartSetKey);
    {
        // A failed add leaves the preference unset, with the error's text as a debug line.
        QFile blocker(place());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MessageLog log;
        QVERIFY(finish(shell->addStartWithSystemOnce()).error.isEmpty());
        QVERIFY(!prefs->contains(key));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith(QStringLiteral("Exception: Could not set the app to start with ") + kSystem
                                               + QStringLiteral(": ")));
        QVERIFY(QFile::remove(place()));
    }
    QVERIFY(finish(shell->addStartWithSystemOnce()).error.isEmpty());
    QCOMPARE(prefs->getBool(key), std::optional<bool>(true));
    QVERIFY(QFile::exists(entryFile("Quorvane")));

    // The user turned it off later: the next sign-ins leave it off.
    QVERIFY(finish(shell->setStartWithWindows(false)).error.isEmpty());
    QVERIFY(finish(shell->addStartWithSystemOnce()).error.isEmpty());
    QVERIFY(!QFile::exists(entryFile("Quorvane")));
}

void DesktopShellTest::oldEntryMovedAtStart_data()
{
    QTest::addColumn<bool>("oldEntry");
    QTest::newRow("old entry") << true;
    QTest::newRow("none") << false;
}

void DesktopShellTest::oldEntryMovedAtStart()
{
    QFETCH(bool, oldEntry);
    if (oldEntry) {
        QVERIFY(QDir().mkpath(place()));
        QFile old(entryFile("Brindlewick"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[Desktop Entry]\nType=Application\nName=Brindlewick\nExec=\"/old/path\" --hidden\n");
    }
    initShell(true);
    QVERIFY(!QFile::exists(entryFile("Brindlewick")));
    QCOMPARE(QFile::exists(entryFile("Quorvane")), oldEntry);
    if (oldEntry)
        QVERIFY(platform::Autostart(kProgram.toStdString(), place().toStdString()).query().pointsHere);
}

QTEST_MAIN(DesktopShellTest)
#include "test_desktop_shell.moc"
