#include "core/session.h"

#include "core/api.h"
#include "core/connection_use.h"
#include "core/preferences.h"
#include "core/secure_store.h"
#include "core/tasks.h"
#include "core/json.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace {

const JsonValue kNoRecord = JsonValue::object();

const JsonValue &recordOf(const std::optional<JsonValue> &user) { return user ? *user : kNoRecord; }

// Flags count only when the raw value is the boolean true (not 1, not "true").
bool isTrue(const JsonValue &record, const char *key)
{
    if (!record.is_object())
        return false;
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// A password-change or profile reply is only taken as the new record when it is one.
bool isUserRecord(const JsonValue &value) { return value.is_object() && Json::sOrNull(value, "id").has_value(); }

ApiException unexpectedResponse()
{
    return ApiException(QStringLiteral("bad_response"),
                        QStringLiteral("The server sent an unexpected response."), 0);
}

} // namespace

Session::Session(Api &api, Preferences &prefs, SecureStore &secureStore, QObject *parent)
    : QObject(parent), m_api(api), m_prefs(prefs), m_secureStore(secureStore)
{
    m_api.onUnauthorized = [this] { expire(); };
}

Session::~Session() { m_api.onUnauthorized = nullptr; }

bool Session::isAdmin() const { return Json::s(recordOf(m_user), "role") == QLatin1String("admin"); }

qint64 Session::userId() const
{
    bool ok = false;
    const qint64 id = Json::s(recordOf(m_user), "id").toLongLong(&ok, 10);
    return ok ? id : 0;
}

QString Session::name() const { return Json::s(recordOf(m_user), "name"); }

QString Session::firstName() const
{
    const QString full = name();
    const qsizetype blank = full.indexOf(QLatin1Char(' '));
    return blank < 0 ? full : full.left(blank);
}

bool Session::mustChangePassword() const { return isTrue(recordOf(m_user), "must_change_password"); }

bool Session::isReportWriter() const { return Json::s(recordOf(m_user), "work_mode") == QLatin1String("report"); }

void Session::setUser(JsonValue record)
{
    m_user = std::move(record);
    // Written at once rather than later, so a write can never land after a clear.
    // A failed write is not reported: the next start restores an older record or none.
    m_prefs.setString(QString::fromLatin1(kCachedUserKey), QString::fromStdString(m_user->dump()));
}

void Session::setState(SessionState state)
{
    m_state = state;
    emit changed();
}

bool Session::knownSignedOut() const
{
    // A cached record means a sign-in was kept, perhaps by a release that wrote no note.
    return m_prefs.getBool(QString::fromLatin1(kSessionNoteKey)) == false &&
           !m_prefs.contains(QString::fromLatin1(kCachedUserKey));
}

void Session::noteSessionStored(bool stored)
{
    // A failed write is not reported: the note on disk then errs towards reading the store,
    // except after a sign-in whose record could not be cached either.
    m_prefs.setBool(QString::fromLatin1(kSessionNoteKey), stored);
}

void Session::beginRestore()
{
    if (m_restoreBegun)
        return;
    m_restoreBegun = true;
    m_api.loadBase();
    if (knownSignedOut()) {
        setState(SessionState::signedOut);
        return;
    }
    m_tokenLookup = m_secureStore.lookup(QString::fromLatin1(kTokenKey));
}

QCoro::Task<> Session::restore()
{
    const auto self = watch(this);
    beginRestore();
    if (!m_tokenLookup)
        co_return; // decided by the note, or restored already

    SecureStore::Lookup found;
    try {
        auto lookup = std::move(*m_tokenLookup);
        m_tokenLookup.reset();
        found = co_await std::move(lookup);
    } catch (...) {
        found = SecureStore::Lookup();
    }
    if (!alive(self))
        co_return;
    const std::optional<QString> &token = found.value;
    if (!token || token->isEmpty()) {
        // Only a store that answered says there is none; an unreadable one is read next time.
        if (found.answered)
            noteSessionStored(false);
        setState(SessionState::signedOut);
        co_return;
    }
    noteSessionStored(true);

    m_api.setToken(*token);
    if (const std::optional<QString> cached = m_prefs.getString(QString::fromLatin1(kCachedUserKey))) {
        const QByteArray bytes = cached->toUtf8();
        JsonValue parsed = JsonValue::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (parsed.is_object())
            m_user = std::move(parsed);
    }

    const quint64 generation = m_generation;
    SessionState next = SessionState::signedIn;
    try {
        co_await refreshUser();
    } catch (const ApiException &e) {
        next = (e.status == 401 || !m_user) ? SessionState::signedOut : SessionState::signedIn;
    } catch (...) {
        // Not an answer from the server (an address that cannot be parsed): treated like an
        // unreachable server.
        next = m_user ? SessionState::signedIn : SessionState::signedOut;
    }
    if (!alive(self) || generation != m_generation)
        co_return; // cleared meanwhile; the clear sets the state
    if (next == SessionState::signedOut) {
        // The token stays stored for the next start, but a sign-in from this run must not
        // carry it.
        m_api.setToken(std::nullopt);
        m_user.reset();
    }
    setState(next);
    if (next == SessionState::signedIn)
        startPushRegistration();
}

QCoro::Task<> Session::login(QString email, QString password, QString device)
{
    const auto self = watch(this);
    JsonValue body = JsonValue::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["device"] = device.toStdString();
    const JsonValue reply = co_await m_api.postMap(QStringLiteral("/auth/login"), body);
    if (!alive(self))
        co_return;

    const auto tokenIt = reply.find("token");
    if (tokenIt == reply.end() || !tokenIt->is_string() || tokenIt->get<std::string>().empty())
        throw unexpectedResponse();
    const QString token = QString::fromStdString(tokenIt->get<std::string>());

    ++m_generation;
    m_api.setToken(token);
    // Before the store is written: a start that sees the note reads the store, whatever the
    // write's fate.
    noteSessionStored(true);
    bool stored = false;
    try {
        stored = co_await m_secureStore.write(QString::fromLatin1(kTokenKey), token);
    } catch (...) {
        stored = false;
    }
    if (!alive(self))
        co_return;
    if (!stored)
        qDebug() << "Session: the sign-in could not be stored securely; it lasts for this run only";

    if (const JsonValue *user = Json::mapOrNull(reply, "user"))
        setUser(*user);
    setState(SessionState::signedIn);
    startPushRegistration();
    startDetached(refreshAndNotify());
}

QCoro::Task<> Session::refreshAndNotify()
{
    const auto self = watch(this);
    const quint64 generation = m_generation;
    try {
        co_await refreshUser();
    } catch (...) {
        co_return; // ignored: a 401 has already signed out through the client's hook
    }
    if (alive(self) && generation == m_generation)
        emit changed();
}

QCoro::Task<> Session::refreshUser()
{
    const auto self = watch(this);
    const quint64 generation = m_generation;
    const JsonValue data = co_await m_api.getMap(QStringLiteral("/me"));
    if (!alive(self) || generation != m_generation)
        co_return;
    if (const JsonValue *user = Json::mapOrNull(data, "user"))
        setUser(*user);
    if (const std::optional<QString> company = Json::sOrNull(data, "company_name"))
        m_companyName = *company;
}

QCoro::Task<> Session::changePassword(QString current, QString next)
{
    const auto self = watch(this);
    const quint64 generation = m_generation;
    JsonValue body = JsonValue::object();
    body["current_password"] = current.toStdString();
    body["new_password"] = next.toStdString();
    const JsonValue data = co_await m_api.postMap(QStringLiteral("/auth/change-password"), body);
    if (!alive(self) || generation != m_generation)
        co_return;
    if (isUserRecord(data)) {
        setUser(data);
    } else {
        // The change took, but the reply says nothing about the flag that keeps a temporary
        // password's user on the forced-change screen: ask the server for the record instead.
        try {
            co_await refreshUser();
        } catch (...) {
            // Failure is not the change's: a 401 has signed out through the client's hook.
        }
        if (!alive(self) || generation != m_generation)
            co_return;
        if (m_user && m_user->is_object() && mustChangePassword()) {
            // `/me` gave no fresh record (unreachable, none sent, or one that lags behind): the
            // server did accept the new password, so the held record no longer asks for one.
            JsonValue record = *m_user;
            record["must_change_password"] = false;
            setUser(std::move(record));
        }
    }
    emit changed();
}

QCoro::Task<> Session::updateProfile(JsonValue fields)
{
    const auto self = watch(this);
    const quint64 generation = m_generation;
    const JsonValue data = co_await m_api.putMap(QStringLiteral("/me"), std::move(fields));
    if (!alive(self) || generation != m_generation)
        co_return;
    if (isUserRecord(data))
        setUser(data);
    emit changed();
}

QCoro::Task<> Session::logout()
{
    const auto self = watch(this);
    if (m_loggingOut) {
        co_await qCoro(this, &Session::logoutFinished);
        co_return;
    }
    m_loggingOut = true;

    if (onLogout) {
        try {
            co_await onLogout();
        } catch (...) {
        }
        if (!alive(self))
            co_return;
    }

    JsonValue body = JsonValue::object();
    body["fcm_token"] = nullptr;
    if (pushToken) {
        try {
            if (const std::optional<QString> token = co_await pushToken())
                body["fcm_token"] = token->toStdString();
        } catch (...) {
        }
        if (!alive(self))
            co_return;
    }
    try {
        co_await m_api.post(QStringLiteral("/auth/logout"), body);
    } catch (...) {
    }
    if (!alive(self))
        co_return;

    co_await clear();
    if (!alive(self))
        co_return;
    m_loggingOut = false;
    emit logoutFinished();
}

QCoro::Task<> Session::clear()
{
    const auto self = watch(this);
    ++m_generation;
    m_api.setToken(std::nullopt);
    m_user.reset();
    // Before the removal: whether or not the store lets go of it, no later start restores
    // the session that ended here.
    noteSessionStored(false);
    try {
        co_await m_secureStore.remove(QString::fromLatin1(kTokenKey));
    } catch (...) {
    }
    if (!alive(self))
        co_return;
    m_prefs.remove(QString::fromLatin1(kCachedUserKey));
    setState(SessionState::signedOut);
}

void Session::expire() { startDetached(clear(), QStringLiteral("Session: ")); }

void Session::startPushRegistration()
{
    if (registerPush)
        startDetached(registerPush(), QStringLiteral("Could not register for push notifications: "));
}

// ---------------------------------------------------------------------------------------

namespace {

// A poll waits for the background turn, so it neither holds up what a screen is loading nor
// makes Qt open a second connection beside it.
QCoro::Task<> pollInTurn(Inbox *inbox, Api &api)
{
    const auto self = watch(inbox);
    co_await backgroundTurn(api);
    if (!alive(self))
        co_return;
    if (self->isPolling())
        co_await self->refresh();
}

} // namespace

Inbox::Inbox(Api &api, QObject *parent) : QObject(parent), m_api(api), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, [this] { startDetached(pollInTurn(this, m_api)); });
}

Inbox::~Inbox() = default;

void Inbox::set(int n)
{
    if (n == m_count)
        return;
    m_count = n;
    emit changed();
}

QCoro::Task<> Inbox::refresh()
{
    if (!m_api.token())
        co_return;
    const auto self = watch(this);
    const quint64 generation = m_generation;
    try {
        const JsonValue data = co_await m_api.getMap(QStringLiteral("/notifications/unread-count"));
        if (!alive(self) || generation != m_generation)
            co_return;
        bool ok = false;
        const int n = Json::s(data, "unread").toInt(&ok, 10);
        set(ok ? n : 0);
    } catch (...) {
    }
}

void Inbox::start()
{
    m_timer->stop();
    m_timer->start(m_period);
    startDetached(pollInTurn(this, m_api));
}

void Inbox::stop()
{
    m_timer->stop();
    ++m_generation;
    m_count = 0;
}

bool Inbox::isPolling() const { return m_timer->isActive(); }
