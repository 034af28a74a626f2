// Watches the main loop from a thread of its own: when the loop has not
// turned for a set time, the watchdog writes a hang report (writeHangReport)
// and keeps watching; the next report needs the loop to turn again first.
// One watchdog per process: start and stop it from the main thread; the main
// loop calls noteMainLoopTurn (from any thread, it only counts).
#pragma once

namespace platform {

/// The watchdog's time: the "VXR_HANG_SECONDS" environment variable when it
/// holds a positive number, else 10 s.
double hangWatchdogSeconds();

/// Starts watching, the loop counting as having just turned; false when
/// `seconds` is not positive or the watchdog already runs.
bool startHangWatchdog(double seconds);

/// Stops the watchdog and waits for its thread; nothing when it does not run.
void stopHangWatchdog();

/// Tells the watchdog the main loop has turned.
void noteMainLoopTurn();

/// How many hang reports the watchdog has written in this process.
int hangReportsWritten();

}  // namespace platform
