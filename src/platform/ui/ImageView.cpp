#include "platform/ui/ImageView.h"

#include <algorithm>

namespace platform {

void ImageView::setImage(std::shared_ptr<Image> image) {
    mImage = std::move(image);
    setNeedsDisplay(true);
}

void ImageView::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx || !mImage) return;
    const PixelImage& pixels = mImage->pixels();
    if (pixels.width <= 0 || pixels.height <= 0) return;
    const Rect b = bounds();
    const double scale = std::min(b.width() / pixels.width, b.height() / pixels.height);
    const double w = pixels.width * scale;
    const double h = pixels.height * scale;
    ctx->drawImage(pixels, Rect((b.width() - w) * 0.5, (b.height() - h) * 0.5, w, h));
}

}  // namespace platform
