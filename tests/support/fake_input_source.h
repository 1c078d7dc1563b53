#pragma once
// An input source that reports what the test sets: the pointer (position, buttons, or a
// failed read) and the last-input tick (or a failed read), counting the reads.
#include "desktop/input_probe.h"

#include <cstdint>

class FakeInputSource : public InputProbeSource {
public:
    platform::PointerReading nextPointer{true, 0, 0, 0};
    platform::IdleReading nextIdle{true, 0, 0};
    int pointerReads = 0;
    int idleReads = 0;

    platform::PointerReading pointer() override
    {
        ++pointerReads;
        return nextPointer;
    }
    platform::IdleReading idle() override
    {
        ++idleReads;
        return nextIdle;
    }

    void moveTo(int x, int y) { nextPointer.ok = true; nextPointer.x = x; nextPointer.y = y; }
    // New input registered by the system.
    void input() { ++nextIdle.lastInputTick; }
};
