/*
 * Turns one day's JSON reply into what a review shows: people sorted into groups, summary tiles
 * and short lines of text. people() does the central sorting, and tiles() runs it again on the
 * same reply for its last tile. The functions keep no state between calls. today() reads the
 * clock, though, and stepped() and dayTitle() compare against it, so their results can change when
 * midnight passes in India.
 */
#include "core/daily_review.h"

#include "core/day_records.h"
#include "core/format.h"
#include "core/json.h"
#include "core/record.h"

#include <QSet>
#include <algorithm>

namespace {

const QString kReviewDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDot = QStringLiteral(" \u00B7 ");

// Goes by the attendance's check_in alone; the status carried by the entry plays no part.
bool checkedIn(const JsonValue &person) { return Json::sOrNull(Json::obj(person, "attendance"), "check_in").has_value(); }

} // namespace

namespace DailyReview {

// Taken from India's clock, not the machine's time zone, so a PC set to another zone still agrees
// on which day is today.
QString today() { return Fmt::ymd(Fmt::nowIst()); }

std::optional<QString> stepped(const QString &date, int days)
{
    // From yesterday, a step of 1 gives today and a step of 2 gives nothing. The limit applies to
    // positive steps only.
    const QString moved = Fmt::date(date).date().addDays(days).toString(kReviewDateFormat);
    // Back always moves, also from a day after today; forward stops at today. Both are
    // "yyyy-MM-dd", so the text order is the calendar order.
    if (days > 0 && moved > today())
        return std::nullopt;
    return moved;
}

QString dayTitle(const QString &date)
{
    return date == today() ? QStringLiteral("Today, ") + Fmt::dayShort(date) : Fmt::dayLong(date);
}

People people(const JsonValue &data)
{
    // Working from home is working: such a day has no office check-in, but it is neither
    // "Not in" nor absent, whatever status the entry carries.
    QSet<qint64> fromHome;
    // Work-from-home sessions are listed apart from the people, so their user ids are gathered
    // first and matched against both people lists below.
    for (const JsonValue &session : Json::list(Json::obj(data, "extra"), "sessions"))
        if (Json::s(session, "kind") == QLatin1String("wfh"))
            fromHome.insert(Json::i(session, "user_id"));
    const auto away = [&fromHome](const JsonValue &p) {
        return Json::s(p, "status") != QLatin1String("wfh") && !fromHome.contains(Json::i(p, "user_id"));
    };
    People out;
    for (const JsonValue &p : Json::list(data, "content_people")) {
        // The check-in is tested first, so somebody who came in and also has a work-from-home
        // session stays in the main list. Somebody with neither a check-in nor an away result
        // lands in no list at all.
        if (checkedIn(p))
            out.content << p;
        else if (away(p))
            out.notIn << p;
    }
    for (const JsonValue &p : Json::list(data, "report_people")) {
        if (checkedIn(p))
            out.reports << p;
        else if (away(p))
            out.notIn << p;
    }
    // Needed because notIn was filled from two lists in turn. The sort is stable, so equal names
    // keep content people before report people, and since it compares code units, "Zara" comes
    // before "adam".
    std::stable_sort(out.notIn.begin(), out.notIn.end(), [](const JsonValue &a, const JsonValue &b) {
        return QString::compare(Json::s(a, "name"), Json::s(b, "name"), Qt::CaseSensitive) < 0;
    });
    return out;
}

QStringList missingNames(const JsonValue &data)
{
    const JsonValue &reports = Json::obj(data, "reports");
    const auto it = reports.find("missing");
    // A missing key and a value that is not a list both end here, so the loop below only ever
    // walks an array.
    if (it == reports.end() || !it->is_array())
        return {};
    QStringList names;
    for (const JsonValue &name : *it)
        names << Json::text(name);
    return names;
}

QString notInLine(qsizetype n)
{
    if (n == 0)
        return QStringLiteral("Everyone came in");
    return QString::number(n) + (n == 1 ? QStringLiteral(" person") : QStringLiteral(" people"));
}

QList<Tile> tiles(const JsonValue &data)
{
    const JsonValue &s = Json::obj(data, "summary");
    const JsonValue &c = Json::obj(data, "content");
    const JsonValue &r = Json::obj(data, "reports");
    const qsizetype missing = missingNames(data).size();
    const qint64 still = Json::i(s, "working_now");
    const auto average = c.is_object() ? c.find("week_average") : c.end();
    // The end() test has to precede is_number(), since an end iterator must not be dereferenced. A
    // week_average that is absent or not a number makes the Content tile fall back to the
    // per-person figure.
    const bool hasAverage = c.is_object() && average != c.end() && average->is_number();
    QList<Tile> out;
    // The second part of the caption appears only from 1 upwards: working_now 2 adds " · 2 still
    // in", and 0 adds nothing.
    out << Tile{QStringLiteral("Worked"), Record::whole(s, "worked"), {},
                QStringLiteral("of ") + Record::whole(s, "people") + (still >= 1 ? kDot + QString::number(still) + QStringLiteral(" still in") : QString())};
    out << Tile{QStringLiteral("Content"), Fmt::number(Record::number(c, "total")), {},
                hasAverage ? QStringLiteral("Last 7 days: ") + Fmt::number(average->get<double>()) + QStringLiteral(" a day")
                           : Fmt::number(Record::number(c, "per_person")) + QStringLiteral(" per person")};
    out << Tile{QStringLiteral("Reports sent"), Record::whole(r, "sent"), {},
                QStringLiteral("of ") + Record::whole(r, "writers") + (missing > 0 ? kDot + QString::number(missing) + QStringLiteral(" missing") : QString())};
    out << Tile{QStringLiteral("At the office"), Record::whole(s, "office"), {}, Record::whole(s, "home") + QStringLiteral(" from home")};
    out << Tile{QStringLiteral("Hours worked"), Fmt::hours(Record::number(s, "worked_minutes")), QStringLiteral("h"),
                Record::whole(s, "late") + QStringLiteral(" late")};
    // Counted from the list the "Not in" card shows, so the tile and the card never disagree.
    const QList<JsonValue> notIn = people(data).notIn;
    // Counted within notIn, so this can never exceed the tile's value. Somebody on leave who has a
    // work-from-home session is in neither number.
    const qsizetype onLeave = std::count_if(notIn.cbegin(), notIn.cend(),
                                            [](const JsonValue &p) { return Json::s(p, "status") == QLatin1String("leave"); });
    out << Tile{QStringLiteral("Not in"), QString::number(notIn.size()), {}, QString::number(onLeave) + QStringLiteral(" on leave")};
    return out;
}

QString reportWarning(const JsonValue &person)
{
    if (Record::isTrue(person, "has_report"))
        return {};
    // Any status other than checked_in gets the check-out wording, so the function suits people
    // who have checked in, such as those in People::reports.
    return Json::s(Json::obj(person, "attendance"), "status") == QLatin1String("checked_in")
        ? QStringLiteral("Still working. The report is due before check-out.")
        : QStringLiteral("Checked out without a report.");
}

QString sessionLine(const JsonValue &session)
{
    return ExtraSession::timeSpan(session) + kDot + Json::s(session, "kind_label");
}

} // namespace DailyReview
