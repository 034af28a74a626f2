// A layer that holds a view's drawing: its contents scale, the number of
// pixels per point of its backing store. Main thread only.
#pragma once

#include "platform/ui/Object.h"

namespace platform {

/// A layer that holds a view's drawing; it knows its contents scale, the
/// number of pixels per point of its backing store (1 unless set). Main
/// thread only.
class Layer : public Object {
public:
    /// Pixels per point of the backing store.
    double contentsScale() const { return mContentsScale; }
    /// Sets the pixels per point and notifies observers of "contentsScale"
    /// (even when the value is unchanged).
    void setContentsScale(double scale) {
        mContentsScale = scale;
        didChangeValueForKey("contentsScale");
    }

private:
    double mContentsScale = 1.0;
};

}  // namespace platform
