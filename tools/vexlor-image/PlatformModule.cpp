#include "PlatformModule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

// Whether the file at `place` carries this build's text (with its final
// zero byte), searched before the file is loaded.
bool CarriesThisBuild(const std::string& place) {
    const int fd = open(place.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    void* bytes = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (bytes == MAP_FAILED) return false;
    const bool found = memmem(bytes, static_cast<size_t>(st.st_size), kPlatformModuleBuild,
                              sizeof kPlatformModuleBuild) != nullptr;
    munmap(bytes, static_cast<size_t>(st.st_size));
    return found;
}

bool gToolkitMessagesShown = false;

void ToolkitLine(const char* line) {
    if (gToolkitMessagesShown && line) Message(std::string("WARNING: 'toolkit' : ") + line);
}

const PlatformModule* Load(std::string& error) {
    std::string reasons;
    for (const std::string& place : ModulePlaces()) {
        if (access(place.c_str(), F_OK) != 0) continue;
        // A module of another build is not loaded at all: loading runs its code.
        if (!CarriesThisBuild(place)) {
            reasons = place + " belongs to another build";
            continue;
        }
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
            strcmp(module->build, kPlatformModuleBuild) == 0) {
            module->routeMessages(&ToolkitLine);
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

// Runs `read` with the process's standard error caught: libraries below the
// toolkit (libpng among them) print their errors there themselves. Each line
// caught goes where the toolkit's messages go.
template <typename Read>
auto CatchingStandardError(const Read& read) {
    fflush(stderr);
    FILE* caught = tmpfile();
    const int saved = caught ? dup(STDERR_FILENO) : -1;
    const bool redirected = saved >= 0 && dup2(fileno(caught), STDERR_FILENO) >= 0;
    const auto result = read();
    if (redirected) {
        fflush(stderr);
        dup2(saved, STDERR_FILENO);
        rewind(caught);
        char line[1024];
        while (fgets(line, sizeof line, caught)) {
            line[strcspn(line, "\n")] = '\0';
            ToolkitLine(line);
        }
    }
    if (saved >= 0) close(saved);
    if (caught) fclose(caught);
    return result;
}

// A row's function that hands its file to the module's reader `member`, and
// answers `missing` without the module.
template <typename Result, typename... Args>
std::function<Result(Args...)> Forwarding(std::function<Result(Args...)> Readers::*member,
                                          Result missing) {
    return [member, missing](Args... args) {
        const Readers* readers = ModuleReaders();
        if (!readers) return missing;
        return CatchingStandardError([&] { return (readers->*member)(args...); });
    };
}

}  // namespace

void ShowToolkitMessages(bool shown) {
    gToolkitMessagesShown = shown;
}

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
