// A picture view on screen: a scroll area whose scroll bars follow the
// view's panning and pan it when moved, whose viewport paints the picture
// (a smoothly reduced copy, made once per zoom, when the picture is shown
// smaller than its size; the picture's own pixels otherwise), drags pan, the
// wheel pans or, with Ctrl, zooms about the pointer, and dropped files go to
// the view. Keys go through the window to the view's keyDown.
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
#include <QUrl>
#include <QWheelEvent>
#include <cmath>

#include "platform/ui/PictureView.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

constexpr double kNotch = 120;
constexpr int kCheckerSquare = 8;

// The picture's pixels as a toolkit image, without a copy.
QImage wrap(const PixelImage& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                  picture.height, picture.width * 4, QImage::Format_RGBA8888);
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
        const QImage source = wrap(*view->picture());
        if (source.isNull()) return;
        const Point origin = view->pictureOrigin();
        const Size zoomed = view->zoomedSize();
        const QRect shown(static_cast<int>(origin.x), static_cast<int>(origin.y),
                          static_cast<int>(zoomed.width), static_cast<int>(zoomed.height));
        const QRect dirty = shown.intersected(e->rect());
        if (dirty.isEmpty()) return;
        if (view->drawsCheckerboard() && source.hasAlphaChannel())
            painter.drawTiledPixmap(dirty, mChecker, dirty.topLeft() - shown.topLeft());
        const double zoom = view->zoom();
        if (zoom < 1) {
            // A reduced copy made once per picture and zoom; panning reuses it.
            if (mReducedFor != view->picture().get() || mReduced.size() != shown.size()) {
                mReduced =
                    source.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                mReducedFor = view->picture().get();
            }
            painter.drawImage(dirty, mReduced, dirty.translated(-shown.topLeft()));
            return;
        }
        // At or above the picture's size: its pixels, each a square.
        const QRectF from((dirty.x() - shown.x()) / zoom, (dirty.y() - shown.y()) / zoom,
                          dirty.width() / zoom, dirty.height() / zoom);
        painter.drawImage(QRectF(dirty), source, from);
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
    QPixmap mChecker = checkerTile();
    QImage mReduced;
    const PixelImage* mReducedFor = nullptr;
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
