#pragma once
#include "core/secure_store.h"

#include <QHash>

// An in-memory SecureStore for suites that need one. Every operation completes at once.
// With writes failing, `write` stores nothing and gives false (the harsher case the interface
// allows); with reads failing, `read` gives none whatever is stored.
class FakeSecureStore : public SecureStore {
public:
    QCoro::Task<Lookup> lookup(const QString &key) override;
    QCoro::Task<bool> write(const QString &key, const QString &value) override;
    QCoro::Task<bool> remove(const QString &key) override;

    void setWritesFail(bool fail) { m_writesFail = fail; }
    void setReadsFail(bool fail) { m_readsFail = fail; }

    // Every call of `write`, failed ones included; every read.
    int writeCount() const { return m_writeCount; }
    int readCount() const { return m_readCount; }

    // Direct access for arranging and checking, without counting as a write.
    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }
    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
    bool m_writesFail = false;
    bool m_readsFail = false;
    int m_writeCount = 0;
    int m_readCount = 0;
};
