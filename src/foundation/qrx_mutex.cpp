#include "foundation/qrx_mutex.h"

namespace QRX {

mutex::mutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

mutex::~mutex() {
    pthread_mutex_destroy(&_mutex);
}

int mutex::lock() {
    return pthread_mutex_lock(&_mutex);
}

int mutex::unlock() {
    return pthread_mutex_unlock(&_mutex);
}

}  // namespace QRX
