// The secure store where no Secret Service can be reached (the suite runs with a session bus
// address that leads nowhere): values live in memory for this run and the caller is told.
#include "core/secure_store.h"
#include "support/message_log.h"

#include <QCoro/QCoroTask>
#include <QtTest>

class TestStoresNoKeyring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_log.emplace(MessageLog::passOn); }
    void cleanupTestCase() { m_log.reset(); }

    void valueIsKeptInMemoryAndReported()
    {
        const QString secret = QStringLiteral("memory-only-token-9931");
        auto store = SecureStore::createDefault();

        m_log->clear();
        QVERIFY(!QCoro::waitFor(store->write("auth_token", secret))); // not durable
        QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::optional(secret));

        QVERIFY(!m_log->lines().isEmpty());
        QVERIFY2(m_log->lines().first().contains("kept in memory"), qPrintable(m_log->lines().first()));
        for (const QString &message : std::as_const(m_log->lines()))
            QVERIFY2(!message.contains(secret), qPrintable("a debug line carries the secret: " + message));

        // Only this store's run holds it.
        QCOMPARE(QCoro::waitFor(SecureStore::createDefault()->read("auth_token")), std::nullopt);

        QVERIFY(!QCoro::waitFor(store->write("auth_token", "replaced")));
        QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::optional<QString>("replaced"));

        QVERIFY(!QCoro::waitFor(store->remove("auth_token"))); // the keyring was not reached
        QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::nullopt);
    }

    void laterChangeWinsWhenAskedTogether()
    {
        auto store = SecureStore::createDefault();
        auto write = store->write("auth_token", "stale");
        auto remove = store->remove("auth_token");
        QCoro::waitFor(remove);
        QCoro::waitFor(write);
        QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::nullopt);
    }

private:
    std::optional<MessageLog> m_log;
};

QTEST_GUILESS_MAIN(TestStoresNoKeyring)
#include "test_stores_no_keyring.moc"
