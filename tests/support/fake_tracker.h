#pragma once
#include "core/app_context.h"

#include <QCoro/QCoroTask>
#include <QStringList>

// The activity tracker as the screens and the gate see it: it only records what it was asked.
class FakeTracker : public ActivityTracking {
public:
    QCoro::Task<> start(qint64 userId) override
    {
        calls << QStringLiteral("start %1").arg(userId);
        co_return;
    }
    QCoro::Task<> stop() override
    {
        calls << QStringLiteral("stop");
        co_return;
    }
    QCoro::Task<> sync(bool) override
    {
        ++syncs;
        co_return;
    }

    QStringList calls; // "start 7", "stop", in the order asked
    int syncs = 0;
};
