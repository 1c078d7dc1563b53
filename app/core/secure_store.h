#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// Secrets (the bearer token) live only here, never in clear text on disk or in a log line.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // None when the key is absent or the store could not be read.
    virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    // false when the value could not be stored durably (it may then be held in memory only).
    virtual QCoro::Task<bool> write(const QString &key, const QString &value) = 0;
    // false when the durable copy could not be removed.
    virtual QCoro::Task<bool> remove(const QString &key) = 0;

    // The system's store: the Secret Service on Linux (one keyring item); with no keyring it
    // keeps values in memory for this run, says so in a debug line and `write` gives false.
    // Operations never block the calling thread.
    static std::unique_ptr<SecureStore> createDefault();
};
