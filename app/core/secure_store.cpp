// The Linux store: the whole store is one Secret Service item whose secret is a JSON object of
// text values (the same form as the Windows file), reached through the keyring helper
// (platform/keyring.h), which alone loads libsecret. A job is one conversation with one helper
// and blocks, so every operation runs as one job on a private single-thread pool: jobs run one
// at a time and in the order asked, so the read-modify-write of the item cannot lose an
// update, and the UI thread only awaits.
#include "core/secure_store.h"

#ifndef Q_OS_WIN
#include "core/json_value.h"
#include "platform/keyring.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <string>

namespace {

using platform::KeyringHelper;
using platform::KeyringReply;
using platform::wipeText;

// What a keyring job reports back to the UI thread. `error` is the keyring's message (it never
// carries a secret); empty when the keyring answered.
struct KeyringOutcome {
    bool reached = false;
    std::optional<QString> value;
    QString error;
};

QString errorOf(const KeyringReply &reply)
{
    return reply.error.empty() ? QStringLiteral("unknown error") : QString::fromStdString(reply.error);
}

// The item's object. A locked item that cannot be unlocked (no prompt without a display)
// counts as no keyring, not as an empty store, so a removal is never reported done while the
// value stays behind. An item that is not a JSON object is dropped from the keyring (a damaged
// item would otherwise hide every later value) and reads as empty.
bool loadItem(KeyringHelper &helper, JsonValue &object, QString &error)
{
    KeyringReply reply = helper.load();
    object = JsonValue::object();
    if (reply.status == KeyringReply::Status::failed) {
        error = errorOf(reply);
        return false;
    }
    if (reply.status == KeyringReply::Status::absent)
        return true;
    JsonValue parsed = JsonValue::parse(reply.text, nullptr, false);
    wipeText(reply.text);
    if (parsed.is_object()) {
        object = std::move(parsed);
        return true;
    }
    qDebug() << "Secure store: the keyring item is damaged; it is removed";
    const KeyringReply cleared = helper.clear();
    if (cleared.status == KeyringReply::Status::failed) {
        error = errorOf(cleared);
        return false;
    }
    return true;
}

bool saveItem(KeyringHelper &helper, const JsonValue &object, QString &error)
{
    KeyringReply reply;
    if (object.empty()) {
        reply = helper.clear();
    } else {
        std::string text = object.dump();
        reply = helper.store(text);
        wipeText(text);
    }
    if (reply.status == KeyringReply::Status::failed) {
        error = errorOf(reply);
        return false;
    }
    return true;
}

// The jobs run on the store's worker thread and touch nothing but their arguments.
KeyringOutcome keyringRead(const std::string &key)
{
    KeyringOutcome out;
    KeyringHelper helper;
    JsonValue object;
    if (!loadItem(helper, object, out.error))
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
    KeyringHelper helper;
    JsonValue object;
    if (loadItem(helper, object, out.error)) {
        object[key] = value;
        out.reached = saveItem(helper, object, out.error);
    }
    wipeText(value);
    return out;
}

KeyringOutcome keyringRemove(const std::string &key)
{
    KeyringOutcome out;
    KeyringHelper helper;
    JsonValue object;
    if (!loadItem(helper, object, out.error))
        return out;
    if (!object.contains(key)) {
        out.reached = true;
        return out;
    }
    object.erase(key);
    out.reached = saveItem(helper, object, out.error);
    return out;
}

// State shared by the store and its running operations, so that an operation whose store is
// destroyed meanwhile finishes safely. Touched only on the UI thread.
struct KeyringState {
    KeyringState()
    {
        pool.setMaxThreadCount(1);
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

class KeyringSecureStore : public SecureStore {
public:

    // Each operation copies its arguments before the first suspension: the caller's
    // references may be temporaries that die while the job runs.
    QCoro::Task<Lookup> lookup(const QString &keyArg) override
    {
        const QString key = keyArg;
        const auto state = m_state;
        const KeyringOutcome out = co_await QtConcurrent::run(&state->pool, keyringRead, key.toStdString());
        // Checked after the keyring so that changes asked for before this read count.
        if (state->memory.contains(key))
            co_return answer(state->memory.value(key), true);
        if (!out.reached) {
            qDebug().noquote() << QStringLiteral("Secure store: no keyring available (%1); \"%2\" could not be read")
                                      .arg(out.error, key);
            co_return answer(std::nullopt, false);
        }
        co_return answer(out.value, true);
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

SecureStore::Lookup SecureStore::answer(std::optional<QString> value, bool answered)
{
    Lookup out;
    out.value = std::move(value);
    out.answered = answered;
    return out;
}

QCoro::Task<std::optional<QString>> SecureStore::read(const QString &keyArg)
{
    const QString key = keyArg;
    auto task = lookup(key);
    const Lookup found = co_await std::move(task);
    co_return found.value;
}

std::unique_ptr<SecureStore> SecureStore::createDefault()
{
#ifdef Q_OS_WIN
    return makeDefaultFileSecureStore();
#else
    return std::make_unique<KeyringSecureStore>();
#endif
}
