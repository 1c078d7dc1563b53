// The secure store where no Secret Service can be reached (the suite runs with a session bus
// address that leads nowhere): values live in memory for this run and the caller is told.
// Windows has no keyring: there the default store is the DPAPI-protected file, which keeps a
// value across stores and never holds it in clear.
#include "core/preferences.h"
#include "core/secure_store.h"
#include "support/message_log.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QtTest>

class TestStoresNoKeyring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_log.emplace(MessageLog::passOn); }
    void cleanupTestCase() { m_log.reset(); }

#ifdef Q_OS_WIN
    void init()
    {
        QFile::remove(storeFile());
    }

    void valueIsKeptInAProtectedFile()
    {
        const QString secret = QStringLiteral("dpapi-token-\u00e9-5521");
        auto store = SecureStore::createDefault();
        m_log->clear();
        QVERIFY(QCoro::waitFor(store->write("auth_token", secret)));
        QVERIFY(QCoro::waitFor(store->write("user_id", "17")));
        QVERIFY2(m_log->lines().isEmpty(), qPrintable(m_log->lines().join('\n')));

        // A later start reads both.
        auto later = SecureStore::createDefault();
        QCOMPARE(QCoro::waitFor(later->read("auth_token")), std::optional(secret));
        QCOMPARE(QCoro::waitFor(later->read("user_id")), std::optional<QString>("17"));

        QFile file(storeFile());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(storeFile()));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.isEmpty());
        for (const QByteArray &clear : {secret.toUtf8(), QByteArray("dpapi-token"),
                                        QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)})
            QVERIFY2(!bytes.contains(clear), "the file holds the secret in clear");
        file.close();

        QVERIFY(QCoro::waitFor(later->remove("auth_token")));
        QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::nullopt);
        QCOMPARE(QCoro::waitFor(store->read("user_id")), std::optional<QString>("17"));
        QVERIFY(QCoro::waitFor(store->remove("user_id")));
        QVERIFY(!QFileInfo::exists(storeFile())); // gone with its last key
        QVERIFY(QCoro::waitFor(store->remove("user_id"))); // an absent key is no failure
    }

    void damagedFileReadsEmptyAndIsReplaced()
    {
        {
            QFile file(storeFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a protected blob");
        }
        auto store = SecureStore::createDefault();
        QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::nullopt);
        QVERIFY(QCoro::waitFor(store->write("auth_token", "fresh")));
        QCOMPARE(QCoro::waitFor(SecureStore::createDefault()->read("auth_token")), std::optional<QString>("fresh"));
    }
#else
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
#endif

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
#ifdef Q_OS_WIN
    static QString storeFile() { return Preferences::storageFolder() + QStringLiteral("/secure_store.dat"); }
#endif
    std::optional<MessageLog> m_log;
};

QTEST_GUILESS_MAIN(TestStoresNoKeyring)
#include "test_stores_no_keyring.moc"
