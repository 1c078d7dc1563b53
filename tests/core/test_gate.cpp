/*
 * Runs the app object on top of a scripted session environment and checks which root screen the
 * gate shows for each session state, and which jobs follow the change. init puts the tracker and
 * desktop fakes into the context before the app takes that context over; the tests then drive
 * env->session() and read the outcome from gate(), tracker.calls, desktop and the server's request
 * counts. Most tests start from restoreSignedOut, which leaves one shown window and one "stop" in
 * tracker.calls. A test that compares tracker calls afterwards either includes that "stop" in the
 * expected list or clears the list first.
 */
#include <QtTest>

#include "main.h"
#include "screens/shared/change_password_screen.h"
#include "screens/shared/login_screen.h"
#include "support/fake_tracker.h"
#include "support/session_fixture.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

// Counts calls instead of touching a window. QCoro tasks start running when called, so a counter
// rises at the call itself, even before the task is awaited.
class FakeDesktop : public DesktopWindow {
public:
    int shown = 0;
    int startEntries = 0;
    QCoro::Task<> show() override { ++shown; co_return; }
    QCoro::Task<> addStartWithSystemOnce() override { ++startEntries; co_return; }
};

const JsonValue kEmployee = {{"id", 5}, {"name", "Asha Rao"}, {"role", "employee"}};
const JsonValue kAdmin = {{"id", 9}, {"name", "Meera"}, {"role", "admin"}};

} // namespace

// Lets QFETCH and addColumn carry the enum. The macro specialises a template, so it has to stand
// outside the unnamed namespace and before its first use in a data table.
Q_DECLARE_METATYPE(RootGate::Kind)

class GateTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsWithSplashThenSignIn();
    void noStoredSessionOpensSignInWithoutTheStore();
    void signIn_data();
    void signIn();
    void notificationsKeepTheShell();
    void lateRecord_data();
    void lateRecord();
    void recordBecomingAdminStopsTracking();
    void expiryReturnsToSignIn();
    void forcedPasswordChange();

private:
    // Dereferences app, so it must not be called between app.reset() and the next make_unique.
    RootGate &gate() { return *app->gate(); }
    qsizetype unreadPolls() const { return env->count("GET", "/notifications/unread-count"); }
    void restoreSignedOut();

    std::unique_ptr<SessionEnv> env;
    std::unique_ptr<QuorvaneApp> app;
    FakeTracker tracker;
    FakeDesktop desktop;
};

void GateTest::init()
{
    env = std::make_unique<SessionEnv>();
    // One GateTest object serves all the tests, so both fakes are overwritten here; otherwise
    // calls and counts from the previous row would leak into the next.
    tracker = FakeTracker();
    desktop = FakeDesktop();
    ContextSetup(*env->ctx).setTracker(&tracker).setDesktopWindow(&desktop);
    env->server.on("GET", "/notifications/unread-count", TestReply::ok({{"unread", 4}}));
    ContextSetup(*env->ctx).setDesktop(true);
    // The app takes ownership of the context, while the tests go on reaching it through env->ctx
    // and env->session(). Those paths are good only as long as app lives.
    app = std::make_unique<QuorvaneApp>(std::move(env->owned));
}

void GateTest::cleanup()
{
    // The app goes first because it owns the context that was built on env, and because tracker
    // and desktop, which that context was given, are still alive at this point.
    app.reset();
    env.reset();
}

// A failed check in here returns from this helper alone; the calling test carries on. Waiting for
// desktop.shown to reach 1 makes sure the signed-out job has run, so its "stop" cannot turn up
// later among a test's own tracker calls.
void GateTest::restoreSignedOut()
{
    QVERIFY(finish(env->session().restore()).finished);
    QTRY_COMPARE(gate().kind(), RootGate::Kind::login);
    QTRY_COMPARE(desktop.shown, 1);
}

void GateTest::startsWithSplashThenSignIn()
{
    QCOMPARE(gate().kind(), RootGate::Kind::splash);
    QVERIFY(gate().screen());
    restoreSignedOut();
    QVERIFY(env->server.requests().isEmpty());
    QCOMPARE(tracker.calls, QStringList{QStringLiteral("stop")});
    QVERIFY(!env->inbox().isPolling());
}

// As the entry starts: the restore begun before the gate is made.
void GateTest::noStoredSessionOpensSignInWithoutTheStore()
{
    app.reset();
    env = std::make_unique<SessionEnv>();
    // A note of false lets beginRestore decide without reading the store, which is why the login
    // kind can be compared right after the app is built, with no waiting.
    env->prefs().setBool(QString::fromLatin1(Session::kSessionNoteKey), false);
    ContextSetup(*env->ctx).setTracker(&tracker).setDesktopWindow(&desktop).setDesktop(true);
    env->session().beginRestore();
    app = std::make_unique<QuorvaneApp>(std::move(env->owned));

    QCOMPARE(gate().kind(), RootGate::Kind::login);
    QVERIFY(qobject_cast<LoginScreen *>(gate().screen()));
    QVERIFY(finish(env->session().restore()).finished);
    // The signed-out job still runs once: the window shows, the tracker stops.
    QTRY_COMPARE(desktop.shown, 1);
    QCOMPARE(tracker.calls, QStringList{QStringLiteral("stop")});
    QCOMPARE(env->store->readCount(), 0);
    QVERIFY(env->server.requests().isEmpty());
    QCOMPARE(gate().kind(), RootGate::Kind::login);
}

// The tracking column holds the tracker calls expected after sign-in, and its length doubles as
// the expected number of start entries: one for {"start 5"}, zero for an empty list.
void GateTest::signIn_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<RootGate::Kind>("kind");
    QTest::addColumn<QStringList>("tracking");

    const QStringList none;
    QTest::newRow("employee") << QByteArray(qs(kEmployee).toUtf8()) << true << RootGate::Kind::employee
                              << QStringList{QStringLiteral("start 5")};
    QTest::newRow("employee, not the desktop") << QByteArray(qs(kEmployee).toUtf8()) << false << RootGate::Kind::employee << none;
    QTest::newRow("admin") << QByteArray(qs(kAdmin).toUtf8()) << true << RootGate::Kind::admin << none;
    // The forced password change wins over the admin role when the record has both.
    QTest::newRow("admin with a temporary password")
        << QByteArray(R"({"id":9,"role":"admin","must_change_password":true})") << true << RootGate::Kind::changePassword << none;
    // The flag counts only as a JSON boolean. The text "true" is ignored, and a record without a
    // role gets the employee shell.
    QTest::newRow("password flag as text")
        << QByteArray(R"({"id":5,"must_change_password":"true"})") << true << RootGate::Kind::employee
        << QStringList{QStringLiteral("start 5")};
    // The text "5x" is no valid id, so there is nobody to track, yet the shell still opens.
    QTest::newRow("record without a valid id") << QByteArray(R"({"id":"5x","role":"employee"})") << true
                                               << RootGate::Kind::employee << none;
}

void GateTest::signIn()
{
    QFETCH(QByteArray, record);
    // This local hides the member of the same name, hence this->desktop further down.
    QFETCH(bool, desktop);
    QFETCH(RootGate::Kind, kind);
    QFETCH(QStringList, tracking);

    restoreSignedOut();
    ContextSetup(app->context()).setDesktop(desktop);
    tracker.calls.clear();

    // The job comes after the notification that changed the state, not inside it.
    std::optional<bool> pollingInsideNotification;
    connect(env->ctx->session.get(), &Session::changed, this, [&] {
        if (env->session().state() == SessionState::signedIn && !pollingInsideNotification)
            pollingInsideNotification = env->inbox().isPolling();
    });
    env->signIn(parsed(record));
    QCOMPARE(pollingInsideNotification, std::optional<bool>(false));

    QTRY_VERIFY(env->inbox().isPolling());
    QTRY_COMPARE(env->inbox().count(), 4);
    QCOMPARE(gate().kind(), kind);
    QCOMPARE(unreadPolls(), 1);
    QCOMPARE(tracker.calls, tracking);
    QCOMPARE(qsizetype(this->desktop.startEntries), tracking.size());
    if (kind == RootGate::Kind::changePassword)
        QVERIFY(qobject_cast<ChangePasswordScreen *>(gate().screen())->forced());
}

void GateTest::notificationsKeepTheShell()
{
    restoreSignedOut();
    env->signIn(kEmployee);
    QTRY_COMPARE(unreadPolls(), 1);
    // A QPointer turns null when its widget is deleted, so the two checks at the end tell a kept
    // shell from a rebuilt one.
    const QPointer<QWidget> shell = gate().screen();
    QVERIFY(shell);

    // A refreshed record, a profile reply and an unread count: same kind, same instance.
    env->server.on("PUT", "/me", TestReply::ok({{"id", 5}, {"name", "Asha R"}, {"push_enabled", true}}));
    QVERIFY(finish(env->session().updateProfile({{"push_enabled", true}})).finished);
    QVERIFY(finish(env->session().refreshUser()).finished);
    emit env->session().changed();
    env->inbox().set(11);
    // A fixed wait, since the point is that nothing happens: a second poll or tracker start would
    // need event loop turns to show up.
    QTest::qWait(50);

    QCOMPARE(gate().screen(), shell.data());
    QVERIFY(shell);
    QCOMPARE(unreadPolls(), 1);
    QCOMPARE(tracker.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("start 5")}));
}

void GateTest::lateRecord_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<RootGate::Kind>("kind");
    QTest::addColumn<QStringList>("tracking");
    QTest::newRow("admin") << QByteArray(qs(kAdmin).toUtf8()) << RootGate::Kind::admin << QStringList();
    QTest::newRow("employee") << QByteArray(qs(kEmployee).toUtf8()) << RootGate::Kind::employee
                              << QStringList{QStringLiteral("start 5")};
}

void GateTest::lateRecord()
{
    QFETCH(QByteArray, record);
    QFETCH(RootGate::Kind, kind);
    QFETCH(QStringList, tracking);

    restoreSignedOut();
    tracker.calls.clear();
    env->server.on("POST", "/auth/login", TestReply::ok({{"token", "t1"}}));
    // The delay opens a stretch in which the session is signed in but holds no record, which the
    // checks before the reply rely on.
    env->server.on("GET", "/me", TestReply::ok({{"user", parsed(record)}}).after(150ms));
    QVERIFY(finish(env->session().login(QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("windows"))).finished);

    // Until a record arrives: the employee shell, polling, and no tracking.
    QTRY_VERIFY(env->inbox().isPolling());
    QCOMPARE(gate().kind(), RootGate::Kind::employee);
    QVERIFY(tracker.calls.isEmpty());

    QTRY_COMPARE(gate().kind(), kind);
    QTRY_COMPARE(tracker.calls, tracking);
    // The first poll waits for the background turn, once the record's request is over.
    QTRY_COMPARE(unreadPolls(), 1);
}

void GateTest::recordBecomingAdminStopsTracking()
{
    restoreSignedOut();
    env->signIn(kEmployee);
    QTRY_COMPARE(tracker.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("start 5")}));

    // The reply to PUT /me is the record itself, whereas GET /me wraps it in "user".
    env->server.on("PUT", "/me", TestReply::ok(kAdmin));
    QVERIFY(finish(env->session().updateProfile({{"role", "admin"}})).finished);
    QCOMPARE(gate().kind(), RootGate::Kind::admin);
    QCOMPARE(tracker.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("start 5"), QStringLiteral("stop")}));
    QVERIFY(env->inbox().isPolling());
}

void GateTest::expiryReturnsToSignIn()
{
    restoreSignedOut();
    env->signIn(kEmployee);
    QTRY_COMPARE(env->inbox().count(), 4);
    Navigator *root = app->navigator();
    auto *pushed = new QLabel(QStringLiteral("a pushed page"));
    root->push(pushed);
    // The root screen counts as one level, so one pushed page makes two; expiry has to bring this
    // back to 1.
    QCOMPARE(root->depth(), 2);
    tracker.calls.clear();
    const int shownBefore = desktop.shown;

    env->server.on("GET", "/today", TestReply::fail(401, QStringLiteral("unauthorized"), QStringLiteral("Expired.")));
    // The Api comes in as a parameter, not a capture: parameters are kept in the coroutine frame,
    // while captures live in the lambda object, which is a temporary here.
    finish([](Api &api) -> QCoro::Task<> {
        try { co_await api.get(QStringLiteral("/today")); } catch (...) {}
    }(*env->ctx->api));

    QTRY_COMPARE(gate().kind(), RootGate::Kind::login);
    QTRY_COMPARE(root->depth(), 1);
    QCOMPARE(env->inbox().count(), 0);
    QVERIFY(!env->inbox().isPolling());
    QCOMPARE(tracker.calls, QStringList{QStringLiteral("stop")});
    QCOMPARE(desktop.shown, shownBefore + 1);
    QVERIFY(!env->storedToken());
}

void GateTest::forcedPasswordChange()
{
    restoreSignedOut();
    // An employee who must change the password is polled for and tracked at once. The later move
    // to the employee shell must not repeat either, so one poll and one "start 5" remain.
    env->signIn({{"id", 5}, {"role", "employee"}, {"must_change_password", true}});
    QTRY_COMPARE(unreadPolls(), 1);
    QCOMPARE(gate().kind(), RootGate::Kind::changePassword);

    env->server.on("POST", "/auth/change-password", TestReply::ok({{"id", 5}, {"role", "employee"}, {"must_change_password", false}}));
    QVERIFY(finish(env->session().changePassword(QStringLiteral("temp"), QStringLiteral("mine"))).finished);
    QCOMPARE(gate().kind(), RootGate::Kind::employee);
    QTest::qWait(50);
    QCOMPARE(unreadPolls(), 1);
    QCOMPARE(tracker.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("start 5")}));
}

// Creates an application object with GUI support, which the widgets built by the gate need.
QTEST_MAIN(GateTest)
#include "test_gate.moc"
