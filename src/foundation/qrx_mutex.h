// The small lock of the image foundation library: one recursive POSIX mutex.
// The thread that holds it may lock it again and must unlock it as often.
// Shared between threads by design; not copyable.
#pragma once

#include <pthread.h>

namespace QRX {

/// One recursive POSIX mutex. The thread that holds it may lock it again and
/// must unlock it as often. Shared between threads by design; not copyable.
class mutex {
public:
    /// Creates the mutex; a failure is not reported (later calls then fail).
    mutex();
    /// Destroys the mutex, which must not be held.
    virtual ~mutex();
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;

    /// Lock (waiting without limit) or unlock once. Each returns the POSIX
    /// result: 0 on success, an error number otherwise.
    ///@{
    int lock();
    int unlock();
    ///@}

private:
    pthread_mutex_t _mutex;
};

}  // namespace QRX
