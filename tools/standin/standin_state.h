#pragma once
// The stand-in's whole state: one JSON document (company rules, people, sign-ins, days,
// extra sessions, photos, requests, notifications, targets, activity), with the lookups
// the endpoints share. Kept as JSON so that a data file is the document itself (written
// compact, one line; an indented file of an earlier version reads the same).
#include "standin_json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

class StandinState {
public:
    StandinState();
    explicit StandinState(JsonValue document);

    JsonValue &doc() { return m_doc; }
    const JsonValue &doc() const { return m_doc; }

    // A data file that is missing is not an error (`*missing` tells); one that is unreadable is.
    bool loadFile(const QString &path, bool *missing, QString *error);
    // Atomic: the old file stays whole until the new one is complete. In this process and
    // on this thread; the service saves through SnapshotSaver instead.
    bool saveFile(const QString &path, QString *error) const;

    int nextId(const char *kind);

    JsonValue &company() { return m_doc["company"]; }
    const JsonValue &company() const { return m_doc["company"]; }
    JsonValue &list(const char *name) { return m_doc[name]; }
    const JsonValue &list(const char *name) const { return m_doc[name]; }

    // People
    JsonValue *user(int id);
    const JsonValue *user(int id) const;
    // By e-mail (case-insensitive) or employee code (case-insensitive), blanks around ignored.
    JsonValue *userByLogin(const QString &login);
    // The record the client sees: everything but the password.
    static JsonValue userRecord(const JsonValue &user);
    QList<int> adminIds() const;
    // The e-mail ending of an erased account; the client recognises such accounts by it.
    static constexpr const char *kDeletedEmailSuffix = "@deleted.invalid";
    // Days between an account deletion asked for and carried out.
    static constexpr int kDeletionDays = 30;
    // Erases a person for good: name, contact details, password and sign-ins, devices, the
    // location details of their days, activity samples and photos. Their days and work stay,
    // without the name. Answers the stored names of the photos removed.
    QStringList eraseAccount(int userId);
    static bool isAdmin(const JsonValue &user);
    static bool isReportWriter(const JsonValue &user);

    static JsonValue hashPassword(const QString &password);
    static bool checkPassword(const JsonValue &user, const QString &password);

    // Sign-ins: only a hash of each token is kept, in memory and in the data file.
    QString issueToken(int userId, const QString &device, const QDateTime &now);
    static QString hashToken(const QByteArray &token);
    int userForToken(const QString &tokenHash) const;
    void revokeToken(const QString &tokenHash);
    void revokeOtherTokens(int userId, const QString &keepHash);

    // Attendance days, one per person and date
    JsonValue *day(int userId, const QDate &date);
    const JsonValue *day(int userId, const QDate &date) const;
    JsonValue &ensureDay(int userId, const QDate &date);
    const JsonValue *dayById(int id) const;
    JsonValue *dayById(int id);
    // Positions in the days list of the days that may still be running ("checked_in"): every
    // such day is among them. Found by one look through every day after forgetOpenDays (or at
    // first); after that only the days added since are looked at, so a change that starts a
    // day again must call forgetOpenDays.
    const QList<qsizetype> &openDays();
    void forgetOpenDays() { m_openKnown = false; }

    // Extra-time sessions
    JsonValue *openExtra(int userId);
    const JsonValue *openExtra(int userId) const;
    QList<const JsonValue *> extrasOn(int userId, const QDate &date) const;

    // An approved leave covering the date, or none.
    const JsonValue *leaveOn(int userId, const QDate &date) const;

    JsonValue *file(int id);

    void notify(int userId, const QString &type, const QString &title, const QString &body,
                const JsonValue &data, const QDateTime &now);
    void notifyAdmins(const QString &type, const QString &title, const QString &body,
                      const JsonValue &data, const QDateTime &now);

    // An empty document with every section present.
    static JsonValue emptyDocument();

private:
    // Days by person and date, as positions in the days list. Days are only ever appended, so
    // new ones are indexed as they appear.
    void indexDays(JsonValue &days);

    JsonValue m_doc;
    QHash<quint64, qsizetype> m_dayIndex;
    qsizetype m_daysIndexed = 0;
    QList<qsizetype> m_openDays;
    qsizetype m_openLooked = 0; // days looked at for openDays
    bool m_openKnown = false;
    QHash<long long, qsizetype> m_userIndex; // people by id, as positions in the users list
    qsizetype m_usersIndexed = 0;
};
