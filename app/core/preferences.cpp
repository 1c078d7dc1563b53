#include "core/preferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString stored(const QString &key) { return QString::fromLatin1(Preferences::kKeyPrefix) + key; }

// The store holds the cached user record and the activity queue: its folder and file are the
// user's alone, whatever the umask. (Windows: the per-user profile folder already is.)
constexpr QFile::Permissions kFolderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kFileMode = QFile::ReadOwner | QFile::WriteOwner;

// A folder or file that others may use in any way is narrowed to `mode`.
void narrow(const QString &path, QFile::Permissions mode)
{
#ifndef Q_OS_WIN
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo info(path);
    if (info.exists() && (info.permissions() & others) && !QFile::setPermissions(path, mode))
        qDebug() << "Preferences: could not narrow the access to" << path;
#else
    Q_UNUSED(path);
    Q_UNUSED(mode);
#endif
}

// Makes a missing folder (and any missing parent); the folder itself is owner-only from the
// start, never narrowed after, so it is not open to others for a moment.
void makePrivateFolder(const QString &dir)
{
    if (QFileInfo::exists(dir))
        return;
    QDir().mkpath(QFileInfo(dir).absolutePath());
#ifndef Q_OS_WIN
    QDir().mkdir(dir, kFolderMode);
#else
    QDir().mkdir(dir);
#endif
}
} // namespace

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent), m_path(filePath)
{
    // Left wide by an earlier version or by hand.
    narrow(m_path, kFileMode);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    JsonValue parsed = JsonValue::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_object())
        m_data = std::move(parsed);
    else
        qDebug() << "Preferences: unreadable file, starting empty";
}

QString Preferences::storageFolder()
{
    // AppDataLocation follows the organisation and application names set by the host.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    makePrivateFolder(dir);
    // The app's own folder: one left wide by an earlier version is narrowed. (A folder given
    // to the constructor may be anyone's, so only its file is.)
    narrow(dir, kFolderMode);
    return dir;
}

QString Preferences::defaultFilePath()
{
    return storageFolder() + QStringLiteral("/preferences.json");
}

bool Preferences::contains(const QString &key) const
{
    return m_data.contains(stored(key).toStdString());
}

JsonValue Preferences::value(const QString &key) const
{
    const auto it = m_data.find(stored(key).toStdString());
    return it == m_data.end() ? JsonValue() : *it;
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const JsonValue v = value(key);
    if (!v.is_string())
        return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const JsonValue v = value(key);
    if (!v.is_boolean())
        return std::nullopt;
    return v.get<bool>();
}

bool Preferences::setString(const QString &key, const QString &value)
{
    return setValue(key, JsonValue(value.toStdString()));
}

bool Preferences::setBool(const QString &key, bool value) { return setValue(key, JsonValue(value)); }

bool Preferences::setValue(const QString &key, const JsonValue &value)
{
    const std::string name = stored(key).toStdString();
    const auto held = m_data.find(name);
    // The value already on disk (a note confirmed at every start) is not written again: each
    // write replaces the file and waits for the disk, on the UI thread.
    const bool unchanged = held != m_data.end() && *held == value && !m_unwritten;
    m_data[name] = value;
    const bool ok = unchanged || write();
    emit changed(key);
    return ok;
}

bool Preferences::remove(const QString &key)
{
    m_data.erase(stored(key).toStdString());
    const bool ok = write();
    emit changed(key);
    return ok;
}

bool Preferences::write()
{
    m_unwritten = !writeFile();
    return !m_unwritten;
}

bool Preferences::writeFile()
{
    if (m_failWrites)
        return false;
    makePrivateFolder(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "Preferences: could not open the file for writing";
        return false;
    }
#ifndef Q_OS_WIN
    // The new copy is made as the umask allows (or as wide as the old file); it is renamed
    // into place with these.
    file.setPermissions(kFileMode);
#endif
    const std::string text = m_data.dump();
    file.write(text.data(), qint64(text.size()));
    if (!file.commit()) {
        qDebug() << "Preferences: could not write the file";
        return false;
    }
    return true;
}
