#include "platform/ui/ScreenCapture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "foundation/AtomicFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/Window.h"

namespace platform {

void processEventsFor(double seconds) {
    if (!Application::hasToolkit()) return;
    if (std::isnan(seconds)) seconds = 0;
    const qint64 budget = static_cast<qint64>(std::clamp(seconds, 0.0, 10.0) * 1000);
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    } while (timer.elapsed() < budget);
}

PixelImage captureScreen(const Rect& rect) {
    if (!Application::hasToolkit() || rect.isEmpty()) return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const double top = qt::toolkitScreenY(rect.maxY());
    const QPixmap shot =
        screen->grabWindow(0, qt::toPixels(rect.x()), qt::toPixels(top), qt::toPixels(rect.width()),
                           qt::toPixels(rect.height()));
    if (shot.isNull()) return {};
    return qt::toPixelImage(shot.toImage());
}

PixelImage captureWindow(const Window& window) {
    const View* frame = window.frameView();
    QWidget* widget = frame && frame->peer() ? frame->peer()->widget() : nullptr;
    if (!widget) return {};
    // The toolkit window's own widgets, drawn as they are on screen.
    return qt::toPixelImage(widget->window()->grab().toImage());
}

bool writePNG(const PixelImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return false;
    QImage out(image.width, image.height, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < image.width; ++x) {
            const PixelImage::Pixel& p = image.pixels[static_cast<size_t>(y) * image.width + x];
            row[4 * x] = p.r;
            row[4 * x + 1] = p.g;
            row[4 * x + 2] = p.b;
            row[4 * x + 3] = p.a;
        }
    }
    // Encoded in memory, then written beside the target and renamed over it:
    // a link at `path` is replaced, never followed into another file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && out.save(&buffer, "PNG") &&
           Korvel::AtomicFile::WriteFile(path, bytes.constData(),
                                         static_cast<size_t>(bytes.size()));
}

}  // namespace platform
