// A view that shows an image scaled to fit its bounds, keeping the image's
// shape, centred. The image is shared. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

class ImageView : public View {
public:
    using View::View;

    const std::shared_ptr<Image>& image() const { return mImage; }
    void setImage(std::shared_ptr<Image> image);

    void drawRect(const Rect& dirtyRect) override;

private:
    std::shared_ptr<Image> mImage;
};

}  // namespace platform
