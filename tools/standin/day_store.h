#pragma once
// The attendance days, kept compact: a large company's year is most of a million of them, and
// as JSON objects each took about 3 KB. A day of the usual layout (the fields ensureDay makes,
// in that order, then any keys it gained) is a typed record: moments in the service's own
// form as seconds, texts by their code in one table of texts kept once, counts, breaks and
// photos as small arrays, the gained keys in a side object. A day of any other shape is kept
// as its JSON. Either way json() gives back exactly the object that was put in.
#include "standin_json.h"

#include <QDate>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <deque>
#include <unordered_map>
#include <vector>

class DayStore {
public:
    // The text fields of the usual layout.
    enum Text : quint8 {
        WorkDate, WorkMode, Status, WorkLocation, CheckInPlace, CheckOutLocation, CheckOutPlace, CheckoutSource,
        Reason, Summary, Notes, LateAfter, TextCount
    };
    enum Moment : quint8 { CheckIn, CheckOut };

    DayStore() = default;
    DayStore(const DayStore &other);
    DayStore &operator=(const DayStore &other);
    DayStore(DayStore &&) = default; // a deque's strings stay where they are: the views stay true
    DayStore &operator=(DayStore &&) = default;

    qsizetype size() const { return qsizetype(m_days.size()); }
    bool empty() const { return m_days.empty(); }
    void reserve(qsizetype count) { m_days.reserve(size_t(count)); }
    void clear();

    void append(JsonValue day);
    void replace(qsizetype at, JsonValue day);
    // The day as the JSON object it was put in as.
    JsonValue json(qsizetype at) const;
    // The day kept as JSON (not of the usual layout); null for a typed record.
    const JsonValue *whole(qsizetype at) const { return m_days[size_t(at)].whole.get(); }

    // Typed reads, for either kind of day. Missing, null or of another type: none.
    long long integer(qsizetype at, const char *key, long long fallback = 0) const;
    std::optional<std::string_view> text(qsizetype at, Text field) const;
    // work_date as Ist::parseDate reads it.
    QDate date(qsizetype at) const;
    // A moment as Ist::isoSeconds reads it; none for null or an unreadable text.
    std::optional<qint64> seconds(qsizetype at, Moment field) const;
    bool hasMoment(qsizetype at, Moment field) const; // not null
    bool flag(qsizetype at, const char *key) const;   // is_late, late_excused or a gained key
    // The breaks' start and end as seconds (none: null or unreadable), in order.
    struct Span {
        std::optional<qint64> start, end;
    };
    void breaks(qsizetype at, std::vector<Span> &out) const;
    // The counts as (key, value) pairs of whole numbers; false when some value is not one
    // (the caller then reads the JSON).
    bool counts(qsizetype at, std::array<long long, 8> &byKey, const char *const keys[8]) const;
    bool hasFiles(qsizetype at) const;
    void fileIds(qsizetype at, std::vector<int> &out) const;

    // The canonical form of a moment ("yyyy-MM-ddTHH:mm:ss+05:30") of seconds since the epoch.
    static std::string isoText(qint64 seconds);

private:
    // A moment: seconds when the text is in the canonical form, else the text's code.
    struct When {
        qint64 value = 0;
        quint8 kind = 0; // 0 null, 1 seconds, 2 text
    };
    struct Break {
        When start, end;
        quint32 reason = 0, source = 0; // text codes (0: null)
        quint8 keys = 0;                // which of started_at, ended_at, reason, source it has
    };
    struct Count {
        quint8 key;
        qint32 value;
    };
    struct Day {
        qint32 id = 0, userId = 0, lateMinutes = 0, extraMinutes = 0;
        std::array<quint32, TextCount> texts{}; // codes; 0: null
        When checkIn, checkOut;
        bool isLate = false, lateExcused = false;
        quint8 countCount = 0;
        std::array<Count, 8> counts{};
        std::vector<Break> breaks;
        std::vector<qint32> files;
        // Shared between copies of the store, never changed: a change replaces the day.
        std::shared_ptr<const JsonValue> gained; // the keys after the usual ones, in order
        std::shared_ptr<const JsonValue> whole;  // a day of another shape, as it is
    };

    std::optional<Day> compact(const JsonValue &day);
    Day make(JsonValue &&day);
    bool textCode(const JsonValue &value, quint32 &code); // false: neither text nor null
    bool when(const JsonValue &value, When &out);
    JsonValue textJson(quint32 code) const;
    JsonValue whenJson(const When &w) const;
    std::optional<qint64> whenSeconds(const When &w) const;
    std::string_view textOf(quint32 code) const { return m_texts[code - 1]; }

    std::vector<Day> m_days;
    // Texts kept once; a code is the position + 1.
    std::deque<std::string> m_texts; // a deque: the views below stay true as it grows
    std::unordered_map<std::string_view, quint32> m_codes; // views into m_texts' strings
};
