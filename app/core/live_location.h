#pragma once
#include "core/json_value.h"

#include <QObject>
#include <QCoro/QCoroTask>
#include <chrono>
#include <optional>

class Api;

// Why live sharing cannot run. Only a phone's sharing can fail; the desktop never sets one.
enum class SharingProblem {
    servicesOff,
    permissionDenied,
    backgroundDenied,
};

// Follows the day's live-sharing settings. This client runs on computers only, where sharing
// is inert: start() does nothing, so no position is ever shared; sync() and stop() only
// clear state.
class LiveLocation : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kDefaultInterval{5};

    explicit LiveLocation(QObject *parent = nullptr);

    std::chrono::seconds interval() const { return m_interval; }
    std::optional<SharingProblem> problem() const { return m_problem; }

    // The sharing interval a day asks for, or none when it asks for no sharing: its
    // `live_location` record with `sharing` true, `interval_minutes` (whole part of a number,
    // else 5) kept within 2 .. 60.
    static std::optional<std::chrono::minutes> wantedInterval(const JsonValue &day);

    // `day` is the map of GET /today, or null.
    QCoro::Task<> sync(Api &api, JsonValue day);
    QCoro::Task<> start(Api &api, std::chrono::minutes interval, bool ask = false);
    QCoro::Task<> stop();

signals:
    void problemChanged();

private:
    void setProblem(std::optional<SharingProblem> problem);

    std::chrono::seconds m_interval{kDefaultInterval};
    std::optional<SharingProblem> m_problem;
};
