// vexlor-image starts without the platform layer: Qt and FFmpeg, loaded with
// it, would take most of every start-up. The layer's pieces the command uses
// (the toolkit's and the movie reader's rows of the codec table, the image
// services' rendering products, the toolkit itself) live in a module, loaded
// the first time one of them is needed.
#pragma once

#include <cstddef>
#include <string>

#include "image/ImageCodecs.h"

class XCImageTool;

namespace vexlorimage {

// What the module hands out. The module uses this program's own copy of the
// layers below the platform, so it only fits the build it came with: `build`
// and `size` tell which.
struct PlatformModule {
    const char* build;
    std::size_t size;
    Korvel::ImageCodecs::PlatformReaders (*readers)();
    // Gives the services the platform's image reader-writer and movie proxies.
    void (*useRenderingProducts)(XCImageTool& tool);
    // Starts the toolkit, without a display, for drawing text.
    void (*initializeToolkit)();
    // Ends the toolkit's worker threads; called at exit, so that the process
    // ends on its main thread alone.
    void (*finish)();
};

// The module's file, and its one entry point: `const PlatformModule* (void)`.
inline constexpr char kPlatformModuleFile[] = "vexlor-image-platform.so";
inline constexpr char kPlatformModuleEntry[] = "vexlor_image_platform_module";

// What a module of this build answers in `build`.
inline std::string PlatformModuleBuild() {
    return std::string(VEXLOR_VERSION) + " " + std::to_string(sizeof(PlatformModule)) + " " +
           std::to_string(sizeof(Korvel::ImageCodec)) + " " +
           std::to_string(sizeof(Korvel::LoadedImage));
}

// The module, loaded on the first call; null when it cannot be, with the
// reason in `error` (every call answers the same).
const PlatformModule* LoadPlatformModule(std::string& error);

// Puts the platform's rows into the codec table; the module is loaded when
// one of them is first asked. Without the module those rows read nothing, and
// the first of them to be asked says why.
void AddPlatformRowsOnDemand();

}  // namespace vexlorimage
