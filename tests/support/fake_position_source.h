#pragma once
#include "core/app_context.h"
#include "context_setup.h"
#include "core/location.h"

#include <chrono>
#include <memory>

// Stands in for the system's positioning service: every reading through sources() (or through
// the context it was put on) gets a source that answers `reading` at once (or no source, with
// `present` false; one that says location is off, with `servicesOn` false) and is counted.
class FakePositioning {
public:
    struct State {
        bool present = true;
        bool servicesOn = true;
        PositionReading reading;
        int sourcesMade = 0;
        int requests = 0;
        std::chrono::milliseconds lastLimit{0};
    };

    FakePositioning() : m_state(std::make_shared<State>()) {}
    // Serves every reading through `ctx` while it lives.
    explicit FakePositioning(AppContext &ctx) : FakePositioning()
    {
        m_ctx = &ctx;
        ContextSetup(ctx).setLocationSources(sources());
    }
    ~FakePositioning()
    {
        if (m_ctx)
            ContextSetup(*m_ctx).setLocationSources(nullptr);
    }
    FakePositioning(const FakePositioning &) = delete;
    FakePositioning &operator=(const FakePositioning &) = delete;

    State *operator->() const { return m_state.get(); }

    static PositionReading fix(double lat, double lng, std::optional<double> accuracy = std::nullopt)
    {
        PositionReading r;
        r.info.setCoordinate(QGeoCoordinate(lat, lng));
        r.info.setTimestamp(QDateTime::currentDateTimeUtc());
        if (accuracy)
            r.info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, *accuracy);
        return r;
    }
    static PositionReading error(QGeoPositionInfoSource::Error e) { return {e, {}}; }

    std::function<std::unique_ptr<PositionSource>()> sources() const
    {
        return [state = m_state]() -> std::unique_ptr<PositionSource> {
            if (!state->present)
                return nullptr;
            ++state->sourcesMade;
            return std::make_unique<Source>(state);
        };
    }

private:
    class Source : public PositionSource {
    public:
        explicit Source(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        QCoro::Task<PositionReading> requestFix(std::chrono::milliseconds limit) override
        {
            ++m_state->requests;
            m_state->lastLimit = limit;
            // A copy: QCoro 0.8 moves from an lvalue handed to co_return.
            co_return PositionReading(m_state->reading);
        }
        bool servicesEnabled() const override { return m_state->servicesOn; }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state;
    AppContext *m_ctx = nullptr;
};
