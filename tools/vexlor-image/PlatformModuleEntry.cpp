// The platform module of vexlor-image (PlatformModule.h): built from the
// platform layer alone; the layers below it are the program's own.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <QString>
#include <QThreadPool>
#include <QtGlobal>

#include "PlatformModule.h"
#include "image/services/XCImageTool.h"
#include "platform/media/MCProxyRenderingProductFactory.h"
#include "platform/media/PlatformCodecs.h"
#include "platform/ui/Application.h"

namespace {

void UseRenderingProducts(XCImageTool& tool) {
    MCProxyRenderingProductFactory factory;
    tool.SetRenderingProductFactory(&factory);
}

void InitializeToolkit() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vexlor-image";
    static char* argv[] = {name, nullptr};
    platform::Application::initializeToolkit(argc, argv);
}

size_t ThreadsOfThisProcess() {
    std::error_code error;
    size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return error ? 0 : count;
}

// Joins the toolkit's pooled threads so that the process ends on its main
// thread. A joined thread may still be leaving the kernel's list for a moment;
// LeakSanitizer, which scans every listed thread at exit, crashes on one it has
// already forgotten, so wait (briefly, bounded) until the list is down to one.
void Finish() {
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 200 && ThreadsOfThisProcess() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void (*gMessageSink)(const char* line) = nullptr;

void ToolkitMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (gMessageSink) gMessageSink(text.toUtf8().constData());
}

void RouteMessages(void (*sink)(const char* line)) {
    gMessageSink = sink;
    qInstallMessageHandler(&ToolkitMessage);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const vexlorimage::PlatformModule*
vexlor_image_platform_module() {
    static const vexlorimage::PlatformModule module{vexlorimage::kPlatformModuleBuild,
                                                    sizeof module,
                                                    &platform::media::platformReaders,
                                                    &UseRenderingProducts,
                                                    &InitializeToolkit,
                                                    &Finish,
                                                    &RouteMessages};
    return &module;
}
