#include "ViewerWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "base/XCBaseApplication4.h"
#include "platform/Bundle.h"
#include "platform/services/FileChooser.h"
#include "platform/services/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyEvent.h"
#include "ui/windows/MCWindowContentView.h"

using platform::Rect;
using platform::View;

namespace viewer {

namespace {

constexpr double kWidth = 960;
constexpr double kHeight = 680;
constexpr double kStatusHeight = 24;
constexpr double kBarHeight = 32;
constexpr double kInfoWidth = 260;
constexpr double kInfoLineHeight = 22;
constexpr size_t kInfoLineCount = 8;

// A label whose text can be selected and copied (the read-out, the info panel).
std::shared_ptr<platform::TextField> Label(const Rect& frame, const std::string& text = {}) {
    auto label = platform::TextField::labelWithString(text);
    label->setFrame(frame);
    label->setSelectable(true);
    label->setTextColor(platform::Color::white());
    return label;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string Text(const std::string& english, const std::string& name) {
    std::string text = platform::Bundle::main().localizedString(english, english);
    const size_t at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

ViewerWindow::ViewerWindow(XCBaseApplication4* application, platform::Object* appTarget)
    : MCBaseWindow(Rect(100, 100, kWidth, kHeight), Titled | Closable | Miniaturizable | Resizable),
      mApplication(application),
      mLoader([this](const std::string& path, std::optional<Picture> picture,
                     const std::string& message) { delivered(path, std::move(picture), message); }),
      mWatcher([this](const std::string&) { reload(); }),
      mSelf(std::make_shared<ViewerWindow*>(this)) {
    setTitle(platform::Bundle::main().infoValue("CFBundleName"));
    setMinSize({480, 320});
    auto content = std::make_shared<MCMainWindowContentView>();
    setContentView(content);

    mView = std::make_shared<platform::PictureView>();
    mView->setAccessibilityLabel(Text("Picture"));
    mView->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    mView->setPointerHandler([this](auto pixel) { pointerAt(pixel); });
    mView->setDropHandler([this](const std::vector<std::string>& paths) { openFiles(paths); });
    mView->setChangeHandler([this] { showZoom(); });
    content->addSubview(mView);

    mMessage = Label(Rect(), Text("Open a picture with Ctrl+O, or drop one here."));
    mMessage->setAlignment(platform::TextAlignment::Center);
    mMessage->setAccessibilityLabel(Text("Message"));
    mMessage->setAutoresizingMask(View::WidthSizable | View::MinYMargin | View::MaxYMargin);
    content->addSubview(mMessage);

    mBottomBar = std::make_shared<View>();
    mBottomBar->setAutoresizingMask(View::WidthSizable | View::MaxYMargin);
    content->addSubview(mBottomBar);
    mExposureTitle = Label(Rect(12, 6, 90, 20), Text("Exposure"));
    mBottomBar->addSubview(mExposureTitle);
    mSlider = std::make_shared<platform::Slider>(Rect(104, 4, 320, 24));
    mSlider->setRange(kMinExposure, kMaxExposure, 0.1);
    mSlider->setAccessibilityLabel(Text("Exposure"));
    mSlider->setToolTip(Text("Exposure in stops (keys [ and ])"));
    mSlider->setTarget(this);
    mSlider->setAction("exposureMoved:");
    mBottomBar->addSubview(mSlider);
    mExposureLabel = Label(Rect(432, 6, 120, 20));
    mExposureLabel->setAccessibilityLabel(Text("Exposure value"));
    mBottomBar->addSubview(mExposureLabel);

    mStatus = Label(Rect());
    mStatus->setAccessibilityLabel(Text("Pixel under the pointer"));
    mStatus->setAutoresizingMask(View::WidthSizable | View::MaxYMargin);
    content->addSubview(mStatus);
    mZoomLabel = Label(Rect());
    mZoomLabel->setAlignment(platform::TextAlignment::Right);
    mZoomLabel->setAccessibilityLabel(Text("Zoom"));
    mZoomLabel->setAutoresizingMask(View::MinXMargin | View::MaxYMargin);
    content->addSubview(mZoomLabel);

    mInfo = std::make_shared<View>();
    mInfo->setAutoresizingMask(View::MinXMargin | View::HeightSizable);
    mInfo->setHidden(true);
    content->addSubview(mInfo);
    for (size_t i = 0; i < kInfoLineCount; ++i) {
        auto line = Label(Rect(8, 0, kInfoWidth - 16, 20));
        line->setAccessibilityLabel(Text("Picture information"));
        mInfoLines.push_back(line);
        mInfo->addSubview(line);
    }

    buildMenus(appTarget);
    if (mApplication) {
        std::string kept;
        if (mApplication->GetPreferenceData(kRecentFilesPreference, kept)) {
            size_t from = 0;
            while (from < kept.size() && mRecent.size() < kRecentFiles) {
                const size_t end = std::min(kept.find('\n', from), kept.size());
                if (end > from) mRecent.push_back(kept.substr(from, end - from));
                from = end + 1;
            }
        }
    }
    fillRecentMenu();
    layOut();
    showExposure();
    showZoom();
    makeFirstResponder(mView.get());
}

ViewerWindow::~ViewerWindow() {
    *mSelf = nullptr;
    if (mExposing.joinable()) mExposing.join();
}

void ViewerWindow::buildMenus(platform::Object* appTarget) {
    const std::string name = platform::Bundle::main().infoValue("CFBundleName");
    auto item = [this](platform::Menu& menu, const std::string& title, const char* action,
                       const char* key, const char* hint = nullptr) {
        platform::MenuItem* added = menu.addItemWithTitle(Text(title), action, key);
        added->setTarget(this);
        if (hint) added->setToolTip(Text(hint));
        return added;
    };
    auto fileMenu = std::make_shared<platform::Menu>(Text("File"));
    item(*fileMenu, "Open…", "openDocument:", "o");
    mRecentMenu = std::make_shared<platform::Menu>(Text("Open Recent"));
    fileMenu->addItemWithTitle(Text("Open Recent"), "", "")->setSubmenu(mRecentMenu);
    item(*fileMenu, "Reload", "reload:", "r", "F5");
    fileMenu->addItem(platform::MenuItem::separatorItem());
    fileMenu->addItemWithTitle(Text("About %@", name), "showAboutWindow:", "")
        ->setTarget(appTarget);
    fileMenu->addItemWithTitle(Text("Quit %@", name), "terminate:", "q")->setTarget(appTarget);

    auto viewMenu = std::make_shared<platform::Menu>(Text("View"));
    item(*viewMenu, "Zoom In", "zoomIn:", "=", "+");
    item(*viewMenu, "Zoom Out", "zoomOut:", "-", "-");
    item(*viewMenu, "Fit to Window", "fitToWindow:", "0", "0");
    item(*viewMenu, "Actual Size", "actualSize:", "1", "1");
    viewMenu->addItem(platform::MenuItem::separatorItem());
    item(*viewMenu, "Full Screen", "toggleFullScreen:", "f", "F11");
    item(*viewMenu, "Picture Information", "toggleInfoPanel:", "i", "I");

    auto goMenu = std::make_shared<platform::Menu>(Text("Go"));
    item(*goMenu, "Next Picture", "showNext:", "", "Page Down, Space");
    item(*goMenu, "Previous Picture", "showPrevious:", "", "Page Up, Backspace");

    auto exposureMenu = std::make_shared<platform::Menu>(Text("Exposure"));
    item(*exposureMenu, "Increase Exposure", "increaseExposure:", "e", "]");
    item(*exposureMenu, "Decrease Exposure", "decreaseExposure:", "E", "[");
    item(*exposureMenu, "Reset Exposure", "resetExposure:", "", "\\");

    mMainMenu = std::make_shared<platform::Menu>();
    for (const auto& menu : {fileMenu, viewMenu, goMenu, exposureMenu})
        mMainMenu->addItemWithTitle(menu->title(), "", "")->setSubmenu(menu);
}

void ViewerWindow::layOut() {
    const platform::Size size = contentView()->bounds().size;
    const bool info = !mInfo->isHidden();
    const double pictureWidth = std::max(0.0, size.width - (info ? kInfoWidth : 0));
    const double bottom = kStatusHeight + kBarHeight;
    mView->setFrame(Rect(0, bottom, pictureWidth, std::max(0.0, size.height - bottom)));
    mMessage->setFrame(
        Rect(20, bottom + (size.height - bottom) / 2 - 12, std::max(0.0, pictureWidth - 40), 24));
    mBottomBar->setFrame(Rect(0, kStatusHeight, size.width, kBarHeight));
    mStatus->setFrame(Rect(8, 2, std::max(0.0, size.width - 140), 20));
    mZoomLabel->setFrame(Rect(std::max(0.0, size.width - 128), 2, 120, 20));
    mInfo->setFrame(Rect(pictureWidth, bottom, kInfoWidth, std::max(0.0, size.height - bottom)));
    double y = mInfo->frame().height() - 12;
    for (const auto& line : mInfoLines) {
        y -= kInfoLineHeight;
        line->setFrame(Rect(8, y, kInfoWidth - 16, 20));
        line->setAutoresizingMask(View::MinYMargin);
    }
}

void ViewerWindow::open(const std::string& path) {
    if (path.empty()) return;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    mPath = error ? path : absolute.lexically_normal().string();
    mFolder = picturesBeside(mPath);
    setTitle(FileName(mPath) + " — " + platform::Bundle::main().infoValue("CFBundleName"));
    mWatcher.watch(mPath);
    mLoader.request(mPath);
}

void ViewerWindow::openFiles(const std::vector<std::string>& paths) {
    if (!paths.empty()) open(paths.front());
}

void ViewerWindow::reload() {
    if (!mPath.empty()) mLoader.request(mPath);
}

bool ViewerWindow::waitUntilShown(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (mLoader.isBusy()) {
        if (std::chrono::steady_clock::now() > until) return false;
        platform::processMainThreadEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ViewerWindow::step(int by) {
    if (mFolder.empty() || mPath.empty()) return;
    // The folder is read again: pictures come and go.
    mFolder = picturesBeside(mPath);
    const auto at = std::find(mFolder.begin(), mFolder.end(), mPath);
    const long index = at - mFolder.begin() + by;
    if (index < 0 || index >= static_cast<long>(mFolder.size())) return;
    open(mFolder[static_cast<size_t>(index)]);
}

void ViewerWindow::delivered(const std::string& path, std::optional<Picture> picture,
                             const std::string& message) {
    if (path != mPath) return;
    mPicture = std::move(picture);
    if (!mPicture) {
        mView->setPicture(nullptr);
        showMessage(Text("Cannot show “%@”: ", FileName(path)) + Text(message));
    } else {
        if (mPicture->hdr && mExposure != 0)
            if (auto pixels = exposeHdr(*mPicture->hdr, mExposure)) mPicture->shown = pixels;
        mView->setPicture(mPicture->shown);
        showMessage({});
        remember(path);
    }
    showInfo();
    showExposure();
    showZoom();
    pointerAt(mPointer);
}

void ViewerWindow::showMessage(const std::string& text) {
    mMessage->setStringValue(text);
    mMessage->setHidden(text.empty());
}

void ViewerWindow::chooseAndOpen() {
    const std::string start =
        mPath.empty() ? std::string() : std::filesystem::path(mPath).parent_path().string();
    if (std::optional<std::string> file =
            platform::chooseFile(Text("Open a Picture"), start, Text("Pictures"),
                                 readableExtensions(), Text("All files")))
        open(*file);
}

void ViewerWindow::setExposure(double stops) {
    mExposure = std::clamp(std::round(stops * 10) / 10, kMinExposure, kMaxExposure);
    if (mPicture && mPicture->hdr) expose();
    showExposure();
    pointerAt(mPointer);
}

void ViewerWindow::expose() {
    const QRX::qrx_image_hdr& hdr = *mPicture->hdr;
    if (hdr.pixel_count() <= kExposedAtOnce) {
        if (auto pixels = exposeHdr(hdr, mExposure)) {
            mPicture->shown = pixels;
            mView->setPicture(pixels);
        }
        return;
    }
    // A large picture: what the view shows first, one pixel for each of the
    // screen's, then the whole picture on a worker.
    const double zoom = mView->zoom();
    const platform::Point origin = mView->pictureOrigin();
    const platform::Size visible = mView->visibleSize();
    const auto clampTo = [](double value, unsigned most) {
        return static_cast<unsigned>(std::clamp(value, 0.0, static_cast<double>(most)));
    };
    const unsigned x0 = clampTo(std::floor(-origin.x / zoom), hdr.width);
    const unsigned y0 = clampTo(std::floor(-origin.y / zoom), hdr.height);
    const unsigned x1 = clampTo(std::ceil((visible.width - origin.x) / zoom), hdr.width);
    const unsigned y1 = clampTo(std::ceil((visible.height - origin.y) / zoom), hdr.height);
    if (x1 > x0 && y1 > y0)
        if (auto part =
                exposeHdrPart(hdr, mExposure, x0, y0, x1 - x0, y1 - y0, std::min(zoom, 1.0)))
            mView->setStandIn(part, Rect(x0, y0, x1 - x0, y1 - y0));
    if (mExposing.joinable()) {
        mExposeAgain = true;
        return;
    }
    startExposing();
}

void ViewerWindow::startExposing() {
    std::weak_ptr<ViewerWindow*> self = mSelf;
    std::shared_ptr<const QRX::qrx_image_hdr> hdr = mPicture->hdr;
    const double stops = mExposure;
    mExposing = std::thread([self, hdr, stops] {
        std::shared_ptr<platform::PixelImage> pixels = exposeHdr(*hdr, stops);
        platform::runOnMainThreadAsync([self, hdr, stops, pixels] {
            std::shared_ptr<ViewerWindow*> alive = self.lock();
            if (alive && *alive) (*alive)->exposed(hdr, stops, pixels);
        });
    });
}

void ViewerWindow::exposed(std::shared_ptr<const QRX::qrx_image_hdr> hdr, double stops,
                           std::shared_ptr<platform::PixelImage> pixels) {
    if (mExposing.joinable()) mExposing.join();
    // Asked again meanwhile: the latest exposure of the picture shown now.
    if (mExposeAgain) {
        mExposeAgain = false;
        if (mPicture && mPicture->hdr) startExposing();
        return;
    }
    if (!mPicture || mPicture->hdr != hdr || stops != mExposure) return;
    if (pixels) {
        mPicture->shown = pixels;
        mView->setPicture(pixels);
    }
}

void ViewerWindow::showExposure() {
    mSlider->setValue(mExposure);
    mSlider->setEnabled(mPicture && mPicture->hdr);
    mExposureLabel->setStringValue(Formatted("%+.1f EV", mExposure));
}

void ViewerWindow::pointerAt(std::optional<platform::PictureView::PixelPoint> pixel) {
    mPointer = pixel;
    if (!pixel || !mPicture || !mPicture->shown) {
        mStatus->setStringValue("");
        return;
    }
    // An HDR pixel from the picture itself: the shown copy may still be
    // on its way after an exposure change.
    platform::PixelImage::Pixel p = mPicture->shown->pixelAt(pixel->x, pixel->y);
    if (mPicture->hdr)
        if (auto fromHdr = exposedPixel(*mPicture->hdr, mExposure, pixel->x, pixel->y))
            p = *fromHdr;
    char text[160];
    std::snprintf(text, sizeof text, "x %d, y %d   RGBA %u %u %u %u", pixel->x, pixel->y, p.r, p.g,
                  p.b, p.a);
    std::string status = text;
    if (mPicture->hdr) {
        if (std::optional<QRX::qrx_RGBf> c = hdrColour(*mPicture->hdr, pixel->x, pixel->y)) {
            std::snprintf(text, sizeof text, "   %s %.4g %.4g %.4g", Text("linear").c_str(), c->r,
                          c->g, c->b);
            status += text;
        }
    }
    mStatus->setStringValue(status);
}

void ViewerWindow::showZoom() {
    mZoomLabel->setStringValue(mPicture ? Formatted("%.0f %%", mView->zoom() * 100) : "");
}

void ViewerWindow::showInfo() {
    std::vector<std::pair<std::string, std::string>> facts;
    if (mPicture) facts = pictureFacts(*mPicture);
    for (size_t i = 0; i < mInfoLines.size(); ++i) {
        const bool used = i < facts.size();
        mInfoLines[i]->setStringValue(used ? Text(facts[i].first) + ": " + Text(facts[i].second)
                                           : "");
        mInfoLines[i]->setHidden(!used);
    }
}

std::vector<std::string> ViewerWindow::infoLines() const {
    std::vector<std::string> lines;
    for (const auto& line : mInfoLines)
        if (!line->isHidden()) lines.push_back(line->stringValue());
    return lines;
}

void ViewerWindow::toggleInfoPanel() {
    mInfo->setHidden(!mInfo->isHidden());
    layOut();
}

void ViewerWindow::toggleFullScreen() {
    setFullScreen(!isFullScreen());
}

void ViewerWindow::remember(const std::string& path) {
    mRecent.erase(std::remove(mRecent.begin(), mRecent.end(), path), mRecent.end());
    mRecent.insert(mRecent.begin(), path);
    if (mRecent.size() > kRecentFiles) mRecent.resize(kRecentFiles);
    if (mApplication) {
        std::string kept;
        for (const std::string& file : mRecent)
            kept += file + "\n";
        mApplication->SetPreferenceData(kRecentFilesPreference, kept);
    }
    fillRecentMenu();
}

void ViewerWindow::fillRecentMenu() {
    while (mRecentMenu->numberOfItems() > 0)
        mRecentMenu->removeItemAtIndex(0);
    for (size_t i = 0; i < mRecent.size(); ++i) {
        platform::MenuItem* added =
            mRecentMenu->addItemWithTitle(FileName(mRecent[i]), "openRecent:", "");
        added->setTag(static_cast<long>(i));
        added->setToolTip(mRecent[i]);
        added->setTarget(this);
    }
    if (!mRecent.empty()) mRecentMenu->addItem(platform::MenuItem::separatorItem());
    platform::MenuItem* clear =
        mRecentMenu->addItemWithTitle(Text("Clear Menu"), "clearRecent:", "");
    clear->setTarget(this);
    clear->setEnabled(!mRecent.empty());
}

void ViewerWindow::performAction(std::string_view action, platform::Object* sender) {
    if (action == "openDocument:") {
        chooseAndOpen();
    } else if (action == "openRecent:") {
        const auto* item = dynamic_cast<const platform::MenuItem*>(sender);
        if (item && item->tag() >= 0 && static_cast<size_t>(item->tag()) < mRecent.size())
            open(mRecent[static_cast<size_t>(item->tag())]);
    } else if (action == "clearRecent:") {
        mRecent.clear();
        if (mApplication) mApplication->SetPreferenceData(kRecentFilesPreference, std::string());
        fillRecentMenu();
    } else if (action == "reload:") {
        reload();
    } else if (action == "zoomIn:") {
        mView->zoomIn();
    } else if (action == "zoomOut:") {
        mView->zoomOut();
    } else if (action == "fitToWindow:") {
        mView->fitToView();
    } else if (action == "actualSize:") {
        mView->actualSize();
    } else if (action == "toggleFullScreen:") {
        toggleFullScreen();
    } else if (action == "toggleInfoPanel:") {
        toggleInfoPanel();
    } else if (action == "showNext:") {
        showNext();
    } else if (action == "showPrevious:") {
        showPrevious();
    } else if (action == "increaseExposure:") {
        setExposure(mExposure + kExposureKeyStep);
    } else if (action == "decreaseExposure:") {
        setExposure(mExposure - kExposureKeyStep);
    } else if (action == "resetExposure:") {
        setExposure(0);
    } else if (action == "exposureMoved:") {
        setExposure(mSlider->value());
    }
    showZoom();
}

void ViewerWindow::keyDown(const platform::Event& event) {
    const unsigned modifiers =
        event.modifierFlags &
        (platform::CommandKeyMask | platform::ControlKeyMask | platform::AlternateKeyMask);
    if (modifiers == 0 && event.charactersIgnoringModifiers.size() == 1) {
        const char16_t key = event.characters.size() == 1 ? event.characters[0]
                                                          : event.charactersIgnoringModifiers[0];
        const char* action = nullptr;
        switch (key) {
            case u'+':
            case u'=':
                action = "zoomIn:";
                break;
            case u'-':
                action = "zoomOut:";
                break;
            case u'0':
                action = "fitToWindow:";
                break;
            case u'1':
                action = "actualSize:";
                break;
            case platform::kPageDownFunctionKey:
            case u' ':
                action = "showNext:";
                break;
            case platform::kPageUpFunctionKey:
            case platform::kDeleteCharacter:
                action = "showPrevious:";
                break;
            case platform::kF1FunctionKey + 4:
                action = "reload:";
                break;
            case platform::kF1FunctionKey + 10:
                action = "toggleFullScreen:";
                break;
            case u'i':
            case u'I':
                action = "toggleInfoPanel:";
                break;
            case u']':
                action = "increaseExposure:";
                break;
            case u'[':
                action = "decreaseExposure:";
                break;
            case u'\\':
                action = "resetExposure:";
                break;
            case platform::kEscapeCharacter:
                if (isFullScreen()) action = "toggleFullScreen:";
                break;
            default:
                break;
        }
        if (action) {
            if (!event.isARepeat || key != platform::kF1FunctionKey + 10)
                performAction(action, nullptr);
            return;
        }
    }
    MCBaseWindow::keyDown(event);
}

bool ViewerWindow::windowShouldClose() {
    platform::Application::shared().terminate(nullptr);
    return false;
}

std::vector<platform::View*> ViewerWindow::controls() const {
    std::vector<View*> all = {mView.get(),          mMessage.get(), mSlider.get(),
                              mExposureLabel.get(), mStatus.get(),  mZoomLabel.get()};
    for (const auto& line : mInfoLines)
        all.push_back(line.get());
    return all;
}

}  // namespace viewer
