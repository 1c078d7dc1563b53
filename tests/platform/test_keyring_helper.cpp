// The program's side of the keyring helper's conversation, against stand-in helpers written
// as shell scripts: what a helper that answers, lies, stops short or is missing gives back.
#include "platform/keyring.h"

#include <QtTest/QtTest>

#include <QFile>
#include <QTemporaryDir>


using platform::KeyringHelper;
using platform::KeyringReply;

Q_DECLARE_METATYPE(KeyringReply::Status)

class KeyringHelperTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void answers_data();
    void answers();
    void storeToAHelperGoneAway();
    void oneConversationForSeveralRequests();
    void helperPathIsBesideTheCode();

private:
    std::string script(const QByteArray &body);

    QTemporaryDir dir;
    int scripts = 0;
};

std::string KeyringHelperTest::script(const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("helper%1.sh").arg(++scripts));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path.toStdString();
}

void KeyringHelperTest::answers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<KeyringReply::Status>("status");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("error");

    using S = KeyringReply::Status;
    QTest::newRow("found") << QByteArray("read r; printf 'found 10\\n{\"a\":\"b\\n\"}'") << S::done
                           << QByteArray("{\"a\":\"b\n\"}") << QByteArray();
    QTest::newRow("found, empty") << QByteArray("read r; printf 'found 0\\n'") << S::done << QByteArray() << QByteArray();
    QTest::newRow("absent") << QByteArray("read r; printf 'absent\\n'") << S::absent << QByteArray() << QByteArray();
    QTest::newRow("error") << QByteArray("read r; printf 'error 21\\nthe keyring is locked'") << S::failed
                           << QByteArray() << QByteArray("the keyring is locked");
    QTest::newRow("ends at once") << QByteArray("exit 0") << S::failed << QByteArray()
                                  << QByteArray("ended without an answer");
    QTest::newRow("killed mid-answer") << QByteArray("read r; printf 'found 40\\nabc'; kill -9 $$") << S::failed
                                       << QByteArray() << QByteArray("could not be read");
    QTest::newRow("answer not of the conversation") << QByteArray("read r; printf 'yes\\n'") << S::failed
                                                    << QByteArray() << QByteArray("could not be read");
    QTest::newRow("size past the limit") << QByteArray("read r; printf 'found 999999999\\n'") << S::failed
                                         << QByteArray() << QByteArray("could not be read");
    QTest::newRow("line without an end") << QByteArray("read r; head -c 200 /dev/zero | tr '\\0' x") << S::failed
                                         << QByteArray() << QByteArray("without an answer");
}

void KeyringHelperTest::answers()
{
    QFETCH(QByteArray, body);
    QFETCH(KeyringReply::Status, status);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, error);

    KeyringHelper helper(script(body));
    const KeyringReply reply = helper.load();
    QCOMPARE(reply.status, status);
    QCOMPARE(QByteArray::fromStdString(reply.text), text);
    QVERIFY2(QByteArray::fromStdString(reply.error).contains(error), reply.error.c_str());
    if (status == KeyringReply::Status::failed)
        QCOMPARE(helper.load().status, KeyringReply::Status::failed); // not asked again
}

void KeyringHelperTest::storeToAHelperGoneAway()
{
    // More than a socket buffer holds, to a helper that never reads: the write fails with
    // EPIPE or a reset, never with SIGPIPE, which would end the program.
    KeyringHelper helper(script("exit 0"));
    const KeyringReply reply = helper.store(std::string(4 << 20, 'x'));
    QCOMPARE(reply.status, KeyringReply::Status::failed);
}

void KeyringHelperTest::oneConversationForSeveralRequests()
{
    // Echoes a stored text back at the next load, so both directions are checked; then ends.
    const std::string path = script(R"(
stored=''
while read -r line; do
    case "$line" in
        load) printf 'found %s\n%s' "${#stored}" "$stored" ;;
        store\ *) stored=$(head -c "${line#store }"); printf 'done\n' ;;
        clear) stored=''; printf 'done\n' ;;
        *) exit 1 ;;
    esac
done
echo ended >"$0.ended"
)");
    {
        KeyringHelper helper(path);
        QCOMPARE(helper.load().status, KeyringReply::Status::done);
        QCOMPARE(helper.store("{\"auth_token\":\"t1\"}").status, KeyringReply::Status::done);
        const KeyringReply loaded = helper.load();
        QCOMPARE(loaded.status, KeyringReply::Status::done);
        QCOMPARE(loaded.text, std::string("{\"auth_token\":\"t1\"}"));
        QCOMPARE(helper.clear().status, KeyringReply::Status::done);
        QCOMPARE(helper.load().text, std::string());
    }
    // The conversation ends with the helper object; the helper then ends on its own (the object
    // does not wait for it).
    QTRY_VERIFY(QFile::exists(QString::fromStdString(path) + QStringLiteral(".ended")));
}

void KeyringHelperTest::helperPathIsBesideTheCode()
{
    const std::string missing = dir.filePath(QStringLiteral("no-such-helper")).toStdString();
    KeyringHelper helper(missing);
    const KeyringReply reply = helper.load();
    QCOMPARE(reply.status, KeyringReply::Status::failed);
    QVERIFY2(reply.error.find("could not be started") != std::string::npos, reply.error.c_str());

    // This suite links the OS layer statically: the helper is looked up beside the suite.
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-keyring");
    QCOMPARE(QString::fromStdString(KeyringHelper::defaultPath()), expected);
}

QTEST_GUILESS_MAIN(KeyringHelperTest)
#include "test_keyring_helper.moc"
