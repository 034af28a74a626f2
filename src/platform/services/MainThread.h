// Running work on the main thread, where the application loop and every
// window live. Thread-safe.
#pragma once

#include <functional>

namespace platform {

/// Whether the caller is the main thread (the one that made the toolkit, or
/// the process's first thread without one).
bool isMainThread();

/// Runs `work` on the main thread and waits for it. On the main thread it runs
/// at once; from another thread it is queued to the main thread's event loop,
/// which must be running (or processing events) for the call to return.
void runOnMainThreadSync(const std::function<void()>& work);

/// Queues `work` to the main thread's event loop and returns at once; on the
/// main thread too, it runs later, when events are next handled. Without a
/// toolkit it runs at once.
void runOnMainThreadAsync(std::function<void()> work);

/// Handles the main thread's pending events (work queued from other threads
/// among them) and returns; for loops that wait without the application loop.
void processMainThreadEvents();

}  // namespace platform
