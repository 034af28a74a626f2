// A view that shows an image scaled to fit its bounds, keeping the image's
// shape, centred. The image is shared. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

/// A view that shows an image scaled to fit its bounds, keeping the image's
/// shape, centred. The image is shared, not copied. Main thread only.
class ImageView : public View {
public:
    /// Made like a View: a view with `frame`, without an image.
    using View::View;

    /// The image shown; null unless set.
    const std::shared_ptr<Image>& image() const { return mImage; }
    /// Shows `image` (null for none) and marks the view for drawing.
    void setImage(std::shared_ptr<Image> image);

    /// Draws the image's pixels scaled to fit the bounds (up or down),
    /// centred. Nothing without an image with pixels or a current graphics
    /// context.
    void drawRect(const Rect& dirtyRect) override;

private:
    std::shared_ptr<Image> mImage;
};

}  // namespace platform
