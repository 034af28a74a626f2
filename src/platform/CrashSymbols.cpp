#include "platform/CrashSymbols.h"

#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace platform {

namespace {

std::string demangle(const char* name) {
    if (!name) return {};
    int status = 0;
    std::unique_ptr<char, decltype(&free)> text(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

std::string hexText(const unsigned char* bytes, int length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

bool parseHex(const std::string& text, uint64_t& value) {
    if (text.size() < 3 || text.compare(0, 2, "0x") != 0) return false;
    char* end = nullptr;
    value = strtoull(text.c_str() + 2, &end, 16);
    return end && *end == '\0';
}

// The name of a function's DIE: its demangled linkage name, else its name,
// looked up through the abstract origin of an inlined copy.
std::string functionName(Dwarf_Die* die) {
    Dwarf_Attribute attribute;
    for (const int name : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name}) {
        if (dwarf_attr_integrate(die, name, &attribute))
            if (const char* text = dwarf_formstring(&attribute)) return demangle(text);
    }
    if (dwarf_attr_integrate(die, DW_AT_name, &attribute))
        if (const char* text = dwarf_formstring(&attribute)) return text;
    return "??";
}

// A source file's name as the report shows it: a relative name joined to an
// absolute compilation folder. A build whose folders were mapped to relative
// names (the installed programs: sources to ".", the build tree to "build")
// names its sources from the source tree's root, which the mapped
// compilation folder would only obscure.
std::string absolute(const char* file, const char* compDir) {
    std::filesystem::path path(file);
    if (path.is_relative() && compDir && std::filesystem::path(compDir).is_absolute())
        path = std::filesystem::path(compDir) / path;
    return path.lexically_normal().string();
}

struct Location {
    std::string function;
    std::string file;
    int line = 0;
};

// The debug information of the binaries one report names.
class Symbols {
public:
    explicit Symbols(const std::string& debugRoot) : mDebugPath("-:.debug:" + debugRoot) {
        mPathPointer = mDebugPath.data();
        mCallbacks.find_elf = dwfl_build_id_find_elf;
        mCallbacks.find_debuginfo = dwfl_standard_find_debuginfo;
        mCallbacks.section_address = dwfl_offline_section_address;
        mCallbacks.debuginfo_path = &mPathPointer;
        mDwfl = dwfl_begin(&mCallbacks);
        mDebugRoot = debugRoot;
    }
    ~Symbols() {
        if (mDwfl) dwfl_end(mDwfl);
    }
    Symbols(const Symbols&) = delete;
    Symbols& operator=(const Symbols&) = delete;

    void addBinary(const std::string& path, const std::string& buildId) {
        if (!mDwfl || mBinaries.count(path)) return;
        Binary& binary = mBinaries[path];
        // The binary itself when it is still the one that crashed, else its
        // debug file found by build id.
        std::vector<std::string> candidates = {path};
        if (buildId.size() > 2)
            candidates.push_back(mDebugRoot + "/.build-id/" + buildId.substr(0, 2) + "/" +
                                 buildId.substr(2) + ".debug");
        for (const std::string& candidate : candidates) {
            Dwfl_Module* module = dwfl_report_offline(mDwfl, path.c_str(), candidate.c_str(), -1);
            if (!module) continue;
            const unsigned char* bits = nullptr;
            GElf_Addr vaddr = 0;
            const int length = dwfl_module_build_id(module, &bits, &vaddr);
            if (!buildId.empty() && (length <= 0 || hexText(bits, length) != buildId)) continue;
            binary.module = module;
            break;
        }
        dwfl_report_end(mDwfl, nullptr, nullptr);
        if (binary.module) {
            Dwarf_Addr bias = 0;
            if (dwfl_module_getelf(binary.module, &bias)) binary.bias = bias;
        }
    }

    // The frames at `offset` in the binary's file, innermost (inlined) first;
    // empty when nothing is known there.
    std::vector<Location> resolve(const std::string& path, uint64_t offset) {
        std::vector<Location> frames;
        auto found = mBinaries.find(path);
        if (found == mBinaries.end() || !found->second.module) return frames;
        Dwfl_Module* module = found->second.module;
        const Dwarf_Addr address = offset + found->second.bias;

        Dwarf_Addr cuBias = 0;
        Dwarf_Die* cu = dwfl_module_addrdie(module, address, &cuBias);
        Dwarf_Attribute compDirAttribute;
        const char* compDir =
            cu ? dwarf_formstring(dwarf_attr(cu, DW_AT_comp_dir, &compDirAttribute)) : nullptr;
        Location innermost;
        // Lines only within a compilation unit that covers the address: the
        // nearest line of another unit would name the wrong place.
        if (Dwfl_Line* line = cu ? dwfl_module_getsrc(module, address) : nullptr) {
            if (const char* file =
                    dwfl_lineinfo(line, nullptr, &innermost.line, nullptr, nullptr, nullptr))
                innermost.file = absolute(file, compDir);
        }
        Dwarf_Die* scopes = nullptr;
        int count = cu ? dwarf_getscopes(cu, address - cuBias, &scopes) : 0;
        Dwarf_Files* files = nullptr;
        size_t fileCount = 0;
        if (cu) dwarf_getsrcfiles(cu, &files, &fileCount);
        Location current = innermost;
        for (int i = 0; i < count;) {
            Dwarf_Die scope = scopes[i];
            const int tag = dwarf_tag(&scope);
            if (tag != DW_TAG_inlined_subroutine && tag != DW_TAG_subprogram) {
                ++i;
                continue;
            }
            current.function = functionName(&scope);
            frames.push_back(current);
            if (tag == DW_TAG_subprogram) break;
            // The caller of an inlined copy is where it was inlined, and its
            // function is the one around the copy in the concrete tree.
            current = {};
            Dwarf_Attribute attribute;
            Dwarf_Word value = 0;
            if (dwarf_attr(&scope, DW_AT_call_file, &attribute) &&
                dwarf_formudata(&attribute, &value) == 0 && files)
                if (const char* file = dwarf_filesrc(files, value, nullptr, nullptr))
                    current.file = absolute(file, compDir);
            if (dwarf_attr(&scope, DW_AT_call_line, &attribute) &&
                dwarf_formudata(&attribute, &value) == 0)
                current.line = static_cast<int>(value);
            free(scopes);
            scopes = nullptr;
            count = dwarf_getscopes_die(&scope, &scopes);
            i = 1;  // the copy itself comes first
        }
        free(scopes);
        if (frames.empty()) {
            // No function covers the address in the debug information: the
            // symbol table's name alone, as a line found there is not trusted.
            GElf_Off symbolOffset = 0;
            GElf_Sym symbol;
            if (const char* name = dwfl_module_addrinfo(module, address, &symbolOffset, &symbol,
                                                        nullptr, nullptr, nullptr))
                frames.push_back({demangle(name), {}, 0});
        }
        return frames;
    }

private:
    struct Binary {
        Dwfl_Module* module = nullptr;
        Dwarf_Addr bias = 0;
    };
    std::string mDebugPath;
    std::string mDebugRoot;
    char* mPathPointer = nullptr;
    Dwfl_Callbacks mCallbacks = {};
    Dwfl* mDwfl = nullptr;
    std::map<std::string, Binary> mBinaries;
};

struct Frame {
    size_t line;         // index in the report's lines
    std::string prefix;  // "#<n> 0x<address>"
    std::string binary;
    uint64_t offset = 0;
    bool exact = false;  // the faulting instruction, not a return address
};

}  // namespace

std::string symbolizeCrashReport(const std::string& report, const std::string& debugRoot) {
    if (report.find("\nBinaries:\n") == std::string::npos) return report;
    std::vector<std::string> lines;
    {
        std::istringstream in(report);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
    }
    // Frames: "#<n> 0x<address> <binary> + 0x<offset>"; binaries:
    // "0x<start> - 0x<end> <binary> build-id <hex>".
    std::vector<Frame> frames;
    std::map<std::string, std::string> buildIds;
    bool inBinaries = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "Binaries:") {
            inBinaries = true;
            continue;
        }
        if (line.empty()) inBinaries = false;
        if (inBinaries) {
            const size_t id = line.rfind(" build-id ");
            const size_t path = line.find(' ', line.find(" - ") + 3);
            if (id != std::string::npos && path != std::string::npos && path < id) {
                const std::string value = line.substr(id + 10);
                buildIds[line.substr(path + 1, id - path - 1)] = value == "none" ? "" : value;
            }
            continue;
        }
        if (line.size() < 2 || line[0] != '#') continue;
        const size_t address = line.find(' ');
        const size_t binary = address == std::string::npos ? address : line.find(' ', address + 1);
        const size_t plus = line.rfind(" + ");
        if (binary == std::string::npos || plus == std::string::npos || plus <= binary) continue;
        Frame frame;
        frame.line = i;
        frame.prefix = line.substr(0, binary);
        frame.binary = line.substr(binary + 1, plus - binary - 1);
        if (!parseHex(line.substr(plus + 3), frame.offset)) continue;
        frame.exact = line.compare(0, 3, "#0 ") == 0;
        frames.push_back(frame);
    }

    Symbols symbols(debugRoot);
    for (const Frame& frame : frames) {
        auto id = buildIds.find(frame.binary);
        symbols.addBinary(frame.binary, id == buildIds.end() ? std::string() : id->second);
    }
    std::map<size_t, std::string> readable;
    for (const Frame& frame : frames) {
        // A return address points after its call: the call's line is the one before.
        const uint64_t at = frame.exact || frame.offset == 0 ? frame.offset : frame.offset - 1;
        const std::vector<Location> resolved = symbols.resolve(frame.binary, at);
        if (resolved.empty()) continue;
        std::string text = lines[frame.line];
        for (size_t k = 0; k < resolved.size(); ++k) {
            text += "\n      " + resolved[k].function;
            if (!resolved[k].file.empty())
                text += " at " + resolved[k].file + ":" + std::to_string(resolved[k].line);
            if (k + 1 < resolved.size()) text += " (inlined)";
        }
        readable[frame.line] = text;
    }
    if (readable.empty()) return report;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto found = readable.find(i);
        out += found == readable.end() ? lines[i] : found->second;
        out += '\n';
    }
    return out;
}

}  // namespace platform
