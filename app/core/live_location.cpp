#include "core/live_location.h"

#include "core/json.h"

#include <algorithm>
#include <cmath>


LiveLocation::LiveLocation(QObject *parent) : QObject(parent) {}

std::optional<std::chrono::minutes> LiveLocation::wantedInterval(const JsonValue &day)
{
    const JsonValue *live = Json::mapOrNull(day, "live_location");
    if (!live)
        return std::nullopt;
    const auto sharing = live->find("sharing");
    if (sharing == live->end() || !sharing->is_boolean() || !sharing->get<bool>())
        return std::nullopt;
    double minutes = 5;
    const auto given = live->find("interval_minutes");
    if (given != live->end() && given->is_number())
        minutes = std::trunc(given->get<double>());
    // Bounded as a real first: a huge or negative number must not overflow the conversion.
    return std::chrono::minutes(qint64(std::clamp(minutes, 2.0, 60.0)));
}

QCoro::Task<> LiveLocation::sync(Api &api, JsonValue day)
{
    if (const auto interval = wantedInterval(day)) {
        co_await start(api, *interval);
        co_return;
    }
    setProblem(std::nullopt);
    co_await stop();
}

QCoro::Task<> LiveLocation::start(Api &, std::chrono::minutes, bool)
{
    // Nothing is ever shared from a computer.
    co_return;
}

QCoro::Task<> LiveLocation::stop()
{
    // There is never a position stream to cancel on the desktop.
    co_return;
}

void LiveLocation::setProblem(std::optional<SharingProblem> problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}
