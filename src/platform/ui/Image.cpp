#include "platform/ui/Image.h"

#include <QImage>
#include <QString>

#include <map>

#include "platform/Bundle.h"
#include "platform/ui/QtBridge.h"

namespace platform {

namespace {

std::map<std::string, std::shared_ptr<Image>, std::less<>>& registry() {
    // Kept for the process, like the images the application registers.
    static auto* images = new std::map<std::string, std::shared_ptr<Image>, std::less<>>;
    return *images;
}

}  // namespace

Image::Image(PixelImage pixels)
    : mSize{static_cast<double>(pixels.width), static_cast<double>(pixels.height)},
      mPixels(std::move(pixels)) {}

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
    if (path.empty()) return nullptr;
    // Qt refuses images beyond its allocation limit, so a hostile file
    // cannot make it allocate without bound.
    QImage image(QString::fromStdString(path));
    if (image.isNull()) return nullptr;
    return std::make_shared<Image>(qt::toPixelImage(image));
}

std::shared_ptr<Image> Image::named(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& images = registry();
    if (auto it = images.find(name); it != images.end()) return it->second;
    // A name is a file name among the resources, never a path elsewhere.
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
        name == "." || name == "..")
        return nullptr;
    const Bundle& bundle = Bundle::main();
    std::string path = bundle.pathForResource(name, {});
    for (const char* type : {"png", "tiff", "tif", "jpg", "jpeg", "gif", "bmp"}) {
        if (!path.empty()) break;
        path = bundle.pathForResource(name, type);
    }
    std::shared_ptr<Image> image = fromFile(path);
    if (image) setNamed(name, image);
    return image;
}

void Image::setNamed(std::string_view name, std::shared_ptr<Image> image) {
    if (name.empty()) return;
    auto& images = registry();
    if (!image) {
        if (auto it = images.find(name); it != images.end()) images.erase(it);
        return;
    }
    image->mName = std::string(name);
    images[std::string(name)] = std::move(image);
}

}  // namespace platform
