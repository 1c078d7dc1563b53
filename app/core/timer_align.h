#pragma once
class QTimer;

// Starts a repeating timer, then moves its phase to the next whole multiple of its interval
// on the monotonic clock Qt's timers run on. Timers whose intervals divide one another then
// fall due together and wake the thread once, where each on its own phase would wake it
// apart. The first timeout comes one to two intervals after the call; the timer is active
// all along. A timer stopped or restarted meanwhile is restarted at that multiple if it is
// active then.
void startAligned(QTimer *timer);
