// The viewer's window on the toolkit's real widgets (offscreen platform),
// 1920 x 1080, showing an 8192 x 4096 render read from disk by the viewer
// itself: the time of each repaint of the picture while panning (below, at
// and above 1:1) and while zooming step by step through every zoom from
// 1:64 up to 8:1, and the time of an HDR exposure change (the new exposure
// and the repaint that shows it; "whole_ms": until the whole picture at the
// new exposure is shown). Each benchmark reports the mean ("Time"), the 95th
// percentile ("p95_ms") and the slowest ("max_ms") of its steps; goals: every
// repaint under 8 ms, an exposure change under 30 ms. On a shared machine the
// slowest step tells more of the scheduler than of the drawing.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ViewerAppDelegate.h"
#include "foundation/XCTmpFolder.h"
#include "image/ImageCodecs.h"
#include "image/hdr/qrx_image_hdr.h"
#include "platform/Bundle.h"
#include "platform/services/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewPeer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kWidth = 8192;
constexpr unsigned kHeight = 4096;

// A render-like linear colour: soft gradients and rings over a fine grain,
// from deep shadow to highlights several stops above 1.
QRX::qrx_RGBf Render(unsigned x, unsigned y) {
    const float u = static_cast<float>(x) / kWidth, v = static_cast<float>(y) / kHeight;
    uint32_t grain = x * 2654435761u ^ y * 2246822519u;
    grain ^= grain >> 15;
    const float noise = static_cast<float>(grain & 255) / 255.0f - 0.5f;
    const float rings = 0.5f + 0.5f * std::sin(40 * std::hypot(u - 0.4f, v - 0.6f));
    const float light = std::exp2(6 * (u * v) - 3) * (0.6f + 0.4f * rings) * (1 + 0.15f * noise);
    return {light * (0.8f + 0.2f * std::sin(9 * v)), light * (0.6f + 0.3f * u),
            light * (0.5f + 0.4f * rings * v)};
}

uint8_t Byte(float linear) {
    return static_cast<uint8_t>(std::clamp(std::pow(linear / 8, 1 / 2.2f), 0.0f, 1.0f) * 255);
}

struct Stage {
    std::string folder;
    std::string picture;  // 8-bit TGA
    std::string hdr;      // Radiance HDR
    std::unique_ptr<viewer::ViewerAppDelegate> delegate;
    viewer::ViewerWindow* window = nullptr;
    QWidget* viewport = nullptr;
};

Stage& stage() {
    static Stage s;
    return s;
}

bool show(const std::string& path) {
    Stage& s = stage();
    if (s.window->currentPath() == path && s.window->picture()) return true;
    s.window->open(path);
    if (!s.window->waitUntilShown(120) || !s.window->picture()) return false;
    s.window->setExposure(0);
    s.window->pictureView()->fitToView();
    s.viewport->repaint();
    // A second of the main loop, as a user looks at the picture before
    // zooming: what the view prepares meanwhile is ready.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < until) {
        platform::processMainThreadEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    s.viewport->repaint();
    return true;
}

double repaintMs() {
    const Clock::time_point start = Clock::now();
    stage().viewport->repaint();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the main loop until a new exposure of the whole picture is shown.
void waitForExposure() {
    while (stage().window->isExposing()) {
        platform::processMainThreadEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stage().viewport->repaint();
}

// Records one step's time; all are kept for the slowest and the 95th percentile.
void step(benchmark::State& state, double ms, std::vector<double>& times) {
    state.SetIterationTime(ms / 1000);
    times.push_back(ms);
}

void finish(benchmark::State& state, std::vector<double>& times) {
    const platform::Size visible = stage().window->pictureView()->visibleSize();
    std::sort(times.begin(), times.end());
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["p95_ms"] = times.empty() ? 0 : times[(times.size() * 95 - 1) / 100];
    state.counters["view_w"] = visible.width;
    state.counters["view_h"] = visible.height;
}

// Pans at zoom Arg / 1000 in steps of 97 x 61 view pixels, turning at the edges.
void BM_Pan(benchmark::State& state) {
    if (!show(stage().picture)) return state.SkipWithError("the picture was not shown");
    platform::PictureView* view = stage().window->pictureView();
    view->setZoom(static_cast<double>(state.range(0)) / 1000);
    view->scrollTo({0, 0});
    repaintMs();
    double dx = 97, dy = 61;
    std::vector<double> times;
    for (auto _ : state) {
        const platform::Point at = view->scrollOffset(), most = view->maxScrollOffset();
        if (at.x + dx > most.x || at.x + dx < 0) dx = -dx;
        if (at.y + dy > most.y || at.y + dy < 0) dy = -dy;
        view->scrollBy(dx, dy);
        step(state, repaintMs(), times);
    }
    finish(state, times);
}
BENCHMARK(BM_Pan)->Arg(125)->Arg(400)->Arg(1000)->Arg(3000)->UseManualTime()->Iterations(60)->Unit(
    benchmark::kMillisecond);

// Zoom steps (+ and −) about the view's centre, from fitted down to 1:64,
// up to 8:1 and back: each step's zoom change and repaint.
void BM_ZoomSteps(benchmark::State& state) {
    if (!show(stage().picture)) return state.SkipWithError("the picture was not shown");
    platform::PictureView* view = stage().window->pictureView();
    view->fitToView();
    repaintMs();
    bool in = false;
    std::vector<double> times;
    for (auto _ : state) {
        if (view->zoom() <= platform::PictureView::kMinZoom * 1.01) in = true;
        if (view->zoom() >= 8) in = false;
        const Clock::time_point start = Clock::now();
        if (in)
            view->zoomIn();
        else
            view->zoomOut();
        stage().viewport->repaint();
        step(state, std::chrono::duration<double, std::milli>(Clock::now() - start).count(), times);
    }
    finish(state, times);
}
BENCHMARK(BM_ZoomSteps)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

// An HDR picture's exposure changed by the keys' half stops, at zoom Arg / 1000
// (0: fitted): the new exposure and the repaint that shows it.
void BM_Exposure(benchmark::State& state) {
    if (!show(stage().hdr)) return state.SkipWithError("the HDR picture was not shown");
    platform::PictureView* view = stage().window->pictureView();
    if (state.range(0) == 0)
        view->fitToView();
    else
        view->setZoom(static_cast<double>(state.range(0)) / 1000);
    repaintMs();
    double stops = 0, by = 0.5, whole = 0;
    std::vector<double> times;
    for (auto _ : state) {
        if (stops + by > 3 || stops + by < -3) by = -by;
        stops += by;
        const Clock::time_point start = Clock::now();
        stage().window->setExposure(stops);
        stage().viewport->repaint();
        step(state, std::chrono::duration<double, std::milli>(Clock::now() - start).count(), times);
        // The whole picture at the new exposure, made on a worker and shown
        // when the main loop hands it over (not in the step's time).
        waitForExposure();
        whole += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    stage().window->setExposure(0);
    waitForExposure();
    finish(state, times);
    state.counters["whole_ms"] = whole / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Exposure)
    ->Arg(0)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

bool setUp(int& argc, char** argv) {
    Stage& s = stage();
    char pattern[] = "/tmp/vexlor-viewer-paint-bench.XXXXXX";
    if (!mkdtemp(pattern)) return false;
    s.folder = pattern;
    for (const char* sub : {"/data", "/config", "/tmp"})
        mkdir((s.folder + sub).c_str(), 0700);
    setenv("XDG_DATA_HOME", (s.folder + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (s.folder + "/config").c_str(), 1);
    setenv("LANG", "C", 1);
    // An offscreen screen of 1920 x 1080 (the platform's own is 800 x 600).
    if (const char* platform = getenv("QT_QPA_PLATFORM"); !platform || !*platform) {
        const std::string screens = s.folder + "/screens.json";
        if (FILE* file = std::fopen(screens.c_str(), "w")) {
            std::fputs(
                "{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": 1920, "
                "\"height\": 1080, \"logicalDpi\": 96, \"dpr\": 1}]}\n",
                file);
            std::fclose(file);
        }
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
    }
    XCTmpFolder::SetRootFolder((s.folder + "/tmp").c_str());
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(VEXLOR_VIEWER_BUNDLE));
    platform::Application::initializeToolkit(argc, argv);

    QRX::qrx_image_hdr hdr(kWidth, kHeight);
    QRX::qrx_image_RGBAn8 bytes(kWidth, kHeight);
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x) {
            const QRX::qrx_RGBf c = Render(x, y);
            hdr.set(x, y, c);
            bytes.at(x, y) = QRX::qrx_RGBAn8(Byte(c.r), Byte(c.g), Byte(c.b), 255);
        }
    s.picture = s.folder + "/render.tga";
    s.hdr = s.folder + "/render.hdr";
    const Korvel::ImageCodecs& codecs = Korvel::ImageCodecs::shared();
    if (codecs.save(s.picture, bytes) != 0 || codecs.save(s.hdr, hdr) != 0) return false;

    s.delegate = viewer::ViewerAppDelegate::create();
    if (!s.delegate) return false;
    s.delegate->applicationWillFinishLaunching();
    s.window = s.delegate->window();
    s.window->setFrame(platform::Rect(0, 0, 1920, 1080));
    s.window->makeKeyAndOrderFront();
    platform::processMainThreadEvents();
    QWidget* widget = s.window->pictureView()->peer()->widget();
    auto* viewport = widget->findChild<QWidget*>("qt_scrollarea_viewport");
    s.viewport = viewport ? viewport : widget;
    return true;
}

void tearDown() {
    Stage& s = stage();
    if (s.delegate) s.delegate->applicationWillTerminate();
    s.delegate.reset();
    platform::Bundle::setMain(nullptr);
    std::error_code error;
    std::filesystem::remove_all(s.folder, error);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!setUp(argc, argv)) {
        std::fprintf(stderr, "bench_viewer: the window or its pictures could not be made\n");
        tearDown();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDown();
    return 0;
}
