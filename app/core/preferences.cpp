#include "core/preferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString stored(const QString &key) { return QString::fromLatin1(Preferences::kKeyPrefix) + key; }
}

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent), m_path(filePath)
{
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
    QDir().mkpath(dir);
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
    m_data[stored(key).toStdString()] = value;
    const bool ok = write();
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
    if (m_failWrites)
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "Preferences: could not open the file for writing";
        return false;
    }
    const std::string text = m_data.dump();
    file.write(text.data(), qint64(text.size()));
    if (!file.commit()) {
        qDebug() << "Preferences: could not write the file";
        return false;
    }
    return true;
}
