#include "platform/autostart.h"

#include <glib.h>

#include <QtTest/QtTest>

#include <sys/stat.h>

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The program an entry starts, as GLib (the desktop session's own reader) sees it: the
// string value, then the shell-style quoting of Exec, then %% for a literal percent sign.
QString programSeenByGLib(const QString &path)
{
    GKeyFile *file = g_key_file_new();
    GError *error = nullptr;
    QString program;
    if (g_key_file_load_from_file(file, path.toLocal8Bit().constData(), G_KEY_FILE_NONE, &error)) {
        gchar *exec = g_key_file_get_string(file, "Desktop Entry", "Exec", &error);
        gchar **argv = nullptr;
        if (exec && g_shell_parse_argv(exec, nullptr, &argv, &error)) {
            program = QString::fromUtf8(argv[0]).replace("%%", "%");
            if (!argv[1] || QByteArray(argv[1]) != "--hidden" || argv[2])
                program = "wrong arguments";
        }
        g_strfreev(argv);
        g_free(exec);
    }
    if (error) {
        program = QString("error: ") + error->message;
        g_error_free(error);
    }
    g_key_file_free(file);
    return program;
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT

private slots:
    void enableQueryDisable_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("execLine");
        // In the file: Exec="/home/ann/My Apps/Quor\\"vane" --hidden, and for the shell characters
        // Exec="/opt/a\\$b\\`c\\\\d/quorvane" --hidden (quoting, then the file's own backslash escape).
        QTest::newRow("plain") << "/usr/bin/quorvane" << "Exec=\"/usr/bin/quorvane\" --hidden";
        QTest::newRow("blanks and a quote")
            << "/home/ann/My Apps/Quor\"vane" << "Exec=\"/home/ann/My Apps/Quor\\\\\"vane\" --hidden";
        QTest::newRow("shell characters")
            << "/opt/a$b`c\\d/quorvane" << "Exec=\"/opt/a\\\\$b\\\\`c\\\\\\\\d/quorvane\" --hidden";
        QTest::newRow("percent") << "/opt/100% sure/quorvane" << "Exec=\"/opt/100%% sure/quorvane\" --hidden";
    }
    void enableQueryDisable()
    {
        QFETCH(QString, program);
        QFETCH(QString, execLine);
        QTemporaryDir config;
        const QString folder = config.filePath("config/autostart");
        const platform::Autostart entry(program.toStdString(), folder.toStdString());
        const QString path = folder + "/Quorvane.desktop";

        QVERIFY(!entry.query().present);
        const platform::AutostartResult on = entry.enable();
        QVERIFY2(on.ok, on.error.c_str());
        // The folder is made private, and no temporary file is left beside the entry.
        QCOMPARE(QFileInfo(folder).permissions() & QFileDevice::ReadOther, QFileDevice::Permissions());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Quorvane.desktop"});

        const QString text = readText(path);
        QVERIFY2(text.startsWith("[Desktop Entry]\n"), qPrintable(text));
        QVERIFY2(text.split('\n').contains(execLine), qPrintable(text));
        QVERIFY2(text.contains("\nType=Application\n") && text.contains("\nName=Quorvane\n"), qPrintable(text));
        QCOMPARE(programSeenByGLib(path), program);

        QVERIFY(entry.query().present);
        QVERIFY(entry.query().pointsHere);
        const platform::AutostartState other =
            platform::Autostart("/usr/bin/other", folder.toStdString()).query();
        QVERIFY(other.present);
        QVERIFY(!other.pointsHere);

        const platform::AutostartResult off = entry.disable();
        QVERIFY2(off.ok, off.error.c_str());
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!entry.query().present);
        // Turning it off again, with nothing there, is no failure.
        QVERIFY(entry.disable().ok);
    }

    void enableReplacesAnotherProgram()
    {
        QTemporaryDir config;
        const std::string folder = config.path().toStdString();
        QVERIFY(platform::Autostart("/old/place/quorvane", folder).enable().ok);
        const platform::Autostart moved("/new/place/quorvane", folder);
        QVERIFY(!moved.query().pointsHere);
        QVERIFY(moved.enable().ok);
        QVERIFY(moved.query().pointsHere);
    }

    void queryReadsHandEditedEntries_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("pointsHere");
        QTest::newRow("unquoted") << QByteArray("[Desktop Entry]\nExec=/usr/bin/quorvane --hidden\n") << true;
        QTest::newRow("blanks round =")
            << QByteArray("# mine\n[Desktop Entry]\nName=Q\nExec = \"/usr/bin/quorvane\"\n") << true;
        QTest::newRow("other group only")
            << QByteArray("[Desktop Action x]\nExec=/usr/bin/quorvane\n[Desktop Entry]\nName=Q\n") << false;
        QTest::newRow("unclosed quote") << QByteArray("[Desktop Entry]\nExec=\"/usr/bin/quorvane --hidden\n") << false;
        QTest::newRow("longer path") << QByteArray("[Desktop Entry]\nExec=/usr/bin/quorvane2\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void queryReadsHandEditedEntries()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, pointsHere);
        QTemporaryDir config;
        writeText(config.filePath("Quorvane.desktop"), content);
        const platform::AutostartState state =
            platform::Autostart("/usr/bin/quorvane", config.path().toStdString()).query();
        QVERIFY(state.present);
        QCOMPARE(state.pointsHere, pointsHere);
    }

    void failures()
    {
        QTemporaryDir config;
        // The folder's place is taken by a file: nothing can be written.
        writeText(config.filePath("autostart"), "x");
        const platform::AutostartResult add =
            platform::Autostart("/usr/bin/quorvane", config.filePath("autostart").toStdString()).enable();
        QVERIFY(!add.ok);
        QVERIFY2(QString::fromStdString(add.error).contains("autostart"), add.error.c_str());

        // An entry that cannot be removed (a folder in its place) is still there: a failure.
        QVERIFY(QDir(config.path()).mkpath("folder/Quorvane.desktop/inside"));
        const platform::Autostart stuck("/usr/bin/quorvane", config.filePath("folder").toStdString());
        const platform::AutostartResult off = stuck.disable();
        QVERIFY(!off.ok);
        QVERIFY(!off.error.empty());
        QVERIFY(!stuck.enable().ok);
    }

    void moveOld_data()
    {
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("blocked"); // the new entry cannot be written
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("oldAfter");
        QTest::addColumn<bool>("newAfter");
        QTest::newRow("old entry") << true << false << true << true << false << true;
        QTest::newRow("no old entry") << false << false << true << false << false << false;
        QTest::newRow("new one not writable") << true << true << false << true << true << false;
    }
    void moveOld()
    {
        QFETCH(bool, old);
        QFETCH(bool, blocked);
        QFETCH(bool, ok);
        QFETCH(bool, moved);
        QFETCH(bool, oldAfter);
        QFETCH(bool, newAfter);
        QTemporaryDir config;
        const QString oldPath = config.filePath("Brindlewick.desktop");
        const QString newPath = config.filePath("Quorvane.desktop");
        if (old)
            writeText(oldPath, "[Desktop Entry]\nType=Application\nName=Brindlewick\nExec=\"/opt/b/b\" --hidden\n");
        if (blocked)
            QVERIFY(QDir(config.path()).mkpath("Quorvane.desktop/inside"));

        const platform::Autostart entry("/opt/My Apps/quorvane", config.path().toStdString());
        bool wasMoved = !moved;
        const platform::AutostartResult result = entry.moveOld(&wasMoved);
        QCOMPARE(result.ok, ok);
        QCOMPARE(wasMoved, moved);
        QCOMPARE(QFileInfo::exists(oldPath), oldAfter);
        QCOMPARE(QFileInfo(newPath).isFile(), newAfter);
        if (newAfter)
            QVERIFY(entry.query().pointsHere);
    }

    void defaultPlace_data()
    {
        QTest::addColumn<QByteArray>("configHome"); // "-": unset
        QTest::addColumn<QString>("place");         // relative to HOME unless absolute
        QTest::newRow("unset") << QByteArray("-") << ".config/autostart";
        QTest::newRow("empty") << QByteArray("") << ".config/autostart";
        QTest::newRow("relative is ignored") << QByteArray("conf") << ".config/autostart";
        QTest::newRow("set") << QByteArray("/srv/conf") << "/srv/conf/autostart";
    }
    void defaultPlace()
    {
        QFETCH(QByteArray, configHome);
        QFETCH(QString, place);
        const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
        const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", "/home/ann");
        if (configHome == "-")
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
        const std::string seen = platform::Autostart("/usr/bin/quorvane").place();
        qputenv("HOME", savedHome);
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", savedConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(QString::fromStdString(seen), place.startsWith('/') ? place : "/home/ann/" + place);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
