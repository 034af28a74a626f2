// A layer that holds a view's drawing: its contents scale, the number of
// pixels per point of its backing store. Main thread only.
#pragma once

#include "platform/ui/Object.h"

namespace platform {

class Layer : public Object {
public:
    double contentsScale() const { return mContentsScale; }
    // Notifies observers of "contentsScale".
    void setContentsScale(double scale) {
        mContentsScale = scale;
        didChangeValueForKey("contentsScale");
    }

private:
    double mContentsScale = 1.0;
};

}  // namespace platform
