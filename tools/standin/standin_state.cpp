/*
 * Keeps the service's data as one JSON document, except for the days, which live in a DayStore and
 * become JSON when one is asked for. A day handed out to change sits in m_out; days() copies such
 * changes back before the store is read, and settleDays() ends the loan. Lookups use indexes and
 * kept figures that are caches of the lists, so const methods fill them too. Before threads read
 * beside each other, prepareReaders() fills these caches; a thread inside a BesideReading then
 * leaves them alone and queues new figures for keepReadersFigures(). beginWrite() and endWrite()
 * bracket a change and drop the figures of the days it touched.
 */
#include "standin_state.h"

#include "data_file.h"
#include "ist_time.h"
#include "snapshot_saver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <algorithm>
#include <string_view>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Stored with each new hash, so raising it leaves existing passwords checkable. A record without
// its own count is checked with this one.
constexpr int kPasswordIterations = 20000;

// A name added here also reaches documents loaded from older files: the constructor gives them the
// empty list they lack.
const char *const kLists[] = {"departments", "designations", "office_networks", "users", "sign_ins",
                              "days", "extra", "files", "calendar", "leaves", "corrections",
                              "notifications", "targets", "platforms", "activity", "announcements"};

// Bytes for salts and sign-in tokens, hence the system generator and not a seeded one. The buffer
// starts uninitialized because the loop fills every byte.
QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    QRandomGenerator *rng = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char>(rng->bounded(256));
    return out;
}

QString hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

} // namespace

StandinState::StandinState() : m_doc(emptyDocument()) {}

// Measures the document against an empty one: a top-level key that is absent or of another JSON
// type is replaced by the blank value. The rest of the class relies on this when it calls
// m_doc.at("users") or loops over a list without checking it.
StandinState::StandinState(JsonValue document, DayStore days) : m_doc(std::move(document)), m_days(std::move(days))
{
    const JsonValue blank = emptyDocument();
    for (const auto &[key, value] : blank.items()) {
        if (!m_doc.contains(key) || m_doc[key].type() != value.type())
            m_doc[key] = value;
    }
    // The list stays, empty, where the data file writes the days.
    JsonValue &list = m_doc["days"];
    // Days may arrive in the store, in the document's list or in both; the list's go behind the
    // store's. Each is moved out, so the list holds only emptied values until it is reset below.
    m_days.reserve(m_days.size() + qsizetype(list.size()));
    for (JsonValue &d : list)
        m_days.append(std::move(d));
    list = sj::array();
}

JsonValue StandinState::emptyDocument()
{
    JsonValue doc = sj::object();
    doc["format"] = 1;
    doc["company"] = sj::object();
    for (const char *name : kLists)
        doc[name] = sj::array();
    doc["next_id"] = sj::object();
    return doc;
}

// Three outcomes: true when loaded; false with *missing set and no error text when there is no
// file, so that the caller can start a new one; false with a reason otherwise. The present state
// is replaced only after the parse and the checks succeeded, so a failed load changes nothing in
// it.
bool StandinState::loadFile(const QString &path, bool *missing, QString *error)
{
    QFile file(path);
    *missing = !file.exists();
    if (*missing)
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Read in place where the file can be mapped: a large company's file is hundreds of megabytes.
    QByteArray bytes;
    qint64 length = file.size();
    const char *begin = length > 0 ? reinterpret_cast<const char *>(file.map(0, length)) : nullptr;
    // Reached for an empty file, which is not mapped, and where mapping fails. `bytes` is declared
    // outside this block because `begin` points into it until the parse is over.
    if (!begin) {
        bytes = file.readAll();
        begin = bytes.constData();
        length = bytes.size();
    }
    const char *end = begin + length;
    QString why;
    DayStore days;
    JsonValue parsed = DataFile::parse(begin, end, &why, &days);
    // Has to follow the parse, which reads through `begin`; what comes after works on the parsed
    // values alone.
    file.close(); // unmaps
    // A file of just {} parses but is refused here: looking up "company" yields null, which is no
    // object. Lists that are missing are no reason to refuse, since the constructor adds them.
    if (parsed.is_discarded() || !parsed.is_object() || !parsed["company"].is_object()) {
        *error = QStringLiteral("%1 is not a stand-in data file").arg(path);
        if (!why.isEmpty())
            *error += QStringLiteral(" (%1)").arg(why);
        return false;
    }
    *this = StandinState(std::move(parsed), std::move(days));
#ifdef __GLIBC__
    // The read leaves about as much memory free as the document holds, in a few large runs of
    // the heap (a large company's file left 1.8 GB resident that nothing used): handed back.
    ::malloc_trim(0);
#endif
    return true;
}

// m_doc's own "days" list is empty, so the days are passed beside it and read from the store one
// at a time.
bool StandinState::saveFile(const QString &path, QString *error) const
{
    const DataFile::Days days = fileDays();
    return SnapshotSaver::writeNow(m_doc, path, error, &days);
}

// The count is taken now, while each day is read when asked for, through dayJson, so a day still
// handed out is written with its changes. The result holds `this`: the state must outlive it and
// stay unchanged while it is in use.
DataFile::Days StandinState::fileDays() const
{
    return {size_t(m_days.size()), [this](size_t at) { return dayJson(qsizetype(at)); }};
}

// A full copy with every day turned into JSON, so its cost grows with the whole data set.
// documentText() yields the text without building that list.
JsonValue StandinState::document() const
{
    JsonValue out = m_doc;
    JsonValue &list = out["days"];
    list.get_ref<JsonValue::array_t &>().reserve(size_t(m_days.size()));
    for (qsizetype i = 0; i < m_days.size(); ++i)
        list.push_back(dayJson(i));
    return out;
}

// Builds the compact text of document() piece by piece, holding the JSON of one day at a time.
// Keys keep their order in m_doc, with the days written where the empty list stands.
std::string StandinState::documentText() const
{
    // With the replace handler, text that is not valid UTF-8 gets a substitute character; the
    // default handler would throw and lose the whole output.
    const auto dump = [](const JsonValue &value) { return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace); };
    std::string out = "{";
    bool first = true;
    for (const auto &[key, value] : m_doc.get_ref<const JsonValue::object_t &>()) {
        if (!first)
            out += ',';
        first = false;
        // Dumped as a JSON value so that the key gets its quotes and escapes.
        out += dump(JsonValue(key));
        out += ':';
        if (key != "days") {
            out += dump(value);
            continue;
        }
        out += '[';
        for (qsizetype i = 0; i < m_days.size(); ++i) {
            if (i)
                out += ',';
            out += dump(dayJson(i));
        }
        out += ']';
    }
    out += '}';
    return out;
}

// Each kind counts by itself and the counters are part of the document, so numbering goes on after
// a restart. With no counter yet, the first nextId("day") returns 1 and stores 2, the next returns
// 2. Deleting a record does not free its number.
int StandinState::nextId(const char *kind)
{
    JsonValue &ids = m_doc["next_id"];
    const int id = static_cast<int>(sj::integer(ids, kind, 1));
    ids[kind] = id + 1;
    return id;
}

namespace {
// One flag per thread: a reader's lookups switch to their read-only paths without changing how any
// other thread behaves.
thread_local bool t_readingBeside = false;
} // namespace

// Use one at a time on a thread. The destructor clears the flag outright and keeps no count, so an
// inner guard would end the outer one's reading too.
StandinState::BesideReading::BesideReading() { t_readingBeside = true; }
StandinState::BesideReading::~BesideReading() { t_readingBeside = false; }
bool StandinState::readingBeside() { return t_readingBeside; }

// Checks, without changing anything, that the caches prepareReaders() fills are complete. Each is
// judged by comparing the number of entries indexed with the list's present size; -1 marks one
// that was dropped and equals no size. A reader must find all this done, as it may not fill a
// cache that other threads are reading.
bool StandinState::readyForReaders() const
{
    const auto size = [this](const char *name) {
        const JsonValue *list = sj::find(m_doc, name);
        return list ? qsizetype(list->size()) : 0;
    };
    return m_out.empty() && m_fresh.empty() && m_daysIndexed == m_days.size() && m_usersIndexed == size("users")
        && m_reviewCount >= 0 && m_reviewCountedOf == m_days.size()
        && (!sj::find(m_doc, "extra") || m_extrasIndexed == size("extra"))
        && (!sj::find(m_doc, "leaves") || m_leavesIndexed == size("leaves"));
}

void StandinState::prepareReaders()
{
    Q_ASSERT(!readingBeside());
    // Empties m_out and m_fresh, so that a reader's days() has nothing to copy into the shared
    // store. References to days handed out earlier end here.
    settleDays();
    indexDays();
    user(-1); // indexes every person
    awaitingReview();
    if (sj::find(m_doc, "extra") && sj::find(m_doc, "leaves"))
        indexExtrasAndLeaves();
}

bool StandinState::readersMadeFigures() const
{
    const std::lock_guard<std::mutex> hold(m_pending.lock);
    return !m_pending.entries.empty();
}

// Moves the readers' figures into the kept runs, on the thread that changes the state. It must run
// before a change to the days those figures came from: keepFigures marks them as known without
// asking whether the day has changed since.
void StandinState::keepReadersFigures()
{
    Q_ASSERT(!readingBeside());
    std::vector<PendingFigures::Entry> made;
    {
        // The lock covers just the swap; the figures are then filed from the local list, so a
        // thread wanting to add an entry waits only briefly.
        const std::lock_guard<std::mutex> hold(m_pending.lock);
        made.swap(m_pending.entries);
    }
    for (const PendingFigures::Entry &e : made)
        keepFigures(e.userId, e.date, e.figures);
}

JsonValue *StandinState::user(int id)
{
    // The two overloads call each other, and the flag decides which one does the work: a reader
    // ends in the const one, which leaves the index alone, any other thread in this one, which
    // extends it.
    if (readingBeside())
        return const_cast<JsonValue *>(std::as_const(*this).user(id));
    JsonValue &users = m_doc["users"];
    if (!users.is_array())
        return nullptr;
    // People are only ever appended; the index follows, and a list that shrank or was
    // replaced is indexed again.
    if (static_cast<qsizetype>(users.size()) < m_usersIndexed) {
        m_userIndex.clear();
        m_usersIndexed = 0;
    }
    // m_usersIndexed is both the count done and the next position: with 3 indexed and 5 in the
    // list, positions 3 and 4 are added. Of two people with one id the first stays in the index,
    // which is also the one the slow search finds.
    for (; m_usersIndexed < static_cast<qsizetype>(users.size()); ++m_usersIndexed) {
        const long long uid = sj::integer(users[static_cast<size_t>(m_usersIndexed)], "id");
        if (!m_userIndex.contains(uid))
            m_userIndex.insert(uid, m_usersIndexed);
    }
    // The index is a hint: the person at that position must still carry the id. An id nobody has
    // costs a walk through the whole list.
    const auto it = m_userIndex.constFind(id);
    if (it != m_userIndex.constEnd() && sj::integer(users[static_cast<size_t>(*it)], "id") == id)
        return &users[static_cast<size_t>(*it)];
    // An id edited in place since it was indexed: look the slow way.
    for (JsonValue &u : users)
        if (sj::integer(u, "id") == id)
            return &u;
    return nullptr;
}

const JsonValue *StandinState::user(int id) const
{
    if (!readingBeside())
        return const_cast<StandinState *>(this)->user(id);
    const JsonValue *users = sj::find(m_doc, "users");
    if (!users || !users->is_array())
        return nullptr;
    // The position is checked against the list's size as well, since on this path the index has
    // not been brought up to date first.
    const auto it = m_userIndex.constFind(id);
    if (it != m_userIndex.constEnd() && *it < qsizetype(users->size())
        && sj::integer((*users)[static_cast<size_t>(*it)], "id") == id)
        return &(*users)[static_cast<size_t>(*it)];
    for (const JsonValue &u : *users)
        if (sj::integer(u, "id") == id)
            return &u;
    return nullptr;
}

JsonValue *StandinState::userByLogin(const QString &login)
{
    // Spaces around the login and upper or lower case do not matter. A blank login is turned away
    // before the search, where it could equal the empty email or code of someone who has none.
    const QString wanted = login.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (JsonValue &u : m_doc["users"]) {
        if (sj::text(u, "email").compare(wanted, Qt::CaseInsensitive) == 0
            || sj::text(u, "employee_code").compare(wanted, Qt::CaseInsensitive) == 0)
            return &u;
    }
    return nullptr;
}

// The person as replies may show them. It works by leaving out, so every key not erased here goes
// out: a new private field needs its own line.
JsonValue StandinState::userRecord(const JsonValue &user)
{
    JsonValue out = user;
    out.erase("password");
    out.erase("fcm_tokens");
    return out;
}

// Active administrators only, in the order of the user list; notifyAdmins sends to exactly these.
QList<int> StandinState::adminIds() const
{
    QList<int> out;
    for (const JsonValue &u : m_doc.at("users"))
        if (isAdmin(u) && sj::flag(u, "is_active"))
            out.append(static_cast<int>(sj::integer(u, "id")));
    return out;
}

bool StandinState::isAdmin(const JsonValue &user) { return sj::is(user, "role", "admin"); }

bool StandinState::isReportWriter(const JsonValue &user) { return sj::is(user, "work_mode", "report"); }

JsonValue StandinState::hashPassword(const QString &password)
{
    // A fresh salt each time, so the same password gives a different record for each person and
    // each change. Salt and key are stored as hex, since JSON text cannot carry raw bytes.
    const QByteArray salt = randomBytes(16);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, kPasswordIterations, 32);
    return {{"scheme", "pbkdf2-sha256"},
            {"iterations", kPasswordIterations},
            {"salt", sj::str(hex(salt))},
            {"hash", sj::str(hex(key))}};
}

// Derives the key again with the salt, count and length found in the record, not with today's
// constants, so records made with other settings still match. A person with no password record
// cannot sign in.
bool StandinState::checkPassword(const JsonValue &user, const QString &password)
{
    const JsonValue *stored = sj::find(user, "password");
    if (!stored || !stored->is_object())
        return false;
    const QByteArray salt = QByteArray::fromHex(sj::text(*stored, "salt").toLatin1());
    const QByteArray want = QByteArray::fromHex(sj::text(*stored, "hash").toLatin1());
    const int iterations = static_cast<int>(sj::integer(*stored, "iterations", kPasswordIterations));
    // An empty stored hash has to be refused here: the comparison below would look at zero bytes,
    // leave diff at 0 and accept any password.
    if (salt.isEmpty() || want.isEmpty() || iterations < 1)
        return false;
    const QByteArray got = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, iterations, want.size());
    // Compare without an early exit.
    if (got.size() != want.size())
        return false;
    // Differences pile up through OR: a byte pair 0x41 and 0x43 gives 0x02, and no later equal
    // pair can clear it. The time taken therefore does not tell where the first difference lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < got.size(); ++i)
        diff |= static_cast<unsigned char>(got[i] ^ want[i]);
    return diff == 0;
}

// Returns the token itself, 64 hex digits from 32 random bytes, and stores only its hash. This is
// the one moment the token can be handed to the client; it cannot be had from the state again.
QString StandinState::issueToken(int userId, const QString &device, const QDateTime &now)
{
    const QString token = hex(randomBytes(32));
    m_doc["sign_ins"].push_back({{"token_sha256", sj::str(hashToken(token.toLatin1()))},
                                 {"user_id", userId},
                                 {"device", sj::str(device)},
                                 {"created_at", sj::str(Ist::iso(now))}});
    return token;
}

// Hashes the token's hex text, not the 32 bytes that text stands for. Lookups and revocations take
// this hash, so every caller has to hash the same form.
QString StandinState::hashToken(const QByteArray &token)
{
    return hex(QCryptographicHash::hash(token, QCryptographicHash::Sha256));
}

// Returns 0 when no sign-in has this hash. It does not look at the person, so whether they are
// still active is for the caller to check.
int StandinState::userForToken(const QString &tokenHash) const
{
    for (const JsonValue &s : m_doc.at("sign_ins"))
        if (sj::text(s, "token_sha256") == tokenHash)
            return static_cast<int>(sj::integer(s, "user_id"));
    return 0;
}

// Strips the person from the records while their id and worked days stay, so that past figures
// still add up. Returns the stored names of their photos; the bytes themselves are not touched
// here. An unknown id changes nothing and returns an empty list.
QStringList StandinState::eraseAccount(int userId)
{
    QStringList photos;
    JsonValue *person = user(userId);
    if (!person)
        return photos;
    // Gives null for a key the person lacks, so the erased record has the same keys whoever it
    // was.
    const auto keep = [](const JsonValue &from, const char *key) { return from.value(key, JsonValue()); };
    // Built anew instead of edited: a key not listed here, such as the password, is gone. The
    // record takes the old one's place in the list, so the positions in m_userIndex stay true.
    JsonValue erased = {{"id", userId},
                        {"name", "Deleted employee"},
                        {"email", sj::str(QStringLiteral("deleted-%1").arg(userId) + QLatin1String(kDeletedEmailSuffix))},
                        {"phone", nullptr},
                        {"employee_code", keep(*person, "employee_code")},
                        {"department", keep(*person, "department")},
                        {"designation", keep(*person, "designation")},
                        {"role", "employee"},
                        {"work_mode", keep(*person, "work_mode")},
                        {"idle_minutes", keep(*person, "idle_minutes")},
                        {"joined_on", keep(*person, "joined_on")},
                        {"is_active", false},
                        {"deleted", true}};
    *person = std::move(erased);
    revokeOtherTokens(userId, QString());

    JsonValue &files = m_doc["files"];
    for (auto it = files.begin(); it != files.end();) {
        if (sj::integer(*it, "user_id") == userId) {
            photos << sj::text(*it, "stored");
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    // Where and on what they worked goes; what they worked stays. Their photos go too, which
    // their days' figures read.
    forgetDerived();
    const char *const located[] = {"start_distance", "end_distance", "network", "device", "latitude", "longitude"};
    // Erasing an absent key does nothing, so the same steps serve days and extra sessions,
    // whichever of these keys they hold.
    const auto forget = [&located](JsonValue &record) {
        for (const char *key : located)
            record.erase(key);
        record["files"] = sj::array();
    };
    // days() is called on each turn on purpose: dayToChange lends out a JSON copy, and the next
    // days() puts the stripped copy back into the store.
    for (qsizetype i = 0; i < m_days.size(); ++i)
        if (days().integer(i, "user_id") == userId)
            forget(dayToChange(i));
    for (JsonValue &record : m_doc["extra"])
        if (sj::integer(record, "user_id") == userId)
            forget(record);
    JsonValue &activity = m_doc["activity"];
    for (auto it = activity.begin(); it != activity.end();)
        it = sj::integer(*it, "user_id") == userId ? activity.erase(it) : it + 1;
    return photos;
}

void StandinState::revokeToken(const QString &tokenHash)
{
    JsonValue &list = m_doc["sign_ins"];
    for (auto it = list.begin(); it != list.end();) {
        if (sj::text(*it, "token_sha256") == tokenHash)
            it = list.erase(it);
        else
            ++it;
    }
}

// Ends a person's sign-ins except the one with keepHash, so that they can stay signed in where
// they are while their other devices are signed out.
void StandinState::revokeOtherTokens(int userId, const QString &keepHash)
{
    JsonValue &list = m_doc["sign_ins"];
    for (auto it = list.begin(); it != list.end();) {
        if (sj::integer(*it, "user_id") == userId && sj::text(*it, "token_sha256") != keepHash)
            it = list.erase(it);
        else
            ++it;
    }
}

namespace {
// Person in the upper 32 bits, Julian day in the lower. Person 7 on 1 January 2024, Julian day
// 2460311, gives 7 * 2^32 + 2460311 = 30067231383. An invalid date counts as 0, so all of a
// person's undated records share one key.
quint64 dayKey(qint64 userId, const QDate &date)
{
    return (static_cast<quint64>(userId) << 32) ^ static_cast<quint64>(date.isValid() ? date.toJulianDay() : 0);
}
} // namespace

void StandinState::indexDays() const
{
    if (readingBeside())
        return; // indexed by prepareReaders; findDay looks the slow way should it not be
    const DayStore &store = days();
    // Positions stay true as the store grows; only one that shrank (one replaced) is indexed again.
    if (store.size() < m_daysIndexed) {
        m_dayIndex.clear();
        m_daysIndexed = 0;
    }
    // Only days added since the last call are read. For two days with the same person and date the
    // first position stays, and a day whose person or date was edited remains under its old key,
    // which is why findDay checks what it finds.
    for (; m_daysIndexed < store.size(); ++m_daysIndexed) {
        const quint64 key = dayKey(store.integer(m_daysIndexed, "user_id"), store.date(m_daysIndexed));
        if (!m_dayIndex.contains(key))
            m_dayIndex.insert(key, m_daysIndexed);
    }
}

// The caller gets a reference to change, so whatever depends on that list is dropped beforehand,
// whether or not a change follows. Ask again for each change: one made through a reference kept
// from earlier does not drop figures made in between. Code that only reads should use the const
// overload, which keeps the caches.
JsonValue &StandinState::list(const char *name)
{
    if (readingBeside())
        return const_cast<JsonValue &>(std::as_const(*this).list(name));
    // What every kept figure may read. Photos are not among them: one leaves the list only with
    // its owner's list of photos changed, which drops that day's figures.
    static constexpr std::string_view kFiguresFrom[] = {"days", "leaves", "calendar"};
    const std::string_view wanted(name);
    Q_ASSERT_X(wanted != "days", "StandinState::list", "the days are in the store");
    if (std::find(std::begin(kFiguresFrom), std::end(kFiguresFrom), wanted) != std::end(kFiguresFrom))
        forgetDerived();
    else if (wanted == "extra")
        m_extrasIndexed = -1; // a session may move to another person or date in place
    return m_doc[name];
}

// Counts the days that were checked out automatically and not yet reviewed. The count is kept with
// the store's size at the time, so an added day brings a recount; a day changed in place resets it
// to -1 instead.
qsizetype StandinState::awaitingReview() const
{
    const DayStore &store = days();
    if (m_reviewCount >= 0 && m_reviewCountedOf == store.size())
        return m_reviewCount;
    qsizetype count = 0;
    for (qsizetype i = 0; i < store.size(); ++i)
        count += store.text(i, DayStore::CheckoutSource) == "auto" && !store.flag(i, "reviewed");
    // A reader returns its own count and stores nothing, as other threads may be reading these
    // members.
    if (readingBeside())
        return count;
    m_reviewCount = count;
    m_reviewCountedOf = store.size();
    return count;
}

// Drops the kept figures of everyone, not of one day; for a single day dropKept is enough. The
// indexes of people and days stay, because their lookups compare each hit with the record.
void StandinState::forgetDerived() const
{
    Q_ASSERT(!readingBeside());
    m_reviewCount = -1;
    m_runs.clear();
    m_otherRuns.clear();
    m_extrasIndexed = -1;
    m_leavesIndexed = -1;
}

// From here to endWrite(), days handed out are noted and their figures dropped at the end.
// Dropping at once would not do: figures made halfway through the change could be kept and outlive
// it.
void StandinState::beginWrite()
{
    Q_ASSERT(!readingBeside());
    m_writing = true;
    m_touched.clear();
}

void StandinState::endWrite()
{
    m_writing = false;
    if (!m_touched.isEmpty())
        m_reviewCount = -1;
    // Must come before the loop, which reads each touched day's person and date as they are after
    // the change.
    settleDays();
    for (const Touched &touched : std::as_const(m_touched)) {
        // Two drops, because a change may move a day. If position 12 went from 3 May to 4 May, the
        // note still says 3 May and the store now says 4 May; the figures of both dates are wrong.
        dropKept(touched.userId, touched.date);
        if (touched.position < m_days.size())
            dropKept(m_days.integer(touched.position, "user_id"), m_days.date(touched.position));
    }
    m_touched.clear();
}

// Records person and date as they stand, so it has to be called before the day is handed out to be
// changed. Outside a write it does nothing.
void StandinState::noteTouched(qsizetype position)
{
    if (!m_writing)
        return;
    const DayStore &store = days();
    m_touched.append({store.integer(position, "user_id"), store.date(position), position});
}

// A person's figures lie in a row, one slot per calendar day from firstDay. With firstDay on 1
// January, 4 January is slot 3. Nothing is returned for a date outside the row or a slot whose
// `known` mark is 0, and the caller then has to make the figures.
std::optional<DayFigures> StandinState::keptFigures(int userId, const QDate &date) const
{
    const KeptRun *it = keptRun(userId, false);
    if (!it || !date.isValid())
        return std::nullopt;
    const qint64 at = date.toJulianDay() - it->firstDay;
    if (at < 0 || at >= qint64(it->days.size()) || !it->known[size_t(at)])
        return std::nullopt;
    return it->days[size_t(at)];
}

// Clears just the mark; the old figures stay in the slot, unread, until new ones replace them.
void StandinState::dropKept(long long userId, const QDate &date) const
{
    KeptRun *it = keptRun(userId, false);
    if (!it || !date.isValid())
        return;
    const qint64 at = date.toJulianDay() - it->firstDay;
    if (at >= 0 && at < qint64(it->known.size()))
        it->known[size_t(at)] = 0;
}

// Ids from 0 up to kRunsByPosition index a vector directly; negative and larger ones go to a hash,
// so that one huge id does not stretch the vector. Without `make` the result may be null. Making a
// run can move the others, so do not hold the pointer across another call that makes one.
StandinState::KeptRun *StandinState::keptRun(long long userId, bool make) const
{
    if (userId >= 0 && userId < kRunsByPosition) {
        if (size_t(userId) >= m_runs.size()) {
            if (!make)
                return nullptr;
            m_runs.resize(size_t(userId) + 1);
        }
        return &m_runs[size_t(userId)];
    }
    if (make)
        return &m_otherRuns[userId];
    const auto it = m_otherRuns.find(userId);
    return it == m_otherRuns.end() ? nullptr : &*it;
}

void StandinState::keepFigures(int userId, const QDate &date, const DayFigures &figures) const
{
    if (!date.isValid())
        return;
    // A reader may not touch the shared runs, so its figures wait in m_pending, under a lock,
    // until keepReadersFigures() files them.
    if (readingBeside()) {
        const std::lock_guard<std::mutex> hold(m_pending.lock);
        m_pending.entries.push_back({userId, date, figures});
        return;
    }
    KeptRun &run = *keptRun(userId, true);
    const qint64 day = date.toJulianDay();
    // A date far from the rest starts the run afresh rather than spanning the years between.
    constexpr qint64 kMostSpan = 4000;
    // Measures from the earliest to the latest slot, the new day included. For slots 1000 to 1009,
    // day 5500 is 4500 away from the first, so the run is emptied and starts again at 5500. Only
    // kept figures are lost, which can be made again.
    if (!run.days.empty() && std::max(day, run.firstDay + qint64(run.days.size()) - 1) - std::min(day, run.firstDay) >= kMostSpan) {
        run.days.clear();
        run.known.clear();
    }
    const qint64 size = qint64(run.days.size());
    if (size == 0) {
        run.firstDay = day;
    } else if (day < run.firstDay) {
        // Grown by at least its size, so that a tally walking back in time moves it seldom.
        const qint64 more = std::max(run.firstDay - day, std::clamp<qint64>(kMostSpan - size, 0, size));
        // With 10 slots from day 1000, day 999 needs one more but gets 10: firstDay becomes 990
        // and the day lands in slot 9. The new slots are marked unknown, and both vectors must
        // grow alike.
        run.days.insert(run.days.begin(), size_t(more), DayFigures{});
        run.known.insert(run.known.begin(), size_t(more), quint8(0));
        run.firstDay -= more;
    }
    const qint64 at = day - run.firstDay;
    if (at >= qint64(run.days.size())) {
        // Growing forwards doubles as well: 10 slots and a day for slot 10 give 20. The doubling
        // stops at kMostSpan, while at + 1 makes sure that the day itself fits.
        const size_t wanted = size_t(std::max<qint64>(at + 1, std::min<qint64>(2 * qint64(run.days.size()), kMostSpan)));
        run.days.resize(wanted);
        run.known.resize(wanted, 0);
    }
    run.days[size_t(at)] = figures;
    run.known[size_t(at)] = 1;
}

// The way to read the store: days handed out since the last call are copied back first, so the
// caller sees their changes. The copies stay in m_out. A change made later through an old
// reference reaches the store at settleDays(), or here once the day has been handed out again.
const DayStore &StandinState::days() const
{
    Q_ASSERT(!readingBeside() || m_fresh.empty());
    for (const qsizetype at : m_fresh)
        m_days.replace(at, m_out.at(at));
    m_fresh.clear();
    return m_days;
}

const JsonValue *StandinState::handedOut(qsizetype at) const
{
    if (m_out.empty())
        return nullptr;
    const auto found = m_out.find(at);
    return found == m_out.end() ? nullptr : &found->second;
}

// Moves every day that is out back into the store. References and pointers from day(), dayById(),
// ensureDay() and dayToChange() are dead afterwards.
void StandinState::settleDays()
{
    Q_ASSERT(!readingBeside());
    for (auto &[at, day] : m_out)
        m_days.replace(at, std::move(day));
    m_out.clear();
    m_fresh.clear();
}

// Lends a day as JSON. A day already out is returned as the same object, not read from the store
// again, so two callers work on one copy and neither loses the other's changes.
JsonValue &StandinState::handOut(qsizetype at)
{
    Q_ASSERT(!readingBeside());
    days(); // what was handed out before is read as it is now
    auto [found, made] = m_out.try_emplace(at);
    if (made)
        found->second = m_days.json(at);
    if (std::find(m_fresh.begin(), m_fresh.end(), at) == m_fresh.end())
        m_fresh.push_back(at);
    return found->second;
}

JsonValue StandinState::dayJson(qsizetype at) const
{
    // While a day is out, its JSON is newer than the store's record, so it goes first.
    if (const JsonValue *out = handedOut(at))
        return *out;
    return m_days.json(at);
}

// For a caller who already has the position. Within a write the day is noted for endWrite();
// outside one its figures and the review count are dropped right here, before the caller can
// change the person or date they are filed under.
JsonValue &StandinState::dayToChange(qsizetype at)
{
    if (m_writing) {
        noteTouched(at);
    } else {
        dropKept(days().integer(at, "user_id"), m_days.date(at));
        m_reviewCount = -1;
    }
    return handOut(at);
}

// The day to change, or null when there is none; ensureDay() makes one instead. The const overload
// returns a copy, so changes to that go nowhere.
JsonValue *StandinState::day(int userId, const QDate &date)
{
    const qsizetype found = findDay(userId, date);
    if (found < 0)
        return nullptr;
    noteTouched(found);
    return &handOut(found);
}

std::optional<JsonValue> StandinState::day(int userId, const QDate &date) const
{
    const qsizetype found = findDay(userId, date);
    return found < 0 ? std::nullopt : std::optional<JsonValue>(dayJson(found));
}

qsizetype StandinState::dayAt(int userId, const QDate &date) const { return findDay(userId, date); }

// findAt takes `at` by reference as the place to look, and the callers pass a member shared by all
// threads. A reader therefore works with a copy of its own.
const JsonValue *StandinState::section(const char *name, size_t &at) const
{
    if (readingBeside()) {
        size_t mine = at;
        return sj::findAt(m_doc, name, mine);
    }
    return sj::findAt(m_doc, name, at);
}

qsizetype StandinState::findDay(int userId, const QDate &date) const
{
    indexDays();
    const bool indexed = m_daysIndexed == m_days.size();
    const auto it = m_dayIndex.constFind(dayKey(userId, date));
    // A miss in a complete index is final. This spares a walk through the whole store for each
    // person and date without a record.
    if (indexed && it == m_dayIndex.constEnd())
        return -1;
    // The tallies look up every person's every day.
    const Ist::DateChars wanted(date);
    const DayStore &store = m_days;
    const auto isWanted = [&](qsizetype at) {
        return store.integer(at, "user_id") == userId && store.text(at, DayStore::WorkDate) == wanted.view();
    };
    // The record must still have this person and date. If it was edited since it was indexed, the
    // walk below searches every position.
    if (it != m_dayIndex.constEnd() && isWanted(*it))
        return *it;
    // Edited in place since it was indexed: look the slow way.
    for (qsizetype at = 0; at < store.size(); ++at)
        if (isWanted(at))
            return at;
    return -1;
}

// Returns the person's day, making an absent one with nothing worked if need be. The new day goes
// into the store first and is then lent out like any other, so the caller's changes take the usual
// way back.
JsonValue &StandinState::ensureDay(int userId, const QDate &date)
{
    // Made or handed out to change: its figures are made again.
    dropKept(userId, date);
    if (JsonValue *existing = day(userId, date))
        return *existing;
    const JsonValue *owner = user(userId);
    // Built in place, with room for the one key a day may gain.
    JsonValue rec = JsonValue::object();
    auto &fields = rec.get_ref<JsonValue::object_t &>();
    // The adds below make 23 keys, and the 24th place is the spare one; a new field should raise
    // this number. `add` appends without looking for the key, so each may be added only once, and
    // their order is the order in the record.
    fields.reserve(24);
    const auto add = [&fields](const char *key, JsonValue value) { fields.emplace_back(key, std::move(value)); };
    add("id", nextId("day"));
    add("user_id", userId);
    add("work_date", sj::str(Ist::dateText(date)));
    add("work_mode", owner ? owner->value("work_mode", std::string("content")) : "content");
    add("status", "absent");
    for (const char *key : {"check_in", "check_out"})
        add(key, nullptr);
    add("breaks", sj::array());
    for (const char *key : {"work_location", "check_in_place", "check_out_location", "check_out_place", "checkout_source",
                            "reason"})
        add(key, nullptr);
    add("counts", sj::object());
    add("summary", "");
    add("notes", nullptr);
    add("files", sj::array());
    add("is_late", false);
    add("late_minutes", 0);
    add("late_after", nullptr);
    add("late_excused", false);
    add("extra_minutes", 0);
    // Copies pending changes back before the store grows. The index needs no step here:
    // indexDays() takes up the added position on its next call.
    days();
    m_days.append(std::move(rec));
    const qsizetype at = m_days.size() - 1;
    noteTouched(at);
    return handOut(at);
}

// Positions of the days with someone checked in. Each call drops those that have ended and looks
// only at positions added since the last call. A day that is started again at a position already
// looked at is not noticed until the list is made afresh.
const QList<qsizetype> &StandinState::openDays()
{
    Q_ASSERT(!readingBeside());
    const DayStore &store = days();
    const qsizetype count = store.size();
    if (!m_openKnown || count < m_openLooked) {
        m_openDays.clear();
        m_openLooked = 0;
        m_openKnown = true;
    }
    const auto open = [&store](qsizetype at) { return store.text(at, DayStore::Status) == "checked_in"; };
    // Removal comes first, so that days added by the loop below are not tested twice.
    m_openDays.removeIf([&](qsizetype at) { return !open(at); });
    for (; m_openLooked < count; ++m_openLooked)
        if (open(m_openLooked))
            m_openDays.append(m_openLooked);
    return m_openDays;
}

// Day ids have no index, so this walks the store; where person and date are known, day() is
// quicker.
JsonValue *StandinState::dayById(int id)
{
    const DayStore &store = days();
    for (qsizetype i = 0; i < store.size(); ++i)
        if (store.integer(i, "id") == id) {
            noteTouched(i);
            return &handOut(i);
        }
    return nullptr;
}

std::optional<JsonValue> StandinState::dayById(int id) const
{
    const DayStore &store = days();
    for (qsizetype i = 0; i < store.size(); ++i)
        if (store.integer(i, "id") == id)
            return dayJson(i);
    return std::nullopt;
}

// A session without an end time is the running one. The first in list order is returned, or null.
JsonValue *StandinState::openExtra(int userId)
{
    if (readingBeside())
        return const_cast<JsonValue *>(std::as_const(*this).openExtra(userId));
    for (JsonValue &x : m_doc["extra"])
        if (sj::integer(x, "user_id") == userId && !sj::has(x, "ended_at"))
            return &x;
    return nullptr;
}

const JsonValue *StandinState::openExtra(int userId) const
{
    const JsonValue *extra = sj::find(m_doc, "extra");
    if (!extra || !extra->is_array())
        return nullptr;
    for (const JsonValue &x : *extra)
        if (sj::integer(x, "user_id") == userId && !sj::has(x, "ended_at"))
            return &x;
    return nullptr;
}

// Holds positions, not pointers, since adding to a list may move its elements. Sessions are filed
// by person and date; leaves by person alone, because a leave covers a range of dates. A list is
// indexed anew when its size differs from the count indexed, which -1 forces.
void StandinState::indexExtrasAndLeaves() const
{
    // Reading beside, made already by prepareReaders (the service checks readyForReaders).
    if (readingBeside())
        return;
    const JsonValue *extraSection = section("extra", m_extraAt);
    const JsonValue &extra = extraSection ? *extraSection : m_doc.at("extra");
    if (m_extrasIndexed != qsizetype(extra.size())) {
        m_extrasByDay.clear();
        m_extraPeople.clear();
        for (size_t i = 0; i < extra.size(); ++i) {
            const long long userId = sj::integer(extra[i], "user_id");
            m_extrasByDay[dayKey(userId, Ist::parseDate(sj::text(extra[i], "work_date")))].append(qsizetype(i));
            m_extraPeople.insert(userId);
        }
        m_extrasIndexed = qsizetype(extra.size());
    }
    const JsonValue *leavesSection = section("leaves", m_leavesAt);
    const JsonValue &leaves = leavesSection ? *leavesSection : m_doc.at("leaves");
    if (m_leavesIndexed != qsizetype(leaves.size())) {
        m_leavesByUser.clear();
        for (size_t i = 0; i < leaves.size(); ++i)
            m_leavesByUser[sj::integer(leaves[i], "user_id")].append(qsizetype(i));
        m_leavesIndexed = qsizetype(leaves.size());
    }
}

// Points into the document, so the result is good only until the list of sessions changes.
QList<const JsonValue *> StandinState::extrasOn(int userId, const QDate &date) const
{
    QList<const JsonValue *> out;
    const JsonValue *extraSection = section("extra", m_extraAt);
    const JsonValue &extra = extraSection ? *extraSection : m_doc.at("extra");
    if (!extra.is_array())
        return out;
    indexExtrasAndLeaves();
    const auto found = m_extrasByDay.constFind(dayKey(userId, date));
    if (found == m_extrasByDay.constEnd())
        return out; // most people on most days: asked for per person and day by the tallies
    const std::string wanted = sj::str(Ist::dateText(date));
    // Compares the date as text with the stored one, so a session found through the index counts
    // only if it still has this person and date.
    const auto matches = [&](const JsonValue &x) {
        return sj::integer(x, "user_id") == userId && x.value("work_date", std::string()) == wanted;
    };
    for (const qsizetype at : *found) {
        if (!matches(extra[size_t(at)])) {
            // Edited in place since it was indexed: look the slow way.
            out.clear();
            // One outdated position puts the whole index entry in doubt, so what was gathered is
            // thrown away and every session is tested.
            for (const JsonValue &x : extra)
                if (matches(x))
                    out.append(&x);
            return out;
        }
        out.append(&extra[size_t(at)]);
    }
    return out;
}

// Tells whether a person has any session on any date, which lets a caller skip asking day by day.
bool StandinState::hasExtras(int userId) const
{
    const JsonValue *extraSection = section("extra", m_extraAt);
    if (!extraSection || !extraSection->is_array())
        return false;
    indexExtrasAndLeaves();
    return m_extraPeople.contains(userId);
}

const JsonValue *StandinState::leaveOn(int userId, const QDate &date) const
{
    const JsonValue *leavesSection = section("leaves", m_leavesAt);
    const JsonValue &leaves = leavesSection ? *leavesSection : m_doc.at("leaves");
    if (!leaves.is_array())
        return nullptr;
    indexExtrasAndLeaves();
    // Only approved leaves count, and both ends belong to the leave: from 3 May to 5 May covers
    // the 3rd, 4th and 5th. A leave with an unreadable date covers nothing.
    const auto covers = [&](const JsonValue &l) {
        if (sj::integer(l, "user_id") != userId || !sj::is(l, "status", "approved"))
            return false;
        const QDate from = Ist::parseDate(sj::text(l, "from_date"));
        const QDate to = Ist::parseDate(sj::text(l, "to_date"));
        return from.isValid() && to.isValid() && from <= date && date <= to;
    };
    const auto own = m_leavesByUser.constFind(userId);
    if (own == m_leavesByUser.constEnd())
        return nullptr;
    for (const qsizetype at : *own) {
        const JsonValue &l = leaves[size_t(at)];
        // The owner changed since indexing, so the person's positions cannot be relied on and all
        // leaves are searched. A leave whose dates or status changed needs no such search, as
        // `covers` reads them from the record.
        if (sj::integer(l, "user_id") != userId) {
            // Edited in place since it was indexed: look the slow way.
            for (const JsonValue &any : leaves)
                if (covers(any))
                    return &any;
            return nullptr;
        }
        if (covers(l))
            return &l;
    }
    return nullptr;
}

JsonValue *StandinState::file(int id)
{
    for (JsonValue &f : m_doc["files"])
        if (sj::integer(f, "id") == id)
            return &f;
    return nullptr;
}

// Adds an unread notification to the person's list in the state; `data` is stored as given.
void StandinState::notify(int userId, const QString &type, const QString &title, const QString &body,
                          const JsonValue &data, const QDateTime &now)
{
    m_doc["notifications"].push_back({{"id", nextId("notification")},
                                      {"user_id", userId},
                                      {"type", sj::str(type)},
                                      {"title", sj::str(title)},
                                      {"body", sj::str(body)},
                                      {"created_at", sj::str(Ist::iso(now))},
                                      {"read", false},
                                      {"image_url", nullptr},
                                      {"data", data}});
}

void StandinState::notifyAdmins(const QString &type, const QString &title, const QString &body,
                                const JsonValue &data, const QDateTime &now)
{
    // Each administrator gets a notification with its own id, so one reading theirs leaves the
    // others' unread.
    for (int id : adminIds())
        notify(id, type, title, body, data, now);
}
