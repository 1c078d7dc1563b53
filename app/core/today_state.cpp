#include "core/today_state.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/day_records.h"
#include "core/live_location.h"
#include "core/services/services.h"
#include "core/tasks.h"

namespace {
const JsonValue kEmpty = JsonValue::object();
}

TodayState::TodayState(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx) {}

QDateTime TodayState::now() const { return Clock::instance().nowUtc().addMSecs(m_clockOffsetMs); }

const JsonValue *TodayState::attendance() const { return m_today ? TodayMap::attendance(*m_today) : nullptr; }
const JsonValue &TodayState::extra() const { return m_today ? TodayMap::extra(*m_today) : kEmpty; }
const JsonValue *TodayState::extraOpen() const { return m_today ? TodayMap::extraOpen(*m_today) : nullptr; }
bool TodayState::officeRunning() const { return DayRecord::isRunning(attendance()); }
const JsonValue *TodayState::session() const { return m_today ? TodayMap::session(*m_today) : nullptr; }
bool TodayState::sessionIsExtra() const { return m_today && TodayMap::sessionIsExtra(*m_today); }
bool TodayState::isReport() const { return m_today && TodayMap::isReport(*m_today); }
bool TodayState::locationOn() const { return m_today && TodayMap::locationCheck(*m_today); }
const JsonValue &TodayState::officeRules() const { return m_today ? TodayMap::location(*m_today) : kEmpty; }
bool TodayState::pcAtOffice() const { return m_today && TodayMap::pcAtOffice(*m_today); }
bool TodayState::hasCheckIn() const { return DayRecord::hasCheckIn(attendance()); }
qint64 TodayState::workedSeconds() const { return DayRecord::workedSeconds(attendance(), now()); }
qint64 TodayState::extraSeconds() const { return ExtraSession::seconds(extraOpen(), now()); }
int TodayState::maxFiles() const { return m_today ? TodayMap::maxFiles(*m_today) : 10; }
std::optional<QString> TodayState::sessionKey() const { return m_today ? TodayMap::sessionKey(*m_today) : std::nullopt; }
bool TodayState::showOfficeCard() const { return m_today && TodayMap::showOfficeCard(*m_today); }
bool TodayState::showExtraCard() const { return m_today && TodayMap::showExtraCard(*m_today); }
bool TodayState::showNotComing() const { return m_today && TodayMap::showNotComing(*m_today); }

JsonValue TodayState::banners() const
{
    JsonValue items = JsonValue::array();
    if (!m_today)
        return items;
    for (const JsonValue &item : TodayMap::calendarItems(*m_today))
        items.push_back(item);
    if (items.empty() && DayRecords::is(*m_today, "day_type", "weekly_off"))
        items.push_back({{"kind", "off"},
                         {"title", "Weekly off"},
                         {"description", "Enjoy your day. You can still check in if you are working."}});
    return items;
}

QCoro::Task<JsonValue> TodayState::fetch()
{
    m_loadStartGeneration = m_writeGeneration;
    const auto self = watch(this);
    const AttendanceService service = m_ctx.services->attendance;
    co_await m_ctx.officeNetwork()->refresh(false);
    if (!alive(self))
        co_return JsonValue();
    auto request = service.today();
    co_return co_await std::move(request);
}

bool TodayState::apply(const JsonValue &day)
{
    if (m_loadStartGeneration != m_writeGeneration)
        return false;
    const std::optional<QDateTime> serverNow = TodayMap::serverNow(day);
    m_today = day;
    if (serverNow)
        m_clockOffsetMs = Clock::instance().nowUtc().msecsTo(*serverNow);
    emit loaded();
    emit changed();
    startDetached(m_ctx.liveLocation->sync(*m_ctx.api, *m_today), QStringLiteral("Live location: "));
    return true;
}

void TodayState::wrote() { ++m_writeGeneration; }

void TodayState::setAttendance(JsonValue attendance)
{
    if (m_today) {
        TodayMap::setAttendance(*m_today, std::move(attendance));
        wrote();
        emit changed();
    }
    startDetached(m_ctx.tracker()->sync(false), QStringLiteral("Activity sync: "));
    if (m_today)
        startDetached(m_ctx.liveLocation->sync(*m_ctx.api, *m_today), QStringLiteral("Live location: "));
}

void TodayState::setSession(JsonValue session)
{
    if (!sessionIsExtra()) {
        setAttendance(std::move(session));
        return;
    }
    if (m_today) {
        TodayMap::setExtraOpen(*m_today, std::move(session));
        wrote();
        emit changed();
    }
}

void TodayState::setExtra(JsonValue extra)
{
    if (!m_today)
        return;
    (*m_today)["extra"] = std::move(extra);
    wrote();
    emit changed();
}

void TodayState::setToday(JsonValue today)
{
    m_today = today.is_object() ? std::move(today) : JsonValue::object();
    wrote();
    emit changed();
}

void TodayState::setSaved(bool extraSession, JsonValue record)
{
    if (!m_today)
        return;
    if (extraSession)
        TodayMap::setExtraOpen(*m_today, std::move(record));
    else
        (*m_today)["attendance"] = std::move(record);
    wrote();
    emit changed();
}
