#pragma once
#include "core/json_value.h"
#include "core/secure_store.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

class Api;
class Preferences;
class QTimer;

enum class SessionState { loading, signedIn, signedOut };

// Who is signed in: the user record (`UserRecord`, kept exactly as the server sent it) and
// the bearer token, both stored so that the next start opens signed in. One instance for the
// process; `changed()` fires on every change of state or record.
//
// Replies are matched to the sign-in they belong to: every sign-in and every clear starts a
// new generation, and a reply that comes back in a later generation (after a sign-out or an
// expiry) is dropped, so it can neither bring back a record nor rewrite `cached_user`.
class Session : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kTokenKey = "auth_token";
    static constexpr const char *kCachedUserKey = "cached_user";
    // Not a secret: whether a token was handed to the secure store and not removed since.
    // False only when this program knows the store holds no session to restore (a sign-out, an
    // expiry, a start that found none); every doubt (a missing note, as an older release left
    // the preferences, a store that could not be read, a write that failed) leaves it true or
    // missing, and the store is read.
    static constexpr const char *kSessionNoteKey = "session_stored";
    static constexpr const char *kDefaultCompanyName = "Brindlewick";

    // Installs the expiry step as `api.onUnauthorized`. All three must outlive the session.
    Session(Api &api, Preferences &prefs, SecureStore &secureStore, QObject *parent = nullptr);
    ~Session() override;

    SessionState state() const { return m_state; }
    // The record as last received; nullopt when none is held.
    const std::optional<JsonValue> &user() const { return m_user; }
    QString companyName() const { return m_companyName; }

    bool isAdmin() const;
    // The record's `id` as a decimal integer; 0 when absent or not a whole number.
    qint64 userId() const;
    QString name() const;
    // `name` up to its first blank ("" when it starts with one).
    QString firstName() const;
    bool mustChangePassword() const;
    bool isReportWriter() const;

    // Starts the start-up's read of the stored token, so that the secure store works while the
    // window is built; restore() takes its result. When the note says no session is stored
    // (and no record is cached), decides at once: signed out, and the store is not touched.
    void beginRestore();
    // Decides the start state from the stored token and record; never fails. Begins the read
    // itself when beginRestore() was not called; does nothing when that already decided.
    QCoro::Task<> restore();
    // Throws the request's ApiException, or bad_response when the reply holds no token.
    QCoro::Task<> login(QString email, QString password, QString device);
    // GET /me: takes its record and company name. Throws the request's error; no notify.
    QCoro::Task<> refreshUser();
    // Takes the reply's record; a reply without one reads /me instead, and a held record that
    // still asks for a new password after that is released from it, since the server has just
    // taken one. Throws only the change request's own error.
    QCoro::Task<> changePassword(QString current, QString next);
    QCoro::Task<> updateProfile(JsonValue fields);
    // Never fails; always ends signed out. A call while one runs waits for that one.
    QCoro::Task<> logout();

    // Awaited first by logout (errors ignored): stops what must finish while the token is
    // still valid. Not run when the session expires.
    std::function<QCoro::Task<>()> onLogout;
    // Push hooks, skipped while unset: registration after every sign-in (started without
    // waiting), and the current push token sent with the sign-out request.
    std::function<QCoro::Task<>()> registerPush;
    std::function<QCoro::Task<std::optional<QString>>()> pushToken;

signals:
    void changed();
    void logoutFinished();

private:
    void setUser(JsonValue record);
    void setState(SessionState state);
    // Signs out locally: memory at once, then the stores, then the state.
    QCoro::Task<> clear();
    // The client's unauthorized hook: starts clear() and returns at once.
    void expire();
    void startPushRegistration();
    bool knownSignedOut() const;
    void noteSessionStored(bool stored);
    QCoro::Task<> refreshAndNotify();

    Api &m_api;
    Preferences &m_prefs;
    SecureStore &m_secureStore;
    SessionState m_state = SessionState::loading;
    std::optional<JsonValue> m_user;
    QString m_companyName = QString::fromLatin1(kDefaultCompanyName);
    quint64 m_generation = 0;
    bool m_loggingOut = false;
    bool m_restoreBegun = false;
    std::optional<QCoro::Task<SecureStore::Lookup>> m_tokenLookup;
};

// The unread notification count. Polls GET /notifications/unread-count while started.
class Inbox : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultPeriod{30000};

    explicit Inbox(Api &api, QObject *parent = nullptr);
    ~Inbox() override;

    int count() const { return m_count; }
    // Notifies only when n differs from the count.
    void set(int n);
    // Only while a token is held; every failure is swallowed and the count stays.
    QCoro::Task<> refresh();
    // Refreshes now (without waiting) and then every period.
    void start();
    // Stops polling and sets the count to 0 without notifying; a reply still on its way
    // is dropped.
    void stop();
    bool isPolling() const;

    void setPeriod(std::chrono::milliseconds period) { m_period = period; }

signals:
    void changed();

private:
    Api &m_api;
    int m_count = 0;
    QTimer *m_timer;
    std::chrono::milliseconds m_period = kDefaultPeriod;
    quint64 m_generation = 0;
};
