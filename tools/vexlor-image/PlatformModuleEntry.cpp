// The platform module of vexlor-image (PlatformModule.h): built from the
// platform layer alone; the layers below it are the program's own.
#include <stdlib.h>

#include <QThreadPool>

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

void Finish() {
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const vexlorimage::PlatformModule*
vexlor_image_platform_module() {
    static const std::string build = vexlorimage::PlatformModuleBuild();
    static const vexlorimage::PlatformModule module{
        build.c_str(),         sizeof module,      &platform::media::platformReaders,
        &UseRenderingProducts, &InitializeToolkit, &Finish};
    return &module;
}
