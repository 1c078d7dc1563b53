// Placeholder until the keyring store lands: memory only.
#include "core/secure_store.h"

#include <QHash>

namespace {
class MemoryStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override
    {
        if (!m_values.contains(key)) co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<bool> write(const QString &key, const QString &value) override { m_values.insert(key, value); co_return false; }
    QCoro::Task<bool> remove(const QString &key) override { m_values.remove(key); co_return true; }
private:
    QHash<QString, QString> m_values;
};
} // namespace

std::unique_ptr<SecureStore> SecureStore::createDefault() { return std::make_unique<MemoryStore>(); }
