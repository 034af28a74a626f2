// The drawing operations of the image reader-writer: scaling, previews and the
// Snapleaf card.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"
#include "image/XCExtensionTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "platform/media/MCImageTool.h"
#include "platform/media/MCProxyImageReaderWriter.h"
#include "platform/media/MovieInput.h"

using Korvel::XCExtensionTool;
using Korvel::XCReporter;
using Korvel::XIReporter;
using platform::media::PlatformImage;
using QRX::qrx_image_RGBAn8;

namespace {

// The card's signature: "Vexlor Snapleaf" and the trade mark sign.
constexpr char kSnapleafText[] = "Vexlor Snapleaf\xE2\x84\xA2";

// An image that holds pixels, or null.
qrx_image_RGBAn8* KeepIfDrawn(std::unique_ptr<qrx_image_RGBAn8> image) {
    return image && image->pixels ? image.release() : nullptr;
}

}  // namespace

void MCProxyImageReaderWriter::StretchImage(const qrx_image_RGBAn8& source,
                                            qrx_image_RGBAn8* target, int width, int height,
                                            bool keepAspect) {
    if (!target || !source.pixels || source.width == 0 || source.height == 0) {
        XCReporter::Message(XIReporter::kWarning,
                            "MCProxyImageReaderWriter::StretchImage No source OR No destination");
        return;
    }
    if (width <= 0 || height <= 0) return;
    if (keepAspect) {
        // Fit inside width x height.
        const double aspect = static_cast<double>(source.width) / source.height;
        if (aspect >= static_cast<double>(width) / height)
            height = static_cast<int>(width / aspect);
        else
            width = static_cast<int>(aspect * height);
    }
    const PlatformImage picture = MCImageTool::createNSImageFromQRXImage(&source);
    MCImageTool::convertNSImage(picture, target, width, height, false);
    target->y_inverted = false;
}

void MCProxyImageReaderWriter::StretchEngineImage(const XIObserverImage& image,
                                                  qrx_image_RGBAn8* target, int width, int height,
                                                  bool keepAspect) {
    const int sourceWidth = image.GetWidth();
    const int sourceHeight = image.GetHeight();
    const unsigned char* buffer = image.GetBuffer();
    if (sourceWidth <= 0 || sourceHeight <= 0 || !buffer) {
        StretchImage(qrx_image_RGBAn8(), target, width, height, keepAspect);
        return;
    }
    // The observer's rows, read in place and bottom row first.
    qrx_image_RGBAn8 wrapped(
        static_cast<unsigned>(sourceWidth), static_cast<unsigned>(sourceHeight),
        reinterpret_cast<QRX::qrx_RGBAn8*>(const_cast<unsigned char*>(buffer)), false);
    wrapped.y_inverted = true;
    StretchImage(wrapped, target, width, height, keepAspect);
}

void MCProxyImageReaderWriter::MakeSnapleafImage(const qrx_image_RGBAn8& source,
                                                 qrx_image_RGBAn8* target, int width, int height) {
    if (!target || width <= 0 || height <= 0) return;
    QImage card(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (card.isNull()) return;
    card.fill(Qt::white);
    {
        QPainter painter(&card);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        // The card's coordinates grow upwards from its bottom-left corner;
        // the painter's grow downwards from the top.
        const int sourceWidth = static_cast<int>(source.width);
        const int sourceHeight = static_cast<int>(source.height);
        const int x = (width - sourceWidth) / 2;
        const int y = (height - sourceHeight) / 2;
        const QRectF sourceRect(x, height - y - sourceHeight, sourceWidth, sourceHeight);
        const PlatformImage picture = MCImageTool::createNSImageFromQRXImage(&source);
        if (!picture.isNull()) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(sourceRect, picture.qImage());
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawRect(sourceRect);
        // The card's edge, inset by half a pixel: exactly its outer pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(128, 128, 128), 1.0));
        painter.drawRect(QRect(0, 0, width - 1, height - 1));
        // Text needs the toolkit's fonts, which exist once it is started.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QFont font = QGuiApplication::font();
            font.setPixelSize(9);
            const QFontMetricsF metrics(font);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // (4, 2) is the bottom-left corner of the text's line.
            painter.drawText(QPointF(4.0, height - 2.0 - metrics.descent()),
                             QString::fromUtf8(kSnapleafText));
        }
    }
    target->y_inverted = false;
    MCImageTool::convertNSImage(PlatformImage(card), target);
}

qrx_image_RGBAn8* MCProxyImageReaderWriter::LoadPreviewFromFile(const char* path, int width,
                                                                int height) {
    if (!path || !Korvel::CChemin(path).FichierExiste()) return nullptr;
    if (XCExtensionTool::IsHDRExtension(path)) {
        QRX::qrx_image_hdr picture;
        if (QRX::qrx_hdrtool().load(path, picture) != QRX::QRX_IMAGE_OK) return nullptr;
        const std::unique_ptr<qrx_image_RGBAn8> displayable(
            picture.get_displayable_rgba_image(256, 128, true));
        if (!displayable) return nullptr;
        auto preview = std::make_unique<qrx_image_RGBAn8>();
        StretchImage(*displayable, preview.get(), width, height, true);
        return KeepIfDrawn(std::move(preview));
    }
    if (XCExtensionTool::IsImageExtension(path)) {
        const std::unique_ptr<qrx_image_RGBAn8> image(LoadImageFromFilePath(path, false));
        if (!image) return nullptr;
        auto preview = std::make_unique<qrx_image_RGBAn8>();
        StretchImage(*image, preview.get(), width, height, true);
        return KeepIfDrawn(std::move(preview));
    }
    std::unique_ptr<platform::media::MovieInput> movie;
    std::string error;
    const auto opened = platform::media::MovieInput::open(path, movie, error);
    // A movie whose streams cannot be read has no preview either.
    if (opened == platform::media::MovieInput::OpenResult::kFailed) return nullptr;
    if (opened == platform::media::MovieInput::OpenResult::kOpened) {
        // The poster of a movie is its frame at time 0.
        const QImage frame = movie->hasVideo() ? movie->frameAt(0) : QImage();
        if (frame.isNull() || frame.width() == 0 || frame.height() == 0) return nullptr;
        auto preview = std::make_unique<qrx_image_RGBAn8>();
        const PlatformImage poster(frame);
        if (width != 0 && height != 0)
            MCImageTool::convertNSImage(poster, preview.get(), width, height, false);
        else
            MCImageTool::convertNSImage(poster, preview.get());
        return KeepIfDrawn(std::move(preview));
    }
    XCReporter::Message(XIReporter::kMessage,
                        "MCProxyImageReaderWriter::LoadPreviewFromFile unknown file type \n");
    return nullptr;
}
