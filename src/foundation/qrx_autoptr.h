// Owning pointer over a counted object (T derives from qrx_reference): holds one
// count on the object it points to and gives it back when it lets go. One pointer
// is not for concurrent use; pointers on different threads may share an object.
#pragma once

#include "foundation/qrx_reference.h"

namespace QRX {

template <class T>
class qrx_autoptr {
public:
    explicit qrx_autoptr(T* p = nullptr) { set(p); }
    qrx_autoptr(const qrx_autoptr& other) { set(other._ptr); }
    qrx_autoptr& operator=(const qrx_autoptr& other) {
        set(other._ptr);
        return *this;
    }
    virtual ~qrx_autoptr() { set(nullptr); }

    // Counts the new object before letting go of the old one, so setting the
    // pointer already held is safe.
    void set(T* p) {
        if (p) p->increment();
        T* previous = _ptr;
        _ptr = p;
        if (previous) previous->decrement();
    }

    // The held object; the pointer must not be null.
    T& operator*() const { return *_ptr; }
    T* operator->() const { return _ptr; }
    T* get() const { return _ptr; }

private:
    T* _ptr = nullptr;
};

}  // namespace QRX
