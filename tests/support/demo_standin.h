#pragma once
// For suites that link the stand-in: one in this process on a free port of 127.0.0.1, its
// clock held at `now`, with the demo company shared across the suite, and its web API called
// as the demo administrator.
#include "standin_service.h"
#include "support/shared_demo.h"
#include "support/standin_calls.h"

#include <QDateTime>
#include <memory>

class DemoStandin {
public:
    explicit DemoStandin(const QDateTime &now) : m_service(config(now)) {}

    // Builds the data and listens; the reason when it cannot, else empty.
    QString start()
    {
        QString error;
        if (!m_service.loadOrCreate(&error) || !m_service.listen(0, &error))
            return error.isEmpty() ? QStringLiteral("the stand-in did not start") : error;
        return {};
    }

    // Its state before the first call, for a suite that adds records of its own.
    StandinState &state() { return m_service.state(); }

    // The administrator's calls; the sign-in happens on first use.
    StandinCalls &api()
    {
        if (!m_api)
            m_api = std::make_unique<StandinCalls>(m_service.apiUrl());
        return *m_api;
    }

private:
    static StandinConfig config(const QDateTime &now)
    {
        StandinConfig c;
        c.clock = [now] { return now; };
        c.demo = &sharedDemo;
        return c;
    }

    StandinService m_service;
    std::unique_ptr<StandinCalls> m_api;
};
