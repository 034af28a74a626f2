// vexlor-image starts without the platform layer: Qt and FFmpeg, loaded with
// it, would take most of every start-up. The layer's pieces the command uses
// (the toolkit's and the movie reader's rows of the codec table, the image
// services' rendering products, the toolkit itself) live in a module, loaded
// the first time one of them is needed.
#pragma once

#include <cstddef>
#include <string>

#include "VexlorImageBuild.h"
#include "image/ImageCodecs.h"

class XCImageTool;

namespace vexlorimage {

// What the module hands out. The module uses this program's own copy of the
// layers below the platform, so it only fits the build it came with: `build`
// (kPlatformModuleBuild of that build) and `size` tell which.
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
    // Hands every message of the toolkit (its picture readers' among them)
    // to `sink` instead of standard error.
    void (*routeMessages)(void (*sink)(const char* line));
};

// The module's file, and its one entry point: `const PlatformModule* (void)`.
inline constexpr char kPlatformModuleFile[] = "vexlor-image-platform.so";
inline constexpr char kPlatformModuleEntry[] = "vexlor_image_platform_module";

// The text a module of this build carries and answers in `build`: made anew
// for each build, so that a module of another build, even of the same
// version, is told apart. Its file is searched for it before it is loaded, so
// that no code of another build runs. Each file that includes this header has
// its own copy (the program lends its symbols to the module: a shared one
// would be the program's in both).
static constexpr char kPlatformModuleBuild[] =
    "vexlor-image platform module of build " VEXLOR_IMAGE_BUILD_ID;

// The module, loaded on the first call; null when it cannot be, with the
// reason in `error` (every call answers the same).
const PlatformModule* LoadPlatformModule(std::string& error);

// Whether the toolkit's own messages (its picture readers' among them) are
// shown, as the codecs' are, through Message(); by default they are dropped.
// Set before or after the module loads.
void ShowToolkitMessages(bool shown);

// Puts the platform's rows into the codec table; the module is loaded when
// one of them is first asked. Without the module those rows read nothing, and
// the first of them to be asked says why.
void AddPlatformRowsOnDemand();

}  // namespace vexlorimage
