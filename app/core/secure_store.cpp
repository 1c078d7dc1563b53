// The Linux store: the whole store is one Secret Service item whose secret is a JSON object of
// text values (the same form as the Windows file), found by the schema "app.quorvane.SecureStore"
// and its attribute "store". The libsecret calls block on D-Bus, so every operation runs as
// one job on a private single-thread pool: jobs run one at a time and in the order asked,
// so the read-modify-write of the item cannot lose an update, and the UI thread only awaits.
#include "core/secure_store.h"

#ifndef Q_OS_WIN
#include "core/json_value.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string>

// GLib's headers use `signals` as a field name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#define SECRET_API_SUBJECT_TO_CHANGE // the item-path calls
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

constexpr const char *kStoreName = "quorvane";
constexpr const char *kItemLabel = "Quorvane secure store";

const SecretSchema *schema()
{
    static const SecretSchema s = {
        "app.quorvane.SecureStore",
        SECRET_SCHEMA_NONE,
        {
            {"store", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

void wipe(std::string &text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

// What a keyring job reports back to the UI thread. `error` is libsecret's message (it never
// carries a secret); empty when the keyring answered.
struct KeyringOutcome {
    bool reached = false;
    std::optional<QString> value;
    QString error;
};

QString takeError(GError *error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    if (error)
        g_error_free(error);
    return text;
}

// The item's object. A locked item that cannot be unlocked (no prompt without a display)
// counts as no keyring, not as an empty store, so a removal is never reported done while the
// value stays behind. An item that is not a JSON object is dropped from the keyring (a damaged
// item would otherwise hide every later value) and reads as empty.
bool loadItem(JsonValue &object, QString &error)
{
    // Works on item paths: item objects (and secret_password_search_sync) leave GDBus
    // subscription data behind on a worker thread's short-lived main context.
    GError *gerror = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &gerror);
    if (gerror) {
        if (service)
            g_object_unref(service);
        error = takeError(gerror);
        return false;
    }
    GHashTable *attributes = secret_attributes_build(schema(), "store", kStoreName, nullptr);
    gchar **unlocked = nullptr;
    gchar **locked = nullptr;
    secret_service_search_for_dbus_paths_sync(service, schema(), attributes, nullptr, &unlocked, &locked, &gerror);
    g_hash_table_unref(attributes);
    if (!gerror && (!unlocked || !unlocked[0]) && locked && locked[0]) {
        // Asks for the password; with no display the prompt fails and the item stays locked.
        g_strfreev(unlocked);
        unlocked = nullptr;
        secret_service_unlock_dbus_paths_sync(service, const_cast<const gchar **>(locked), nullptr, &unlocked, &gerror);
    }
    const bool anyItem = locked && locked[0];
    g_strfreev(locked);
    SecretValue *secret = nullptr;
    if (!gerror && unlocked && unlocked[0])
        secret = secret_service_get_secret_for_dbus_path_sync(service, unlocked[0], nullptr, &gerror);
    const bool reachable = unlocked && unlocked[0];
    g_strfreev(unlocked);
    g_object_unref(service);
    if (gerror) {
        if (secret)
            secret_value_unref(secret);
        error = takeError(gerror);
        return false;
    }
    object = JsonValue::object();
    if (!reachable && !anyItem)
        return true;
    if (!secret) {
        // Unreachable is not damaged: the item stays.
        error = reachable ? QStringLiteral("the secret could not be loaded") : QStringLiteral("the keyring is locked");
        return false;
    }
    JsonValue parsed;
    if (const gchar *text = secret_value_get_text(secret))
        parsed = JsonValue::parse(text, nullptr, false);
    secret_value_unref(secret);
    if (parsed.is_object()) {
        object = std::move(parsed);
        return true;
    }
    qDebug() << "Secure store: the keyring item is damaged; it is removed";
    secret_password_clear_sync(schema(), nullptr, &gerror, "store", kStoreName, nullptr);
    if (gerror) {
        error = takeError(gerror);
        return false;
    }
    return true;
}

bool saveItem(const JsonValue &object, QString &error)
{
    GError *gerror = nullptr;
    if (object.empty()) {
        secret_password_clear_sync(schema(), nullptr, &gerror, "store", kStoreName, nullptr);
    } else {
        std::string text = object.dump();
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, kItemLabel, text.c_str(),
                                   nullptr, &gerror, "store", kStoreName, nullptr);
        wipe(text);
    }
    if (gerror) {
        error = takeError(gerror);
        return false;
    }
    return true;
}

// The jobs run on the store's worker thread and touch nothing but their arguments.
KeyringOutcome keyringRead(const std::string &key)
{
    KeyringOutcome out;
    JsonValue object;
    if (!loadItem(object, out.error))
        return out;
    out.reached = true;
    const auto it = object.find(key);
    if (it != object.end() && it->is_string())
        out.value = QString::fromStdString(it->get<std::string>());
    return out;
}

KeyringOutcome keyringWrite(const std::string &key, std::string value)
{
    KeyringOutcome out;
    JsonValue object;
    if (loadItem(object, out.error)) {
        object[key] = value;
        out.reached = saveItem(object, out.error);
    }
    wipe(value);
    return out;
}

KeyringOutcome keyringRemove(const std::string &key)
{
    KeyringOutcome out;
    JsonValue object;
    if (!loadItem(object, out.error))
        return out;
    if (!object.contains(key)) {
        out.reached = true;
        return out;
    }
    object.erase(key);
    out.reached = saveItem(object, out.error);
    return out;
}

// State shared by the store and its running operations, so that an operation whose store is
// destroyed meanwhile finishes safely. Touched only on the UI thread.
struct KeyringState {
    KeyringState()
    {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1); // one thread for all libsecret calls, kept while the store lives
    }

    // Registers a change of `key` and returns its number: only the latest change of a key may
    // update `memory` when it completes (completions can be seen out of order).
    quint64 begin(const QString &key)
    {
        latest.insert(key, ++changes);
        return changes;
    }
    bool isLatest(const QString &key, quint64 change) const { return latest.value(key) == change; }

    // Values that could not be stored durably this run; newer than whatever the keyring holds.
    QHash<QString, QString> memory;
    QHash<QString, quint64> latest;
    quint64 changes = 0;
    QThreadPool pool;
};

// Connects to the Secret Service and opens its encrypted session, which libsecret keeps for
// the process. The first read of a start (the token) would otherwise pay for both after the
// window is up; queued when the store is made, it runs while the start-up goes on.
void keyringConnect()
{
    GError *gerror = nullptr;
    if (SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &gerror))
        g_object_unref(service);
    // A failure is the first operation's to report; it tries again.
    if (gerror)
        g_error_free(gerror);
}

class KeyringSecureStore : public SecureStore {
public:
    KeyringSecureStore() { m_state->pool.start(keyringConnect); }

    // Each operation copies its arguments before the first suspension: the caller's
    // references may be temporaries that die while the job runs.
    QCoro::Task<std::optional<QString>> read(const QString &keyArg) override
    {
        const QString key = keyArg;
        const auto state = m_state;
        const KeyringOutcome out = co_await QtConcurrent::run(&state->pool, keyringRead, key.toStdString());
        // Checked after the keyring so that changes asked for before this read count.
        if (state->memory.contains(key))
            co_return state->memory.value(key);
        if (!out.reached) {
            qDebug().noquote() << QStringLiteral("Secure store: no keyring available (%1); \"%2\" could not be read")
                                      .arg(out.error, key);
            co_return std::nullopt;
        }
        co_return out.value;
    }

    QCoro::Task<bool> write(const QString &keyArg, const QString &valueArg) override
    {
        const QString key = keyArg;
        const QString value = valueArg;
        const auto state = m_state;
        const quint64 change = state->begin(key);
        const KeyringOutcome out = co_await QtConcurrent::run(&state->pool, keyringWrite, key.toStdString(),
                                                       value.toStdString());
        if (!out.reached) {
            qDebug().noquote()
                << QStringLiteral("Secure store: no keyring available (%1); \"%2\" is kept in memory for this run only")
                       .arg(out.error, key);
            if (state->isLatest(key, change))
                state->memory.insert(key, value);
            co_return false;
        }
        if (state->isLatest(key, change))
            state->memory.remove(key);
        co_return true;
    }

    // false when the keyring could not be updated; the value leaves memory either way.
    QCoro::Task<bool> remove(const QString &keyArg) override
    {
        const QString key = keyArg;
        const auto state = m_state;
        const quint64 change = state->begin(key);
        const KeyringOutcome out = co_await QtConcurrent::run(&state->pool, keyringRemove, key.toStdString());
        if (state->isLatest(key, change))
            state->memory.remove(key);
        if (!out.reached) {
            qDebug().noquote() << QStringLiteral("Secure store: no keyring available (%1); \"%2\" could not be removed from it")
                                      .arg(out.error, key);
            co_return false;
        }
        co_return true;
    }

private:
    std::shared_ptr<KeyringState> m_state = std::make_shared<KeyringState>();
};

} // namespace

#endif

#ifdef Q_OS_WIN
std::unique_ptr<SecureStore> makeDefaultFileSecureStore(); // secure_store_win.cpp
#endif

std::unique_ptr<SecureStore> SecureStore::createDefault()
{
#ifdef Q_OS_WIN
    return makeDefaultFileSecureStore();
#else
    return std::make_unique<KeyringSecureStore>();
#endif
}
