#include "image/services/XCImageTool.h"

#include <algorithm>
#include <cstring>

#include "foundation/CChemin.h"
#include "foundation/KvThrow.h"
#include "image/ImageCodecs.h"
#include "image/hdr/qrx_hdrtool.h"

using Korvel::CChemin;
using Korvel::KvThrow;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

std::string Text(const char* text) {
    return text ? text : "";
}

// Whether the codec table reads the file as a picture of this kind.
bool IsKind(const std::string& path, Korvel::CodecKind kind) {
    Korvel::CodecKind found = Korvel::CodecKind::kPicture;
    return !path.empty() && Korvel::ImageCodecs::shared().kindOf(path, found) && found == kind;
}

// A new image of w x h with room for its pixels, or null when they cannot be had.
qrx_image_RGBAn8* NewImage(unsigned width, unsigned height) {
    auto* image = new qrx_image_RGBAn8(width, height);
    if (width != 0 && height != 0 && !image->pixels) {
        delete image;
        return nullptr;
    }
    return image;
}

}  // namespace

XCImageTool* XCImageTool::Create() {
    // Kept for the process, as the application's services are.
    static XCImageTool* tool = new XCImageTool;
    return tool;
}

void XCImageTool::SetRenderingProductFactory(XIRenderingProductFactory* factory) {
    mImageReaderWriter.reset(factory ? factory->MakeImageReaderWriter() : nullptr);
    mMovieReader.reset(factory ? factory->MakeMovieReader() : nullptr);
    mMovieWriter.reset(factory ? factory->MakeMovieWriter() : nullptr);
}

qrx_image_RGBAn8* XCImageTool::LoadImageFromFilePath(const char* path, bool premultiply) {
    KvThrow::IfNULL(mImageReaderWriter.get(),
                    "XCImageTool::LoadImageFromFilePath : no image reader writer");
    return mImageReaderWriter->LoadImageFromFilePath(path, premultiply);
}

qrx_image_RGBAn8* XCImageTool::LoadImageFromBuffer(const char* data, size_t size) {
    KvThrow::IfNULL(mImageReaderWriter.get(),
                    "XCImageTool::LoadImageFromFilePath : no image reader writer");
    return mImageReaderWriter->LoadImageFromBuffer(data, size);
}

bool XCImageTool::SaveImageToFile(const qrx_image_RGBAn8& image, const char* path, EFileType type) {
    KvThrow::IfNULL(mImageReaderWriter.get(),
                    "XCImageTool::SaveImageToFile : no image reader writer");
    return mImageReaderWriter->SaveImageToFile(image, path, type);
}

qrx_image_RGBAn8* XCImageTool::LoadPreviewFromFile(const char* path, int width, int height,
                                                   XIMipMapLoader* loader) {
    KvThrow::IfNULL(mImageReaderWriter.get(),
                    "XCImageTool::LoadPreviewFromFile : no image reader writer");
    const std::string file = Text(path);
    const bool hdr = IsKind(file, Korvel::CodecKind::kHdr);
    if (loader && !hdr) {
        if (const XIObserverImage* observed = loader->GetObserverImageFromPath(file)) {
            qrx_image_RGBAn8* image = Convert(*observed);
            if (image && (static_cast<int>(image->width) != width ||
                          static_cast<int>(image->height) != height)) {
                const std::unique_ptr<qrx_image_RGBAn8> clone(CloneImage(*image));
                if (clone) mImageReaderWriter->StretchImage(*clone, image, width, height, true);
            }
            return image;
        }
    }
    if (hdr) {
        QRX::qrx_image_hdr picture;
        if (QRX::qrx_hdrtool().load(file, picture) != QRX::QRX_IMAGE_OK) return nullptr;
        qrx_image_RGBAn8* preview =
            picture.get_displayable_rgba_image(static_cast<unsigned>(std::max(width, 0)),
                                               static_cast<unsigned>(std::max(height, 0)), true);
        if (preview && !preview->pixels) {
            delete preview;
            return nullptr;
        }
        return preview;
    }
    return mImageReaderWriter->LoadPreviewFromFile(path, width, height);
}

void XCImageTool::StretchImage(const qrx_image_RGBAn8& source, qrx_image_RGBAn8* target, int width,
                               int height, bool keepAspect) {
    KvThrow::IfNULL(mImageReaderWriter.get(), "XCImageTool::StretchImage : no image reader writer");
    mImageReaderWriter->StretchImage(source, target, width, height, keepAspect);
}

void XCImageTool::StretchEngineImage(const XIObserverImage& image, qrx_image_RGBAn8* target,
                                     int width, int height, bool keepAspect) {
    KvThrow::IfNULL(mImageReaderWriter.get(), "XCImageTool::StretchImage : no image reader writer");
    mImageReaderWriter->StretchEngineImage(image, target, width, height, keepAspect);
}

void XCImageTool::MakeSnapleafImage(const qrx_image_RGBAn8& source, qrx_image_RGBAn8* target,
                                    int width, int height) {
    KvThrow::IfNULL(mImageReaderWriter.get(),
                    "XCImageTool::MakeSnapleafImage : no image reader writer");
    mImageReaderWriter->MakeSnapleafImage(source, target, width, height);
}

bool XCImageTool::GetImageWidthAndHeightWithFilePath(const char* path, int& width, int& height,
                                                     XIMipMapLoader* loader) {
    KvThrow::IfNULL(mImageReaderWriter.get(),
                    "XCImageTool::GetImageWidthAndHeightWithFilePath : no image reader writer");
    if (loader) {
        const std::string url = CChemin(Text(path)).DonneURL();
        if (const XIObserverImage* observed = loader->GetObserverImageFromURL(url)) {
            width = observed->GetWidth();
            height = observed->GetHeight();
            return true;
        }
    }
    return mImageReaderWriter->GetImageWidthAndHeightWithFilePath(path, width, height);
}

bool XCImageTool::GetImageFileWidthAndHeight(const char* path, int& width, int& height,
                                             XIMipMapLoader* loader) {
    const std::string file = Text(path);
    if (!CChemin(file).FichierExiste()) return false;
    if (IsKind(file, Korvel::CodecKind::kMovie)) {
        int duration = 0;
        return GetMovieSizeAndDuration(path, width, height, duration);
    }
    return GetImageWidthAndHeightWithFilePath(path, width, height, loader);
}

bool XCImageTool::GetMovieSizeAndDuration(const char* path, int& width, int& height,
                                          int& duration) {
    KvThrow::IfNULL(mMovieReader.get(), "XCImageTool::GetMovieSizeAndDuration : no movie reader");
    width = height = duration = 0;
    const std::string file = Text(path);
    // Whatever its extension, a file the table reads as a movie.
    if (!IsKind(file, Korvel::CodecKind::kMovie)) return false;
    mMovieReader->SetMovieFilePath(CChemin(file));
    const bool sized = mMovieReader->GetMovieSize(&width, &height);
    duration = mMovieReader->GetMovieDurationInMilliseconds();
    return sized;
}

bool XCImageTool::ConvertImageFileFormat(const char* sourcePath, const char* targetPath,
                                         EFileType type) {
    KvThrow::IfNULL(mImageReaderWriter.get(),
                    "XCImageTool::ConvertImageFileFormat : no image reader writer");
    return mImageReaderWriter->ConvertImageFileFormat(sourcePath, targetPath, type);
}

bool XCImageTool::ImageFileHasAlphaChannel(const char* path) {
    KvThrow::IfNULL(mImageReaderWriter.get(),
                    "XCImageTool::ImageFileHasAlphaChannel : no image reader writer");
    return mImageReaderWriter->HasAlphaChannel(path);
}

bool XCImageTool::GetCodecListAndTypes(std::vector<std::string>& names, std::vector<long>& types) {
    KvThrow::IfNULL(mMovieWriter.get(), "XCImageTool::GetCodecListAndTypes : no movie  writer");
    return mMovieWriter->GetCodecListAndTypes(names, types);
}

qrx_image_RGBAn8* XCImageTool::CloneImage(const qrx_image_RGBAn8& image) {
    qrx_image_RGBAn8* clone = NewImage(image.width, image.height);
    if (!clone) return nullptr;
    if (clone->pixels && image.pixels)
        std::memcpy(clone->pixels, image.pixels, image.pixel_count() * sizeof(qrx_RGBAn8));
    clone->y_inverted = image.y_inverted;
    return clone;
}

qrx_image_RGBAn8* XCImageTool::Convert(const XIObserverImage& image) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const unsigned char* buffer = image.GetBuffer();
    if (width <= 0 || height <= 0 || !buffer) return nullptr;
    qrx_image_RGBAn8* converted =
        NewImage(static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!converted) return nullptr;
    std::memcpy(converted->pixels, buffer, converted->pixel_count() * sizeof(qrx_RGBAn8));
    return converted;
}

qrx_image_RGBAn8* XCImageTool::Convert(const KvVxl::IVxlImage& image) {
    int width = 0;
    int height = 0;
    const uint32_t* pixels = nullptr;
    image.GetImageData(width, height, pixels);
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    qrx_image_RGBAn8* converted =
        NewImage(static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!converted) return nullptr;
    // Each 32-bit pixel as it lies in memory, then made opaque.
    std::memcpy(converted->pixels, pixels, converted->pixel_count() * sizeof(uint32_t));
    converted->fill_alpha_channel(255);
    return converted;
}

void XCImageTool::PasteImageOnAnother(const qrx_image_RGBAn8& source, qrx_image_RGBAn8* target) {
    if (!target || !target->pixels || !source.pixels || target->width == 0 || target->height == 0 ||
        source.width == 0 || source.height == 0)
        return;
    const double fx = static_cast<double>(source.width) / target->width;
    const double fy = static_cast<double>(source.height) / target->height;
    for (unsigned y = 0; y < target->height; ++y) {
        const unsigned sy = std::min(static_cast<unsigned>(y * fy), source.height - 1);
        for (unsigned x = 0; x < target->width; ++x) {
            const unsigned sx = std::min(static_cast<unsigned>(x * fx), source.width - 1);
            const qrx_RGBAn8& p = source.at(sx, sy);
            if (p.a == 255) target->at(x, y) = p;
        }
    }
}
