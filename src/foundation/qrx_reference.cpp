#include "foundation/qrx_reference.h"

namespace QRX {

bool qrx_reference::_is_final_renderer = false;

void qrx_reference::increment() const {
    if (_is_final_renderer) return;
    _count.fetch_add(1, std::memory_order_relaxed);
}

void qrx_reference::decrement() const {
    if (_is_final_renderer) return;
    // acq_rel: every owner's last writes happen before the deletion.
    if (_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace QRX
