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
#include "image/ImageCodecs.h"
#include "image/hdr/qrx_image_hdr.h"
#include "platform/media/MCImageTool.h"
#include "platform/media/MCProxyImageReaderWriter.h"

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

// The picture to draw for an image: an RGBE picture tone-mapped at its own
// size (held in `holder`), any other image as it is.
const qrx_image_RGBAn8* Drawable(const qrx_image_RGBAn8& image,
                                 std::unique_ptr<qrx_image_RGBAn8>& holder) {
    const auto* hdr = dynamic_cast<const QRX::qrx_image_hdr*>(&image);
    if (!hdr || image.width == 0 || image.height == 0) return &image;
    holder.reset(hdr->get_displayable_rgba_image(image.width, image.height, true));
    if (!holder || !holder->pixels) return nullptr;
    holder->y_inverted = image.y_inverted;
    return holder.get();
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
    std::unique_ptr<qrx_image_RGBAn8> holder;
    const qrx_image_RGBAn8* drawable = Drawable(source, holder);
    if (!drawable) return;
    // Straight alpha in and out; the toolkit premultiplies in between.
    const PlatformImage picture = MCImageTool::createNSImageFromStraightQRXImage(drawable);
    MCImageTool::convertNSImage(picture, target, width, height, false, true);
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
    std::unique_ptr<qrx_image_RGBAn8> holder;
    const qrx_image_RGBAn8* drawable = Drawable(source, holder);
    if (!drawable) return;
    QImage card(width, height, QImage::Format_RGBA64_Premultiplied);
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
        // The picture is laid over the white card, its translucent parts
        // letting the card show through.
        const PlatformImage picture = MCImageTool::createNSImageFromStraightQRXImage(drawable);
        if (!picture.isNull())
            painter.drawImage(
                sourceRect, picture.qImage().convertToFormat(QImage::Format_RGBA64_Premultiplied));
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
    MCImageTool::convertNSImage(PlatformImage(card), target, width, height, false, true);
}

qrx_image_RGBAn8* MCProxyImageReaderWriter::LoadPreviewFromFile(const char* path, int width,
                                                                int height) {
    if (!path || !Korvel::CChemin(path).FichierExiste()) return nullptr;
    const Korvel::ImageCodecs& codecs = Korvel::ImageCodecs::shared();
    Korvel::CodecKind kind = Korvel::CodecKind::kPicture;
    const bool known = codecs.kindOf(path, kind);
    Korvel::LoadedImage loaded;
    if (known && codecs.load(path, loaded, nullptr, true) == QRX::QRX_IMAGE_OK) {
        const qrx_image_RGBAn8* picture = loaded.image.get();
        std::unique_ptr<qrx_image_RGBAn8> displayable;
        if (loaded.hdr) {
            // The panorama's preview keeps its 2:1 shape.
            displayable.reset(static_cast<const QRX::qrx_image_hdr&>(*loaded.image)
                                  .get_displayable_rgba_image(256, 128, true));
            if (!displayable) return nullptr;
            picture = displayable.get();
        }
        // A movie without a size asked for keeps its frame's own size.
        if (kind == Korvel::CodecKind::kMovie && (width == 0 || height == 0))
            return loaded.image.release();
        // Every kind keeps its aspect, movies included.
        auto preview = std::make_unique<qrx_image_RGBAn8>();
        StretchImage(*picture, preview.get(), width, height, true);
        return KeepIfDrawn(std::move(preview));
    }
    // A picture that cannot be read has no preview; a file no picture codec
    // claims (a movie that cannot be opened included) is told on the log.
    if (known && kind != Korvel::CodecKind::kMovie) return nullptr;
    XCReporter::Message(XIReporter::kMessage,
                        "MCProxyImageReaderWriter::LoadPreviewFromFile unknown file type \n");
    return nullptr;
}
