#pragma once
// Writes the state's document to its data file without holding up the replies. On Unix the
// process forks: the child holds a copy-on-write picture of the document as it was, writes
// it to a hidden temporary beside the file, syncs and renames it over the file, and ends,
// while the parent goes on answering. Elsewhere the write is done in place, as before. The
// file's format is data_file.h's.
#include "data_file.h"
#include "standin_json.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

class SnapshotSaver : public QObject {
    Q_OBJECT
public:
    explicit SnapshotSaver(QObject *parent = nullptr);
    ~SnapshotSaver() override;

    // Starts writing `doc` (with `days` in it, as DataFile::write) to `path`; false (with a
    // reason) when it could not start. One write at a time: call only while !running().
    bool start(const JsonValue &doc, const QString &path, QString *error, const DataFile::Days *days = nullptr);
    bool running() const { return m_child > 0; }
    // Blocks until the running write has ended; true when it completed.
    bool wait();

    // Writes `doc` to `path` in this process: a hidden temporary, synced, then renamed over it.
    static bool writeNow(const JsonValue &doc, const QString &path, QString *error, const DataFile::Days *days = nullptr);

signals:
    // A write ended; `ok` false when the file was left as it was.
    void finished(bool ok);

private:
    void reap(bool block);

    long long m_child = 0; // the writing child's process id while it runs
    int m_pipe = -1;       // closes when the child ends
    QSocketNotifier *m_notifier = nullptr;
    QString m_path;
};
