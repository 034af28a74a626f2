// The small lock of the image foundation library: one recursive POSIX mutex.
// The thread that holds it may lock it again and must unlock it as often.
// Shared between threads by design; not copyable.
#pragma once

#include <pthread.h>

namespace QRX {

class mutex {
public:
    mutex();
    virtual ~mutex();
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;

    // Each returns the POSIX result: 0 on success, an error number otherwise.
    int lock();
    int unlock();

private:
    pthread_mutex_t _mutex;
};

}  // namespace QRX
