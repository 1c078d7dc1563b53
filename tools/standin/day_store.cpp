/*
 * Holds attendance days as compact records, with plain JSON as the fallback. A day put in is
 * checked field by field, and a single misfit sends the whole day to the JSON side, so the read
 * methods look for that JSON first and use the typed fields otherwise. Records share one table of
 * texts and carry codes into it, which mean something only within their own store. The key tables
 * serve both directions: a day is recognised by them and written out again by them. Positions are
 * not range-checked, so callers must keep them below size().
 */
#include "day_store.h"

#include "ist_time.h"

#include <QDate>
#include <limits>

namespace dayfields {

// The usual layout: the keys ensureDay makes, in its order.
enum Key : quint8 {
    // These values are positions both in kDayKeys and in the incoming object's fields. A new key
    // has to take the same place in both lists, ahead of KKeyCount, and json() has to add it at
    // that place too.
    KId, KUserId, KWorkDate, KWorkMode, KStatus, KCheckIn, KCheckOut, KBreaks, KWorkLocation, KCheckInPlace,
    KCheckOutLocation, KCheckOutPlace, KCheckoutSource, KReason, KCounts, KSummary, KNotes, KFiles, KIsLate,
    KLateMinutes, KLateAfter, KLateExcused, KExtraMinutes, KKeyCount
};
constexpr const char *kDayKeys[KKeyCount] = {
    "id", "user_id", "work_date", "work_mode", "status", "check_in", "check_out", "breaks", "work_location",
    "check_in_place", "check_out_location", "check_out_place", "checkout_source", "reason", "counts", "summary",
    "notes", "files", "is_late", "late_minutes", "late_after", "late_excused", "extra_minutes"};
// The text fields by DayStore::Text, as keys.
constexpr Key kTextKeys[DayStore::TextCount] = {KWorkDate,        KWorkMode,     KStatus,         KWorkLocation,
                                                KCheckInPlace,    KCheckOutLocation, KCheckOutPlace, KCheckoutSource,
                                                KReason,          KSummary,      KNotes,          KLateAfter};
// A name's position here gives its bit in Break::keys: 1, 2, 4 and 8 in turn.
constexpr const char *kBreakKeys[] = {"started_at", "ended_at", "reason", "source"};
// Count::key is a position in this list; json() and counts() get the name back through it.
constexpr const char *kCountKeys[] = {"static_posts",       "carousel_posts", "reels",      "promotions", "case_studies",
                                      "promo_static_posts", "promo_reels",    "promo_carousel_posts"};

// Accepts whole numbers that fit 32 bits: 2147483647 passes, 2147483648 does not, and neither does
// 5.0, which JSON holds as a float. A false makes compact() give up, so no number is rounded or
// cut to fit a record.
bool small(const JsonValue &value, qint32 &out)
{
    // is_number_integer() is true for unsigned values as well, so they are excluded here and
    // tested in their own branch; read as signed, a very large one could come out negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return false;
        out = qint32(v);
        return true;
    }
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<qint32>::max()))
            return false;
        out = qint32(v);
        return true;
    }
    return false;
}

const JsonValue *fieldOf(const JsonValue &day, const char *key) { return sj::find(day, key); }

} // namespace dayfields

using namespace dayfields;

// The map can't be copied along, because its views point at the other store's strings. It is built
// again over this store's own texts; these keep their positions, so the codes inside the copied
// days still hold.
DayStore::DayStore(const DayStore &other) : m_days(other.m_days), m_texts(other.m_texts)
{
    for (size_t i = 0; i < m_texts.size(); ++i)
        m_codes.emplace(m_texts[i], quint32(i + 1));
}

// Copying first and moving afterwards reuses the copy constructor's rebuilt map, and an exception
// during the copy leaves this store as it was.
DayStore &DayStore::operator=(const DayStore &other)
{
    if (this != &other) {
        DayStore copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The three go together: days hold codes into the texts, and the map's keys are views of the
// texts' strings. Emptying just one would leave codes or views pointing at nothing.
void DayStore::clear()
{
    m_days.clear();
    m_texts.clear();
    m_codes.clear();
}

// when() compares this result with the incoming text character by character, so any change of form
// here decides which moments are still kept as seconds.
std::string DayStore::isoText(qint64 seconds)
{
    const qint64 local = seconds + Ist::kOffsetSeconds;
    qint64 days = local / 86400, rest = local % 86400;
    // Division rounds toward zero, so a moment before 1970 leaves a negative rest. A local value
    // of -1 gives day 0 and rest -1, corrected to day -1 and rest 86399: 1969-12-31 at 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    constexpr qint64 kEpochJulianDay = 2440588;
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(days + kEpochJulianDay).getDate(&y, &m, &d);
    char out[26];
    // Fills the digits from the right and pads with zeros, so 7 in two places becomes 07. No
    // terminator is written, which is why the length 25 is passed when the string is made.
    const auto put = [&out](int at, qint64 value, int count) {
        for (int i = at + count - 1; i >= at; --i, value /= 10)
            out[i] = char('0' + value % 10);
    };
    put(0, y, 4);
    out[4] = '-';
    put(5, m, 2);
    out[7] = '-';
    put(8, d, 2);
    out[10] = 'T';
    put(11, rest / 3600, 2);
    out[13] = ':';
    put(14, rest / 60 % 60, 2);
    out[16] = ':';
    put(17, rest % 60, 2);
    std::copy_n("+05:30", 6, out + 19);
    return std::string(out, 25);
}

// Code 0 is kept for null, so the first text gets code 1. Texts are not removed one by one, not
// even when a day is replaced, so a code handed out stays valid until the table as a whole is
// cleared or assigned over.
bool DayStore::textCode(const JsonValue &value, quint32 &code)
{
    if (value.is_null()) {
        code = 0;
        return true;
    }
    if (!value.is_string())
        return false;
    const std::string &text = value.get_ref<const std::string &>();
    const auto found = m_codes.find(text);
    if (found != m_codes.end()) {
        code = found->second;
        return true;
    }
    // The text is stored first and the map's key is a view of the stored string. A view of the
    // argument would dangle as soon as the incoming JSON is gone.
    m_texts.push_back(text);
    code = quint32(m_texts.size());
    m_codes.emplace(m_texts.back(), code);
    return true;
}

bool DayStore::when(const JsonValue &value, When &out)
{
    out = When{};
    if (value.is_null())
        return true;
    if (!value.is_string())
        return false;
    const std::string &text = value.get_ref<const std::string &>();
    // Seconds are kept only if they format back to the very same text. "2024-05-01T09:30:00Z" has
    // 20 characters, so it goes into the text table, and json() can return it unchanged. The
    // length test comes first to spare most other forms the formatting.
    if (const std::optional<qint64> seconds = Ist::isoSeconds(text); seconds && text.size() == 25 && isoText(*seconds) == text) {
        out.value = *seconds;
        out.kind = 1;
        return true;
    }
    quint32 code = 0;
    textCode(value, code);
    out.value = code;
    out.kind = 2;
    return true;
}

JsonValue DayStore::textJson(quint32 code) const
{
    return code ? JsonValue(std::string(textOf(code))) : JsonValue();
}

JsonValue DayStore::whenJson(const When &w) const
{
    switch (w.kind) {
    case 1:
        return isoText(w.value);
    case 2:
        return textJson(quint32(w.value));
    default:
        return nullptr;
    }
}

// A moment kept as text is merely not in the canonical form and may still be readable, so it is
// parsed again at each read.
std::optional<qint64> DayStore::whenSeconds(const When &w) const
{
    switch (w.kind) {
    case 1:
        return w.value;
    case 2:
        return Ist::isoSeconds(textOf(quint32(w.value)));
    default:
        return std::nullopt;
    }
}

// Any nullopt means "keep the JSON", not an error. It only reads the day, but texts coded before
// it gives up stay in the table.
std::optional<DayStore::Day> DayStore::compact(const JsonValue &day)
{
    if (!day.is_object())
        return std::nullopt;
    const auto &object = day.get_ref<const JsonValue::object_t &>();
    const auto *fields = object.data(); // by position: ordered_map's [] takes a key
    const size_t count = object.size();
    if (count < KKeyCount)
        return std::nullopt;
    // Keys are compared by position, so the usual fields in another order do not qualify: a record
    // has no place to remember a different order.
    for (int k = 0; k < KKeyCount; ++k)
        if (fields[size_t(k)].first != kDayKeys[k])
            return std::nullopt;
    const auto value = [fields](Key k) -> const JsonValue & { return fields[size_t(k)].second; };
    Day out;
    if (!small(value(KId), out.id) || !small(value(KUserId), out.userId) || !small(value(KLateMinutes), out.lateMinutes)
        || !small(value(KExtraMinutes), out.extraMinutes))
        return std::nullopt;
    for (int t = 0; t < TextCount; ++t)
        if (!textCode(value(kTextKeys[t]), out.texts[size_t(t)]))
            return std::nullopt;
    if (!when(value(KCheckIn), out.checkIn) || !when(value(KCheckOut), out.checkOut))
        return std::nullopt;
    if (!value(KIsLate).is_boolean() || !value(KLateExcused).is_boolean())
        return std::nullopt;
    out.isLate = value(KIsLate).get<bool>();
    out.lateExcused = value(KLateExcused).get<bool>();

    const JsonValue &breaks = value(KBreaks);
    if (!breaks.is_array())
        return std::nullopt;
    out.breaks.reserve(breaks.size());
    for (const JsonValue &b : breaks) {
        if (!b.is_object())
            return std::nullopt;
        Break kept;
        // next only moves forward. With started_at and reason, it matches at 0, then skips 1 and
        // matches at 2, so keys becomes 1 | 4 = 5. A repeated or out-of-order key runs it up to 4,
        // and the day stays JSON.
        int next = 0; // the keys in their order, any of them left out
        for (const auto &[key, v] : b.get_ref<const JsonValue::object_t &>()) {
            while (next < 4 && key != kBreakKeys[next])
                ++next;
            if (next == 4)
                return std::nullopt;
            kept.keys |= quint8(1 << next);
            const bool ok = next == 0 ? when(v, kept.start)
                : next == 1           ? when(v, kept.end)
                : next == 2           ? textCode(v, kept.reason)
                                      : textCode(v, kept.source);
            if (!ok)
                return std::nullopt;
            ++next;
        }
        out.breaks.push_back(kept);
    }

    const JsonValue &counts = value(KCounts);
    // The record has room for eight counts, so this limit must hold before the loop writes to the
    // array.
    if (!counts.is_object() || counts.size() > 8)
        return std::nullopt;
    for (const auto &[key, v] : counts.get_ref<const JsonValue::object_t &>()) {
        const auto known = std::find_if(std::begin(kCountKeys), std::end(kCountKeys), [&key](const char *k) { return key == k; });
        // For an unknown name the key is 8, one past the list, but the test below rejects it
        // before it is stored. The counts keep the order they came in.
        Count c{quint8(known - std::begin(kCountKeys)), 0};
        if (known == std::end(kCountKeys) || !small(v, c.value))
            return std::nullopt;
        out.counts[out.countCount++] = c;
    }

    const JsonValue &files = value(KFiles);
    if (!files.is_array())
        return std::nullopt;
    out.files.reserve(files.size());
    for (const JsonValue &f : files) {
        qint32 id = 0;
        if (!small(f, id))
            return std::nullopt;
        out.files.push_back(id);
    }

    if (count > KKeyCount) {
        auto gained = std::make_shared<JsonValue>(JsonValue::object());
        auto &kept = gained->get_ref<JsonValue::object_t &>();
        kept.reserve(count - KKeyCount);
        for (size_t i = KKeyCount; i < count; ++i)
            kept.emplace_back(fields[i].first, fields[i].second);
        if (kept.size() != count - KKeyCount)
            return std::nullopt; // a key given twice
        out.gained = std::move(gained);
    }
    return out;
}

// compact() takes the day by const reference, so after a failed try it is still intact and can be
// moved into the shared JSON.
DayStore::Day DayStore::make(JsonValue &&day)
{
    if (std::optional<Day> typed = compact(day))
        return std::move(*typed);
    Day out;
    out.whole = std::make_shared<const JsonValue>(std::move(day));
    return out;
}

void DayStore::append(JsonValue day) { m_days.push_back(make(std::move(day))); }

// The record is swapped as a whole. Copies of the store may share the old one's JSON parts, so
// those must not be edited in place.
void DayStore::replace(qsizetype at, JsonValue day) { m_days[size_t(at)] = make(std::move(day)); }

// Rebuilds the object key by key. The calls to add must follow the order of kDayKeys, since each
// one appends at the end without looking for its place.
JsonValue DayStore::json(qsizetype at) const
{
    const Day &d = m_days[size_t(at)];
    if (d.whole)
        return *d.whole;
    JsonValue out = JsonValue::object();
    auto &fields = out.get_ref<JsonValue::object_t &>();
    fields.reserve(KKeyCount + (d.gained ? d.gained->size() : 0));
    const auto add = [&fields](Key k, JsonValue value) { fields.emplace_back(kDayKeys[k], std::move(value)); };
    const auto text = [&](Text t) { return textJson(d.texts[t]); };
    add(KId, d.id);
    add(KUserId, d.userId);
    add(KWorkDate, text(WorkDate));
    add(KWorkMode, text(WorkMode));
    add(KStatus, text(Status));
    add(KCheckIn, whenJson(d.checkIn));
    add(KCheckOut, whenJson(d.checkOut));
    JsonValue breaks = JsonValue::array();
    breaks.get_ref<JsonValue::array_t &>().reserve(d.breaks.size());
    for (const Break &b : d.breaks) {
        JsonValue one = JsonValue::object();
        auto &keys = one.get_ref<JsonValue::object_t &>();
        keys.reserve(4);
        // The bits tell a missing key from a null one: a clear bit leaves the key out, while a set
        // bit with code 0 or kind 0 writes null.
        if (b.keys & 1)
            keys.emplace_back(kBreakKeys[0], whenJson(b.start));
        if (b.keys & 2)
            keys.emplace_back(kBreakKeys[1], whenJson(b.end));
        if (b.keys & 4)
            keys.emplace_back(kBreakKeys[2], textJson(b.reason));
        if (b.keys & 8)
            keys.emplace_back(kBreakKeys[3], textJson(b.source));
        breaks.push_back(std::move(one));
    }
    add(KBreaks, std::move(breaks));
    add(KWorkLocation, text(WorkLocation));
    add(KCheckInPlace, text(CheckInPlace));
    add(KCheckOutLocation, text(CheckOutLocation));
    add(KCheckOutPlace, text(CheckOutPlace));
    add(KCheckoutSource, text(CheckoutSource));
    add(KReason, text(Reason));
    JsonValue counts = JsonValue::object();
    counts.get_ref<JsonValue::object_t &>().reserve(d.countCount);
    for (quint8 i = 0; i < d.countCount; ++i)
        counts.get_ref<JsonValue::object_t &>().emplace_back(kCountKeys[d.counts[i].key], d.counts[i].value);
    add(KCounts, std::move(counts));
    add(KSummary, text(Summary));
    add(KNotes, text(Notes));
    JsonValue files = JsonValue::array();
    for (const qint32 id : d.files)
        files.push_back(id);
    add(KFiles, std::move(files));
    add(KIsLate, d.isLate);
    add(KLateMinutes, d.lateMinutes);
    add(KLateAfter, text(LateAfter));
    add(KLateExcused, d.lateExcused);
    add(KExtraMinutes, d.extraMinutes);
    if (d.gained)
        for (const auto &[key, value] : d.gained->get_ref<const JsonValue::object_t &>())
            fields.emplace_back(key, value);
    return out;
}

// Only four usual keys are numbers in a typed record. Any other name is looked up among the gained
// keys, and without those the fallback is returned.
long long DayStore::integer(qsizetype at, const char *key, long long fallback) const
{
    const Day &d = m_days[size_t(at)];
    if (d.whole)
        return sj::integer(*d.whole, key, fallback);
    const std::string_view k(key);
    if (k == "id")
        return d.id;
    if (k == "user_id")
        return d.userId;
    if (k == "late_minutes")
        return d.lateMinutes;
    if (k == "extra_minutes")
        return d.extraMinutes;
    return d.gained ? sj::integer(*d.gained, key, fallback) : fallback;
}

// The view points into the text table or the day's own JSON, so it must not be kept past a
// replace() of that day or a clear().
std::optional<std::string_view> DayStore::text(qsizetype at, Text field) const
{
    const Day &d = m_days[size_t(at)];
    if (d.whole) {
        const JsonValue *v = fieldOf(*d.whole, kDayKeys[kTextKeys[field]]);
        return v && v->is_string() ? std::optional<std::string_view>(v->get_ref<const std::string &>()) : std::nullopt;
    }
    const quint32 code = d.texts[field];
    return code ? std::optional<std::string_view>(textOf(code)) : std::nullopt;
}

// A missing work_date gives a null QDate, so callers have to test isValid().
QDate DayStore::date(qsizetype at) const
{
    const std::optional<std::string_view> stored = text(at, WorkDate);
    return stored ? Ist::parseDate(QString::fromUtf8(stored->data(), qsizetype(stored->size()))) : QDate();
}

std::optional<qint64> DayStore::seconds(qsizetype at, Moment field) const
{
    const Day &d = m_days[size_t(at)];
    if (d.whole) {
        const JsonValue *v = fieldOf(*d.whole, field == CheckIn ? "check_in" : "check_out");
        return v && v->is_string() ? Ist::isoSeconds(v->get_ref<const std::string &>()) : std::nullopt;
    }
    return whenSeconds(field == CheckIn ? d.checkIn : d.checkOut);
}

// A text that can't be read as a time still counts here, although seconds() returns none for it.
bool DayStore::hasMoment(qsizetype at, Moment field) const
{
    const Day &d = m_days[size_t(at)];
    if (d.whole)
        return sj::has(*d.whole, field == CheckIn ? "check_in" : "check_out");
    return (field == CheckIn ? d.checkIn : d.checkOut).kind != 0;
}

bool DayStore::flag(qsizetype at, const char *key) const
{
    const Day &d = m_days[size_t(at)];
    if (d.whole)
        return sj::flag(*d.whole, key);
    const std::string_view k(key);
    if (k == "is_late")
        return d.isLate;
    if (k == "late_excused")
        return d.lateExcused;
    return d.gained && sj::flag(*d.gained, key);
}

// Each break gives one span, even with both ends unreadable, so positions in out match those in
// the day's list. out is emptied first and can be reused between calls.
void DayStore::breaks(qsizetype at, std::vector<Span> &out) const
{
    out.clear();
    const Day &d = m_days[size_t(at)];
    if (d.whole) {
        const JsonValue *list = fieldOf(*d.whole, "breaks");
        if (!list || !list->is_array())
            return;
        const auto moment = [](const JsonValue &b, const char *key) -> std::optional<qint64> {
            const JsonValue *v = sj::find(b, key);
            return v && v->is_string() ? Ist::isoSeconds(v->get_ref<const std::string &>()) : std::nullopt;
        };
        for (const JsonValue &b : *list)
            out.push_back({moment(b, "started_at"), moment(b, "ended_at")});
        return;
    }
    for (const Break &b : d.breaks)
        out.push_back({whenSeconds(b.start), whenSeconds(b.end)});
}

// byKey follows the caller's order of names: with "reels" as keys[0], a stored 3 lands in
// byKey[0]. Names the day lacks stay 0. Any day kept as JSON returns false with all zeros, even if
// its counts are whole numbers.
bool DayStore::counts(qsizetype at, std::array<long long, 8> &byKey, const char *const keys[8]) const
{
    byKey.fill(0);
    const Day &d = m_days[size_t(at)];
    if (d.whole)
        return false;
    for (quint8 i = 0; i < d.countCount; ++i) {
        const char *name = kCountKeys[d.counts[i].key];
        for (int k = 0; k < 8; ++k)
            if (std::string_view(keys[k]) == name)
                byKey[size_t(k)] = d.counts[i].value;
    }
    return true;
}

bool DayStore::hasFiles(qsizetype at) const
{
    const Day &d = m_days[size_t(at)];
    if (d.whole) {
        const JsonValue *files = fieldOf(*d.whole, "files");
        return files && files->is_array() && !files->empty();
    }
    return !d.files.empty();
}

// Entries that are not whole numbers are skipped for a JSON day; a typed record can't contain
// them.
void DayStore::fileIds(qsizetype at, std::vector<int> &out) const
{
    out.clear();
    const Day &d = m_days[size_t(at)];
    if (d.whole) {
        const JsonValue *files = fieldOf(*d.whole, "files");
        if (files && files->is_array())
            for (const JsonValue &id : *files)
                if (id.is_number_integer())
                    out.push_back(id.get<int>());
        return;
    }
    out.assign(d.files.begin(), d.files.end());
}
