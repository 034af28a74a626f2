// A module that claims to be vexlor-image's platform module of this version,
// from no build of it: it reports the version and the sizes of the shared
// records, and leaves a mark (the file named by FAKE_MODULE_MARK) as soon as
// any of its code runs, loading included.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "image/ImageCodecs.h"

namespace {

struct Module {
    const char* build;
    std::size_t size;
    void* functions[4];
};

void LeaveMark() {
    if (const char* mark = getenv("FAKE_MODULE_MARK")) {
        const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
}

__attribute__((constructor)) void Loaded() {
    LeaveMark();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const Module* vexlor_image_platform_module() {
    LeaveMark();
    static const std::string build = std::string(VEXLOR_VERSION) + " " +
                                     std::to_string(sizeof(Module)) + " " +
                                     std::to_string(sizeof(Korvel::ImageCodec)) + " " +
                                     std::to_string(sizeof(Korvel::LoadedImage));
    static const Module module{build.c_str(), sizeof module, {}};
    return &module;
}
