#include "desktop/activity_script.h"

#ifdef QV_ACTIVITY_SCRIPT_SEAM

#include "core/api.h"
#include "desktop/activity_tracker.h"
#include "desktop/input_probe.h"

#include <QFile>
#include <memory>

namespace {

// Mouse and keyboard in a fixed pattern, so that the minutes' counts differ from one another.
class ScriptedInput : public InputProbeSource {
public:
    platform::PointerReading pointer() override
    {
        ++m_reads;
        if (m_reads % 7 < 3)
            m_x = (m_x + 1) % 1000;
        return {true, m_x, 100, 0};
    }
    platform::IdleReading idle() override
    {
        if (m_reads % 11 < 4)
            ++m_tick;
        return {true, m_tick, 0};
    }

private:
    int m_reads = 0;
    int m_x = 0;
    std::uint32_t m_tick = 0;
};

} // namespace

ActivityTracker *scriptedActivityTracker(Api &api, Preferences &prefs)
{
    const QString path = qEnvironmentVariable("QV_ACTIVITY_SCRIPT");
    if (path.isEmpty())
        return nullptr;
    auto record = std::make_shared<QFile>(path);
    // Unbuffered: each line reaches the file in one write, so a kill cuts none.
    if (!record->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        qFatal("QV_ACTIVITY_SCRIPT: cannot open %s", qPrintable(path));
    using namespace std::chrono_literals;
    auto *tracker = new ActivityTracker(api, prefs, std::make_unique<ScriptedInput>(), &api);
    tracker->setPeriods({25ms, 300ms});
    tracker->onMinuteClosed = [record, tracker](const JsonValue &sample, bool stored) {
        const QString key = tracker->queueKey();
        const QString user = key.mid(int(qstrlen(ActivityTracker::kQueueKeyPrefix)));
        const JsonValue line{{"user_id", user.toLongLong()}, {"stored", stored}, {"sample", sample}};
        record->write(QByteArray::fromStdString(line.dump() + '\n'));
    };
    return tracker;
}

#else

ActivityTracker *scriptedActivityTracker(Api &, Preferences &) { return nullptr; }

#endif
