#pragma once
#include <QTest>
#include <chrono>

// Waits that show something does not happen: no request goes out, a late reply changes
// nothing, a timer does not fire again. The test server and the fakes answer within a few
// turns of the event loop, so the watch is short; the bound lives here alone.
namespace Settle {

inline constexpr std::chrono::milliseconds kQuiet{50};

inline void nothingMore() { QTest::qWait(int(kQuiet.count())); }

// The same past a timer of the code under test (a quiet period, a tick): whatever it would
// start has had its chance.
inline void nothingMoreAfter(std::chrono::milliseconds timer) { QTest::qWait(int((timer + kQuiet).count())); }

} // namespace Settle
