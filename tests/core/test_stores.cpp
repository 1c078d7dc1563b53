// The preference store, and the secure store against a real Secret Service. The keyring cases
// run only inside tests/support/with-keyring.sh (a private session bus and a throw-away HOME),
// so running this binary by hand never touches the user's own keyring.
#include "core/preferences.h"
#include "core/secure_store.h"
#include "support/message_log.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <sys/stat.h>

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

// The store's keyring item, looked at from outside the store.
const SecretSchema *itemSchema()
{
    // SECRET_SCHEMA_NONE makes libsecret match the schema name as well as the attributes, so this
    // name and the "store" attribute must stay equal to the store's own, or the helpers below
    // would look at a different item. The entry with a null name ends the attribute list. The
    // schema is static because callers keep using the returned pointer.
    static const SecretSchema s = {
        "app.quorvane.SecureStore",
        SECRET_SCHEMA_NONE,
        {{"store", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

// Gives the item's whole text, or nullopt both when no item matches and when the lookup fails;
// only a failure logs a warning.
std::optional<QByteArray> rawItem()
{
    GError *error = nullptr;
    gchar *secret = secret_password_lookup_sync(itemSchema(), nullptr, &error, "store", "quorvane", nullptr);
    if (error) {
        qWarning("keyring lookup failed: %s", error->message);
        g_error_free(error);
        return std::nullopt;
    }
    if (!secret)
        return std::nullopt;
    // Copied before the next line, which wipes and frees libsecret's buffer.
    QByteArray bytes(secret);
    secret_password_free(secret);
    return bytes;
}

// Puts any text in the store's item, damaged JSON included. Storing under the same attributes
// replaces the item already there, so there is still one item afterwards.
void setRawItem(const char *secret)
{
    GError *error = nullptr;
    secret_password_store_sync(itemSchema(), SECRET_COLLECTION_DEFAULT, "test", secret, nullptr, &error,
                               "store", "quorvane", nullptr);
    if (error) {
        qWarning("keyring store failed: %s", error->message);
        g_error_free(error);
    }
}

// Locks the default collection, as a screen lock would; with no display it stays locked, so
// the case that uses it comes last.
bool lockKeyring()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    // Each step runs only if the one before gave an object, so error is set at most once. A
    // missing default collection gives null without an error, and the function then returns false
    // with no warning.
    SecretCollection *collection =
        service ? secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error)
                : nullptr;
    bool locked = false;
    if (collection) {
        // A one-element list on the stack: data, next, prev. It owns nothing, so only the
        // collection itself is released.
        GList objects = {collection, nullptr, nullptr};
        // The call returns how many objects were locked; one collection was passed, so anything
        // above 0 means it is locked now.
        locked = secret_service_lock_sync(service, &objects, nullptr, nullptr, &error) > 0;
        g_object_unref(collection);
    }
    if (service)
        g_object_unref(service);
    if (error) {
        qWarning("keyring lock failed: %s", error->message);
        g_error_free(error);
    }
    return locked;
}

// Whether the item exists, without unlocking it.
bool itemExists()
{
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    if (!service)
        return false;
    GHashTable *attributes = secret_attributes_build(itemSchema(), "store", "quorvane", nullptr);
    // Searches by attributes with neither the unlock nor the load-secrets flag, so a locked item
    // is still found and no prompt is raised. SECRET_SEARCH_ALL asks for every match instead of
    // just the first.
    GList *items = secret_service_search_sync(service, itemSchema(), attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    const bool found = items != nullptr;
    // The list holds a reference to each item, so both the items and the list are released; a null
    // list is accepted.
    g_list_free_full(items, g_object_unref);
    return found;
}

void clearRawItem()
{
    // The result is ignored because having no item to clear is the usual case at the start of a
    // test.
    secret_password_clear_sync(itemSchema(), nullptr, nullptr, "store", "quorvane", nullptr);
}

// A file that cannot be opened gives a null value. The last argument turns parse exceptions off,
// so bad JSON comes back as a discarded value, and either one fails the caller's comparison
// instead of throwing.
JsonValue readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return JsonValue();
    const QByteArray bytes = file.readAll();
    return JsonValue::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

// Returns a null string when the key is absent, when its value is not text, or when the value
// searched is not an object at all, so callers can compare without checking first.
QString textAt(const JsonValue &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode bits of a file or folder in octal ("600"); "none" when it cannot be read.
QString modeOf(const QString &path)
{
    struct stat st {};
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a
    // plain file's 0100600 becomes 0600 and prints as "600".
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8)
                                                                 : QStringLiteral("none");
}

// The process's umask for one scope.
struct Umask {
    // umask() sets the new mask and returns the previous one, which the destructor puts back, also
    // when a failed check leaves the test early.
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

} // namespace

// Qt Test calls initTestCase once, init before each case and each data row, and cleanupTestCase at
// the end. The preference cases work on files in m_dir, the secure cases on the one keyring item.
// Log lines are gathered across the whole run and searched for secrets only at the end, so a case
// that writes a new secret must add it to m_secrets.
class TestStores : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void preferencesSurviveARestart();
    void damagedPreferencesFileIsReplaced_data();
    void damagedPreferencesFileIsReplaced();
    void preferenceKeysCarryThePrefix();
    void failedPreferenceWriteReportsFalse();
    void repeatedPreferenceIsNotRewritten();
    void preferencesAreTheOwnersOnly_data();
    void preferencesAreTheOwnersOnly();

    void secureValueIsStoredReadAndRemoved_data();
    void secureValueIsStoredReadAndRemoved();
    void secureKeysShareOneItem();
    void damagedSecureItemIsReplaced();
    void secretNeverLandsInClearUnderHome();
    // Qt Test runs the slots in the order they are declared, so a case added after this one would
    // start with a locked keyring.
    void lockedKeyringCountsAsNoKeyring();

    void cleanupTestCase();

private:
    void requireKeyring();

    // Shared by the whole run, so each case, and each data row that makes files, uses a path of
    // its own inside it.
    QTemporaryDir m_dir;
    QStringList m_secrets; // every secret written, so that no debug line may carry one
    // Optional so that it can start in initTestCase and be dropped in cleanupTestCase before the
    // results are checked.
    std::optional<MessageLog> m_log;
};

void TestStores::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_log.emplace(MessageLog::passOn);
}

void TestStores::init()
{
    // Each keyring case and data row starts with no item, whatever the one before left behind.
    // Without the variable the deletion is not attempted.
    if (qEnvironmentVariableIsSet("QV_TEST_KEYRING"))
        clearRawItem();
}

void TestStores::requireKeyring()
{
    if (!qEnvironmentVariableIsSet("QV_TEST_KEYRING"))
        QSKIP("needs tests/support/with-keyring.sh");
}

void TestStores::preferencesSurviveARestart()
{
    const QString path = m_dir.filePath("restart/preferences.json");
    JsonValue queue = JsonValue::array({JsonValue::object({{"kb", 12.0}, {"at", "2024-05-01"}})});
    {
        // The inner scope destroys the first store, so what the second one returns can only have
        // come from the file.
        Preferences prefs(path);
        QVERIFY(prefs.setString("api_base", "https://example.test/api"));
        QVERIFY(prefs.setBool("autostart_set", true));
        QVERIFY(prefs.setValue("activity_queue_7", queue));
        QVERIFY(prefs.setString("cached_user", "{\"id\":7}"));
        QVERIFY(prefs.remove("cached_user"));
    }
    Preferences again(path);
    QCOMPARE(again.getString("api_base"), std::optional<QString>("https://example.test/api"));
    QCOMPARE(again.getBool("autostart_set"), std::optional<bool>(true));
    QCOMPARE(again.value("activity_queue_7").dump(), queue.dump()); // 12.0 stays a real, keys in order
    QVERIFY(!again.contains("cached_user"));
    QCOMPARE(again.getString("autostart_set"), std::nullopt); // a bool is not a text
}

void TestStores::damagedPreferencesFileIsReplaced_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("{\"app.api_base\": \"https://exa");
    // Well-formed JSON of the wrong kind: parsing succeeds, so the store must also check that the
    // top level is an object.
    QTest::newRow("not an object") << QByteArray("[\"app.api_base\"]");
    // The bytes 0xff and 0xfe never occur in UTF-8, so the text is broken although the JSON around
    // it is complete.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"app.api_base\": \"\xff\xfe\"}");
    // The length is given because the data starts with a zero byte; taken as a C string it would
    // be empty and repeat the first row.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\x03", 4);
}

void TestStores::damagedPreferencesFileIsReplaced()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("damaged-%1.json").arg(QTest::currentDataTag()));
    writeFile(path, content);

    Preferences prefs(path);
    QVERIFY(!prefs.contains("api_base"));
    QVERIFY(prefs.setString("theme_mode", "dark"));

    // Compares the whole file, not one key, so leftovers of the damaged content would fail here
    // too.
    QCOMPARE(readJsonFile(path), JsonValue::object({{"app.theme_mode", "dark"}}));
    QCOMPARE(Preferences(path).getString("theme_mode"), std::optional<QString>("dark"));
}

void TestStores::preferenceKeysCarryThePrefix()
{
    // A file written by an earlier version: only the prefixed key is the app's.
    const QString path = m_dir.filePath("prefix.json");
    writeFile(path, R"({"app.api_base":"https://saved.test","theme_mode":"light"})");

    Preferences prefs(path);
    QCOMPARE(prefs.getString("api_base"), std::optional<QString>("https://saved.test"));
    // The bare key is in the file, yet the store must not see it, since it looks up
    // "app.theme_mode".
    QVERIFY(!prefs.contains("theme_mode"));

    QVERIFY(prefs.setString("theme_mode", "dark"));
    const JsonValue stored = readJsonFile(path);
    QCOMPARE(textAt(stored, "app.theme_mode"), "dark");
    QCOMPARE(textAt(stored, "app.api_base"), "https://saved.test");
    QCOMPARE(textAt(stored, "theme_mode"), "light"); // not the app's key, left as it was
}

void TestStores::failedPreferenceWriteReportsFalse()
{
    // The folder cannot be made: its parent is a plain file (permissions do not stop root).
    const QString blocker = m_dir.filePath("blocker");
    writeFile(blocker, "x");
    const QString path = blocker + "/preferences.json";

    Preferences prefs(path);
    QVERIFY(!prefs.setString("theme_mode", "dark"));
    QCOMPARE(prefs.getString("theme_mode"), std::optional<QString>("dark")); // held for this run
    // The removal fails for the same reason as the write: the file could not be brought up to
    // date.
    QVERIFY(!prefs.remove("theme_mode"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestStores::repeatedPreferenceIsNotRewritten()
{
    const QString path = m_dir.filePath("prefs/preferences.json");
    Preferences prefs(path);
    QVERIFY(prefs.setBool("session_stored", true));
    // A copy of the file changed behind the store's back shows whether it is written again.
    const QByteArray marked = readFile(path).replace("true", "true ");
    writeFile(path, marked);
    // Attached after the first setBool, so the count covers only the repeated one: setting an
    // equal value still emits changed once, although the file is left alone.
    QSignalSpy changed(&prefs, &Preferences::changed);
    QVERIFY(prefs.setBool("session_stored", true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(readFile(path), marked);
    QVERIFY(prefs.setBool("session_stored", false));
    QCOMPARE(Preferences(path).getBool("session_stored"), std::optional<bool>(false));

    // After a failed write the same value again is written: the file did not take it.
    prefs.setWritesFailForTesting(true);
    QVERIFY(!prefs.setBool("session_stored", true));
    prefs.setWritesFailForTesting(false);
    // Memory already holds true from the failed call while the file still says false. Skipping the
    // write because the value in memory is equal would leave the file wrong, so the store has to
    // remember that the last write failed.
    QVERIFY(prefs.setBool("session_stored", true));
    QCOMPARE(Preferences(path).getBool("session_stored"), std::optional<bool>(true));
}

void TestStores::preferencesAreTheOwnersOnly_data()
{
    QTest::addColumn<bool>("storageFolder"); // the app's own folder, else a path given to the store
    QTest::addColumn<int>("folderBefore");   // -1: no folder yet
    QTest::addColumn<int>("fileBefore");     // -1: no file yet
    QTest::newRow("new folders and file") << false << -1 << -1;
    QTest::newRow("a file left open to all") << false << 0700 << 0666;
    QTest::newRow("a file readable by the group") << false << 0700 << 0640;
    QTest::newRow("new storage folder") << true << -1 << -1;
    // Both must be tightened: the folder from 777 to 700 and the file from 666 to 600.
    QTest::newRow("storage folder and file left open to all") << true << 0777 << 0666;
}

void TestStores::preferencesAreTheOwnersOnly()
{
    QFETCH(bool, storageFolder);
    QFETCH(int, folderBefore);
    QFETCH(int, fileBefore);
    // Nothing the store makes may depend on the umask being kind.
    const Umask mask(0);
    const QString root = m_dir.filePath(QStringLiteral("modes-%1").arg(QTest::currentDataTag()));
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // On Linux, QStandardPaths takes the data folder from this variable, so it must be set before
    // writableLocation() and defaultFilePath() are called; the app's own folder then falls inside
    // m_dir.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root));
    // A failed check returns from the test at once, so a scope guard rather than a last statement
    // resets the variable for later cases.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    // For a given path two folder levels, a and b, are missing at first, so the store has to
    // create nested folders.
    const QString folder = storageFolder ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                         : root + QStringLiteral("/a/b");
    const QString path = folder + QStringLiteral("/preferences.json");
    if (folderBefore >= 0) {
        QVERIFY(QDir().mkpath(folder));
        // The mode is set explicitly, since mkpath does not take the one the row asks for.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderBefore)), 0);
    }
    // writeFile does not create folders, so a row with a file mode also needs a folder mode.
    if (fileBefore >= 0) {
        writeFile(path, R"({"app.theme_mode":"dark"})");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileBefore)), 0);
    }

    Preferences prefs(storageFolder ? Preferences::defaultFilePath() : path);
    QCOMPARE(prefs.filePath(), path);
    if (fileBefore >= 0) {
        QCOMPARE(modeOf(path), QStringLiteral("600")); // on open, before anything is written
        QCOMPARE(prefs.getString("theme_mode"), std::optional<QString>("dark"));
    }
    // Only the app's own folder is checked straight after opening. For a given path the folder is
    // checked after the writes below, when it is certain to exist.
    if (storageFolder)
        QCOMPARE(modeOf(folder), QStringLiteral("700"));
    QVERIFY(prefs.setValue("cached_user", JsonValue::object({{"id", 7}})));
    // A second write goes to a file that already exists, so the mode checks below cover replacing
    // the file as well as creating it.
    QVERIFY(prefs.setValue("activity_queue_7", JsonValue::array({1, 2})));
    QCOMPARE(modeOf(folder), QStringLiteral("700"));
    QCOMPARE(modeOf(path), QStringLiteral("600"));
}

void TestStores::secureValueIsStoredReadAndRemoved_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("token") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOjd9.c2lnbmF0dXJl");
    // Characters that JSON must escape (quote, backslash, newline), braces that could upset a
    // naive parser, and a character outside the basic plane, which takes two UTF-16 units and four
    // UTF-8 bytes.
    QTest::newRow("quotes, backslash, non-ASCII")
        << QStringLiteral("a\"b\\c}{ ü€ \U0001F511 \n end");
}

void TestStores::secureValueIsStoredReadAndRemoved()
{
    requireKeyring();
    QFETCH(QString, secret);
    m_secrets << secret;

    auto store = SecureStore::createDefault();
    QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::nullopt);

    auto writing = store->write("auth_token", secret);
    // The task is examined before anything waits for it; a call that blocked until the keyring
    // answered would already be finished here.
    QVERIFY2(!writing.isReady(), "the keyring call must not run on the calling thread");
    QVERIFY(QCoro::waitFor(writing));

    // A fresh store holds nothing in memory, so this comes from the keyring.
    QCOMPARE(QCoro::waitFor(SecureStore::createDefault()->read("auth_token")), std::optional(secret));

    QVERIFY(QCoro::waitFor(store->remove("auth_token")));
    QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::nullopt);
    // The first store could answer from memory, so a fresh one confirms that the value has left
    // the keyring too.
    QCOMPARE(QCoro::waitFor(SecureStore::createDefault()->read("auth_token")), std::nullopt);
    QCOMPARE(rawItem(), std::nullopt); // the last key gone, the item goes too
}

void TestStores::secureKeysShareOneItem()
{
    requireKeyring();
    auto store = SecureStore::createDefault();

    // Asked for together: each write reads and rewrites the item, and neither may be lost.
    auto first = store->write("auth_token", "token-one");
    // Started before the first write is awaited. If both read the item before either wrote it, the
    // later write would drop the other's key, and only one pair would be left in the comparison
    // below.
    auto second = store->write("other", "value-two");
    QVERIFY(QCoro::waitFor(first));
    QVERIFY(QCoro::waitFor(second));
    m_secrets << "token-one" << "value-two";

    const auto raw = rawItem();
    QVERIFY(raw);
    QCOMPARE(JsonValue::parse(raw->toStdString(), nullptr, false),
             JsonValue::object({{"auth_token", "token-one"}, {"other", "value-two"}}));

    QVERIFY(QCoro::waitFor(store->remove("auth_token")));
    auto fresh = SecureStore::createDefault();
    QCOMPARE(QCoro::waitFor(fresh->read("auth_token")), std::nullopt);
    // Removing one key rewrites the item with the rest; the item itself goes only with its last
    // key, as the previous case shows.
    QCOMPARE(QCoro::waitFor(fresh->read("other")), std::optional<QString>("value-two"));
    QVERIFY(QCoro::waitFor(fresh->remove("missing"))); // nothing to remove is no failure
}

void TestStores::damagedSecureItemIsReplaced()
{
    requireKeyring();
    auto store = SecureStore::createDefault();

    setRawItem("not json {");
    QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::nullopt);
    // Reading an item that is not JSON counts as no value and also deletes the item.
    QCOMPARE(rawItem(), std::nullopt);

    // Valid JSON but an array, and this time a write comes first, with no read to clear the item:
    // the write must start from an empty object.
    setRawItem(R"(["auth_token","t"])");
    QVERIFY(QCoro::waitFor(store->write("auth_token", "fresh-token")));
    m_secrets << "fresh-token";
    // Compared as exact text, so nothing of the old array may remain. A missing item becomes an
    // empty string and fails the comparison.
    QCOMPARE(QString::fromUtf8(rawItem().value_or("")), QStringLiteral(R"({"auth_token":"fresh-token"})"));
}

void TestStores::secretNeverLandsInClearUnderHome()
{
    requireKeyring();
    const QString secret = QStringLiteral("zq-unmistakable-secret-4711");
    m_secrets << secret;
    QVERIFY(QCoro::waitFor(SecureStore::createDefault()->write("auth_token", secret)));

    const QString home = QDir::homePath();
    QVERIFY2(QFileInfo::exists(home + "/.local/share/keyrings/login.keyring"),
             "the keyring must be kept under the test's HOME for this check to mean anything");
    // The secret as UTF-8 and as QString holds it in memory, two bytes per UTF-16 unit: 27
    // characters make 54 bytes. A raw dump of the string would escape a search for the UTF-8 form
    // alone.
    const QList<QByteArray> forms = {
        secret.toUtf8(),
        QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2),
    };
    int files = 0;
    // Hidden is needed because the keyring lies under .local, which the search would otherwise
    // pass over.
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Counts only files that could be opened, so the final check fails if nothing was actually
        // searched.
        ++files;
        const QByteArray bytes = file.readAll();
        for (const QByteArray &form : forms)
            QVERIFY2(!bytes.contains(form), qPrintable("secret in clear in " + file.fileName()));
    }
    QVERIFY(files > 0);
}

void TestStores::lockedKeyringCountsAsNoKeyring()
{
    requireKeyring();
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        QSKIP("an unlock prompt would open on the display");
    m_secrets << "kept-while-locked" << "memory-while-locked";
    auto store = SecureStore::createDefault();
    QVERIFY(QCoro::waitFor(store->write("auth_token", "kept-while-locked")));
    QVERIFY(lockKeyring());

    // The stored value cannot be reached, so neither change may be reported as done.
    QVERIFY(!QCoro::waitFor(store->remove("auth_token")));
    // The write reports false because the keyring did not take the value, but this store keeps it
    // in memory and returns it below for the rest of its life.
    QVERIFY(!QCoro::waitFor(store->write("auth_token", "memory-while-locked")));
    QCOMPARE(QCoro::waitFor(store->read("auth_token")), std::optional<QString>("memory-while-locked"));

    // The refused removal must have left the earlier item in place.
    QVERIFY(itemExists());
    // A new store has no value in memory, and a locked item reads as absent instead of raising an
    // error or waiting for an unlock.
    QCOMPARE(QCoro::waitFor(SecureStore::createDefault()->read("auth_token")), std::nullopt);
}

void TestStores::cleanupTestCase()
{
    // Copied out first, because the reset on the next line destroys the log.
    const QStringList lines = m_log->lines();
    m_log.reset();
    for (const QString &message : lines)
        for (const QString &secret : std::as_const(m_secrets))
            QVERIFY2(!message.contains(secret), qPrintable("a debug line carries a secret: " + message));
}

// Runs with a QCoreApplication: no display is needed, but there is still an event loop for
// QCoro::waitFor.
QTEST_GUILESS_MAIN(TestStores)
#include "test_stores.moc"
