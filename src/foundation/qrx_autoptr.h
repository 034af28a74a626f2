// Owning pointer over a counted object (T derives from qrx_reference): holds one
// count on the object it points to and gives it back when it lets go. One pointer
// is not for concurrent use; pointers on different threads may share an object.
#pragma once

#include "foundation/qrx_reference.h"

namespace QRX {

/// An owning pointer over a counted object (`T` derives from
/// qrx_reference): holds one count on the object it points to and gives it
/// back when it lets go, which deletes the object when that was the last
/// count. One pointer is not for concurrent use; pointers on different
/// threads may share an object.
template <class T>
class qrx_autoptr {
public:
    /// Holds `p` (may be null), counting it.
    explicit qrx_autoptr(T* p = nullptr) { set(p); }
    /// Holds the object of `other` too.
    qrx_autoptr(const qrx_autoptr& other) { set(other._ptr); }
    /// Lets go of the held object and holds the one of `other`.
    qrx_autoptr& operator=(const qrx_autoptr& other) {
        set(other._ptr);
        return *this;
    }
    /// Lets go of the held object.
    virtual ~qrx_autoptr() { set(nullptr); }

    /// Holds `p` (may be null) in place of the held object. Counts the new
    /// object before letting go of the old one, so setting the pointer
    /// already held is safe.
    void set(T* p) {
        if (p) p->increment();
        T* previous = _ptr;
        _ptr = p;
        if (previous) previous->decrement();
    }

    /// The held object; the pointer must not be null.
    T& operator*() const { return *_ptr; }
    /// The held object, for member access; the pointer must not be null.
    T* operator->() const { return _ptr; }
    /// The held object, or null; the count stays with this pointer.
    T* get() const { return _ptr; }

private:
    T* _ptr = nullptr;
};

}  // namespace QRX
