#include "platform/ui/GraphicsContext.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QScreen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/BezierPath.h"
#include "platform/ui/QtBridge.h"

namespace platform {

namespace {

thread_local GraphicsContext* tCurrent = nullptr;

// Three passes of a box blur over one channel of w × h values approach a
// Gaussian blur; `radius` is the half width of each box.
void boxBlur(std::vector<float>& v, int w, int h, int radius) {
    if (radius <= 0 || w <= 0 || h <= 0) return;
    std::vector<float> tmp(v.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            const float* row = &v[static_cast<size_t>(y) * w];
            for (int x = -radius; x <= radius; ++x)
                sum += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                tmp[static_cast<size_t>(y) * w + x] = sum / (2 * radius + 1);
                sum += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += tmp[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + x];
            for (int y = 0; y < h; ++y) {
                v[static_cast<size_t>(y) * w + x] = sum / (2 * radius + 1);
                sum += tmp[static_cast<size_t>(std::min(y + radius + 1, h - 1)) * w + x] -
                       tmp[static_cast<size_t>(std::max(y - radius, 0)) * w + x];
            }
        }
    }
}

}  // namespace

PixelImage::Pixel PixelImage::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

struct GraphicsContext::Impl {
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        std::optional<Shadow> shadow;
        bool flipped = false;
    };

    QPainter* painter = nullptr;
    std::unique_ptr<QImage> image;  // image contexts own their image and painter
    std::unique_ptr<QPainter> ownPainter;
    State state;
    std::vector<State> saved;

    // Paints the shadow of what `paint` draws (when a shadow is set), then
    // the drawing itself.
    void withShadow(const std::function<void(QPainter&)>& paint) {
        QPaintDevice* device = painter->device();
        if (state.shadow && device && device->width() > 0 && device->height() > 0) {
            const int w = device->width(), h = device->height();
            // The mask is drawn where the shadow lands, so that shapes outside
            // the device still cast their shadow onto it.
            const double dx = std::clamp(state.shadow->offset.width, -1e6, 1e6);
            const double dy = std::clamp(state.shadow->offset.height, -1e6, 1e6);
            QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter mp(&mask);
                mp.setRenderHint(QPainter::Antialiasing);
                mp.setWorldTransform(
                    painter->worldTransform() *
                    QTransform::fromTranslate(std::isnan(dx) ? 0 : dx, std::isnan(dy) ? 0 : -dy));
                paint(mp);
            }
            std::vector<float> alpha(static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    alpha[static_cast<size_t>(y) * w + x] = qAlpha(line[x]) / 255.0f;
            }
            // A blur wider than the device changes nothing more.
            const double blur = std::clamp(state.shadow->blurRadius * 0.5, 0.0,
                                           static_cast<double>(std::max(w, h)));
            boxBlur(alpha, w, h, std::isnan(blur) ? 0 : static_cast<int>(std::lround(blur)));
            const QColor c = qt::toQColor(state.shadow->color);
            QImage shade(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(shade.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const float a = alpha[static_cast<size_t>(y) * w + x] * c.alphaF();
                    line[x] = qRgba(c.red(), c.green(), c.blue(),
                                    static_cast<int>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)));
                }
            }
            painter->save();
            painter->resetTransform();
            painter->drawImage(QPointF(0, 0), shade);
            painter->restore();
        }
        paint(*painter);
    }
};

GraphicsContext::GraphicsContext(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

GraphicsContext::~GraphicsContext() {
    if (tCurrent == this) tCurrent = nullptr;
    if (d->ownPainter) d->ownPainter->end();
}

std::unique_ptr<GraphicsContext> GraphicsContext::forImage(int width, int height, bool flipped) {
    auto impl = std::make_unique<Impl>();
    impl->image = std::make_unique<QImage>(std::max(width, 0), std::max(height, 0),
                                           QImage::Format_ARGB32_Premultiplied);
    impl->image->fill(Qt::transparent);
    impl->ownPainter = std::make_unique<QPainter>();
    if (!impl->image->isNull()) impl->ownPainter->begin(impl->image.get());
    impl->painter = impl->ownPainter.get();
    if (impl->painter->isActive()) {
        impl->painter->setRenderHint(QPainter::Antialiasing);
        if (!flipped) impl->painter->setWorldTransform(QTransform(1, 0, 0, -1, 0, height));
    }
    impl->state.flipped = flipped;
    return std::make_unique<GraphicsContext>(std::move(impl));
}

GraphicsContext* GraphicsContext::current() {
    return tCurrent;
}

GraphicsContext::Scope::Scope(GraphicsContext* context) : mPrevious(tCurrent) {
    tCurrent = context;
}

GraphicsContext::Scope::~Scope() {
    tCurrent = mPrevious;
}

PixelImage GraphicsContext::image() const {
    if (!d->image) return {};
    return qt::toPixelImage(*d->image);
}

void GraphicsContext::saveGraphicsState() {
    if (!d->painter->isActive()) return;
    d->painter->save();
    d->saved.push_back(d->state);
}

void GraphicsContext::restoreGraphicsState() {
    if (d->saved.empty()) return;
    d->painter->restore();
    d->state = d->saved.back();
    d->saved.pop_back();
}

bool GraphicsContext::isFlipped() const {
    return d->state.flipped;
}
void GraphicsContext::setFlipped(bool flipped) {
    d->state.flipped = flipped;
}

void GraphicsContext::concat(const AffineTransform& t) {
    if (!d->painter->isActive()) return;
    d->painter->setWorldTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty), true);
}

void GraphicsContext::setFillColor(const Color& color) {
    d->state.fill = color;
}
void GraphicsContext::setStrokeColor(const Color& color) {
    d->state.stroke = color;
}
void GraphicsContext::setShadow(const std::optional<Shadow>& shadow) {
    d->state.shadow = shadow;
}

void GraphicsContext::multiplyAlpha(double alpha) {
    if (!d->painter->isActive()) return;
    d->painter->setOpacity(d->painter->opacity() * std::clamp(alpha, 0.0, 1.0));
}

void GraphicsContext::clipToPath(const BezierPath& path) {
    if (!d->painter->isActive()) return;
    d->painter->setClipPath(qt::toQPainterPath(path), Qt::IntersectClip);
}

void GraphicsContext::clipToRect(const Rect& rect) {
    clipToPath(BezierPath::withRect(rect));
}

void GraphicsContext::fillPath(const BezierPath& path) {
    if (!d->painter->isActive()) return;
    const QPainterPath qpath = qt::toQPainterPath(path);
    const QBrush brush(qt::toQColor(d->state.fill));
    d->withShadow([&](QPainter& p) { p.fillPath(qpath, brush); });
}

void GraphicsContext::strokePath(const BezierPath& path) {
    if (!d->painter->isActive()) return;
    const QPainterPath qpath = qt::toQPainterPath(path);
    QPen pen(qt::toQColor(d->state.stroke));
    pen.setWidthF(path.lineWidth());
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    d->withShadow([&](QPainter& p) { p.strokePath(qpath, pen); });
}

void GraphicsContext::fillRect(const Rect& rect) {
    fillPath(BezierPath::withRect(rect));
}

void GraphicsContext::drawGradient(const Gradient& gradient, const BezierPath& path,
                                   double angleDegrees) {
    if (!d->painter->isActive() || path.isEmpty()) return;
    const Rect r = path.bounds();
    const double rad = angleDegrees * M_PI / 180.0;
    const double dx = std::cos(rad), dy = std::sin(rad);
    // The axis runs through the centre and reaches the corners along the angle.
    const double half = (std::abs(r.width() * dx) + std::abs(r.height() * dy)) * 0.5;
    QLinearGradient lg(QPointF(r.midX() - dx * half, r.midY() - dy * half),
                       QPointF(r.midX() + dx * half, r.midY() + dy * half));
    lg.setColorAt(0, qt::toQColor(gradient.startColor()));
    lg.setColorAt(1, qt::toQColor(gradient.endColor()));
    const QPainterPath qpath = qt::toQPainterPath(path);
    const QBrush brush(lg);
    d->withShadow([&](QPainter& p) { p.fillPath(qpath, brush); });
}

void GraphicsContext::drawText(std::string_view utf8, const Rect& rect, const Font& font,
                               const Color& color, TextAlignment alignment) {
    // Text needs the toolkit's fonts, which exist only with a GUI application.
    if (!d->painter->isActive() || !qGuiApp || utf8.empty()) return;
    QPainter& p = *d->painter;
    p.save();
    // Upright text: undo the upward y of an unflipped system around the rectangle.
    if (!d->state.flipped) {
        p.translate(0, rect.minY() + rect.maxY());
        p.scale(1, -1);
    }
    p.setFont(qt::toQFont(font));
    p.setPen(qt::toQColor(color));
    const int flags = Qt::AlignTop | Qt::TextSingleLine | qt::toQtAlignment(alignment);
    p.drawText(QRectF(rect.minX(), rect.minY(), std::abs(rect.width()), std::abs(rect.height())),
               flags, qt::toQString(utf8));
    p.restore();
}

void GraphicsContext::drawImage(const PixelImage& image, const Rect& rect) {
    if (!d->painter->isActive() || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        return;
    QPainter& p = *d->painter;
    p.save();
    if (!d->state.flipped) {
        p.translate(0, rect.minY() + rect.maxY());
        p.scale(1, -1);
    }
    const QImage pixels(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                        image.height, image.width * 4, QImage::Format_RGBA8888);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect.minX(), rect.minY(), std::abs(rect.width()), std::abs(rect.height())),
                pixels);
    p.restore();
}

namespace qt {

double toolkitScreenY(double y) {
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const double bottom = screen ? screen->geometry().y() + screen->geometry().height() : 0;
    return bottom - y;
}

int toPixels(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Qt::Alignment toQtAlignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Center:
            return Qt::AlignHCenter;
        case TextAlignment::Right:
            return Qt::AlignRight;
        case TextAlignment::Left:
            break;
    }
    return Qt::AlignLeft;
}

QColor toQColor(const Color& c) {
    return QColor::fromRgbF(c.redComponent(), c.greenComponent(), c.blueComponent(),
                            c.alphaComponent());
}

QPainterPath toQPainterPath(const BezierPath& path) {
    QPainterPath q;
    for (const BezierPath::Element& e : path.elements()) {
        const Point* p = e.points;
        switch (e.type) {
            case BezierPath::ElementType::MoveTo:
                q.moveTo(p[0].x, p[0].y);
                break;
            case BezierPath::ElementType::LineTo:
                q.lineTo(p[0].x, p[0].y);
                break;
            case BezierPath::ElementType::CurveTo:
                q.cubicTo(p[1].x, p[1].y, p[2].x, p[2].y, p[0].x, p[0].y);
                break;
            case BezierPath::ElementType::ClosePath:
                q.closeSubpath();
                break;
        }
    }
    q.setFillRule(path.windingRule() == BezierPath::WindingRule::EvenOdd ? Qt::OddEvenFill
                                                                         : Qt::WindingFill);
    return q;
}

QFont toQFont(const Font& font) {
    QFont f;
    if (!font.family.empty()) f.setFamily(QString::fromStdString(font.family));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSize))));
    f.setBold(font.bold);
    return f;
}

PixelImage toPixelImage(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    PixelImage out;
    out.width = rgba.width();
    out.height = rgba.height();
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < out.width; ++x) {
            const uchar* px = line + 4 * x;
            out.pixels[static_cast<size_t>(y) * out.width + x] = {px[0], px[1], px[2], px[3]};
        }
    }
    return out;
}

std::unique_ptr<GraphicsContext> contextForPainter(QPainter& painter, int height, bool flipped) {
    auto impl = std::make_unique<GraphicsContext::Impl>();
    impl->painter = &painter;
    impl->state.flipped = flipped;
    if (painter.isActive()) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (!flipped) painter.setWorldTransform(QTransform(1, 0, 0, -1, 0, height));
    }
    return std::make_unique<GraphicsContext>(std::move(impl));
}

}  // namespace qt

}  // namespace platform
