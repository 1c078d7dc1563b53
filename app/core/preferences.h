#pragma once
#include "core/json_value.h"

#include <QObject>
#include <QString>
#include <optional>

// The key-value preference store: one JSON object file in the storage folder, read once at
// start and written atomically on every change. Every key is stored behind the store's own
// prefix (kKeyPrefix), which files already on disk rely on.
class Preferences : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kKeyPrefix = "app.";

    // Reads `filePath` now; an unreadable or malformed file reads as empty and is replaced on
    // the next write. Off Windows the file is the owner's only (0600), a folder it makes too
    // (0700); an existing file open to others is narrowed here.
    explicit Preferences(const QString &filePath, QObject *parent = nullptr);

    // The storage folder's preference file (AppDataLocation, "Quorvane"/"Quorvane").
    static QString defaultFilePath();
    // The storage folder itself (created when missing; off Windows owner-only, and narrowed
    // when it is open to others).
    static QString storageFolder();

    QString filePath() const { return m_path; }

    bool contains(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    // Any stored JSON value; null when absent.
    JsonValue value(const QString &key) const;

    // Each write returns false when the file could not be written; the value is then still
    // held in memory for this run.
    bool setString(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);
    bool setValue(const QString &key, const JsonValue &value);
    bool remove(const QString &key);

    // Test seam: makes every following write fail as a full disk would.
    void setWritesFailForTesting(bool fail) { m_failWrites = fail; }

signals:
    void changed(const QString &key);

private:
    bool write();
    bool writeFile();

    QString m_path;
    JsonValue m_data = JsonValue::object();
    bool m_failWrites = false;
    // The last write failed: what is held differs from the file, whatever a set repeats.
    bool m_unwritten = false;
};
