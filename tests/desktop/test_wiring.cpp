#include <QtTest>

#include "core/events.h"
#include "core/location.h"
#include "core/push.h"
#include "screens/shared/notification_links.h"
#include "screens/shared/notifications_screen.h"
#include "support/session_fixture.h"
#include "desktop/activity_tracker.h"
#include "desktop/desktop_shell.h"
#include "desktop/desktop_wiring.h"
#include "support/fake_input_source.h"
#include "support/settle.h"
#include "widgets/adaptive_shell.h"
#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;

namespace {

const JsonValue kEmployee = {{"id", 5}, {"name", "Asha Rao"}, {"role", "employee"}};

JsonValue minute(const char *text) { return JsonValue{{"minute", text}, {"tracked", 60}, {"input", 30}}; }

// The desktop as the entry wires it: the real tracker (fake input, timers that never fire by
// themselves) and shell, a window whose root navigator holds the dialogs, all against the
// test server.
struct Env {
    SessionEnv s;
    JsonValue reply = {{"checked_in", false}, {"on_break", false}, {"tracking", false}};
    bool failUploads = false;
    std::unique_ptr<ActivityTracker> tracker;
    QMainWindow window;
    Navigator *nav = nullptr;
    std::unique_ptr<DesktopShell> shell;
    std::unique_ptr<DesktopWiring> wiring;
    QList<int> exits;

    Env()
    {
        s.server.on("POST", "/activity", TestServer::Script([this](const HttpRequest &) {
            return failUploads ? TestReply::fail(503, QStringLiteral("unavailable"), QStringLiteral("Down."))
                               : TestReply::ok(reply);
        }));
        s.server.on("GET", "/activity/me", TestReply::ok());
        s.server.on("GET", "/notifications/unread-count", TestReply::ok({{"unread", 2}}));
        s.server.on("POST", "/auth/logout", TestReply::ok());
        tracker = std::make_unique<ActivityTracker>(*s.ctx->api, *s.ctx->prefs, std::make_unique<FakeInputSource>());
        tracker->setPeriods({1h, 1h});
        nav = new Navigator;
        window.setCentralWidget(nav);
        MessageHost::install(nav);
        shell = std::make_unique<DesktopShell>();
        shell->setAutostart("/usr/bin/quorvane", s.dir.filePath(QStringLiteral("autostart")).toStdString());
        shell->setAttentionTime(10ms);
        shell->setExit([this](int code) { exits.append(code); });
        // Offscreen has no tray; these cases are about a window hidden in one.
        shell->setTrayAvailable([] { return true; });
        ContextSetup(*s.ctx).setTracker(tracker.get()).setDesktopWindow(shell.get()).setNotificationPage(&NotificationsScreen::pageFor);
        wiring = std::make_unique<DesktopWiring>(*s.ctx, *tracker, *shell, nav);
        QVERIFY(finish(shell->init(&window, true)).finished);
    }
    ~Env()
    {
        wiring.reset();
        shell.reset();
        tracker.reset();
    }

    QList<QByteArray> calls() const
    {
        QList<QByteArray> out;
        for (const HttpRequest &r : s.server.requests())
            out << r.method + ' ' + r.path;
        return out;
    }
    qsizetype indexOf(const QByteArray &call, qsizetype from = 0) const { return calls().indexOf(call, from); }
    void startTracking(bool tracking)
    {
        reply = {{"checked_in", true}, {"on_break", false}, {"tracking", tracking}};
        QVERIFY(finish(tracker->start(5)).finished);
        QCOMPARE(tracker->tracking(), tracking);
    }
    template <typename T = QPushButton>
    T *find(const char *name) const { return nav->findChild<T *>(QString::fromLatin1(name)); }
    QString message() const
    {
        MessageHost *host = MessageHost::find(nav);
        return host && host->bar() ? host->text() : QString();
    }
};

} // namespace

class WiringTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        env = std::make_unique<Env>();
        ContextSetup(*env->s.ctx).setDesktop(true);
    }
    void cleanup() { env.reset(); }

    void hiddenArgument_data();
    void hiddenArgument();
    void idleText_data();
    void idleText();
    void trayAndAnnouncementsFollowTheTracker();
    void signOutUploadsBeforeTellingTheServer();
    void signOutWaitsForASlowUploadOnlySoLong();
    void quitWaitsForASlowUploadOnlySoLong();
    void sessionEndStoresTheQueueFirst();
    void idlePrompt_data();
    void idlePrompt();
    void quitConfirmation_data();
    void quitConfirmation();
    void locationDisclosure_data();
    void locationDisclosure();
    void pushIsInert();
    void dialogsClosedWhileHiddenKeepTheAppRunning_data();
    void dialogsClosedWhileHiddenKeepTheAppRunning();

private:
    std::unique_ptr<Env> env;
};

void WiringTest::hiddenArgument_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("--hidden") << QStringList{QStringLiteral("--hidden")} << true;
    QTest::newRow("among others") << QStringList{QStringLiteral("-v"), QStringLiteral("--hidden")} << true;
    QTest::newRow("with a value") << QStringList{QStringLiteral("--hidden=1")} << false;
    QTest::newRow("one dash") << QStringList{QStringLiteral("-hidden")} << false;
    QTest::newRow("other case") << QStringList{QStringLiteral("--Hidden")} << false;
    QTest::newRow("capitals") << QStringList{QStringLiteral("--Hidden")} << false;
}

void WiringTest::hiddenArgument()
{
    QFETCH(QStringList, args);
    QFETCH(bool, hidden);
    QCOMPARE(DesktopWiring::hiddenRequested(args), hidden);
}

void WiringTest::idleText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("start");
    QTest::newRow("0") << 30 << "No keyboard or mouse use for 0 minutes. ";
    QTest::newRow("exactly 1") << 60 << "No keyboard or mouse use for 1 minute. ";
    QTest::newRow("fraction dropped") << 119 << "No keyboard or mouse use for 1 minute. ";
    QTest::newRow("2") << 120 << "No keyboard or mouse use for 2 minutes. ";
}

void WiringTest::idleText()
{
    QFETCH(int, seconds);
    QFETCH(QString, start);
    const QString text = DesktopWiring::idleText(std::chrono::seconds(seconds));
    QCOMPARE(text, start + QStringLiteral("Time without any activity counts as idle.\n\n"
                                          "If you stepped away, start a break so it is not counted as idle."));
}

void WiringTest::trayAndAnnouncementsFollowTheTracker()
{
    struct Step {
        bool checkedIn, onBreak;
        int announcements; // so far
        const char *icon;
        const char *tooltip;
    };
    // The first report only records the pair; later ones announce when it changes.
    const Step steps[] = {
        {false, false, 0, "tray/tray_off.ico", "Quorvane: Not checked in"},
        {false, false, 0, "tray/tray_off.ico", "Quorvane: Not checked in"},
        {true, false, 1, "tray/tray_on.ico", "Quorvane: Checked in"},
        {true, false, 1, "tray/tray_on.ico", "Quorvane: Checked in"},
        {true, true, 2, "tray/tray_off.ico", "Quorvane: On a break"},
        {true, false, 3, "tray/tray_on.ico", "Quorvane: Checked in"},
        {false, false, 4, "tray/tray_off.ico", "Quorvane: Not checked in"},
    };
    QSignalSpy announced(&attendanceChanged(), &AttendanceChanged::changed);
    QCOMPARE(env->shell->trayIcon()->toolTip(), QStringLiteral("Quorvane"));
    QVERIFY(finish(env->tracker->start(5)).finished);
    int i = 0;
    for (const Step &step : steps) {
        env->reply = {{"checked_in", step.checkedIn}, {"on_break", step.onBreak}, {"tracking", false}};
        if (i++ > 0)
            QVERIFY(finish(env->tracker->sync()).finished);
        QTRY_COMPARE(env->shell->trayIcon()->toolTip(), QString::fromLatin1(step.tooltip));
        QCOMPARE(env->shell->trayIconFile(), QString::fromLatin1(step.icon));
        QCOMPARE(announced.count(), step.announcements);
    }
    // Stopping puts the plain tooltip back.
    QVERIFY(finish(env->tracker->stop()).finished);
    QTRY_COMPARE(env->shell->trayIcon()->toolTip(), QStringLiteral("Quorvane"));
    QCOMPARE(env->shell->trayIconFile(), QStringLiteral("tray/tray_off.ico"));
}

void WiringTest::signOutUploadsBeforeTellingTheServer()
{
    env->s.signIn(kEmployee);
    // Two minutes from an earlier run, kept because the uploads failed.
    env->s.prefs().setString(QStringLiteral("activity_queue_5"), qs(JsonValue::array({minute("2024-05-01 10:00"), minute("2024-05-01 10:01")})));
    env->failUploads = true;
    QVERIFY(finish(env->tracker->start(5)).finished);
    QCOMPARE(env->tracker->queuedCount(), 2);

    env->failUploads = false;
    env->s.server.clearRequests();
    QVERIFY(finish(env->s.session().logout()).finished);
    QCOMPARE(env->s.session().state(), SessionState::signedOut);

    const qsizetype upload = env->indexOf("POST /activity");
    const qsizetype logout = env->indexOf("POST /auth/logout");
    QVERIFY2(upload >= 0 && logout > upload, qPrintable(QString::fromLatin1(env->calls().join(", "))));
    const JsonValue sent = parsed(env->s.server.requests().at(upload).body);
    QCOMPARE(sent["samples"].size(), std::size_t(2));
    // The upload carried the token, which the sign-out request still had too.
    QCOMPARE(env->s.server.requests().at(upload).header("Authorization"), QByteArray("Bearer t1"));
    QCOMPARE(env->s.server.requests().at(logout).header("Authorization"), QByteArray("Bearer t1"));
    QVERIFY(parsed(env->s.server.requests().at(logout).body)["fcm_token"].is_null());
    QVERIFY(!env->tracker->isStarted());
}

void WiringTest::signOutWaitsForASlowUploadOnlySoLong()
{
    const QString key = QStringLiteral("activity_queue_5");
    const JsonValue minutes = JsonValue::array({minute("2024-05-01 10:00"), minute("2024-05-01 10:01")});
    env->s.signIn(kEmployee);
    env->s.prefs().setString(key, qs(minutes));
    env->failUploads = true;
    QVERIFY(finish(env->tracker->start(5)).finished);
    QCOMPARE(env->tracker->queuedCount(), 2);
    // The last upload gets no answer until the test gives one.
    std::vector<std::shared_ptr<HttpResponder>> held;
    env->s.server.onRaw("POST", "/activity", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) {
        held.push_back(std::move(r));
    });
    env->s.server.clearRequests();
    env->wiring->setLastUploadLimit(300ms);

    ShellItem page{QStringLiteral("today"), Icons::logout, QStringLiteral("Today"), [] { return new QWidget; }, std::nullopt, false};
    auto *shell = new AdaptiveShell(*env->s.ctx, {page}, {QStringLiteral("today")}, false);
    env->nav->push(shell);
    QPointer<BusyButton> button = shell->signOutButton();
    button->click();
    QPushButton *ok = nullptr;
    QTRY_VERIFY((ok = env->find("qv_confirm_ok")));
    // Asking is not signing out yet.
    QVERIFY(!button->isBusy());
    QVERIFY(shell->isTakingActions());
    QElapsedTimer clock;
    clock.start();
    ok->click();

    QTRY_COMPARE(held.size(), std::size_t(1));
    QVERIFY(button->isBusy());
    QVERIFY(!button->isEnabled());
    QVERIFY(!shell->isTakingActions());
    QVERIFY(!shell->stack()->isEnabled());
    // Past the limit the sign-out goes on, long before the request's own time-out.
    QTRY_COMPARE_WITH_TIMEOUT(env->s.session().state(), SessionState::signedOut, 4000);
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(env->indexOf("POST /auth/logout") > env->indexOf("POST /activity"));
    QTRY_VERIFY(!button->isBusy());
    QCOMPARE(parsed(env->s.prefs().getString(key).value_or(QString()).toUtf8()).size(), std::size_t(2));

    // The held upload fails late; the stop then ends by itself and sends nothing more.
    held[0]->respond(503, QByteArrayLiteral(R"({"ok":false,"error":{"code":"unavailable","message":"Down."}})"));
    env->s.server.on("POST", "/activity", TestReply::fail(503, QStringLiteral("unavailable"), QStringLiteral("Down.")));
    // The same user signs in again (a start waits for that stop): the two minutes are still
    // theirs, and the signed-out token sent only the held upload.
    env->s.signIn(kEmployee, std::nullopt, QStringLiteral("t2"));
    QVERIFY(finish(env->tracker->start(5)).finished);
    QCOMPARE(env->tracker->queuedCount(), 2);
    int oldToken = 0;
    for (const HttpRequest &r : env->s.server.requests())
        oldToken += r.path == "/activity" && r.header("Authorization") == QByteArray("Bearer t1");
    QCOMPARE(oldToken, 1);
}

void WiringTest::quitWaitsForASlowUploadOnlySoLong()
{
    const QString key = QStringLiteral("activity_queue_5");
    env->s.signIn(kEmployee);
    env->s.prefs().setString(key, qs(JsonValue::array({minute("2024-05-01 10:00")})));
    env->failUploads = true;
    QVERIFY(finish(env->tracker->start(5)).finished);
    std::vector<std::shared_ptr<HttpResponder>> held;
    env->s.server.onRaw("POST", "/activity", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) {
        held.push_back(std::move(r));
    });
    env->wiring->setLastUploadLimit(300ms);

    // A service that never answers the last upload must not keep the tray's Quit from ending
    // the program; the minute stays stored for the next start.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(finish(env->wiring->beforeQuit(), 3000).finished);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(held.size(), std::size_t(1));
    QCOMPARE(parsed(env->s.prefs().getString(key).value_or(QString()).toUtf8()).size(), std::size_t(1));
    held[0]->respond(503, QByteArrayLiteral(R"({"ok":false,"error":{"code":"unavailable","message":"Down."}})"));
}

void WiringTest::sessionEndStoresTheQueueFirst()
{
    const QString key = QStringLiteral("activity_queue_5");
    env->s.signIn(kEmployee);
    env->startTracking(true);
    // Three sampled seconds, their minute still open and only in memory.
    env->tracker->runTicksForTesting(4 * 3);
    QCOMPARE(env->s.prefs().getString(key).value_or(QStringLiteral("[]")), QStringLiteral("[]"));
    // No reply comes before the process ends.
    std::vector<std::shared_ptr<HttpResponder>> held;
    env->s.server.onRaw("POST", "/activity", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) {
        held.push_back(std::move(r));
    });
    env->s.server.clearRequests();

    env->shell->endSession();
    const JsonValue stored = parsed(env->s.prefs().getString(key).value_or(QString()).toUtf8());
    QVERIFY2(stored.is_array() && !stored.empty(), qPrintable(qs(stored)));
    int tracked = 0;
    for (const JsonValue &sample : stored)
        tracked += sample.value("tracked", 0);
    QCOMPARE(tracked, 3);
    QVERIFY(env->tracker->isSampling());

    // An upload follows with the session's token; nothing waited for it.
    QTRY_COMPARE(held.size(), std::size_t(1));
    const HttpRequest upload = env->s.server.requests().last();
    QCOMPARE(upload.header("Authorization"), QByteArray("Bearer t1"));
    QCOMPARE(parsed(upload.body)["samples"], stored);
    held[0]->respond(200, QByteArrayLiteral(R"({"ok":true,"data":{"checked_in":true,"tracking":true}})"));
    QTRY_COMPARE(env->s.prefs().getString(key), QStringLiteral("[]"));
}

void WiringTest::idlePrompt_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("refused");
    QTest::newRow("break") << "qv_idle_break" << false;
    QTest::newRow("break refused") << "qv_idle_break" << true;
    QTest::newRow("back") << "qv_idle_back" << false;
}

void WiringTest::idlePrompt()
{
    QFETCH(QString, choice);
    QFETCH(bool, refused);
    env->s.signIn(kEmployee);
    env->startTracking(true);
    env->s.server.on("POST", "/attendance/break/start",
                     refused ? TestReply::fail(409, QStringLiteral("not_checked_in"), QStringLiteral("You are not checked in."))
                             : TestReply::ok({{"id", 1}}));
    env->s.server.clearRequests();
    QSignalSpy announced(&attendanceChanged(), &AttendanceChanged::changed);

    auto prompt = launch(env->wiring->askIfStillWorking(2min + 5s));
    QTRY_VERIFY(env->find<QLabel>("qv_idle_text"));
    QVERIFY(env->window.isVisible());
    QVERIFY(env->find<QLabel>("qv_idle_text")->text().startsWith(QStringLiteral("No keyboard or mouse use for 2 minutes.")));
    // A second quiet spell while this prompt is open opens no second one.
    auto second = launch(env->wiring->askIfStillWorking(3min));
    QTRY_VERIFY(second->finished);
    QCOMPARE(env->nav->findChildren<QWidget *>(QStringLiteral("qv_idle_prompt")).size(), 1);

    env->find(qPrintable(choice))->click();
    QTRY_VERIFY(prompt->finished);
    QVERIFY(!env->wiring->idlePromptOpen());
    const qsizetype breakCall = env->indexOf("POST /attendance/break/start");
    if (choice == QLatin1String("qv_idle_back")) {
        QCOMPARE(breakCall, -1);
        QCOMPARE(announced.count(), 0);
        return;
    }
    QVERIFY(breakCall >= 0);
    QCOMPARE(parsed(env->s.server.requests().at(breakCall).body), (JsonValue{{"reason", "Away from the computer"}}));
    if (refused) {
        QTRY_COMPARE(env->message(), QStringLiteral("You are not checked in."));
        QVERIFY(MessageHost::find(env->nav)->isError());
        Settle::nothingMore();
        QCOMPARE(announced.count(), 0);
        QCOMPARE(env->indexOf("POST /activity", breakCall), -1);
    } else {
        QCOMPARE(env->message(), QStringLiteral("Break started. Resume it when you are back."));
        QCOMPARE(announced.count(), 1);
        QVERIFY(env->indexOf("POST /activity", breakCall) > breakCall);
    }
}

void WiringTest::quitConfirmation_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::newRow("not tracking") << false;
    QTest::newRow("tracking") << true;
}

void WiringTest::quitConfirmation()
{
    QFETCH(bool, tracking);
    env->s.signIn(kEmployee);
    env->startTracking(tracking);
    QVERIFY(!env->window.isVisible());
    env->s.server.clearRequests();

    if (tracking) {
        // Cancelled: everything goes on.
        auto first = launch(env->shell->quit());
        QTRY_VERIFY(env->find("qv_confirm_cancel"));
        QVERIFY(env->window.isVisible());
        env->find("qv_confirm_cancel")->click();
        QTRY_VERIFY(first->finished);
        QVERIFY(env->exits.isEmpty());
        QVERIFY(env->tracker->isStarted());
        QVERIFY(env->shell->trayIcon()->isVisible());
        QCOMPARE(env->indexOf("POST /activity"), -1);
    }

    auto quit = launch(env->shell->quit());
    if (tracking) {
        QTRY_VERIFY(env->find("qv_confirm_ok"));
        QCOMPARE(env->find("qv_confirm_ok")->text(), QStringLiteral("Quit"));
        env->find("qv_confirm_ok")->click();
    }
    QTRY_COMPARE(env->exits, QList<int>{0});
    QVERIFY(quit->finished);
    // The tracker stopped with its last upload before the end.
    QVERIFY(!env->tracker->isStarted());
    QVERIFY(env->indexOf("POST /activity") >= 0);
    QVERIFY(!env->shell->trayIcon()->isVisible());
    QVERIFY(!env->window.isVisible());
    if (!tracking)
        QVERIFY(!env->find("qv_confirm_ok"));
}

void WiringTest::locationDisclosure_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("continue") << "qv_disclosure_yes" << true;
    QTest::newRow("not now") << "qv_disclosure_no" << false;
}

void WiringTest::locationDisclosure()
{
    QFETCH(QString, button);
    QFETCH(bool, answer);
    env->window.show();
    auto result = launch(env->wiring->locationPrompt()());
    QTRY_VERIFY(env->find<QWidget>("qv_disclosure"));
    QCOMPARE(env->find<QLabel>("qv_dialog_title")->text(), QStringLiteral("Location is used to check you are at the office"));
    QVERIFY(env->find<QLabel>("qv_disclosure_second")->text().startsWith(QStringLiteral("Only \"at the office\" or \"away\" (and how far) is saved.")));

    // Neither a click outside nor Escape closes it.
    Overlay *overlay = Overlay::of(env->find<QWidget>("qv_disclosure"));
    QVERIFY(overlay);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(overlay, Qt::Key_Escape);
    Settle::nothingMore();
    QVERIFY(!result->finished);

    env->find(qPrintable(button))->click();
    QTRY_VERIFY(result->finished);
    QCOMPARE(result->value, std::optional(answer));
}

void WiringTest::pushIsInert()
{
    env->s.signIn(kEmployee);
    Push &push = *env->s.ctx->push;
    QVERIFY(finish(push.init()).finished);
    QVERIFY(finish(push.registerWith(*env->s.ctx->api)).finished);
    QVERIFY(!push.ready());
    QVERIFY(!push.token());
    QCOMPARE(env->indexOf("POST /me/fcm-token"), -1);

    // Should a message ever arrive, it refreshes the count and announces a change.
    QSignalSpy announced(&attendanceChanged(), &AttendanceChanged::changed);
    env->s.server.clearRequests();
    push.messageArrived();
    QCOMPARE(announced.count(), 1);
    QTRY_VERIFY(env->indexOf("GET /notifications/unread-count") >= 0);

    // An opened notification shows the screen it leads to, else the notification list.
    env->s.server.on("GET", "/notifications", TestReply::ok({{"items", JsonValue::array()}, {"unread", 0}}));
    NotificationLinks(*env->s.ctx).registerKind(QStringLiteral("target"), [](AppContext &, const NotificationLink &link) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("target ") + QString::number(link.targetId.value_or(0)));
        return page;
    });
    const int depth = env->nav->depth();
    push.notificationOpened(JsonValue{{"type", "target"}, {"target_id", "17"}});
    QTRY_COMPARE(env->nav->depth(), depth + 1);
    QCOMPARE(env->nav->currentPage()->objectName(), QStringLiteral("target 17"));
    push.notificationOpened(JsonValue{{"type", "leave_request"}});
    QTRY_COMPARE(env->nav->depth(), depth + 2);
    QVERIFY(qobject_cast<NotificationsScreen *>(env->nav->currentPage()));

    // Unset hooks are skipped.
    push.onMessage = nullptr;
    push.onOpen = nullptr;
    push.messageArrived();
    push.notificationOpened(JsonValue::object());
    QCOMPARE(announced.count(), 1);
}


namespace {
// Counts the application's quit requests and holds them back, so the suite goes on either way.
struct QuitWatch : QObject {
    int quits = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            ++quits;
            return true;
        }
        return false;
    }
};
} // namespace

void WiringTest::dialogsClosedWhileHiddenKeepTheAppRunning_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("idle prompt") << "qv_idle_back";
    QTest::newRow("quit question") << "qv_confirm_cancel";
    // A window of its own, such as the image picker's file dialog.
    QTest::newRow("top-level dialog") << "";
}

void WiringTest::dialogsClosedWhileHiddenKeepTheAppRunning()
{
    QFETCH(QString, dialog);
    env->s.signIn(kEmployee);
    env->startTracking(true);
    QuitWatch watch;
    qApp->installEventFilter(&watch);

    std::shared_ptr<Ended> open;
    if (dialog == QLatin1String("qv_idle_back"))
        open = launch(env->wiring->askIfStillWorking(2min));
    else if (!dialog.isEmpty())
        open = launch(env->shell->quit());
    if (open) {
        QTRY_VERIFY(env->find(qPrintable(dialog)));
        // Sent back to the tray while the dialog is up.
        env->window.close();
        QVERIFY(!env->window.isVisible());
        env->find(qPrintable(dialog))->click();
        QTRY_VERIFY(open->finished);
    } else {
        QVERIFY(!env->window.isVisible());
        QDialog box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.accept();
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&watch);
    QCOMPARE(watch.quits, 0);
    QVERIFY(env->exits.isEmpty());
    QVERIFY(env->tracker->isStarted());
}

QTEST_MAIN(WiringTest)
#include "test_wiring.moc"
