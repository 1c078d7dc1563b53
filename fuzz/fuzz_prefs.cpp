// A preferences file's content as found on disk (written by this or an older version, cut
// short, or edited by hand): read, looked up the way the app does, written and read again.
#include "fuzz_check.h"

#include "core/api.h"
#include "core/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>

namespace {

// Keys the app reads at start.
const char *const kKeys[] = {"api_base", "auth_token", "cached_user", "theme_mode", "location_disclosure_v1",
                             "autostart_set", "activity_device_id", "activity_queue_1", "deleted_account_suffix"};

QString filePath()
{
    // The store's notes on every malformed file would drown the fuzzer's own output.
    static const QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    Q_UNUSED(quiet);
    // Memory-backed where there is such a folder: every write of the store syncs to disk.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/qv-fuzz-prefs-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/qv-fuzz-prefs-XXXXXX"));
    return dir.path() + QStringLiteral("/preferences.json");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = filePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Preferences prefs(path);
    for (const char *key : kKeys) {
        const QString name = QString::fromLatin1(key);
        const JsonValue value = prefs.value(name);
        QV_FUZZ_CHECK(prefs.contains(name) || value.is_null());
        const std::optional<QString> text = prefs.getString(name);
        QV_FUZZ_CHECK(text.has_value() == value.is_string());
        QV_FUZZ_CHECK(prefs.getBool(name).has_value() == value.is_boolean());
        if (text && name == QLatin1String("api_base"))
            (void)Api::isAllowedBase(*text);
        if (text && name == QLatin1String("cached_user")) {
            // As the session reads it back.
            const QByteArray bytes = text->toUtf8();
            const JsonValue user = JsonValue::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
            Q_UNUSED(user);
        }
    }

    // What the store writes, it reads back the same: every key it held survives a write.
    const JsonValue before = prefs.value(QStringLiteral("cached_user"));
    const std::optional<QString> base = prefs.getString(QStringLiteral("api_base"));
    if (!prefs.setString(QStringLiteral("fuzz_probe"), QStringLiteral("x")))
        return 0;
    Preferences again(path);
    QV_FUZZ_CHECK(again.getString(QStringLiteral("fuzz_probe")) == QStringLiteral("x"));
    QV_FUZZ_CHECK(again.value(QStringLiteral("cached_user")) == before);
    QV_FUZZ_CHECK(again.getString(QStringLiteral("api_base")) == base);
    for (const char *key : kKeys)
        QV_FUZZ_CHECK(again.value(QString::fromLatin1(key)) == prefs.value(QString::fromLatin1(key)));
    return 0;
}
