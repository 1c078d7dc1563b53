#include "support/fake_secure_store.h"

QCoro::Task<std::optional<QString>> FakeSecureStore::read(const QString &key)
{
    co_return m_readsFail ? std::nullopt : value(key);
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
