// A picture view on screen: a scroll area whose scroll bars follow the
// view's panning and pan it when moved, whose viewport paints the picture,
// drags pan, the wheel pans or, with Ctrl, zooms about the pointer, and
// dropped files go to the view. Keys go through the window to the view's
// keyDown. Only the visible part is drawn: at 1:1 and above from the
// picture's own pixels, each a square; below 1:1 with a bilinear filter from
// the nearest larger of the picture's reduced copies (each half the size of
// the one before, box-averaged, made once per picture when a zoom first needs
// it), so that no repaint costs more than the view's size.
#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "foundation/RowBands.h"
#include "platform/ui/PictureView.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

constexpr double kNotch = 120;
constexpr int kCheckerSquare = 8;

// The picture's pixels as a toolkit image, without a copy; an opaque one
// without its alpha channel (drawn as a plain copy, no checkerboard).
QImage wrap(const PixelImage& picture, bool opaque) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                  picture.height, picture.width * 4,
                  opaque ? QImage::Format_RGBX8888 : QImage::Format_RGBA8888);
}

bool isOpaque(const PixelImage& picture) {
    for (const PixelImage::Pixel& p : picture.pixels)
        if (p.a != 255) return false;
    return true;
}

// The picture reduced 2^shift times, each pixel the mean of its block
// (fewer pixels at the right and bottom edges), with premultiplied alpha;
// premultiplied ARGB, or RGB when `opaque`.
QImage reduceSource(const PixelImage& source, int shift, bool opaque) {
    const int factor = 1 << shift;
    const int width = (source.width + factor - 1) >> shift;
    const int height = (source.height + factor - 1) >> shift;
    QImage reduced(width, height,
                   opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (reduced.isNull()) return reduced;
    Korvel::ForRowBands(static_cast<unsigned>(height), true, [&](int from, int to) {
        std::vector<uint32_t> sums(static_cast<size_t>(width) * 4);
        for (int y = from; y < to; ++y) {
            std::fill(sums.begin(), sums.end(), 0);
            const int rowEnd = std::min(source.height, (y + 1) * factor);
            for (int sy = y * factor; sy < rowEnd; ++sy) {
                const PixelImage::Pixel* row =
                    source.pixels.data() + static_cast<size_t>(sy) * source.width;
                if (opaque) {
                    for (int sx = 0; sx < source.width; ++sx) {
                        uint32_t* sum = sums.data() + (static_cast<size_t>(sx >> shift) << 2);
                        sum[1] += row[sx].r;
                        sum[2] += row[sx].g;
                        sum[3] += row[sx].b;
                    }
                } else {
                    // Premultiplied, in 255ths of a unit.
                    for (int sx = 0; sx < source.width; ++sx) {
                        const PixelImage::Pixel p = row[sx];
                        uint32_t* sum = sums.data() + (static_cast<size_t>(sx >> shift) << 2);
                        sum[0] += p.a;
                        sum[1] += p.r * p.a;
                        sum[2] += p.g * p.a;
                        sum[3] += p.b * p.a;
                    }
                }
            }
            auto* out = reinterpret_cast<uint32_t*>(reduced.scanLine(y));
            const uint32_t rows = static_cast<uint32_t>(rowEnd - y * factor);
            for (int x = 0; x < width; ++x) {
                const uint32_t columns =
                    static_cast<uint32_t>(std::min(source.width, (x + 1) * factor) - x * factor);
                const uint32_t count = rows * columns;
                const uint32_t* sum = sums.data() + (static_cast<size_t>(x) << 2);
                if (opaque) {
                    const uint32_t half = count / 2;
                    out[x] = 0xff000000u | (sum[1] + half) / count << 16 |
                             (sum[2] + half) / count << 8 | (sum[3] + half) / count;
                } else {
                    const uint32_t scale = 255 * count, half = scale / 2;
                    out[x] = (sum[0] + count / 2) / count << 24 | (sum[1] + half) / scale << 16 |
                             (sum[2] + half) / scale << 8 | (sum[3] + half) / scale;
                }
            }
        }
    });
    return reduced;
}

// A reduced copy reduced 2^shift times more, the same way.
QImage reduceLevel(const QImage& level, int shift) {
    const int factor = 1 << shift;
    const int width = (level.width() + factor - 1) >> shift;
    const int height = (level.height() + factor - 1) >> shift;
    QImage reduced(width, height, level.format());
    if (reduced.isNull()) return reduced;
    Korvel::ForRowBands(static_cast<unsigned>(height), true, [&](int from, int to) {
        std::vector<uint32_t> sums(static_cast<size_t>(width) * 4);
        for (int y = from; y < to; ++y) {
            std::fill(sums.begin(), sums.end(), 0);
            const int rowEnd = std::min(level.height(), (y + 1) * factor);
            for (int sy = y * factor; sy < rowEnd; ++sy) {
                const auto* row = reinterpret_cast<const uint32_t*>(level.constScanLine(sy));
                for (int sx = 0; sx < level.width(); ++sx) {
                    const uint32_t p = row[sx];
                    uint32_t* sum = sums.data() + (static_cast<size_t>(sx >> shift) << 2);
                    sum[0] += p >> 24;
                    sum[1] += p >> 16 & 0xff;
                    sum[2] += p >> 8 & 0xff;
                    sum[3] += p & 0xff;
                }
            }
            auto* out = reinterpret_cast<uint32_t*>(reduced.scanLine(y));
            const uint32_t rows = static_cast<uint32_t>(rowEnd - y * factor);
            for (int x = 0; x < width; ++x) {
                const uint32_t count =
                    rows *
                    static_cast<uint32_t>(std::min(level.width(), (x + 1) * factor) - x * factor);
                const uint32_t half = count / 2;
                const uint32_t* sum = sums.data() + (static_cast<size_t>(x) << 2);
                out[x] = (sum[0] + half) / count << 24 | (sum[1] + half) / count << 16 |
                         (sum[2] + half) / count << 8 | (sum[3] + half) / count;
            }
        }
    });
    return reduced;
}

QPixmap checkerTile() {
    QPixmap tile(2 * kCheckerSquare, 2 * kCheckerSquare);
    tile.fill(QColor(204, 204, 204));
    QPainter painter(&tile);
    painter.fillRect(kCheckerSquare, 0, kCheckerSquare, kCheckerSquare, QColor(153, 153, 153));
    painter.fillRect(0, kCheckerSquare, kCheckerSquare, kCheckerSquare, QColor(153, 153, 153));
    return tile;
}

class PictureWidget : public PeerWidgetOf<QAbstractScrollArea> {
public:
    explicit PictureWidget(View* view) : PeerWidgetOf(view) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setMouseTracking(true);
        viewport()->setAutoFillBackground(false);
        setAcceptDrops(true);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (PictureView* view = picture(); view && !mSyncing)
                view->scrollTo({static_cast<double>(value), view->scrollOffset().y});
        });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (PictureView* view = picture(); view && !mSyncing)
                view->scrollTo({view->scrollOffset().x, static_cast<double>(value)});
        });
    }

    ~PictureWidget() override {
        *mCancelled = true;
        if (mBuilder.joinable()) mBuilder.join();
    }

    PictureView* picture() const { return static_cast<PictureView*>(shownView()); }

    // Scroll bars and viewport size from the view's state.
    void sync() {
        PictureView* view = picture();
        if (!view || mSyncing) return;
        mSyncing = true;
        view->setVisibleSize(
            {static_cast<double>(viewport()->width()), static_cast<double>(viewport()->height())});
        const Point most = view->maxScrollOffset();
        const Size visible = view->visibleSize();
        horizontalScrollBar()->setRange(0, static_cast<int>(most.x));
        horizontalScrollBar()->setPageStep(static_cast<int>(visible.width));
        horizontalScrollBar()->setValue(static_cast<int>(view->scrollOffset().x));
        verticalScrollBar()->setRange(0, static_cast<int>(most.y));
        verticalScrollBar()->setPageStep(static_cast<int>(visible.height));
        verticalScrollBar()->setValue(static_cast<int>(view->scrollOffset().y));
        mSyncing = false;
        // Scroll bars that came or went changed the viewport: once more.
        if (view->visibleSize() != Size{static_cast<double>(viewport()->width()),
                                        static_cast<double>(viewport()->height())})
            sync();
        viewport()->update();
    }

protected:
    bool viewportEvent(QEvent* e) override {
        PeerEventScope scope;
        return QAbstractScrollArea::viewportEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        sync();
    }
    void scrollContentsBy(int, int) override {}

    void paintEvent(QPaintEvent* e) override {
        PictureView* view = picture();
        QPainter painter(viewport());
        painter.fillRect(e->rect(), QColor(48, 48, 48));
        if (!view || !view->picture()) return;
        if (mFor != view->picture()) {
            mFor = view->picture();
            forgetLevels();
            mOpaque = isOpaque(*mFor);
        }
        const QImage source = wrap(*mFor, mOpaque);
        if (source.isNull()) return;
        const Point origin = view->pictureOrigin();
        const Size zoomed = view->zoomedSize();
        const QRect shown(static_cast<int>(origin.x), static_cast<int>(origin.y),
                          static_cast<int>(zoomed.width), static_cast<int>(zoomed.height));
        const QRect dirty = shown.intersected(e->rect());
        if (dirty.isEmpty()) return;
        const double zoom = view->zoom();
        // A stand-in covers what is under it (a new exposure of the same picture).
        const std::shared_ptr<const PixelImage>& standIn = view->standIn();
        const Rect region = view->standInRegion();
        const QRectF target(origin.x + region.x() * zoom, origin.y + region.y() * zoom,
                            region.width() * zoom, region.height() * zoom);
        if (standIn && target.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QRectF(dirty)))
            return drawStandIn(painter, *standIn, target, dirty, zoom);
        if (view->drawsCheckerboard() && !mOpaque)
            painter.drawTiledPixmap(dirty, mChecker, dirty.topLeft() - shown.topLeft());
        if (zoom >= 1) {
            // At or above the picture's size: its pixels, each a square.
            const QRectF from((dirty.x() - shown.x()) / zoom, (dirty.y() - shown.y()) / zoom,
                              dirty.width() / zoom, dirty.height() / zoom);
            painter.drawImage(QRectF(dirty), source, from);
        } else {
            // Below: the nearest reduced copy at least as large as what is
            // shown, drawn from it reduced by less than half, bilinearly.
            const int level =
                std::min(static_cast<int>(std::floor(std::log2(1 / zoom) + 1e-9)), 30);
            const QImage& from = level == 0 ? source : reduced(level);
            if (from.isNull()) return;
            const double sx = static_cast<double>(from.width()) / shown.width();
            const double sy = static_cast<double>(from.height()) / shown.height();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(dirty), from,
                              QRectF((dirty.x() - shown.x()) * sx, (dirty.y() - shown.y()) * sy,
                                     dirty.width() * sx, dirty.height() * sy));
        }
        if (standIn) drawStandIn(painter, *standIn, target, dirty, zoom);
    }

    // A stand-in over its region's place on screen, `target`, stretched to
    // it (copied when it has the region's size on screen).
    static void drawStandIn(QPainter& painter, const PixelImage& standIn, const QRectF& target,
                            const QRect& dirty, double zoom) {
        const QImage pixels = wrap(standIn, false);
        if (pixels.isNull() || target.width() <= 0 || target.height() <= 0) return;
        if (std::abs(target.width() - pixels.width()) < 1 &&
            std::abs(target.height() - pixels.height()) < 1) {
            const QPoint at(static_cast<int>(std::lround(target.x())),
                            static_cast<int>(std::lround(target.y())));
            const QRect covered = QRect(at, pixels.size()).intersected(dirty);
            if (!covered.isEmpty())
                painter.drawImage(covered.topLeft(), pixels, covered.translated(-at));
            return;
        }
        const QRectF covered = target.intersected(QRectF(dirty));
        if (covered.isEmpty()) return;
        const double sx = pixels.width() / target.width();
        const double sy = pixels.height() / target.height();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1);
        painter.drawImage(covered, pixels,
                          QRectF((covered.x() - target.x()) * sx, (covered.y() - target.y()) * sy,
                                 covered.width() * sx, covered.height() * sy));
    }

    void wheelEvent(QWheelEvent* e) override {
        PictureView* view = picture();
        if (!view) return e->ignore();
        const QPoint pixels = e->pixelDelta();
        if (e->modifiers() & Qt::ControlModifier) {
            const double notches =
                pixels.isNull() ? e->angleDelta().y() / kNotch : pixels.y() / 40.0;
            view->setZoom(view->zoom() * std::pow(PictureView::kZoomStep, notches),
                          Point{e->position().x(), e->position().y()});
        } else if (!pixels.isNull()) {
            view->scrollBy(-pixels.x(), -pixels.y());
        } else {
            view->scrollBy(-e->angleDelta().x() / kNotch * 48, -e->angleDelta().y() / kNotch * 48);
        }
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            mDragFrom = e->position();
            mDragging = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        forwardPress(*viewport(), e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        PictureView* view = picture();
        if (view && mDragging && (e->buttons() & Qt::LeftButton)) {
            const QPointF by = mDragFrom - e->position();
            mDragFrom = e->position();
            view->scrollBy(by.x(), by.y());
        }
        if (view) view->pointerMoved(Point{e->position().x(), e->position().y()});
        forwardMove(*viewport(), e);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        mDragging = false;
        viewport()->unsetCursor();
    }
    void leaveEvent(QEvent*) override {
        if (PictureView* view = picture()) view->pointerMoved(std::nullopt);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        PictureView* view = picture();
        if (view && view->acceptsDrops() && e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        PictureView* view = picture();
        if (view && view->acceptsDrops() && e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        PictureView* view = picture();
        if (!view) return;
        std::vector<std::string> paths;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
        e->acceptProposedAction();
        view->dropFiles(paths);
    }

private:
    // The picture halved `level` times (1 or more), made from the nearest
    // larger copy already made, else from the picture. For a large picture
    // the first copy made starts, a moment later, a worker on all the others;
    // until it hands them over, a smaller copy made already stands in for a
    // missing one.
    const QImage& reduced(int level) {
        if (mLevels.size() < static_cast<size_t>(level)) mLevels.resize(level);
        if (mLevels[level - 1].isNull() && mBuilder.joinable())
            for (size_t smaller = level; smaller < mLevels.size(); ++smaller)
                if (!mLevels[smaller].isNull()) return mLevels[smaller];
        QImage& wanted = mLevels[level - 1];
        if (wanted.isNull()) {
            int larger = level - 1;
            while (larger > 0 && mLevels[larger - 1].isNull())
                --larger;
            wanted = larger == 0 ? reduceSource(*mFor, level, mOpaque)
                                 : reduceLevel(mLevels[larger - 1], level - larger);
            // Once the picture has stayed a moment (a new exposure soon
            // replaces it): the worker on the other copies.
            if (!mBuilder.joinable() && !mBuilt && mFor->pixels.size() >= kLargePicture)
                QTimer::singleShot(kBuildAfterMs, this, [this, picture = mFor] {
                    if (picture == mFor && !mBuilt && !mBuilder.joinable()) buildLevels();
                });
        }
        return mLevels[level - 1];
    }

    // Every reduced copy down to the smallest zoom, on a worker.
    void buildLevels() {
        mBuilt = true;
        std::shared_ptr<const PixelImage> picture = mFor;
        const bool opaque = mOpaque;
        const std::shared_ptr<std::atomic<bool>> cancelled = mCancelled;
        mBuilder = std::thread([this, picture, opaque, cancelled] {
            std::vector<QImage> levels;
            const int most = static_cast<int>(std::ceil(std::log2(1 / PictureView::kMinZoom)));
            for (int level = 1; level <= most && !*cancelled; ++level)
                levels.push_back(level == 1 ? reduceSource(*picture, 1, opaque)
                                            : reduceLevel(levels.back(), 1));
            QMetaObject::invokeMethod(
                this,
                [this, picture, levels, cancelled] {
                    if (*cancelled || picture != mFor) return;
                    if (mBuilder.joinable()) mBuilder.join();
                    if (mLevels.size() < levels.size()) mLevels.resize(levels.size());
                    for (size_t i = 0; i < levels.size(); ++i)
                        if (mLevels[i].isNull()) mLevels[i] = levels[i];
                    viewport()->update();
                },
                Qt::QueuedConnection);
        });
    }

    // A worker still making copies of the previous picture stops after the
    // copy it makes; its result is dropped.
    void forgetLevels() {
        *mCancelled = true;
        if (mBuilder.joinable()) mBuilder.join();
        mCancelled = std::make_shared<std::atomic<bool>>(false);
        mLevels.clear();
        mBuilt = false;
    }

    QPixmap mChecker = checkerTile();
    // The picture painted last (kept so that a new one never takes its
    // address), whether it is opaque, and its reduced copies, level 1 first.
    std::shared_ptr<const PixelImage> mFor;
    bool mOpaque = false;
    std::vector<QImage> mLevels;
    // The worker making the copies of a large picture, whether it was
    // started for the picture, and what tells it to stop.
    static constexpr size_t kLargePicture = 4u << 20;
    static constexpr int kBuildAfterMs = 250;
    std::thread mBuilder;
    bool mBuilt = false;
    std::shared_ptr<std::atomic<bool>> mCancelled = std::make_shared<std::atomic<bool>>(false);
    QPointF mDragFrom;
    bool mDragging = false;
    bool mSyncing = false;
};

class PictureViewPeer : public ViewPeer {
public:
    PictureViewPeer(PictureView& view, PictureWidget* widget) : ViewPeer(view, widget) {}

protected:
    void syncContent() override {
        if (auto* w = static_cast<PictureWidget*>(widget())) w->sync();
    }
};

}  // namespace

void registerPictureViewPeer() {
    registerPeer<PictureView, PictureViewPeer, PictureWidget>();
}

}  // namespace platform
