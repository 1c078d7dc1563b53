#include <QtTest>

#include "desktop/input_probe.h"
#include "support/fake_input_source.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace {

// One call into the probe, with what the source reports for it. A sample step also carries
// the answer it must give.
struct Step {
    enum Op { poll, sample, reset } op = poll;
    platform::PointerReading pointer{true, 0, 0, 0};
    platform::IdleReading idle{true, 0, 0};
    InputProbe::Sample expected;
};

platform::PointerReading at(int x, int y, unsigned buttons = 0) { return {true, x, y, buttons}; }
// A failed read: whatever the fields say must not count.
const platform::PointerReading kNoPointer{false, 555, 555, 0};

platform::IdleReading tick(std::uint32_t t) { return {true, t, 0}; }
const platform::IdleReading kNoIdle{false, 777, 0};

Step poll(platform::PointerReading p) { return {Step::poll, p, {}, {}}; }
Step sample(platform::PointerReading p, platform::IdleReading i, bool input, bool mouse)
{
    return {Step::sample, p, i, {input, mouse}};
}
Step reset() { return {Step::reset, {}, {}, {}}; }

// A source whose readings are a round trip away, as on X11: each reading answers with the
// state at the last request, and a reading with no request open has to wait for its answer.
class AskAheadSource : public InputProbeSource {
public:
    platform::PointerReading world{true, 10, 10, 0};
    std::uint32_t worldTick = 1;
    int waits = 0;

    void request() override
    {
        m_asked = world;
        m_askedTick = worldTick;
        m_pointerOpen = m_idleOpen = true;
    }
    platform::PointerReading pointer() override
    {
        if (!std::exchange(m_pointerOpen, false)) {
            ++waits;
            return world;
        }
        return m_asked;
    }
    platform::IdleReading idle() override
    {
        if (!std::exchange(m_idleOpen, false)) {
            ++waits;
            return {true, worldTick, 0};
        }
        return {true, m_askedTick, 0};
    }

private:
    platform::PointerReading m_asked;
    std::uint32_t m_askedTick = 0;
    bool m_pointerOpen = false;
    bool m_idleOpen = false;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class InputProbeTest : public QObject {
    Q_OBJECT
private slots:
    void samples_data();
    void samples();
    void readsWhatItAskedOnePollBefore();
};

void InputProbeTest::samples_data()
{
    QTest::addColumn<QList<Step>>("steps");
    const auto still = at(10, 10);

    QTest::newRow("first sample after reset only takes the baseline")
        << QList<Step>{sample(still, tick(100), false, false), sample(still, tick(101), true, false),
                       reset(), sample(still, tick(200), false, false), sample(still, tick(200), false, false)};
    QTest::newRow("cursor moved between polls")
        << QList<Step>{sample(still, tick(5), false, false), poll(at(12, 10)), sample(at(12, 10), tick(6), true, true)};
    QTest::newRow("cursor moved on the sample's own poll")
        << QList<Step>{sample(still, tick(5), false, false), sample(at(10, 11), tick(6), true, true)};
    QTest::newRow("typing with the cursor still")
        << QList<Step>{sample(still, tick(5), false, false), poll(still), poll(still), sample(still, tick(9), true, false)};
    QTest::newRow("movement without new input counts nothing and is forgotten")
        << QList<Step>{sample(still, tick(5), false, false), poll(at(40, 40)), sample(at(40, 40), tick(5), false, false),
                       sample(at(40, 40), tick(6), true, false)};
    QTest::newRow("left button held, cursor still")
        << QList<Step>{sample(still, tick(5), false, false), poll(at(10, 10, platform::LeftButton)),
                       poll(at(10, 10, platform::LeftButton)), sample(at(10, 10, platform::LeftButton), tick(6), true, true)};
    QTest::newRow("right button down at one poll")
        << QList<Step>{sample(still, tick(5), false, false), poll(at(10, 10, platform::RightButton)), poll(still),
                       sample(still, tick(6), true, true)};
    QTest::newRow("middle button held without new input")
        << QList<Step>{sample(still, tick(5), false, false), sample(at(10, 10, platform::MiddleButton), tick(5), false, false)};
    QTest::newRow("failed pointer read keeps the last position")
        << QList<Step>{sample(still, tick(5), false, false), poll(kNoPointer), sample(still, tick(6), true, false),
                       poll(kNoPointer), sample(at(11, 10), tick(7), true, true)};
    QTest::newRow("pointer resting at x = -1 is no known position")
        << QList<Step>{sample(at(-1, 5), tick(5), false, false), poll(at(3, 5)), sample(at(3, 5), tick(6), true, false),
                       sample(at(4, 5), tick(7), true, true)};
    QTest::newRow("failed idle read counts no input and keeps the baseline")
        << QList<Step>{sample(still, tick(5), false, false), poll(at(30, 30)), sample(at(30, 30), kNoIdle, false, false),
                       sample(at(30, 30), tick(5), false, false), sample(at(30, 30), tick(6), true, false)};
    QTest::newRow("failed idle read before any baseline")
        << QList<Step>{sample(still, kNoIdle, false, false), sample(still, tick(8), false, false),
                       sample(still, tick(9), true, false)};
    QTest::newRow("the tick wraps past 2^32")
        << QList<Step>{sample(still, tick(0xFFFFFFFEu), false, false), sample(still, tick(0xFFFFFFFFu), true, false),
                       sample(still, tick(0xFFFFFFFFu), false, false), sample(still, tick(0), true, false)};
    QTest::newRow("a baseline tick of 0xFFFFFFFF is a real baseline")
        << QList<Step>{sample(still, tick(0xFFFFFFFFu), false, false), sample(still, tick(0), true, false)};
    QTest::newRow("reset forgets the mouse seen before it")
        << QList<Step>{sample(still, tick(5), false, false), poll(at(50, 50)), reset(),
                       sample(at(50, 50), tick(6), false, false), sample(at(50, 50), tick(7), true, false)};
}

void InputProbeTest::samples()
{
    QFETCH(QList<Step>, steps);
    FakeInputSource source;
    InputProbe probe(source);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        source.nextPointer = step.pointer;
        source.nextIdle = step.idle;
        switch (step.op) {
        case Step::poll:
            probe.poll();
            break;
        case Step::reset:
            probe.reset();
            break;
        case Step::sample: {
            const InputProbe::Sample got = probe.sample();
            if (!(got == step.expected)) {
                QFAIL(qPrintable(QStringLiteral("step %1: got (%2, %3), expected (%4, %5)")
                                     .arg(i).arg(got.input).arg(got.mouse)
                                     .arg(step.expected.input).arg(step.expected.mouse)));
            }
            break;
        }
        }
    }
}

void InputProbeTest::readsWhatItAskedOnePollBefore()
{
    // Three seconds of four polls (the fourth a sample). Input that comes after a poll's
    // request is read at the poll after it, so a second's boundary moves one poll earlier
    // and nothing counts twice or goes missing.
    AskAheadSource source;
    InputProbe probe(source);
    probe.reset();
    QList<InputProbe::Sample> samples;
    for (int tick = 1; tick <= 12; ++tick) {
        if (tick == 6) { // between the second's first and second polls: the mouse moved
            source.world.x = 20;
            ++source.worldTick;
        }
        if (tick == 8) { // just before the second's sample: a key, read in the next second
            ++source.worldTick;
        }
        if (tick % 4 == 0)
            samples << probe.sample();
        else
            probe.poll();
    }
    const QList<InputProbe::Sample> expected{{false, false}, {true, true}, {true, false}};
    QCOMPARE(samples, expected);
    // Only the very first reading found no answer waiting.
    QCOMPARE(source.waits, 1);
}

QTEST_GUILESS_MAIN(InputProbeTest)
#include "test_input_probe.moc"
