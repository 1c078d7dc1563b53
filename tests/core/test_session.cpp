/*
 * Tests the session, the inbox and the pending work registry against a scripted server, token
 * store and preferences, without any window. A typical test scripts replies and stored values,
 * runs a coroutine to its end with finish, or starts it with launch to act while it is suspended,
 * and then compares the session state with what is left in the store, the preferences and the API
 * client. These places are checked separately because they may differ on purpose, for instance
 * when a token stays stored while the session is signed out. Each test and each data row gets a
 * new SessionEnv, so replies must be scripted before the call that needs them.
 */
#include <QtTest>

#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QCoro/QCoroSignal>
#include <stdexcept>
#include "support/message_log.h"

using namespace std::chrono_literals;

namespace {

const QString kBadMessage = QStringLiteral("The server sent an unexpected response.");

const JsonValue kAsha = {{"id", 5}, {"name", "Asha Rao"}, {"role", "employee"}};

// The value none marks rows in which /me should not be asked at all.
enum class MeReply { none, dropped, unauthorized, serverError, record };

// none shares the reply of record. The rows that use none expect a signed-out session, so a
// request sent by mistake would be answered with a usable record and could not pass unnoticed as a
// failed one.
TestReply meReply(MeReply kind)
{
    switch (kind) {
    case MeReply::dropped:
        return TestReply::dropped();
    case MeReply::unauthorized:
        return TestReply::fail(401, QStringLiteral("unauthorized"), QStringLiteral("Please sign in again."));
    case MeReply::serverError:
        return TestReply::fail(503, QStringLiteral("unavailable"), QStringLiteral("Down for maintenance."));
    case MeReply::record:
    case MeReply::none:
        break;
    }
    return TestReply::ok({{"user", {{"id", 7}, {"name", "Ravi Kumar"}}}, {"company_name", "Acme Tools"}});
}

// A sign-out hook that counts its runs. The counter is reached through a pointer and must outlive
// the session's use of the hook.
QCoro::Task<> countRun(int *runs)
{
    ++*runs;
    co_return;
}

// What a caller of the API sees from inside its catch block.
struct AtCatch {
    // The starting values are the opposite of what the test expects, so a catch block that never
    // ran makes the test fail.
    int status = 0;
    bool token = true;
    bool user = true;
};

// Reads the session from inside the catch block. Looking after the coroutine has ended could not
// show whether the clearing came before or after the exception reached the caller.
QCoro::Task<> fetchToday(SessionEnv *env, AtCatch *seen)
{
    try {
        co_await env->ctx->api->get(QStringLiteral("/today"));
    } catch (const ApiException &e) {
        seen->status = e.status;
        seen->token = env->ctx->api->token().has_value();
        seen->user = env->session().user().has_value();
    }
}

// Writes down how many logout requests the server had seen when the hook ran, then fails, so one
// hook tests both the order and the handling of an exception.
QCoro::Task<> noteAndFail(SessionEnv *env, qsizetype *requests)
{
    *requests = env->count("POST", "/auth/logout");
    throw std::runtime_error("hook failed");
    // Never reached, but a co_return in the body is what makes this a coroutine. Without it the
    // exception would leave at the call instead of being stored in the task until it is awaited.
    co_return;
}

} // namespace

// QFETCH needs these enums as metatypes, and the declarations must stand at global scope ahead of
// the data functions.
Q_DECLARE_METATYPE(MeReply)
Q_DECLARE_METATYPE(SessionState)

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<SessionEnv>(); }
    void cleanup() { env.reset(); }

    void restore_data();
    void restore();
    void sessionNoteAtStart_data();
    void sessionNoteAtStart();
    void sessionNoteFollowsSignInAndOut();
    void signInAfterKeptTokenSendsNoBearer();
    void loginRejectsReplyWithoutToken_data();
    void loginRejectsReplyWithoutToken();
    void loginStoresTokenBeforeSignedIn();
    void loginWithoutUserTakesLaterRecord();
    void loginWithUnwritableStoreStaysSignedIn();
    void readers_data();
    void readers();
    void unauthorizedClearsBeforeCallerCatches();
    void recordReplies_data();
    void recordReplies();
    void passwordChangeWithoutRecord_data();
    void passwordChangeWithoutRecord();
    void staleRepliesAreDropped_data();
    void staleRepliesAreDropped();
    void logoutIgnoresFailures();
    void logoutTwiceAtOnceRunsOnce();
    void inboxPolls();
    void inboxReadsUnread_data();
    void inboxReadsUnread();
    void inboxWithoutTokenMakesNoRequest();
    void inboxDropsReplyAfterStop();
    void pendingWorkFlushesWhatIsStillOwned();

private:
    std::unique_ptr<SessionEnv> env;
};

// token, cached and me describe the start; the other columns are the expected result. tokenStored
// looks at the store and tokenInClient at the API client, because a token can be kept in the first
// without being used by the second.
void SessionTest::restore_data()
{
    QTest::addColumn<bool>("token");
    QTest::addColumn<QString>("cached");
    QTest::addColumn<MeReply>("me");
    QTest::addColumn<SessionState>("state");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("tokenStored");
    QTest::addColumn<bool>("cacheStored");
    QTest::addColumn<bool>("tokenInClient");

    const QString asha = qs(kAsha);
    QTest::newRow("nothing stored") << false << QString() << MeReply::none << SessionState::signedOut
                                    << "" << "Brindlewick" << false << false << false;
    // With a cached record an unreachable server is no obstacle: the stored data is enough to be
    // signed in, and the same holds for a 503 in the next row.
    QTest::newRow("token and record, server unreachable")
        << true << asha << MeReply::dropped << SessionState::signedIn << "Asha Rao" << "Brindlewick" << true << true << true;
    QTest::newRow("token and record, server error")
        << true << asha << MeReply::serverError << SessionState::signedIn << "Asha Rao" << "Brindlewick" << true << true << true;
    // Without a record nobody can be shown as signed in, but the server has not refused the token
    // either. It stays in the store for a later start and is taken out of the client.
    QTest::newRow("token without record, server unreachable")
        << true << QString() << MeReply::dropped << SessionState::signedOut << "" << "Brindlewick" << true << false << false;
    // Valid JSON, but not an object, so it counts as no record. It is left in the preferences
    // untouched, hence cacheStored is true although the session is signed out.
    QTest::newRow("token, record not an object, server unreachable")
        << true << QStringLiteral("[1,2]") << MeReply::dropped << SessionState::signedOut << "" << "Brindlewick" << true << true << false;
    // A refusal by the server is the one case in this table that erases stored data, and the
    // cached record does not save the session.
    QTest::newRow("me answers 401")
        << true << asha << MeReply::unauthorized << SessionState::signedOut << "" << "Brindlewick" << false << false << false;
    // The record and company name come from the reply, and the record is written to the cache,
    // which was empty at the start.
    QTest::newRow("me answers")
        << true << QString() << MeReply::record << SessionState::signedIn << "Ravi Kumar" << "Acme Tools" << true << true << true;
}

void SessionTest::restore()
{
    QFETCH(bool, token);
    QFETCH(QString, cached);
    QFETCH(MeReply, me);
    QFETCH(SessionState, state);
    QFETCH(QString, name);
    QFETCH(QString, company);
    QFETCH(bool, tokenStored);
    QFETCH(bool, cacheStored);
    QFETCH(bool, tokenInClient);

    if (token)
        env->store->setValue(QStringLiteral("auth_token"), QStringLiteral("t-old"));
    if (!cached.isEmpty())
        env->prefs().setString(QStringLiteral("cached_user"), cached);
    // Scripted for all rows; those without a token must leave it unused, as the request check
    // below confirms.
    env->server.on("GET", "/me", meReply(me));

    QCOMPARE(env->session().state(), SessionState::loading);
    QVERIFY(finish(env->session().restore()).finished);
    QTRY_COMPARE(env->session().state(), state);
    QTRY_COMPARE(env->storedToken().has_value(), tokenStored);
    QCOMPARE(env->cachedUser().has_value(), cacheStored);
    QCOMPARE(env->ctx->api->token().has_value(), tokenInClient);
    QCOMPARE(env->session().name(), name);
    QCOMPARE(env->session().companyName(), company);
    // After a restore the user and the state have to agree: a cached record that did not lead to a
    // sign-in must not be readable as the user.
    QCOMPARE(env->session().user().has_value(), state == SessionState::signedIn);
    if (!token)
        QVERIFY(env->server.requests().isEmpty());
    // Presence alone would not notice a rewritten token, so the value is compared too.
    if (tokenStored)
        QCOMPARE(*env->storedToken(), QStringLiteral("t-old"));
}

namespace {

// missing means the key is absent from the preferences, stored means true and none means false.
// Absent and false differ: an absent note has the store read, while false can spare the read.
enum class Note { missing, stored, none };

// Gives nullopt for an absent key, which is what keeps Note::missing apart from Note::none.
std::optional<bool> noteIn(Preferences &prefs) { return prefs.getBool(QString::fromLatin1(Session::kSessionNoteKey)); }

} // namespace

Q_DECLARE_METATYPE(Note)

// The note decides only whether the store is read; every row that reads it ends as restore
// always did, and the note is left saying what the store was found to hold.
void SessionTest::sessionNoteAtStart_data()
{
    QTest::addColumn<Note>("note");
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("cached");
    // Makes reading the store fail, which is not the same as finding it empty: a failed read says
    // nothing about what it holds.
    QTest::addColumn<bool>("readsFail");
    QTest::addColumn<MeReply>("me");
    QTest::addColumn<bool>("storeRead");
    QTest::addColumn<SessionState>("state");
    QTest::addColumn<Note>("noteAfter");

    QTest::newRow("older preferences, nothing stored")
        << Note::missing << false << false << false << MeReply::none << true << SessionState::signedOut << Note::none;
    QTest::newRow("older preferences, a session stored")
        << Note::missing << true << true << false << MeReply::record << true << SessionState::signedIn << Note::stored;
    // The token is there but could not be read, so the session starts signed out and no note is
    // written. The next start will try the store again.
    QTest::newRow("older preferences, keyring failing")
        << Note::missing << true << true << true << MeReply::none << true << SessionState::signedOut << Note::missing;
    QTest::newRow("note says none")
        << Note::none << false << false << false << MeReply::none << false << SessionState::signedOut << Note::none;
    // Another program's sign-in in a shared keyring is not taken for this profile's.
    QTest::newRow("note says none, a token in the keyring")
        << Note::none << true << false << false << MeReply::record << false << SessionState::signedOut << Note::none;
    // A release that writes no note signed in over it: its cached record sends us to the store.
    QTest::newRow("note says none, a record cached")
        << Note::none << true << true << false << MeReply::record << true << SessionState::signedIn << Note::stored;
    // The read worked and found no token, so the note is corrected to none. A cached record
    // without a token does not sign anyone in.
    QTest::newRow("note says stored, the keyring lost it")
        << Note::stored << false << true << false << MeReply::none << true << SessionState::signedOut << Note::none;
    // Compare with the row above: here the read failed, so the note must stay stored, or a passing
    // keyring failure would keep later starts from looking.
    QTest::newRow("note says stored, keyring failing")
        << Note::stored << true << true << true << MeReply::none << true << SessionState::signedOut << Note::stored;
    QTest::newRow("note says stored, server unreachable")
        << Note::stored << true << true << false << MeReply::dropped << true << SessionState::signedIn << Note::stored;
    // The note follows the store and not the session state: signed out for want of a record, but
    // the token is still held, so the note stays stored.
    QTest::newRow("note says stored, no record, server unreachable")
        << Note::stored << true << false << false << MeReply::dropped << true << SessionState::signedOut << Note::stored;
    // The refused token is erased, and the note goes to none with it.
    QTest::newRow("note says stored, me answers 401")
        << Note::stored << true << true << false << MeReply::unauthorized << true << SessionState::signedOut << Note::none;
}

void SessionTest::sessionNoteAtStart()
{
    QFETCH(Note, note);
    QFETCH(bool, token);
    QFETCH(bool, cached);
    QFETCH(bool, readsFail);
    QFETCH(MeReply, me);
    QFETCH(bool, storeRead);
    QFETCH(SessionState, state);
    QFETCH(Note, noteAfter);

    const QString noteKey = QString::fromLatin1(Session::kSessionNoteKey);
    // For Note::missing nothing is written, so the key stays absent.
    if (note != Note::missing)
        env->prefs().setBool(noteKey, note == Note::stored);
    if (token)
        env->store->setValue(QStringLiteral("auth_token"), QStringLiteral("t-old"));
    if (cached)
        env->prefs().setString(QStringLiteral("cached_user"), qs(kAsha));
    env->store->setReadsFail(readsFail);
    env->server.on("GET", "/me", meReply(me));

    // As the entry does it: begun before the window exists, taken up later.
    env->session().beginRestore();
    if (!storeRead) {
        // Decided at once: the first screen built is the sign-in screen.
        QCOMPARE(env->session().state(), SessionState::signedOut);
    }
    QVERIFY(finish(env->session().restore()).finished);
    QTRY_COMPARE(env->session().state(), state);
    QCOMPARE(env->store->readCount(), storeRead ? 1 : 0);
    if (!storeRead)
        QVERIFY(env->server.requests().isEmpty());
    // Note::stored becomes optional(true), Note::none becomes optional(false) and Note::missing
    // becomes nullopt.
    const std::optional<bool> expected =
        noteAfter == Note::missing ? std::nullopt : std::optional<bool>(noteAfter == Note::stored);
    QTRY_COMPARE(noteIn(env->prefs()), expected);
    // What was stored stays unless the server refused it.
    QCOMPARE(env->storedToken().has_value(), token && me != MeReply::unauthorized);

    // A second call finds the start decided.
    QVERIFY(finish(env->session().restore()).finished);
    QCOMPARE(env->store->readCount(), storeRead ? 1 : 0);
}

// Follows the note through two rounds of signing in and out, the first with a store that refuses
// writes and the second with one that takes them. The first sign-in must turn a note of false into
// true even though no token was stored.
void SessionTest::sessionNoteFollowsSignInAndOut()
{
    Preferences &prefs = env->prefs();
    env->prefs().setBool(QString::fromLatin1(Session::kSessionNoteKey), false);
    finish(env->session().restore());
    QCOMPARE(env->store->readCount(), 0);

    // Set before the store is written, and kept when the write fails: the next start reads
    // the store rather than trust a write whose fate is unknown.
    env->store->setWritesFail(true);
    env->signIn(kAsha);
    QCOMPARE(noteIn(prefs), std::optional<bool>(true));
    finish(env->session().logout());
    QCOMPARE(noteIn(prefs), std::optional<bool>(false));

    env->store->setWritesFail(false);
    env->signIn(kAsha);
    QCOMPARE(noteIn(prefs), std::optional<bool>(true));
    QVERIFY(env->storedToken());

    // An expiry clears it as a sign-out does.
    env->server.on("GET", "/today", TestReply::fail(401, QStringLiteral("unauthorized"), QStringLiteral("Sign in.")));
    // finish takes in the API error, so it is not thrown into the test; what matters here is the
    // effect of the 401 on the session.
    finish(env->ctx->api->get(QStringLiteral("/today")));
    QTRY_COMPARE(env->session().state(), SessionState::signedOut);
    QCOMPARE(noteIn(prefs), std::optional<bool>(false));
    QVERIFY(!env->storedToken());

    // A start after it decides without the store, as the preferences file says on disk.
    Preferences reread(prefs.filePath());
    QCOMPARE(reread.getBool(QString::fromLatin1(Session::kSessionNoteKey)), std::optional<bool>(false));
    QVERIFY(!reread.contains(QString::fromLatin1(Session::kCachedUserKey)));
}

// The first restore ends signed out with the old token still in the store. Signing in afterwards
// must send the login request without that token and then replace it in the store.
void SessionTest::signInAfterKeptTokenSendsNoBearer()
{
    env->store->setValue(QStringLiteral("auth_token"), QStringLiteral("t-old"));
    env->server.on("GET", "/me", TestReply::dropped());
    finish(env->session().restore());
    QCOMPARE(env->session().state(), SessionState::signedOut);

    env->signIn(kAsha, std::nullopt, QStringLiteral("t-new"));
    // The restore has already sent a /me request, so the login request is looked up by its path
    // and not by its position.
    const auto login = std::find_if(env->server.requests().begin(), env->server.requests().end(),
                                    [](const HttpRequest &r) { return r.path == "/auth/login"; });
    QVERIFY(login != env->server.requests().end());
    QVERIFY(!login->hasHeader("Authorization"));
    QCOMPARE(*env->storedToken(), QStringLiteral("t-new"));
}

// Each reply is a successful HTTP answer whose content is unusable: the token has to be a
// non-empty string inside an object. The number 42 is not turned into text, and a bare string is
// not taken for a token.
void SessionTest::loginRejectsReplyWithoutToken_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty token") << QByteArray(R"({"token":"","user":{"id":5}})");
    QTest::newRow("token a number") << QByteArray(R"({"token":42,"user":{"id":5}})");
    QTest::newRow("no token") << QByteArray(R"({"user":{"id":5}})");
    QTest::newRow("data not an object") << QByteArray(R"("t1")");
}

void SessionTest::loginRejectsReplyWithoutToken()
{
    QFETCH(QByteArray, reply);
    finish(env->session().restore());
    env->server.on("POST", "/auth/login", TestReply::ok(parsed(reply)));
    // Attached after the restore, so the expected count of zero covers the login alone.
    QSignalSpy changed(&env->session(), &Session::changed);

    const Ended end = finish(env->session().login(QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("windows")));
    QVERIFY(end.apiError);
    QCOMPARE(end.apiError->code, QStringLiteral("bad_response"));
    QCOMPARE(end.apiError->message, kBadMessage);
    // Status 0 tells this error, made by the client, from one the server reported; the HTTP reply
    // itself was a success.
    QCOMPARE(end.apiError->status, 0);
    QCOMPARE(env->session().state(), SessionState::signedOut);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!env->session().user());
    QVERIFY(!env->ctx->api->token());
    // A rejected reply must leave no trace: not even a write that is undone afterwards is allowed.
    QCOMPARE(env->store->writeCount(), 0);
    QVERIFY(!env->cachedUser());
    QCOMPARE(parsed(env->server.last().body), (JsonValue{{"email", "a@b.c"}, {"password", "pw"}, {"device", "windows"}}));
}

void SessionTest::loginStoresTokenBeforeSignedIn()
{
    std::optional<QString> storedWhenSignedIn;
    connect(&env->session(), &Session::changed, this, [&] {
        // Keeps what the store held at the first signed-in notification. The text "(none)" stands
        // for a notification that came before the token was stored, so it can be told from no
        // notification at all.
        if (env->session().state() == SessionState::signedIn && !storedWhenSignedIn)
            storedWhenSignedIn = env->storedToken().value_or(QStringLiteral("(none)"));
    });
    env->signIn(kAsha);
    QCOMPARE(storedWhenSignedIn, std::optional<QString>(QStringLiteral("t1")));
    QCOMPARE(parsed(env->cachedUser()->toUtf8()), kAsha);
    QCOMPARE(env->ctx->api->token(), std::optional<QString>(QStringLiteral("t1")));
}

// A login reply may hold just a token. The session is then signed in without a user, and the
// record is filled in once /me answers, with one notification for each of the two steps.
void SessionTest::loginWithoutUserTakesLaterRecord()
{
    const JsonValue admin = {{"id", 9}, {"name", "Meera"}, {"role", "admin"}};
    env->server.on("POST", "/auth/login", TestReply::ok({{"token", "t1"}}));
    // The delay keeps the record away long enough for the checks of the state in between.
    env->server.on("GET", "/me", TestReply::ok({{"user", admin}, {"company_name", "Acme"}}).after(100ms));
    QSignalSpy changed(&env->session(), &Session::changed);

    QVERIFY(finish(env->session().login(QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("windows"))).finished);
    QCOMPARE(env->session().state(), SessionState::signedIn);
    QVERIFY(!env->session().user());
    // Zero is the id reported while no record is held, so it must not be taken for a user.
    QCOMPARE(env->session().userId(), 0);
    QCOMPARE(changed.count(), 1);

    QTRY_VERIFY(env->session().isAdmin());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(env->session().companyName(), QStringLiteral("Acme"));
    QCOMPARE(parsed(env->cachedUser()->toUtf8()), admin);
    // The follow-up request already carries the token from the login reply.
    QCOMPARE(env->server.last().header("Authorization"), QByteArray("Bearer t1"));
}

// A failed write costs the stored copy, not the session: the token stays in the client and is used
// for the next request. The failure is logged, but the token itself must not appear in the log.
void SessionTest::loginWithUnwritableStoreStaysSignedIn()
{
    const QString secret = QStringLiteral("tok-SECRET-4711");
    env->store->setWritesFail(true);
    // Has to exist before the sign-in, or the message about the failed write would not be
    // collected.
    MessageLog log;
    env->signIn(kAsha, std::nullopt, secret);

    QCOMPARE(env->ctx->api->token(), std::optional<QString>(secret));
    QVERIFY(!env->storedToken());
    QTRY_COMPARE(env->count("GET", "/me"), 1);
    QCOMPARE(env->server.last().header("Authorization"), "Bearer " + secret.toUtf8());
    QVERIFY(std::any_of(log.lines().begin(), log.lines().end(),
                        [](const QString &l) { return l.contains(QStringLiteral("could not be stored")); }));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(secret), qPrintable(line));
}

// Pins down how strictly the fields of a record are read. An id may be a number or a text holding
// a whole number, while the flags need an exact value of the right type.
void SessionTest::readers_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("mustChange");
    QTest::addColumn<bool>("reportWriter");

    QTest::newRow("text id, two-word name, flags")
        << QByteArray(R"({"id":"12","name":"Asha Rao","role":"admin","must_change_password":true,"work_mode":"report"})")
        << qint64(12) << "Asha" << true << true << true;
    QTest::newRow("number id, one word") << QByteArray(R"({"id":12,"name":"Asha"})") << qint64(12) << "Asha" << false << false << false;
    // The text "12a" is rejected as a whole and not cut to 12. The first name is whatever stands
    // before the first blank, so a leading blank gives an empty one.
    QTest::newRow("id 12a, name starts with a blank")
        << QByteArray(R"({"id":"12a","name":" Asha Rao"})") << qint64(0) << "" << false << false << false;
    // A fraction is no id: 12.5 gives 0 and is not rounded to 12.
    QTest::newRow("id 12.5, no name") << QByteArray(R"({"id":12.5})") << qint64(0) << "" << false << false << false;
    // "Admin" and "Report" fail on their capital letter, and "true" fails because it is text and
    // not a boolean.
    QTest::newRow("flags only when exactly so")
        << QByteArray(R"({"id":3,"role":"Admin","must_change_password":"true","work_mode":"Report"})")
        << qint64(3) << "" << false << false << false;
}

void SessionTest::readers()
{
    QFETCH(QByteArray, record);
    QFETCH(qint64, userId);
    QFETCH(QString, firstName);
    QFETCH(bool, admin);
    QFETCH(bool, mustChange);
    QFETCH(bool, reportWriter);

    env->signIn(parsed(record));
    const Session &s = env->session();
    QCOMPARE(s.userId(), userId);
    QCOMPARE(s.firstName(), firstName);
    QCOMPARE(s.isAdmin(), admin);
    QCOMPARE(s.mustChangePassword(), mustChange);
    QCOMPARE(s.isReportWriter(), reportWriter);
}

// By the time the caller's catch block runs, the client's token and the user must be gone, so
// error handling cannot act on a session that has ended.
void SessionTest::unauthorizedClearsBeforeCallerCatches()
{
    env->signIn(kAsha);
    int hookRuns = 0;
    env->session().onLogout = [&hookRuns] { return countRun(&hookRuns); };
    env->server.on("GET", "/today", TestReply::fail(401, QStringLiteral("unauthorized"), QStringLiteral("Session expired.")));

    AtCatch seen;
    QVERIFY(finish(fetchToday(env.get(), &seen)).finished);
    QCOMPARE(seen.status, 401);
    QVERIFY(!seen.token);
    QVERIFY(!seen.user);

    QTRY_COMPARE(env->session().state(), SessionState::signedOut);
    QVERIFY(!env->storedToken());
    QVERIFY(!env->cachedUser());
    // The hook belongs to a requested sign-out and does not run when the session expires.
    QCOMPARE(hookRuns, 0);
}

// A reply counts as a record only if it is an object with an id. Otherwise a profile update keeps
// the held record, and replaced is false.
void SessionTest::recordReplies_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("replaced");

    const QByteArray full = R"({"id":5,"name":"Asha R","must_change_password":false,"push_enabled":true})";
    QTest::addRow("password: record") << false << full << true;
    // A password change without a record reads /me: see passwordChangeWithoutRecord.
    QTest::addRow("profile: record") << true << full << true;
    QTest::addRow("profile: empty object") << true << QByteArray("{}") << false;
    QTest::addRow("profile: object without id") << true << QByteArray(R"({"name":"X"})") << false;
    QTest::addRow("profile: null data") << true << QByteArray("null") << false;
}

// A password change whose reply has no record asks /me for one. These rows cover what /me may
// answer and which record the session should hold in the end.
void SessionTest::passwordChangeWithoutRecord_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("meStatus"); // 0: the connection is cut
    QTest::addColumn<QByteArray>("meData");
    QTest::addColumn<QByteArray>("expected"); // empty: signed out

    const QByteArray fresh = R"({"id":5,"name":"Asha R","must_change_password":false})";
    const QByteArray meFresh = R"({"user":)" + fresh + "}";
    // The held record, released from the forced change.
    const QByteArray released = R"({"id":5,"name":"Asha Rao","must_change_password":false})";
    QTest::newRow("empty object, /me's record") << QByteArray("{}") << 200 << meFresh << fresh;
    QTest::newRow("object without id, /me's record") << QByteArray(R"({"name":"X"})") << 200 << meFresh << fresh;
    QTest::newRow("null data, /me's record") << QByteArray("null") << 200 << meFresh << fresh;
    // The change itself succeeded, so the held record is kept with its flag set to false;
    // otherwise the user would be stuck on the forced change.
    QTest::newRow("/me without a record") << QByteArray("{}") << 200 << QByteArray("{}") << released;
    // The record from /me replaces the held one, which is why the name is gone from the expected
    // value, but its flag is overridden with false because the password has just been changed.
    QTest::newRow("/me still asking") << QByteArray("{}") << 200
                                      << QByteArray(R"({"user":{"id":5,"must_change_password":true}})")
                                      << QByteArray(R"({"id":5,"must_change_password":false})");
    // A cut connection or a 503 must not turn a password change that worked into a failure.
    QTest::newRow("/me cut off") << QByteArray("{}") << 0 << QByteArray() << released;
    QTest::newRow("/me server error") << QByteArray("{}") << 503 << QByteArray() << released;
    // A refused token still ends the session, even right after a successful change.
    QTest::newRow("/me 401") << QByteArray("{}") << 401 << QByteArray() << QByteArray();
}

void SessionTest::passwordChangeWithoutRecord()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, meStatus);
    QFETCH(QByteArray, meData);
    QFETCH(QByteArray, expected);

    env->signIn({{"id", 5}, {"name", "Asha Rao"}, {"must_change_password", true}});
    // Waits for the request that follows the sign-in, so that a count of two or more later on
    // means /me was asked again. It also keeps that request from getting the replies scripted
    // below.
    QTRY_COMPARE(env->count("GET", "/me"), 1);
    env->server.on("POST", "/auth/change-password", TestReply::ok(parsed(reply)));
    env->server.on("GET", "/me",
                   meStatus == 0     ? TestReply::dropped()
                   : meStatus == 200 ? TestReply::ok(parsed(meData))
                                     : TestReply::fail(meStatus, QStringLiteral("nope"), QStringLiteral("No.")));
    QSignalSpy changed(&env->session(), &Session::changed);

    const Ended end = finish(env->session().changePassword(QStringLiteral("temp"), QStringLiteral("mine")));
    // Holds for the failing /me rows too: trouble with the second request is not reported to the
    // caller.
    QVERIFY(end.finished && !end.apiError && !end.otherError);
    // Asked again (Qt's network layer may resend a GET whose connection was cut).
    QVERIFY(env->count("GET", "/me") >= 2);
    if (expected.isEmpty()) {
        QTRY_COMPARE(env->session().state(), SessionState::signedOut);
        QVERIFY(!env->session().user());
        return;
    }
    QCOMPARE(env->session().state(), SessionState::signedIn);
    // Listeners hear of one change, with the final record in place, and not of a state in between.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(*env->session().user(), parsed(expected));
    QVERIFY(!env->session().mustChangePassword());
    QTRY_COMPARE(parsed(env->cachedUser().value_or(QString()).toUtf8()), parsed(expected));
}

// Runs either operation against the same reply and checks the held record, its cached copy and the
// body that was sent.
void SessionTest::recordReplies()
{
    QFETCH(bool, profile);
    QFETCH(QByteArray, reply);
    QFETCH(bool, replaced);

    const JsonValue temp = {{"id", 5}, {"name", "Asha Rao"}, {"must_change_password", true}};
    env->signIn(temp);
    // The /me request of the sign-in has to be out of the way, since the last request is inspected
    // at the end.
    QTRY_COMPARE(env->count("GET", "/me"), 1);
    env->server.on("POST", "/auth/change-password", TestReply::ok(parsed(reply)));
    env->server.on("PUT", "/me", TestReply::ok(parsed(reply)));
    QSignalSpy changed(&env->session(), &Session::changed);

    const Ended end = profile ? finish(env->session().updateProfile({{"push_enabled", true}}))
                              : finish(env->session().changePassword(QStringLiteral("old pw"), QStringLiteral("new pw")));
    QVERIFY(end.finished && !end.apiError);
    // The notification comes once even when the reply had no record and nothing was replaced.
    QCOMPARE(changed.count(), 1);
    const JsonValue expected = replaced ? parsed(reply) : temp;
    QCOMPARE(*env->session().user(), expected);
    QCOMPARE(parsed(env->cachedUser()->toUtf8()), expected);
    // The held record has the flag set and the full reply has it cleared, so the flag shows which
    // of the two is in place.
    QCOMPARE(env->session().mustChangePassword(), !replaced);
    const JsonValue sent = profile ? JsonValue{{"push_enabled", true}}
                                   : JsonValue{{"current_password", "old pw"}, {"new_password", "new pw"}};
    QCOMPARE(parsed(env->server.last().body), sent);
}

// Each row starts a request while signed in, ends the session before the reply arrives and then
// lets the reply in.
void SessionTest::staleRepliesAreDropped_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("byExpiry");
    QTest::newRow("me after sign-out") << QByteArray("GET") << QByteArray("/me") << false;
    QTest::newRow("password change after sign-out") << QByteArray("POST") << QByteArray("/auth/change-password") << false;
    QTest::newRow("profile after sign-out") << QByteArray("PUT") << QByteArray("/me") << false;
    QTest::newRow("profile after expiry") << QByteArray("PUT") << QByteArray("/me") << true;
}

void SessionTest::staleRepliesAreDropped()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(bool, byExpiry);

    env->signIn(kAsha);
    // Without this wait the sign-in's own /me request could be the one caught by the handler
    // below, and the test would then hold the wrong reply.
    QTRY_COMPARE(env->count("GET", "/me"), 1);
    std::shared_ptr<HttpResponder> held;
    // Keeps the responder without answering, which leaves the request open until the test replies
    // through it.
    env->server.onRaw(method, path, [&](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = std::move(r); });
    env->server.on("POST", "/auth/logout", TestReply::ok());
    env->server.on("GET", "/today", TestReply::fail(401, QStringLiteral("unauthorized"), QStringLiteral("Expired.")));

    Session &s = env->session();
    std::shared_ptr<Ended> op;
    if (path == "/auth/change-password")
        op = launch(s.changePassword(QStringLiteral("a"), QStringLiteral("b")));
    else if (method == "PUT")
        op = launch(s.updateProfile({{"push_enabled", true}}));
    else
        op = launch(s.refreshUser());
    QTRY_VERIFY(held);

    // The session ends either through a 401 on an unrelated request or through a plain sign-out;
    // both must make the open request stale.
    if (byExpiry) {
        finish([](Api &api) -> QCoro::Task<> {
            try { co_await api.get(QStringLiteral("/today")); } catch (...) {}
        }(*env->ctx->api));
    } else {
        QVERIFY(finish(s.logout()).finished);
    }
    QTRY_COMPARE(s.state(), SessionState::signedOut);

    // One body serves all three operations: the record stands directly in data, as for the
    // password and profile calls, and again under "user" beside a company name, as for /me.
    // Accepting it by either path would show up in the checks below.
    held->respond(200, R"({"ok":true,"data":{"id":5,"name":"Late","user":{"id":5,"name":"Late"},"company_name":"Late Co"}})");
    // The dropped reply must still bring the operation to its end and not leave its caller
    // waiting.
    QTRY_VERIFY(op->finished);
    QVERIFY(!s.user());
    QVERIFY(!env->cachedUser());
    QCOMPARE(s.companyName(), QStringLiteral("Brindlewick"));
    QCOMPARE(s.state(), SessionState::signedOut);
}

// Neither a throwing hook nor a cut connection may stop a sign-out: it has to finish without an
// error and clear the client, the store and the cache.
void SessionTest::logoutIgnoresFailures()
{
    env->signIn(kAsha);
    QTRY_COMPARE(env->count("GET", "/me"), 1);
    env->server.on("POST", "/auth/logout", TestReply::dropped());
    // Starts at -1 so that a hook that never ran is not mistaken for one that ran with no request
    // sent.
    qsizetype requestsWhenHookRan = -1;
    env->session().onLogout = [this, &requestsWhenHookRan] { return noteAndFail(env.get(), &requestsWhenHookRan); };

    const Ended end = finish(env->session().logout());
    QVERIFY(end.finished && !end.apiError && !end.otherError);
    // The hook runs before the logout request, while the session's token can still be used.
    QCOMPARE(requestsWhenHookRan, 0);
    QVERIFY(env->count("POST", "/auth/logout") >= 1); // the HTTP client may resend once on a cut connection
    QCOMPARE(parsed(env->server.last().body), (JsonValue{{"fcm_token", nullptr}}));
    // The token is still sent here, so the client may drop it only after this request has been
    // made.
    QCOMPARE(env->server.last().header("Authorization"), QByteArray("Bearer t1"));
    QCOMPARE(env->session().state(), SessionState::signedOut);
    QVERIFY(!env->storedToken());
    QVERIFY(!env->cachedUser());
    QVERIFY(!env->ctx->api->token());
}

void SessionTest::logoutTwiceAtOnceRunsOnce()
{
    env->signIn(kAsha);
    // The delay keeps the first sign-out under way when the second one is launched.
    env->server.on("POST", "/auth/logout", TestReply::ok().after(100ms));
    int hookRuns = 0;
    env->session().onLogout = [&hookRuns] { return countRun(&hookRuns); };
    QSignalSpy changed(&env->session(), &Session::changed);

    const auto first = launch(env->session().logout());
    const auto second = launch(env->session().logout());
    // The second caller gets an ending as well, though the hook and the request ran once for both.
    QTRY_VERIFY(first->finished && second->finished);
    QCOMPARE(hookRuns, 1);
    QCOMPARE(env->count("POST", "/auth/logout"), 1);
    QCOMPARE(env->session().state(), SessionState::signedOut);

    // Once it is over, a new sign-out runs again.
    QVERIFY(finish(env->session().logout()).finished);
    QCOMPARE(hookRuns, 2);
}

void SessionTest::inboxPolls()
{
    env->signIn(kAsha);
    // The first two polls answer 3 and the later ones 5, so the repeated 3 shows that an unchanged
    // count is not announced: 0 to 3 and 3 to 5 make two notifications.
    int served = 0;
    env->server.on("GET", "/notifications/unread-count", TestServer::Script([&](const HttpRequest &) {
        ++served;
        return TestReply::ok({{"unread", served < 3 ? 3 : 5}});
    }));
    Inbox &inbox = env->inbox();
    QSignalSpy changed(&inbox, &Inbox::changed);
    // Set before start so that the polls come quickly enough for the waiting checks.
    inbox.setPeriod(40ms);
    inbox.start();
    QTRY_COMPARE(inbox.count(), 3);
    QTRY_COMPARE(inbox.count(), 5);
    QCOMPARE(changed.count(), 2);
    QVERIFY(inbox.isPolling());

    inbox.stop();
    // stop puts the count back to 0 without a notification, so the spy stays at 2.
    QCOMPARE(inbox.count(), 0);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!inbox.isPolling());
}

// The unread value may be a whole number or a text holding one; anything else in these rows reads
// as 0.
void SessionTest::inboxReadsUnread_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::newRow("text 7") << QByteArray(R"({"unread":"7"})") << 7;
    QTest::newRow("number 7") << QByteArray(R"({"unread":7})") << 7;
    QTest::newRow("null") << QByteArray(R"({"unread":null})") << 0;
    QTest::newRow("text 7.0") << QByteArray(R"({"unread":"7.0"})") << 0;
    // 7.0 is not read as 7 even as a number, so the reader goes by how the value was written and
    // not by numeric equality.
    QTest::newRow("number 7.0") << QByteArray(R"({"unread":7.0})") << 0;
    QTest::newRow("absent") << QByteArray("{}") << 0;
}

void SessionTest::inboxReadsUnread()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    env->signIn(kAsha);
    Inbox &inbox = env->inbox();
    // Starts from 2, a value no row expects, so the first refresh is a change in each row. The
    // second refresh brings the same count and must stay silent, which makes one notification in
    // total.
    inbox.set(2);
    QSignalSpy changed(&inbox, &Inbox::changed);
    env->server.on("GET", "/notifications/unread-count", TestReply::ok(parsed(data)));

    QVERIFY(finish(inbox.refresh()).finished);
    QCOMPARE(inbox.count(), count);
    QVERIFY(finish(inbox.refresh()).finished);
    QCOMPARE(changed.count(), 1);

    // A failure keeps the count.
    env->server.on("GET", "/notifications/unread-count", TestReply::raw(502, "<html>bad gateway</html>"));
    QVERIFY(finish(inbox.refresh()).finished);
    QCOMPARE(inbox.count(), count);
}

// Before any sign-in the client has no token, and both a direct refresh and a started poll must
// then do without the server.
void SessionTest::inboxWithoutTokenMakesNoRequest()
{
    QVERIFY(finish(env->inbox().refresh()).finished);
    env->inbox().start();
    // Gives work queued by start a turn in the event loop, so that a request would have had its
    // chance to go out.
    QCoreApplication::processEvents();
    QVERIFY(env->server.requests().isEmpty());
    env->inbox().stop();
}

void SessionTest::inboxDropsReplyAfterStop()
{
    env->signIn(kAsha);
    std::shared_ptr<HttpResponder> held;
    env->server.onRaw("GET", "/notifications/unread-count",
                      [&](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = std::move(r); });
    Inbox &inbox = env->inbox();
    QSignalSpy changed(&inbox, &Inbox::changed);
    const auto refresh = launch(inbox.refresh());
    QTRY_VERIFY(held);

    // Stopping while the request is open makes its reply stale: the 9 that follows must not bring
    // a count back.
    inbox.stop();
    held->respond(200, R"({"ok":true,"data":{"unread":9}})");
    QTRY_VERIFY(refresh->finished);
    QCOMPARE(inbox.count(), 0);
    QCOMPARE(changed.count(), 0);
}

namespace {
// Appends `name` once `gate` is renamed (when given), then fails when asked to.
// A signal without Qt's private tag: QCoro 0.8 binds that tag to a null reference.
class Gate : public QObject {
    Q_OBJECT
signals:
    // Emitted by the test to let a flush waiting on this object go on.
    void opened();
};

// The name is taken by value because the coroutine may be suspended after the caller's temporary
// is gone; log and gate are pointers and have to outlive it. Without a gate it runs to its end
// within the call.
QCoro::Task<> flushInto(QStringList *log, QString name, Gate *gate, bool fails)
{
    if (gate)
        co_await qCoro(gate, &Gate::opened);
    // Checked before the append, so a failing flush never shows up in the log.
    if (fails)
        throw std::runtime_error("down");
    log->append(name);
}
} // namespace

// Registers five owners with one flush each and covers the ways an entry can turn out: waiting,
// failing, owner gone before the flush, owner gone during it, and plain success. The flushes run
// one after another in the order of registration.
void SessionTest::pendingWorkFlushesWhatIsStillOwned()
{
    PendingWork &work = env->ctx->pendingWork;
    QStringList log;
    Gate gate;
    auto *slow = new QObject;
    auto *failing = new QObject;
    auto *goneMeanwhile = new QObject;
    auto *last = new QObject;
    work.add(slow, [&] { return flushInto(&log, QStringLiteral("slow"), &gate, false); });
    work.add(failing, [&] { return flushInto(&log, QStringLiteral("failing"), nullptr, true); });
    {
        // Destroyed at the end of this block, before flushAll is called, so its entry must be
        // skipped.
        QObject goneBefore;
        work.add(&goneBefore, [&] { return flushInto(&log, QStringLiteral("gone before"), nullptr, false); });
    }
    work.add(goneMeanwhile, [&] { return flushInto(&log, QStringLiteral("gone meanwhile"), nullptr, false); });
    work.add(last, [&] { return flushInto(&log, QStringLiteral("last"), nullptr, false); });

    MessageLog messages;
    // Runs up to the first suspension, which is the slow flush waiting for its gate; nothing after
    // it has started yet.
    const auto flushing = launch(work.flushAll());
    QVERIFY(!flushing->finished); // each flush is awaited before the next starts
    // Has to happen before the gate opens. The owner was alive when flushAll began, so this shows
    // that owners are checked again right before their turn.
    delete goneMeanwhile;
    emit gate.opened();
    QTRY_VERIFY(flushing->finished);
    QVERIFY(!flushing->otherError);
    // Two names are left: the failing flush threw before its append, and both owners that had gone
    // were passed over.
    QCOMPARE(log, QStringList({QStringLiteral("slow"), QStringLiteral("last")}));
    // The exception of one flush is logged and the rest still run; flushAll itself ends without an
    // error.
    QCOMPARE(messages.lines(), QStringList({QStringLiteral("Pending work: Exception: down")}));

    // Gone owners leave the registry for good.
    delete slow;
    delete failing;
    log.clear();
    QVERIFY(finish(work.flushAll()).finished);
    QCOMPARE(log, QStringList({QStringLiteral("last")}));
    delete last;
}

// A core application without GUI is enough, since no widget is made here; its event loop drives
// the requests, timers and coroutines.
QTEST_GUILESS_MAIN(SessionTest)
#include "test_session.moc"
