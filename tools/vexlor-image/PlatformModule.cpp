#include "PlatformModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

#include "Batch.h"
#include "image/qrx_timage.h"

namespace vexlorimage {

namespace {

// This program's folder, as the kernel knows it (links resolved).
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

// Where the module may be: where the package installs it, relative to the
// program, then beside the program, as in the build tree. Only these places:
// no variable of the environment chooses the code this program runs.
std::vector<std::string> ModulePlaces() {
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    return {folder + "/" VEXLOR_IMAGE_MODULE_FOLDER "/" + kPlatformModuleFile,
            folder + "/" + kPlatformModuleFile};
}

const PlatformModule* Load(std::string& error) {
    std::string reasons;
    for (const std::string& place : ModulePlaces()) {
        if (access(place.c_str(), F_OK) != 0) continue;
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            reasons = reason ? reason : place;
            continue;
        }
        using Entry = const PlatformModule* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, kPlatformModuleEntry));
        const PlatformModule* module = entry ? entry() : nullptr;
        if (module && module->size == sizeof(PlatformModule) && module->build &&
            module->build == PlatformModuleBuild()) {
            // Kept loaded for the process.
            static void (*finish)() = module->finish;
            atexit([] { finish(); });
            return module;
        }
        reasons = place + " belongs to another build";
        dlclose(handle);
    }
    error = reasons.empty() ? std::string(kPlatformModuleFile) + " not found" : reasons;
    return nullptr;
}

using Readers = Korvel::ImageCodecs::PlatformReaders;

// The module's readers, for the rows; says once, on the first row asked, why
// they are missing.
const Readers* ModuleReaders() {
    static const std::optional<Readers> readers = []() -> std::optional<Readers> {
        std::string error;
        if (const PlatformModule* module = LoadPlatformModule(error)) return module->readers();
        Message("the toolkit's picture readers and the movie reader are not available: " + error);
        return std::nullopt;
    }();
    return readers ? &*readers : nullptr;
}

// A row's function that hands its file to the module's reader `member`, and
// answers `missing` without the module.
template <typename Result, typename... Args>
std::function<Result(Args...)> Forwarding(std::function<Result(Args...)> Readers::*member,
                                          Result missing) {
    return [member, missing](Args... args) {
        const Readers* readers = ModuleReaders();
        return readers ? (readers->*member)(args...) : missing;
    };
}

}  // namespace

const PlatformModule* LoadPlatformModule(std::string& error) {
    static std::string loadError;
    static const PlatformModule* const module = Load(loadError);
    error = loadError;
    return module;
}

void AddPlatformRowsOnDemand() {
    const auto cannotOpen = unsigned{QRX::QRX_IMAGE_CANNOT_OPEN};
    Korvel::ImageCodecs::shared().addPlatformReaders(
        {Forwarding(&Readers::picture, cannotOpen), Forwarding(&Readers::pictureInfo, false),
         Forwarding(&Readers::movie, cannotOpen), Forwarding(&Readers::movieInfo, false)});
}

}  // namespace vexlorimage
