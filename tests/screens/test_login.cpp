/*
 * Drives the real application window against a scripted HTTP server and checks what its first
 * pages do: the splash, the sign-in page, the password change and the server address dialog. Each
 * test starts with a new session environment and app on the splash; a helper then restores the
 * session without a token, which brings up the sign-in page, and a further one signs in with a
 * temporary password. Tests script replies by method and path, act through mouse and keyboard
 * events, then read the result from the gate, the session, the stored values and the recorded
 * requests. The theme is shared by the whole process, so tests that change it finish by setting
 * the light look again.
 */
#include <QtTest>

#include "core/api.h"
#include "support/wine.h"
#include "support/renders.h"
#include "widgets/legal_links.h"
#include "support/session_fixture.h"
#include "support/wire_server.h"
#include "support/settle.h"
#include "widgets/theme.h"
#include "main.h"
#include "widgets/page_header.h"
#include "widgets/form_field.h"
#include "screens/shared/brand_mark.h"
#include "screens/shared/change_password_screen.h"
#include <cstdlib>
#include "screens/shared/login_screen.h"
#include "screens/shared/splash_screen.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

// The user object as the server would return it. Signing in with this one leads the gate to the
// employee page, while the flag in the next one sends it to the password change first.
const JsonValue kEmployee = {{"id", 5}, {"name", "Asha Rao"}, {"role", "employee"}};
const JsonValue kTemporary = {{"id", 5}, {"name", "Asha Rao"}, {"role", "employee"}, {"must_change_password", true}};

// Gives "<missing>" when the body is no object, lacks the key or holds something other than a
// string there. An absent field therefore fails a comparison visibly and cannot pass for one that
// was sent empty.
QString bodyText(const HttpRequest &request, const char *key)
{
    const JsonValue body = parsed(request.body);
    return body.is_object() && body.contains(key) && body[key].is_string()
               ? QString::fromStdString(body[key].get<std::string>())
               : QStringLiteral("<missing>");
}

// Replaces the whole text in one step without key events or a focus change, so it works whichever
// widget has the keyboard. Tests about focus use QTest::keyClicks instead.
void type(FormField *field, const QString &text)
{
    field->edit()->setText(text);
}

// A plain std::nullopt streamed into a data row would have its own type and not match the column,
// which is declared as std::optional<QString>. This gives it the column's type.
std::optional<QString> noError() { return std::nullopt; }

// A mark drawn on its own under each look, keyed by the look.
QHash<int, QImage> marksOfBothLooks()
{
    // The loop ends on dark and leaves it in force, so callers apply the look they need after
    // calling this. Each mark is destroyed before the next look is set, which keeps one picture
    // from depending on the other.
    QHash<int, QImage> drawn;
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        applyTheme(b);
        BrandMark mark(180);
        mark.resize(mark.sizeHint());
        drawn.insert(int(b), mark.grab().toImage());
    }
    return drawn;
}

// Stands apart from the lambda that calls it because a coroutine lambda would lose its captures
// once the lambda object is gone. Here the pointer is a parameter and is copied into the
// coroutine's own frame; the counter it points to is a member of the test and outlives the run.
QCoro::Task<> countRun(int *runs)
{
    ++*runs;
    co_return;
}

} // namespace

// Qt Test runs init and cleanup around each test function, and around each row of a data-driven
// one, so no server reply, request count or token carries over from one row to the next. The
// helpers below look up the current screen on every call, because the gate replaces it as the
// session changes.
class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void splashShowsTheMark();
    void marksDrawTheLookInForce();
    void logoDecodedAheadFollowsTheLook();
    void signInChecks_data();
    void signInChecks();
    void failedSignIn_data();
    void failedSignIn();
    void failedThenSuccessful();
    void passwordVisibility();
    void firstEmptyFieldTakesTheKeyboard();

    void passwordChecks_data();
    void passwordChecks();
    void forcedChangeSucceeds();
    void forcedChangeRejected();
    void forcedSignOut();
    void voluntaryChangeCloses();
    void passwordScreensLookLikeTheSignIn_data();
    void passwordScreensLookLikeTheSignIn();

    void serverAddress_data();
    void serverAddress();

    void legalUrl_data();
    void legalUrl();
    void legalLinks();
    void renders_data();
    void renders();

private:
    RootGate &gate() { return *app->gate(); }
    // Null while the gate shows another kind of screen. A pointer kept from here can dangle after
    // a sign-in or sign-out, so tests that cross such a change hold a QPointer or ask again.
    LoginScreen *login() { return qobject_cast<LoginScreen *>(gate().screen()); }
    ChangePasswordScreen *passwordScreen() { return qobject_cast<ChangePasswordScreen *>(gate().screen()); }
    MessageHost *messages() { return MessageHost::find(app->navigator()); }
    // Serves as a sign that the jobs started by a sign-in have run. It counts only since the last
    // clearRequests().
    qsizetype unreadPolls() const { return env->count("GET", "/notifications/unread-count"); }
    void restoreSignedOut();
    void signInForced();
    void submitSignIn(const QString &email, const QString &password);
    Overlay *openServerDialog();

    // Declared before the app so that default destruction, which runs in reverse, also takes the
    // app down first, as cleanup() does explicitly.
    std::unique_ptr<SessionEnv> env;
    std::unique_ptr<QuorvaneApp> app;
    int logoutHooks = 0;
    int expiries = 0;
};

void LoginTest::init()
{
    // The two routes set here are ones the app calls by itself around signing in and out, so
    // individual tests need not script them.
    env = std::make_unique<SessionEnv>();
    env->server.on("GET", "/notifications/unread-count", TestReply::ok({{"unread", 0}}));
    env->server.on("POST", "/auth/logout", TestReply::ok());
    logoutHooks = 0;
    expiries = 0;
    env->session().onLogout = [this] { return countRun(&logoutHooks); };
    // The context and the session hook are set up before the app exists, since the next line moves
    // what the environment owned into it. From then on tests reach the context through
    // app->context().
    ContextSetup(*env->ctx).setDesktop(true);
    app = std::make_unique<QuorvaneApp>(std::move(env->owned));
    app->resize(1280, 820);
    app->show();
    // Later checks depend on isVisible() and on real geometry, which need a window that has been
    // shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
}

void LoginTest::cleanup()
{
    // The app goes before the environment because its pages still use the session and the server
    // that the environment provides.
    app.reset();
    env.reset();
    // Waiters on the pages' results resume from the event loop; let them end here.
    QCoreApplication::processEvents();
}

void LoginTest::restoreSignedOut()
{
    // With no token stored, restoring ends signed out and sends no request. Until this runs the
    // gate stays on the splash, which is why nearly every test begins here. The gate may follow
    // the session a little later, hence the waiting comparison.
    QVERIFY(finish(env->session().restore()).finished);
    QTRY_COMPARE(gate().kind(), RootGate::Kind::login);
    QVERIFY(login());
}

void LoginTest::submitSignIn(const QString &email, const QString &password)
{
    // The click is delivered before this returns, so errors found on the page itself can be
    // checked at once. Anything that depends on a reply must be waited for by the caller.
    type(login()->emailField(), email);
    type(login()->passwordField(), password);
    QTest::mouseClick(login()->signInButton(), Qt::LeftButton);
}

void LoginTest::splashShowsTheMark()
{
    // Nothing has restored the session yet, so the gate is still on its first screen.
    QCOMPARE(gate().kind(), RootGate::Kind::splash);
    auto *splash = qobject_cast<SplashScreen *>(gate().screen());
    QVERIFY(splash);
    BrandMark *mark = splash->brandMark();
    QCOMPARE(mark->width(), 220);
    QVERIFY(mark->height() > 0);
    // Centred in the page.
    const QPoint centre = mark->mapTo(splash, mark->rect().center());
    // One pixel of slack covers integer rounding. In a page 1280 wide, a mark of 220 starts at 530
    // and its QRect centre is 530 + 109 = 639, against 1280 / 2 = 640.
    QVERIFY(qAbs(centre.x() - splash->width() / 2) <= 1);
    QVERIFY(qAbs(centre.y() - splash->height() / 2) <= 1);

    applyTheme(Brightness::dark);
    QCOMPARE(BrandMark::imagePath(), QStringLiteral(":/assets/images/logo_on_dark.png"));
    applyTheme(Brightness::light);
    QCOMPARE(BrandMark::imagePath(), QStringLiteral(":/assets/images/logo_on_light.png"));
    // An image that is not built into the resources loads as a null QImage without any error, so a
    // correct path alone would not prove that there is a logo to draw.
    QVERIFY(!QImage(BrandMark::imagePath()).isNull());
}

// Marks alive together share one decode of the logo (the splash's, then the sign-in
// screen's); each still draws the look in force, through switches while both live.
void LoginTest::marksDrawTheLookInForce()
{
    const QHash<int, QImage> drawn = marksOfBothLooks();
    // If both looks gave the same picture, the comparisons below would pass whatever was drawn.
    QVERIFY(drawn.value(int(Brightness::light)) != drawn.value(int(Brightness::dark)));

    applyTheme(Brightness::light);
    // This mark stays alive through the loop and is painted once before it, so the decode it uses
    // already exists when the other marks arrive.
    BrandMark first(220);
    first.resize(first.sizeHint());
    (void)first.grab();
    // Light comes back at the end to show that a switch away and back again draws light anew and
    // does not keep the dark picture. Each new mark is compared with one drawn while no other mark
    // was alive.
    for (const Brightness b : {Brightness::light, Brightness::dark, Brightness::light}) {
        applyTheme(b);
        BrandMark mark(180);
        mark.resize(mark.sizeHint());
        QCOMPARE(mark.grab().toImage(), drawn.value(int(b)));
        QCOMPARE(first.grab().size(), first.sizeHint());
    }
    applyTheme(Brightness::light);
}

// The start-up decodes the logo ahead for the look set then; a mark that first paints under
// another look draws that look's, and one under the same look draws the decode made ahead.
void LoginTest::logoDecodedAheadFollowsTheLook()
{
    const QHash<int, QImage> drawn = marksOfBothLooks();
    // In turn, so that a decode made ahead is left waiting, then used.
    for (const auto &[ahead, painted] : {std::pair(Brightness::light, Brightness::dark),
                                         std::pair(Brightness::light, Brightness::light),
                                         std::pair(Brightness::dark, Brightness::light),
                                         std::pair(Brightness::dark, Brightness::dark)}) {
        applyTheme(ahead);
        // The decode is made for the look in force at this moment. The mark is also created under
        // that look, and only then does the look change, so the first paint alone decides. With
        // light ahead and dark painted, the picture must equal the dark one from drawn.
        BrandMark::prefetchLogo();
        BrandMark mark(180);
        applyTheme(painted);
        mark.resize(mark.sizeHint());
        QCOMPARE(mark.grab().toImage(), drawn.value(int(painted)));
    }
    applyTheme(Brightness::light);
}

void LoginTest::signInChecks_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<std::optional<QString>>("emailError");
    QTest::addColumn<std::optional<QString>>("passwordError");
    // Sent texts; "" when nothing may be sent.
    QTest::addColumn<QString>("sentEmail");
    QTest::addColumn<QString>("sentPassword");

    const auto codeMissing = std::optional<QString>(QStringLiteral("Enter your email or code"));
    const auto passwordMissing = std::optional<QString>(QStringLiteral("Enter your password"));
    // Blanks are cut from the ends of the email or code before it is checked, so three spaces
    // count as empty. The password is never trimmed: three spaces are a valid password and are
    // sent as three spaces, as the rows further down show.
    QTest::newRow("blanks only as the code") << "   " << "pw" << codeMissing << noError() << "" << "";
    QTest::newRow("no password") << "a@b.c" << "" << noError() << passwordMissing << "" << "";
    QTest::newRow("both empty") << "" << "" << codeMissing << passwordMissing << "" << "";
    QTest::newRow("blanks around the code") << "  BW002 \t" << "pw" << noError() << noError() << "BW002" << "pw";
    QTest::newRow("blanks only as the password") << "a@b.c" << "   " << noError() << noError() << "a@b.c" << "   ";
    QTest::newRow("password kept as typed") << "a@b.c" << " pw " << noError() << noError() << "a@b.c" << " pw ";
}

void LoginTest::signInChecks()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(std::optional<QString>, emailError);
    QFETCH(std::optional<QString>, passwordError);
    QFETCH(QString, sentEmail);
    QFETCH(QString, sentPassword);

    restoreSignedOut();
    env->server.on("POST", "/auth/login", TestReply::ok({{"token", "t1"}, {"user", kEmployee}}));
    env->server.on("GET", "/me", TestReply::ok({{"user", kEmployee}}));
    LoginScreen *screen = login();
    submitSignIn(email, password);

    // An empty expected email marks the rows that must be stopped on the page. Something that
    // should not happen cannot be waited for, so the events are left to settle before the request
    // count is compared with zero.
    if (sentEmail.isEmpty()) {
        Settle::nothingMore();
        QCOMPARE(env->count("POST", "/auth/login"), 0);
        QCOMPARE(screen->emailField()->error(), emailError);
        QCOMPARE(screen->passwordField()->error(), passwordError);
        // The text of an error and its label are separate, so the label is checked too: it must
        // show exactly when there is an error.
        QCOMPARE(screen->emailField()->errorLabel()->isVisible(), emailError.has_value());
        QCOMPARE(env->session().state(), SessionState::signedOut);
        return;
    }
    QTRY_COMPARE(env->session().state(), SessionState::signedIn);
    // Taking the first request also shows that restoring without a token sent nothing before the
    // sign-in.
    const HttpRequest sent = env->server.requests().at(0);
    QCOMPARE(sent.path, QByteArray("/auth/login"));
    QCOMPARE(bodyText(sent, "email"), sentEmail);
    QCOMPARE(bodyText(sent, "password"), sentPassword);
    QCOMPARE(bodyText(sent, "device"), QStringLiteral("windows"));
    // The gate, not the screen, moves on.
    QTRY_COMPARE(gate().kind(), RootGate::Kind::employee);
    QCOMPARE(env->storedToken(), std::optional<QString>(QStringLiteral("t1")));
}

void LoginTest::failedSignIn_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("untrusted"); // the server's certificate is self-signed

    // These rows cover four ways to fail: a refusal whose own message is shown, a 200 reply that
    // lacks the token, a connection cut without a reply, and a failed TLS handshake. A status of 0
    // is only a filler, used where no HTTP reply is read.
    QTest::newRow("wrong password")
        << false << 401
        << QByteArray(R"({"ok":false,"error":{"code":"invalid_credentials","message":"Wrong email or password."}})")
        << "Wrong email or password." << false;
    QTest::newRow("reply without a token") << false << 200 << QByteArray(R"({"ok":true,"data":{"user":{"id":5}}})")
                                           << "The server sent an unexpected response." << false;
    QTest::newRow("connection dropped") << true << 0 << QByteArray()
                                        << "Can't reach the server. Check your internet connection." << false;
    QTest::newRow("certificate not trusted")
        << false << 0 << QByteArray()
        << "The server's certificate was not trusted, so the app did not connect. Check the server address." << true;
}

void LoginTest::failedSignIn()
{
    QFETCH(bool, dropped);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, untrusted);
    if (untrusted && runningUnderWine())
        QSKIP("wine's schannel has no server side: the suite's own TLS server cannot answer there");

    restoreSignedOut();
    env->server.on("POST", "/auth/login", dropped ? TestReply::dropped() : TestReply::raw(status, body, "application/json"));
    // A QPointer turns null if the page is deleted, so the last comparison in this test proves
    // that the very same page is still there and not a new one of the same kind.
    const QPointer<LoginScreen> screen = login();
    Api &api = *app->context().api;
    // Built for every row, but only the self-signed row points the app at it. That row never
    // reaches the plain server scripted above.
    WireServer secure(WireServer::Reply{}, WireServer::Tls::selfSigned);
    if (untrusted)
        api.saveBase(secure.base());
    // The handler in place is copied into the capture before the new one replaces it. The wrapper
    // counts the call and then passes it on, so the app behaves as usual while expiries are
    // counted.
    api.onUnauthorized = [this, expire = api.onUnauthorized] {
        ++expiries;
        if (expire)
            expire();
    };
    // Created after the restore, so the change to signed out is not counted and any signal seen
    // comes from the failed attempt.
    QSignalSpy sessionChanged(&env->session(), &Session::changed);
    QVERIFY(!screen->errorBox()->isVisible());
    submitSignIn(QStringLiteral("a@b.c"), QStringLiteral("secret"));

    QTRY_VERIFY(screen->errorBox()->isVisible());
    QCOMPARE(screen->errorText(), std::optional<QString>(message));
    // Above the fields.
    QVERIFY(screen->errorBox()->mapTo(screen, QPoint()).y() < screen->emailField()->mapTo(screen, QPoint()).y());
    QCOMPARE(screen->emailField()->text(), QStringLiteral("a@b.c"));
    QCOMPARE(screen->passwordField()->text(), QStringLiteral("secret"));
    QTRY_VERIFY(screen->signInButton()->isEnabled());

    // No token was held, so a 401 signs nobody out: no expiry, no sign-out, same page.
    Settle::nothingMore();
    QCOMPARE(expiries, 0);
    QCOMPARE(sessionChanged.count(), 0);
    QCOMPARE(logoutHooks, 0);
    QCOMPARE(env->count("POST", "/auth/logout"), 0);
    QCOMPARE(env->session().state(), SessionState::signedOut);
    QCOMPARE(gate().screen(), screen.data());
}

void LoginTest::failedThenSuccessful()
{
    restoreSignedOut();
    const QPointer<LoginScreen> screen = login();
    env->server.on("POST", "/auth/login", TestReply::fail(401, QStringLiteral("invalid_credentials"), QStringLiteral("Wrong email or password.")));
    submitSignIn(QStringLiteral("a@b.c"), QStringLiteral("wrong"));
    QTRY_VERIFY(screen->errorBox()->isVisible());
    QTRY_VERIFY(screen->signInButton()->isEnabled());

    // Typing does not clear it; the next submission does, before any answer.
    type(screen->passwordField(), QStringLiteral("right"));
    QVERIFY(screen->errorBox()->isVisible());
    // The delay keeps the request under way while the next checks run. With an immediate answer,
    // the disabled button and the cleared error could be gone before they were looked at.
    env->server.on("POST", "/auth/login", TestReply::ok({{"token", "t2"}, {"user", kEmployee}}).after(300ms));
    env->server.on("GET", "/me", TestReply::ok({{"user", kEmployee}}));
    QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    QVERIFY(!screen->errorBox()->isVisible());
    QCOMPARE(screen->errorText(), std::nullopt);
    QVERIFY(!screen->signInButton()->isEnabled());
    // A second press while busy sends nothing more.
    QTest::keyClick(screen->passwordField()->edit(), Qt::Key_Return);

    QTRY_COMPARE(gate().kind(), RootGate::Kind::employee);
    // One refused and one accepted attempt. A Return key that got through while the page was busy
    // would make it three.
    QCOMPARE(env->count("POST", "/auth/login"), 2);
    QCOMPARE(env->session().state(), SessionState::signedIn);
}

void LoginTest::passwordVisibility()
{
    restoreSignedOut();
    FormField *password = login()->passwordField();
    QAction *toggle = password->visibilityToggle();
    // The toggle may be null on a form field, so this guards the calls below.
    QVERIFY(toggle);
    QCOMPARE(password->edit()->echoMode(), QLineEdit::Password);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Show password"));
    toggle->trigger();
    QCOMPARE(password->edit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Hide password"));
    toggle->trigger();
    QCOMPARE(password->edit()->echoMode(), QLineEdit::Password);

    // Enter in the code field moves to the password; Enter there submits.
    env->server.on("POST", "/auth/login", TestReply::fail(401, QStringLiteral("invalid_credentials"), QStringLiteral("No.")));
    type(login()->emailField(), QStringLiteral("a@b.c"));
    type(password, QStringLiteral("pw"));
    // The reply scripted above is a refusal, so the page stays in place after the submission. The
    // count is still zero after the first Return, which separates moving on from submitting.
    login()->emailField()->edit()->setFocus();
    QTest::keyClick(login()->emailField()->edit(), Qt::Key_Return);
    QVERIFY(password->edit()->hasFocus());
    QCOMPARE(env->count("POST", "/auth/login"), 0);
    QTest::keyClick(password->edit(), Qt::Key_Return);
    QVERIFY(env->server.waitForRequests(1));
    QCOMPARE(env->server.last().path, QByteArray("/auth/login"));
}

// Typing and Tab work at once, without a click: at the first sign-in page, on the forced
// password change, and on the sign-in page that comes after signing out.
void LoginTest::firstEmptyFieldTakesTheKeyboard()
{
    // QApplication::focusWidget() is null while no window of the application is active, so
    // activation has to come before any check of focus.
    app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    restoreSignedOut();
    QTRY_COMPARE(QApplication::focusWidget(), login()->emailField()->edit());
    // The keys go to whichever widget has the focus, not to a field named by the test. The text
    // arriving in the email field is what proves that no click was needed.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("asha"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(login()->emailField()->text(), QStringLiteral("asha"));
    QCOMPARE(QApplication::focusWidget(), login()->passwordField()->edit());

    // Signs in through the session environment, without the form, so the text typed above plays no
    // part.
    env->signIn(kTemporary);
    QTRY_COMPARE(gate().kind(), RootGate::Kind::changePassword);
    QTRY_COMPARE(QApplication::focusWidget(), passwordScreen()->currentField()->edit());
    // A field already typed in is passed over.
    passwordScreen()->hide();
    // The page is filled while hidden and the old focus is dropped, so the focus found after
    // show() must come from a new choice. With the first field filled, that choice is the second
    // one.
    passwordScreen()->currentField()->edit()->setText(QStringLiteral("temporary"));
    passwordScreen()->currentField()->edit()->clearFocus();
    passwordScreen()->show();
    QTRY_COMPARE(QApplication::focusWidget(), passwordScreen()->newField()->edit());

    QTest::mouseClick(passwordScreen()->signOutButton(), Qt::LeftButton);
    QTRY_COMPARE(gate().kind(), RootGate::Kind::login);
    QTRY_COMPARE(QApplication::focusWidget(), login()->emailField()->edit());
}

// ---- Password change ----

void LoginTest::signInForced()
{
    restoreSignedOut();
    env->signIn(kTemporary);
    // The first poll must have arrived before the record is cleared. If it came later, it would be
    // counted in tests that expect no request at all or no second poll.
    QTRY_COMPARE(unreadPolls(), 1);
    QCOMPARE(gate().kind(), RootGate::Kind::changePassword);
    QVERIFY(passwordScreen() && passwordScreen()->forced());
    env->server.clearRequests();
}

void LoginTest::passwordChecks_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QStringList>("errors"); // current, new, confirm; "" for none
    QTest::addColumn<bool>("sent");

    // A null QString equals an empty one, so it matches the value that passwordChecks() uses for a
    // field without an error.
    const QString none;
    QTest::newRow("7 characters") << "temp" << "abcdefg" << "abcdefg"
                                  << QStringList{none, "Use at least 8 characters", none} << false;
    QTest::newRow("8 characters") << "temp" << "abcdefgh" << "abcdefgh" << QStringList{none, none, none} << true;
    QTest::newRow("confirmation with a trailing blank")
        << "temp" << "abcdefgh" << "abcdefgh " << QStringList{none, none, "The passwords do not match"} << false;
    QTest::newRow("no current password") << "" << "abcdefgh" << "abcdefgh"
                                         << QStringList{"Enter this password", none, none} << false;
    // Three blanks and five letters make exactly eight, so this row would fail as too short if the
    // new password were trimmed.
    QTest::newRow("blanks kept and counted") << " temp " << "   abcde" << "   abcde" << QStringList{none, none, none} << true;
    // UTF-16 code units: four emoji are eight.
    QTest::newRow("four emoji") << "temp" << "😀😀😀😀" << "😀😀😀😀" << QStringList{none, none, none} << true;
    // Three emoji take two units each and the letter one: 3 * 2 + 1 = 7, one short of the minimum,
    // although the row before passes with the same number of visible characters.
    QTest::newRow("three emoji and a letter") << "temp" << "😀😀😀a" << "😀😀😀a"
                                              << QStringList{none, "Use at least 8 characters", none} << false;
}

void LoginTest::passwordChecks()
{
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(QString, confirm);
    QFETCH(QStringList, errors);
    QFETCH(bool, sent);

    signInForced();
    // The server keeps asking for a change, so the screen stays either way.
    env->server.on("POST", "/auth/change-password", TestReply::ok(kTemporary));
    ChangePasswordScreen *screen = passwordScreen();
    type(screen->currentField(), current);
    type(screen->newField(), next);
    type(screen->confirmField(), confirm);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);

    const QList<FormField *> fields{screen->currentField(), screen->newField(), screen->confirmField()};
    // Checked before the branch, because a row that is sent must show no error either. The errors
    // are set while the click is handled, so there is nothing to wait for.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(fields[i]->error().value_or(QString()), errors[i]);
    if (!sent) {
        Settle::nothingMore();
        // The record was cleared in signInForced(), so this rules out a request to any path and
        // not only to the password route.
        QVERIFY(env->server.requests().isEmpty());
        return;
    }
    QVERIFY(env->server.waitForRequests(1));
    const HttpRequest request = env->server.last();
    QCOMPARE(request.path, QByteArray("/auth/change-password"));
    // Both passwords must arrive just as typed, blanks included.
    QCOMPARE(bodyText(request, "current_password"), current);
    QCOMPARE(bodyText(request, "new_password"), next);
}

void LoginTest::forcedChangeSucceeds()
{
    signInForced();
    const QPointer<ChangePasswordScreen> screen = passwordScreen();
    // A forced change cannot be left by going back, so the bar has no back button. Signing out is
    // the other way off this page.
    QVERIFY(!screen->topBar()->findChild<QPushButton *>(QStringLiteral("qv_page_back")));
    QCOMPARE(screen->topBar()->titleLabel()->text(), QStringLiteral("Choose a new password"));
    QCOMPARE(screen->currentField()->findChild<QLabel *>()->text(), QStringLiteral("Temporary password"));

    // The reply carries the whole user with the flag turned off. That updated user lets the gate
    // move to the employee page without another sign-in.
    JsonValue changed = kTemporary;
    changed["must_change_password"] = false;
    env->server.on("POST", "/auth/change-password", TestReply::ok(changed));
    type(screen->currentField(), QStringLiteral("temp1234"));
    type(screen->newField(), QStringLiteral("my own pass"));
    type(screen->confirmField(), QStringLiteral("my own pass"));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);

    QTRY_COMPARE(gate().kind(), RootGate::Kind::employee);
    QTRY_COMPARE(messages()->text(), QStringLiteral("Password changed"));
    QVERIFY(!messages()->isError());
    // The gate swapped the screen; the screen itself popped nothing and no new sign-in job ran.
    QCOMPARE(app->navigator()->depth(), 1);
    // The QPointer clears itself when the old page is destroyed, which can happen a little after
    // the gate has switched.
    QTRY_VERIFY(!screen);
    Settle::nothingMore();
    QCOMPARE(unreadPolls(), 0);
}

void LoginTest::forcedChangeRejected()
{
    signInForced();
    const QPointer<ChangePasswordScreen> screen = passwordScreen();
    env->server.on("POST", "/auth/change-password",
                   TestReply::fail(422, QStringLiteral("wrong_password"), QStringLiteral("The temporary password is wrong.")));
    type(screen->currentField(), QStringLiteral("nope"));
    type(screen->newField(), QStringLiteral("abcdefgh"));
    type(screen->confirmField(), QStringLiteral("abcdefgh"));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);

    // The refusal appears in the shared message bar. The page stays and keeps what was typed, so
    // only the wrong field has to be corrected before saving again.
    QTRY_COMPARE(messages()->text(), QStringLiteral("The temporary password is wrong."));
    QVERIFY(messages()->isError());
    QTRY_VERIFY(screen->saveButton()->isEnabled());
    QCOMPARE(gate().screen(), screen.data());
    QCOMPARE(screen->currentField()->text(), QStringLiteral("nope"));
    QCOMPARE(screen->confirmField()->text(), QStringLiteral("abcdefgh"));
}

void LoginTest::forcedSignOut()
{
    signInForced();
    QPushButton *signOut = passwordScreen()->signOutButton();
    QVERIFY(signOut);
    QCOMPARE(signOut->text(), QStringLiteral("Sign out"));
    QTest::mouseClick(signOut, Qt::LeftButton);
    QTRY_COMPARE(gate().kind(), RootGate::Kind::login);
    // signInForced() emptied the record, so this is the logout caused by the button alone. The
    // hook must run once as well and the stored token must be gone.
    QCOMPARE(env->count("POST", "/auth/logout"), 1);
    QCOMPARE(logoutHooks, 1);
    QVERIFY(!env->storedToken());
}

void LoginTest::voluntaryChangeCloses()
{
    restoreSignedOut();
    env->signIn(kEmployee);
    QTRY_COMPARE(gate().kind(), RootGate::Kind::employee);
    Navigator *root = app->navigator();
    AppContext &ctx = app->context();

    // The back button leaves without a change.
    QPointer<ChangePasswordScreen> screen = new ChangePasswordScreen(ctx, false);
    root->push(screen);
    QCOMPARE(screen->topBar()->titleLabel()->text(), QStringLiteral("Change password"));
    QCOMPARE(screen->currentField()->findChild<QLabel *>()->text(), QStringLiteral("Current password"));
    QVERIFY(!screen->signOutButton());
    auto *back = screen->topBar()->findChild<QPushButton *>(QStringLiteral("qv_page_back"));
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(root->depth(), 1);
    QTRY_VERIFY(!screen);

    // A successful change shows the message and closes the page.
    env->server.on("POST", "/auth/change-password", TestReply::ok(kEmployee));
    screen = new ChangePasswordScreen(ctx, false);
    root->push(screen);
    type(screen->currentField(), QStringLiteral("old secret"));
    type(screen->newField(), QStringLiteral("new secret"));
    type(screen->confirmField(), QStringLiteral("new secret"));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(root->depth(), 1);
    // Compared without waiting: by the time the page has closed, the message must already be up.
    QCOMPARE(messages()->text(), QStringLiteral("Password changed"));
    QVERIFY(!messages()->isError());
    QCOMPARE(env->count("POST", "/auth/change-password"), 1);
    QCOMPARE(gate().kind(), RootGate::Kind::employee);
    QTRY_VERIFY(!screen);
}

void LoginTest::passwordScreensLookLikeTheSignIn_data()
{
    QTest::addColumn<bool>("forced");
    QTest::newRow("forced") << true;
    QTest::newRow("from the settings") << false;
}

// A column as narrow as the sign-in's, centred in a wide window, under the brand mark; not
// fields stretched across the whole window.
void LoginTest::passwordScreensLookLikeTheSignIn()
{
    QFETCH(bool, forced);
    QPointer<ChangePasswordScreen> screen;
    // The forced page is the gate's own screen, while the voluntary one is pushed on the
    // navigator. Both go through the same measurements below.
    if (forced) {
        signInForced();
        screen = passwordScreen();
    } else {
        restoreSignedOut();
        env->signIn(kEmployee);
        QTRY_COMPARE(gate().kind(), RootGate::Kind::employee);
        screen = new ChangePasswordScreen(app->context(), false);
        app->navigator()->push(screen);
    }
    QTRY_VERIFY(screen && screen->isVisible());
    // Positions mean nothing until the layout has run, and a button with a width shows that it
    // has.
    QTRY_VERIFY(screen->saveButton()->width() > 0);
    const QRect field(screen->newField()->mapTo(screen, QPoint()), screen->newField()->size());
    QVERIFY2(field.width() <= BrandColumn::kWidth, qPrintable(QString::number(field.width())));
    // Compares the middle of the field with the middle of the page, with two pixels for rounding.
    // In a page 1280 wide, the centre may lie from 638 to 642.
    QVERIFY(std::abs(field.center().x() - screen->width() / 2) <= 2);
    const auto *mark = screen->findChild<BrandMark *>();
    QVERIFY(mark && mark->isVisible());
    QVERIFY(mark->mapTo(screen, QPoint()).y() < screen->currentField()->mapTo(screen, QPoint()).y());
}

// ---- Server address ----

Overlay *LoginTest::openServerDialog()
{
    // Returns null when the dialog opened too early or not at all. The QVERIFY macros end in a
    // plain return and cannot be used in a function with a result, so the caller checks the
    // pointer.
    BrandMark *mark = login()->brandMark();
    mark->setHoldTime(20ms);
    // A press that is let go early opens nothing.
    QTest::mousePress(mark, Qt::LeftButton, {}, mark->rect().center());
    QTest::mouseRelease(mark, Qt::LeftButton, {}, mark->rect().center());
    // Waits beyond the hold time, so a timer that the early release had failed to stop would have
    // opened the dialog by now.
    Settle::nothingMoreAfter(20ms);
    if (app->findChild<Overlay *>())
        return nullptr;
    // This time the button stays down until the dialog exists. The result of the wait is dropped
    // because the lookup at the end gives the same answer.
    QTest::mousePress(mark, Qt::LeftButton, {}, mark->rect().center());
    (void)QTest::qWaitFor([this] { return app->findChild<Overlay *>() != nullptr; });
    QTest::mouseRelease(mark, Qt::LeftButton, {}, mark->rect().center());
    return app->findChild<Overlay *>();
}

void LoginTest::serverAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how"); // save, cancel, outside, escape
    QTest::addColumn<QString>("expected"); // "<old>" for the address before, "<default>" for the built-in one
    QTest::addColumn<QString>("message");  // an error message shown, or ""

    // Saving nothing, or only blanks, puts the built-in address back. Other input loses its outer
    // blanks and every trailing slash, so three slashes at the end leave none. Plain http is
    // accepted for a loopback host and refused elsewhere, where the old address stays and an error
    // is shown.
    QTest::newRow("empty restores the default") << "" << "save" << "<default>" << "";
    QTest::newRow("blanks restore the default") << "   " << "save" << "<default>" << "";
    QTest::newRow("trailing slashes dropped") << " https://x.test/backend/api/// " << "save" << "https://x.test/backend/api" << "";
    QTest::newRow("loopback http") << "http://127.0.0.1:9/app/api" << "save" << "http://127.0.0.1:9/app/api" << "";
    QTest::newRow("cancel") << "https://x.test/api" << "cancel" << "<old>" << "";
    QTest::newRow("click outside") << "https://x.test/api" << "outside" << "<old>" << "";
    QTest::newRow("escape") << "https://x.test/api" << "escape" << "<old>" << "";
    QTest::newRow("plain http elsewhere refused") << "http://x.test/api" << "save" << "<old>"
                                                  << "The server address must start with https://";
    QTest::newRow("other scheme refused") << "file:///etc/api" << "save" << "<old>"
                                          << "The server address must start with https://";
}

void LoginTest::serverAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, expected);
    QFETCH(QString, message);

    restoreSignedOut();
    Api &api = *app->context().api;
    const QString old = api.base();
    const std::optional<QString> oldStored = app->context().prefs->getString(QStringLiteral("api_base"));
    // The rows use placeholders because the address in use is known only once the app for that row
    // is running.
    if (expected == QLatin1String("<old>"))
        expected = old;
    else if (expected == QLatin1String("<default>"))
        expected = Api::defaultBase();

    Overlay *overlay = openServerDialog();
    QVERIFY(overlay);
    auto *field = overlay->findChild<QLineEdit *>(QStringLiteral("qv_server_field"));
    QVERIFY(field);
    QCOMPARE(field->text(), old);
    QCOMPARE(field->placeholderText(), QStringLiteral("https://example.com/backend/api"));
    QVERIFY(overlay->findChild<QLabel *>()->text() == QStringLiteral("Server address"));
    field->setText(typed);

    // The dialog must be destroyed in every case, also when the address is refused. The click
    // outside lands at 3, 3, near the corner of the overlay.
    const QPointer<Overlay> watch = overlay;
    if (how == QLatin1String("save"))
        QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("qv_server_save")), Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("qv_server_cancel")), Qt::LeftButton);
    else if (how == QLatin1String("outside"))
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    else
        QTest::keyClick(field, Qt::Key_Escape);
    QTRY_VERIFY(!watch);

    QCOMPARE(api.base(), expected);
    const std::optional<QString> stored = app->context().prefs->getString(QStringLiteral("api_base"));
    // An unchanged address must leave the stored setting as it was, including absent if nothing
    // had been stored. Comparing it with the old address would miss a needless write of the value
    // already in use.
    if (expected == old)
        QCOMPARE(stored, oldStored);
    else
        QCOMPARE(stored, std::optional<QString>(expected));
    if (message.isEmpty()) {
        QVERIFY(!messages()->bar());
    } else {
        QTRY_COMPARE(messages()->text(), message);
        QVERIFY(messages()->isError());
    }
}

// ---- Legal links ----

void LoginTest::legalUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    // One closing "api" segment, with or without a slash after it, gives way to the page name. It
    // must be a whole segment at the very end: "apis" and "api/v2" are kept and the page is added
    // to them, and "api/api" loses only its last part.
    QTest::newRow("api with a slash") << "https://h.test/app/api/" << "privacy.php" << "https://h.test/app/privacy.php";
    QTest::newRow("api") << "https://h.test/app/api" << "privacy.php" << "https://h.test/app/privacy.php";
    QTest::newRow("apis stays whole") << "https://h.test/app/apis" << "terms.php" << "https://h.test/app/apis/terms.php";
    QTest::newRow("only the end") << "https://h.test/api/v2" << "terms.php" << "https://h.test/api/v2/terms.php";
    QTest::newRow("once") << "https://h.test/api/api" << "terms.php" << "https://h.test/api/terms.php";
}

void LoginTest::legalUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, page);
    QFETCH(QString, expected);
    QCOMPARE(Legal::url(base, page), expected);
}

void LoginTest::legalLinks()
{
    restoreSignedOut();
    app->context().api->saveBase(QStringLiteral("https://h.test/app/api"));
    QList<QUrl> opened;
    bool accept = true;
    // Replaces the opening of links with a recorder, so no browser starts. It holds the local list
    // and flag by reference, and changing accept later therefore changes what the next click gets
    // back.
    ContextSetup(app->context()).setOpenLink([&](const QUrl &url) {
        opened << url;
        return accept;
    });
    LegalLinks *links = login()->findChild<LegalLinks *>();
    QVERIFY(links);
    QTest::mouseClick(links->privacyButton(), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://h.test/app/privacy.php"))});
    QVERIFY(!messages()->bar());

    accept = false;
    QTest::mouseClick(links->termsButton(), Qt::LeftButton);
    // The second link was tried and recorded even though the opener turned it down. The failure
    // then shows the full address, so the user can still open it by hand.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(messages()->text(), QStringLiteral("Could not open https://h.test/app/terms.php"));
    QVERIFY(messages()->isError());
}

void LoginTest::renders_data()
{
    // The rows must supply the size and dark columns that renders() fetches.
    Renders::addSizeRows();
}

// The sign-in page at both sizes in both looks; with QV_RENDER_DIR set the pictures are kept.
void LoginTest::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    restoreSignedOut();
    QTRY_VERIFY(login());
    applyTheme(dark ? Brightness::dark : Brightness::light);
    app->resize(size);
    // Runs the events that the new size and look have posted, so the positions below are the final
    // ones.
    QCoreApplication::processEvents();
    // Every field and the button stand whole inside the window, none over another.
    const QRect window = app->rect();
    // Starts as a null rectangle, which intersects nothing, so the first field passes. After that
    // each widget is compared with the one before it in the list.
    QRect previous;
    for (QWidget *w : std::initializer_list<QWidget *>{login()->emailField(), login()->passwordField(), login()->signInButton()}) {
        const QRect r(w->mapTo(app.get(), QPoint(0, 0)), w->size());
        QVERIFY2(window.contains(r), qPrintable(w->objectName()));
        QVERIFY(!r.intersects(previous));
        previous = r;
    }
    const QImage picture = app->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("login"), size, dark));
    applyTheme(Brightness::light);
}

// Creates the QApplication that widgets need and runs the slots. The generated file is included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(LoginTest)
#include "test_login.moc"
