#pragma once
// Desktop activity for the demo: a few recent days of tracked stretches for whoever the state
// holds, kept compact (stretches, not minutes), so the data file and the start stay small.
#include "standin_state.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

namespace DemoActivity {

// Days looked back over, today included.
inline constexpr int kDays = 14;

// Adds one record to the state's "activity_demo" list per checked-in day of the last kDays:
// {user_id, date, device_id, device_name, spans: [[from minute, to minute, input %], ...]},
// minutes of the India day, `to` exclusive; an input of 0 is a stretch without any input.
// With `only`, records are made (and made again) just for those people's days from `from` on,
// and the others' records are kept, but none older than kDays.
void add(StandinState &state, const QDateTime &nowUtc);
void add(StandinState &state, const QDateTime &nowUtc, const QSet<int> &only, const QDate &from);

// The most minutes of samples one person gets in one go: a clock that jumped (a computer that
// slept) does not make hours of them at once.
inline constexpr int kCatchUpMinutes = 15;

// The demo's desktop apps at work: every person of `people` who is checked in today and not on
// a break gets the samples their tracker would have sent, one a minute, from the minute after
// their last (`last`, kept by the caller; filled from the store when empty) up to the minute
// before now. Some go quiet for a while (idle), a few never run the app. True when any sample
// was added. The device is the one their activity history shows.
bool keepAlive(StandinState &state, const QList<int> &people, const QDateTime &nowUtc, QHash<int, QDateTime> &last);

} // namespace DemoActivity
