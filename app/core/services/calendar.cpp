/*
 * Reads and edits calendar entries through the client, and decides which single mark a day shows.
 * Both month reads share `monthRecord`, which asks for the month and turns any other reply into an
 * empty record. The two mark functions each take one day record and return at the first match, so
 * the order of their tests is the order of precedence.
 */
#include "core/services/calendar.h"
#include "core/api.h"
#include "core/format.h"
#include "core/json.h"

#include <algorithm>

#include <QDateTime>
#include <QList>

namespace {

// The parameters are taken by value so that the coroutine's own frame holds them across the
// suspension. It gets the client pointer and not the service, so it does not depend on the service
// object living on.
QCoro::Task<JsonValue> monthRecord(Api *api, QString path, QDate month)
{
    QueryItems query;
    // Any day of the month serves: 2025-03-01 and 2025-03-17 both ask for "2025-03".
    query.emplace_back(QStringLiteral("month"), Fmt::monthKey(QDateTime(month, QTime(0, 0))).toStdString());
    auto request = api->get(std::move(path), std::move(query));
    JsonValue reply = co_await std::move(request);
    if (!reply.is_object())
        reply = JsonValue::object();
    co_return reply;
}

bool hasKind(const QList<JsonValue> &items, const char *kind)
{
    return std::any_of(items.cbegin(), items.cend(), [kind](const JsonValue &item) { return Json::s(item, "kind") == QLatin1String(kind); });
}

} // namespace

QCoro::Task<JsonValue> CalendarService::entries(QDate month) const
{
    auto reading = monthRecord(m_api, QStringLiteral("/admin/calendar"), month);
    co_return co_await std::move(reading);
}

QCoro::Task<> CalendarService::add(JsonValue entry) const
{
    auto request = m_api->post(QStringLiteral("/admin/calendar"), std::move(entry));
    co_await std::move(request);
}

QCoro::Task<> CalendarService::remove(JsonValue id) const
{
    const std::optional<QString> path = Api::idPath(QStringLiteral("/admin/calendar/"), id);
    // Refused before `del` is called, so nothing is sent; the caller sees the error on awaiting
    // the task.
    if (!path)
        throw ApiException(QStringLiteral("bad_request"), QStringLiteral("This entry has no id, so it cannot be removed."));
    auto request = m_api->del(*path);
    co_await std::move(request);
}

QCoro::Task<JsonValue> CalendarService::workMonth(QDate month) const
{
    auto reading = monthRecord(m_api, QStringLiteral("/work/month"), month);
    co_return co_await std::move(reading);
}

bool CalendarService::canAddress(const JsonValue &id) { return Api::idPath(QString(), id).has_value(); }

namespace CalendarDay {

Mark entryMark(const JsonValue &day)
{
    const QList<JsonValue> items = Json::list(day, "items");
    // The order of the entries in the list does not matter: [event, holiday] is still a holiday.
    if (hasKind(items, "holiday"))
        return Mark::holiday;
    if (hasKind(items, "working_day"))
        return Mark::workingDay;
    if (hasKind(items, "event"))
        return Mark::event;
    return Mark::none;
}

Mark ownMark(const JsonValue &day)
{
    const QList<JsonValue> items = Json::list(day, "items");
    const JsonValue *attendance = Json::mapOrNull(day, "attendance");
    // The status is also empty when there is no attendance, so the tests below look at the pointer
    // to tell the two apart. On a holiday, "leave" gives holiday but "half_day" gives partial.
    const QString status = attendance ? Json::s(*attendance, "status") : QString();
    // A holiday is the whole company's: a leave spanning it does not hide its dot (an absence
    // shows the same colour); only a day worked on it shows the work instead.
    if (hasKind(items, "holiday") && (!attendance || status == QLatin1String("leave")))
        return Mark::holiday;
    // Once there is an attendance record it alone decides: "present" on a day with an event shows
    // present, and a status not listed here gives none without falling back to the event.
    if (attendance) {
        if (status == QLatin1String("present"))
            return Mark::present;
        if (status == QLatin1String("half_day") || status == QLatin1String("short_day"))
            return Mark::partial;
        if (status == QLatin1String("absent"))
            return Mark::absent;
        if (status == QLatin1String("leave"))
            return Mark::leave;
        if (status == QLatin1String("checked_in"))
            return Mark::checkedIn;
        return Mark::none;
    }
    return hasKind(items, "event") ? Mark::event : Mark::none;
}

QString kindText(const JsonValue &item) { return Json::s(item, "kind").replace(QLatin1Char('_'), QLatin1Char(' ')); }

QString today() { return Fmt::ymd(Fmt::nowIst()); }

} // namespace CalendarDay
