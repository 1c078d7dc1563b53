/*
 * Backs the coroutine calls with one hash, which tests also reach directly.
 */
#include "support/fake_secure_store.h"

QCoro::Task<SecureStore::Lookup> FakeSecureStore::lookup(const QString &key)
{
    ++m_readCount;
    // The second argument separates a failed read (false) from a key that is simply absent (true).
    co_return answer(m_readsFail ? std::nullopt : value(key), !m_readsFail);
}

QCoro::Task<bool> FakeSecureStore::write(const QString &key, const QString &value)
{
    ++m_writeCount;
    if (m_writesFail)
        co_return false;
    m_values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> FakeSecureStore::remove(const QString &key)
{
    // Neither failure switch applies here, and removing an absent key still gives true.
    m_values.remove(key);
    co_return true;
}

std::optional<QString> FakeSecureStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}
