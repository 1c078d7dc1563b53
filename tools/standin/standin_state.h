#pragma once
// The stand-in's whole state: one JSON document (company rules, people, sign-ins, extra
// sessions, photos, requests, notifications, targets, activity) and the attendance days,
// kept apart in a compact store, with the lookups the endpoints share. A data file is the
// document with the days in it as JSON objects (in data_file.h's format; a JSON text file of
// an earlier version reads the same).
#include "data_file.h"
#include "day_store.h"
#include "standin_json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>
#include <array>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// What the range tallies (rankings, analytics, an employee's figures) read of one person's
// date: the stored day's result, or a leave. Plain numbers, so that a year of a large company
// is summed without a JSON record per day.
struct DayFigures {
    enum Status : quint8 { None, Absent, Present, HalfDay, ShortDay, OffDay, Leave, Running, Other };
    Status status = None;
    bool hasDay = false;   // a stored day (not a leave, not nothing)
    bool attended = false; // it has a check-in
    bool late = false;
    bool reported = false; // a summary or a photo that is still there
    bool lateUnexcused = false;
    bool needsReview = false; // closed by the service and not yet looked at by an administrator
    int worked = 0;        // minutes
    int overtime = 0;      // minutes past the standard day (every minute on a day off); 0 without a check-in
    int content = 0;
    std::array<int, 8> counts{}; // normal counts: DayRules::kContentKeys, then kPromoKeys
};

class StandinState {
public:
    StandinState();
    // The document's days (if any) move to the store.
    explicit StandinState(JsonValue document, DayStore days = {});

    // Readers beside each other: a thread marked by BesideReading holds the service's read lock
    // and may call only the const members, which then fill none of the lookups below (see
    // prepareReaders); the non-const ones assert that they are not called there.
    class BesideReading {
    public:
        BesideReading();
        ~BesideReading();
        BesideReading(const BesideReading &) = delete;
        BesideReading &operator=(const BesideReading &) = delete;
    };
    static bool readingBeside();
    // Fills every lookup the const reads would fill, so that readers beside each other only
    // read them. On the writing thread, with the readers kept out; readyForReaders() tells,
    // cheaply, whether there is anything to do.
    void prepareReaders();
    bool readyForReaders() const;
    // Keeps the figures readers beside each other made. With the readers kept out, before
    // anything changes: figures made of the state before a change must not be kept after it.
    void keepReadersFigures();
    bool readersMadeFigures() const;

    JsonValue &doc()
    {
        Q_ASSERT(!readingBeside());
        forgetDerived();
        return m_doc;
    }
    const JsonValue &doc() const { return m_doc; }

    // A data file that is missing is not an error (`*missing` tells); one that is unreadable is.
    bool loadFile(const QString &path, bool *missing, QString *error);
    // Atomic: the old file stays whole until the new one is complete. In this process and
    // on this thread; the service saves through SnapshotSaver instead.
    bool saveFile(const QString &path, QString *error) const;
    // The days as the data file writes them into the document (as it is when each is written).
    DataFile::Days fileDays() const;
    // The whole document, the days in it, as the data file holds it.
    JsonValue document() const;
    // The same as document().dump(-1, ' ', false, replace), without the whole document at once.
    std::string documentText() const;

    int nextId(const char *kind);

    // Reading beside (a GET, which only reads), the lookups below that are not const look
    // as their const twins do: nothing indexed, nothing forgotten.
    JsonValue &company()
    {
        if (readingBeside())
            return const_cast<JsonValue &>(std::as_const(*this).company());
        return m_doc["company"];
    }
    const JsonValue &company() const { return m_doc["company"]; }
    // A list that the derived lookups read is looked at afresh after it was handed out to change.
    // Not "days": they are in the store (days() and the calls below).
    JsonValue &list(const char *name);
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

    // Attendance days, one per person and date, by position in the store. A day handed out to
    // change (the calls giving a JsonValue to change) is a JSON object of its own until the
    // write ends (endWrite) or settleDays(); the store then keeps it compact again, and the
    // references handed out end. What is read meanwhile reads the object as it is.
    JsonValue *day(int userId, const QDate &date);
    std::optional<JsonValue> day(int userId, const QDate &date) const;
    qsizetype dayAt(int userId, const QDate &date) const; // -1: none
    JsonValue &ensureDay(int userId, const QDate &date);
    std::optional<JsonValue> dayById(int id) const;
    JsonValue *dayById(int id);
    qsizetype dayCount() const { return m_days.size(); }
    // The day at a position as JSON, as it is now.
    JsonValue dayJson(qsizetype at) const;
    // Hands the day at a position out to change: a running write notes it (as day() does);
    // outside one its kept figures are dropped at once (the settling of running days).
    JsonValue &dayToChange(qsizetype at);
    // Typed reads of every day; a day handed out to change reads as it stood when handed out
    // or last read here, and handedOut() gives it as it is.
    const DayStore &days() const;
    const JsonValue *handedOut(qsizetype at) const;
    // The days handed out go back to the store; the references to them end. The service calls
    // it before each request's handler; endWrite does too.
    void settleDays();
    // Positions in the days list of the days that may still be running ("checked_in"): every
    // such day is among them. Found by one look through every day after forgetOpenDays (or at
    // first); after that only the days added since are looked at, so a change that starts a
    // day again must call forgetOpenDays.
    const QList<qsizetype> &openDays();
    void forgetOpenDays()
    {
        Q_ASSERT(!readingBeside());
        m_openKnown = false;
    }

    // The days closed by the service that no administrator has looked at yet. Counted again
    // only after a change that may reach them (as the kept figures are dropped).
    qsizetype awaitingReview() const;

    // Extra-time sessions
    JsonValue *openExtra(int userId);
    const JsonValue *openExtra(int userId) const;
    QList<const JsonValue *> extrasOn(int userId, const QDate &date) const;
    // False when extrasOn gives nothing for the person on any date: a tally skips asking per date.
    bool hasExtras(int userId) const;

    // An approved leave covering the date, or none.
    const JsonValue *leaveOn(int userId, const QDate &date) const;

    // The figures of a past date kept since they were made; none when not made yet or dropped.
    std::optional<DayFigures> keptFigures(int userId, const QDate &date) const;
    void keepFigures(int userId, const QDate &date, const DayFigures &figures) const;
    // Drops what is derived from the document (the figures kept, the indexes of extra time and
    // leaves): after any change that every day's figures may read (leaves, the calendar, the
    // company's rules). The service calls it when the state is handed out to change and after
    // a write that changed the company's rules; list() drops what it may change too.
    void forgetDerived() const;
    // Between these, the days handed out to change (day(), dayById(), ensureDay) are noted, and
    // the end drops the kept figures of those alone: a write of one day leaves the rest kept.
    // The service wraps every write request in them.
    void beginWrite();
    void endWrite();

    JsonValue *file(int id);

    void notify(int userId, const QString &type, const QString &title, const QString &body,
                const JsonValue &data, const QDateTime &now);
    void notifyAdmins(const QString &type, const QString &title, const QString &body,
                      const JsonValue &data, const QDateTime &now);

    // An empty document with every section present.
    static JsonValue emptyDocument();

private:
    // Days by person and date, as positions in the store. Days are only ever appended, so
    // new ones are indexed as they appear.
    void indexDays() const;
    qsizetype findDay(int userId, const QDate &date) const;
    JsonValue &handOut(qsizetype at);

    // A section of the document found through the position it was last found at: the tallies
    // reach the days, extra time and leaves per person and date, and a search of the sections
    // by name cost more than the rest of a kept day's reading.
    const JsonValue *section(const char *name, size_t &at) const;
    // Guard: moved only outside reading beside (readers there search from a copy).
    mutable size_t m_extraAt = 0, m_leavesAt = 0;

    JsonValue m_doc;
    // Mutable: a read first takes back what the days handed out to change hold now. Guard:
    // nothing is handed out while readers run beside (prepareReaders settles them).
    mutable DayStore m_days;
    std::unordered_map<qsizetype, JsonValue> m_out; // handed out to change, by position
    // Handed out since the store last took them back. Guard: empty while readers run beside.
    mutable std::vector<qsizetype> m_fresh;
    // Guard (these two): filled by prepareReaders, only read while reading beside.
    mutable QHash<quint64, qsizetype> m_dayIndex;
    mutable qsizetype m_daysIndexed = 0;
    // Only the service's own thread reads these (openDays is not for readers beside).
    QList<qsizetype> m_openDays;
    qsizetype m_openLooked = 0; // days looked at for openDays
    bool m_openKnown = false;
    // People by id, as positions in the users list. Filled by the non-const user() (and
    // prepareReaders); the const one, reading beside, only reads it.
    QHash<long long, qsizetype> m_userIndex;
    qsizetype m_usersIndexed = 0;
    // The days handed out to change in the running write: their key then and their position
    // (a day whose person or date the write changes has its figures dropped under both keys).
    void noteTouched(qsizetype position);
    struct Touched {
        long long userId;
        QDate date;
        qsizetype position;
    };
    bool m_writing = false;
    QList<Touched> m_touched;

    // Derived lookups, made when first asked for (so const) and dropped by forgetDerived.
    // Guard (all of them, and the kept runs below): made by prepareReaders under the writer's
    // lock and only read while reading beside; a figure a reader makes there waits in m_pending.
    void indexExtrasAndLeaves() const;
    mutable QHash<quint64, QList<qsizetype>> m_extrasByDay; // person and date -> positions in "extra"
    mutable QSet<long long> m_extraPeople; // the people in m_extrasByDay
    mutable qsizetype m_reviewCount = -1;   // -1: to count
    mutable qsizetype m_reviewCountedOf = 0; // the days counted
    mutable QHash<long long, QList<qsizetype>> m_leavesByUser; // person -> positions in "leaves"
    mutable qsizetype m_extrasIndexed = -1; // the size of "extra" when indexed; -1: not indexed
    mutable qsizetype m_leavesIndexed = -1;
    // The kept figures of one person by date, from the date of the first slot: a tally reads one
    // person's days in a row, and a year of a large company is most of a million of them.
    struct KeptRun {
        qint64 firstDay = 0; // Julian day of the first slot
        std::vector<DayFigures> days;
        std::vector<quint8> known;
    };
    void dropKept(long long userId, const QDate &date) const;
    // The run of a person, made when `make`; null when there is none. People's ids are small
    // and dense, so most runs are found by position: a tally asks for each person and date.
    KeptRun *keptRun(long long userId, bool make) const;
    static constexpr long long kRunsByPosition = 1 << 16;
    mutable std::vector<KeptRun> m_runs;           // ids below kRunsByPosition, by id
    mutable QHash<long long, KeptRun> m_otherRuns; // any other id
    // Figures made while reading beside, kept by the next prepareReaders. Its own lock; a copy
    // of the state starts with none (they are only a cache).
    struct PendingFigures {
        struct Entry {
            int userId;
            QDate date;
            DayFigures figures;
        };
        PendingFigures() = default;
        PendingFigures(const PendingFigures &) {}
        PendingFigures &operator=(const PendingFigures &) { return *this; }
        mutable std::mutex lock;
        mutable std::vector<Entry> entries;
    };
    PendingFigures m_pending;
};
