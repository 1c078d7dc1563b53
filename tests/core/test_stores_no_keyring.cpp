// The secure store where no Secret Service can be reached (the suite runs with a session bus
// address that leads nowhere): values live in memory for this run and the caller is told.
#include "core/secure_store.h"

#include <QCoro/QCoroTask>
#include <QtTest>

namespace {
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_messages << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}
} // namespace

class TestStoresNoKeyring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(recordMessage); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void valueIsKeptInMemoryAndReported()
    {
        const QString secret = QStringLiteral("memory-only-token-9931");
        auto store = SecureStore::createDefault();

        g_messages.clear();
        QVERIFY(!QCoro::waitFor(store->write("auth_token", secret))); // not durable
        QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::optional(secret));

        QVERIFY(!g_messages.isEmpty());
        QVERIFY2(g_messages.first().contains("kept in memory"), qPrintable(g_messages.first()));
        for (const QString &message : std::as_const(g_messages))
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
};

QTEST_GUILESS_MAIN(TestStoresNoKeyring)
#include "test_stores_no_keyring.moc"
