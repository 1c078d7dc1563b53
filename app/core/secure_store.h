#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// Secrets (the bearer token) live only here, never in clear text on disk or in a log line.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    struct Lookup {
        std::optional<QString> value;
        // The store was read: a value of none then means the key is absent, not unknown.
        bool answered = false;
    };
    virtual QCoro::Task<Lookup> lookup(const QString &key) = 0;
    // None when the key is absent or the store could not be read.
    QCoro::Task<std::optional<QString>> read(const QString &key);
    // false when the value could not be stored durably (it may then be held in memory only).
    virtual QCoro::Task<bool> write(const QString &key, const QString &value) = 0;
    // false when the durable copy could not be removed.
    virtual QCoro::Task<bool> remove(const QString &key) = 0;

    // The system's store: the Secret Service on Linux (one keyring item, through the keyring
    // helper beside the program), a protected file on Windows; with no keyring it
    // keeps values in memory for this run, says so in a debug line and `write` gives false.
    // Operations never block the calling thread.
    static std::unique_ptr<SecureStore> createDefault();

protected:
    static Lookup answer(std::optional<QString> value, bool answered);
};
