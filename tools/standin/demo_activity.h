#pragma once
// Desktop activity for the demo: a few recent days of tracked stretches for whoever the state
// holds, kept compact (stretches, not minutes), so the data file and the start stay small.
#include "standin_state.h"

#include <QDateTime>

namespace DemoActivity {

// Days looked back over, today included.
inline constexpr int kDays = 14;

// Adds one record to the state's "activity_demo" list per checked-in day of the last kDays:
// {user_id, date, device_id, device_name, spans: [[from minute, to minute, input %], ...]},
// minutes of the India day, `to` exclusive; an input of 0 is a stretch without any input.
void add(StandinState &state, const QDateTime &nowUtc);

} // namespace DemoActivity
