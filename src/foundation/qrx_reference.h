// Intrusive reference counting, the base of every image. A new object starts
// with a count of 0 and is owned by its creator until someone counts it; once
// counted, it is deleted when the count falls from 1 to 0. The count changes
// atomically, so owners on several threads may share one object.
#pragma once

#include <atomic>
#include <cstdint>

namespace QRX {

/// Intrusive reference counting, the base of every image. A new object starts
/// with a count of 0 and is owned by its creator until someone counts it
/// (usually a qrx_autoptr); once counted, it is deleted when the count falls
/// from 1 to 0. The count changes atomically, so owners on several threads
/// may share one object.
class qrx_reference {
public:
    /// An uncounted object.
    qrx_reference() = default;
    /// A copy is a new object: it starts uncounted.
    qrx_reference(const qrx_reference&) {}
    /// Assignment keeps this object's count.
    qrx_reference& operator=(const qrx_reference&) { return *this; }

    /// Add one count; nothing while the final-renderer switch is on.
    virtual void increment() const;
    /// Remove one count and delete the object when it was the last; nothing
    /// while the switch is on.
    virtual void decrement() const;
    virtual ~qrx_reference() = default;

    /// While true, counting is off and no object is deleted through counting.
    /// Set once, before counted objects are shared; never changed while they
    /// are in use. False by default.
    static bool _is_final_renderer;

private:
    mutable std::atomic<int32_t> _count{0};
};

}  // namespace QRX
