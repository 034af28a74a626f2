// vexlor-media: builds and reads the media library of a media folder (the
// file VxlMediaDB.db in it, as the applications open it). Exit status 0 on
// success, 1 when an item fails (the others are still done), 2 on a usage
// error; messages go to standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "common/JsonText.h"
#include "common/Options.h"
#include "db/CVxlUUID.h"
#include "db/XCMediasDatabase.h"
#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"
#include "image/MediaFileTypes.h"
#include "platform/UserDefaults.h"

using namespace Korvel;

namespace {

constexpr const char* kProgram = "vexlor-media";
// The utility whose "MediaFolderPath" preference names the default folder.
constexpr const char* kUtilityIdentifier = "com.vexlor.VexlorUtility";
constexpr const char* kMediaFolderKey = "MediaFolderPath";
constexpr const char* kDatabaseName = "VxlMediaDB.db";

using vexlortools::ClearProgress;
using vexlortools::kItemFailed;
using vexlortools::kSuccess;

constexpr const char kHelp[] =
    "Usage: vexlor-media [OPTION]... COMMAND [ARGUMENT]...\n"
    "Build and read the media library of a media folder.\n"
    "\n"
    "Commands:\n"
    "  import [PATH]...          add the pictures, HDR pictures and movies of the\n"
    "                            media folder, or of the given folders and files in it\n"
    "  list                      list every media\n"
    "  search NAME               list the media whose file name is NAME\n"
    "  search --contains TEXT    list the media whose file name contains TEXT\n"
    "  remove PATH...            remove the media stored for each PATH\n"
    "  favorites list            list the favourite entries\n"
    "  favorites add PATH        add PATH as a top-level favourite\n"
    "  favorites remove UUID     remove a favourite and everything under it\n"
    "\n"
    "Options:\n"
    "  -f, --folder=DIR     the media folder (default: the utility's media folder)\n"
    "  -c, --contains=TEXT  (search) match file names containing TEXT\n"
    "      --json           (list, search, favorites list) print JSON: one object\n"
    "                       per media or favourite\n"
    "  -h, --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "The library is the file VxlMediaDB.db in the media folder.\n"
    "\n"
    "Exit status: 0 on success, 1 when an item fails (the others are still\n"
    "done), 2 on a usage error.\n";

struct Arguments {
    std::vector<std::string> words;  // the command and its operands
    std::optional<std::string> folder;
    std::optional<std::string> contains;
    bool json = false;
    bool help = false;
    bool version = false;
};

int UsageError(const std::string& problem) {
    return vexlortools::UsageError(kProgram, problem);
}

void ItemError(const std::string& item, const std::string& problem) {
    ClearProgress();
    fprintf(stderr, "%s: %s: %s\n", kProgram, item.c_str(), problem.c_str());
}

// The library's own reports, on standard error.
class StderrReporter : public XIReporter {
public:
    void Message(EMsgType, const char* text) override {
        ClearProgress();
        std::string line = text ? text : "";
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
    }
};

std::string Parse(int argc, char** argv, Arguments& args) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            args.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        using vexlortools::IsOption;
        if (IsOption(arg, "help")) {
            args.help = true;
        } else if (IsOption(arg, "version")) {
            args.version = true;
        } else if (IsOption(arg, "json")) {
            args.json = true;
        } else if (auto problem = vexlortools::OptionValueOf(
                       argc, argv, i, {{"folder", &args.folder}, {"contains", &args.contains}})) {
            if (!problem->empty()) return *problem;
        } else {
            return "unrecognized option '" + arg + "'";
        }
    }
    return {};
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return path;
    std::string absolute = std::string(cwd) + "/" + path;
    free(cwd);
    return absolute;
}

// The path with links, "." and ".." resolved, as the library compares paths;
// for a file that no longer exists, its folder is resolved. Empty when not
// even the folder exists.
std::string Resolved(const std::string& path) {
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string result = real;
        free(real);
        return result;
    }
    const std::string absolute = Absolute(path);
    const size_t slash = absolute.rfind('/');
    const std::string name = absolute.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return {};
    char* folder = realpath(slash == 0 ? "/" : absolute.substr(0, slash).c_str(), nullptr);
    if (!folder) return {};
    std::string result = folder;
    free(folder);
    return (result == "/" ? "" : result) + "/" + name;
}

// A media's file-system path from its stored address.
std::string FilePath(const std::string& url) {
    try {
        return CChemin(CChemin::kURL, url.c_str()).str();
    } catch (const std::invalid_argument&) {
        return url;
    }
}

void PrintMedias(const std::vector<sMediaRecord>& records, bool json) {
    if (json) fputs("[\n", stdout);
    for (size_t i = 0; i < records.size(); ++i) {
        const sMediaRecord& record = records[i];
        const std::string path = FilePath(record.path);
        if (json) {
            printf("{\"uuid\": %s, \"path\": %s, \"file_name\": %s}%s\n",
                   vexlortools::JsonString(record.uuid.ToString()).c_str(),
                   vexlortools::JsonString(path).c_str(),
                   vexlortools::JsonString(record.fileName).c_str(),
                   i + 1 < records.size() ? "," : "");
        } else {
            printf("%s\t%s\n", record.uuid.ToString().c_str(), path.c_str());
        }
    }
    if (json) fputs("]\n", stdout);
}

void ShowProgress(size_t done, size_t total) {
    static size_t lastWidth = static_cast<size_t>(-1);
    constexpr size_t kWidth = 40;
    const size_t filled = total ? done * kWidth / total : kWidth;
    if (filled == lastWidth && done != total) return;
    lastWidth = filled;
    vexlortools::ShowProgress("[" + std::string(filled, '#') + std::string(kWidth - filled, '.') +
                              "] " + std::to_string(done) + "/" + std::to_string(total));
}

int Import(XCMediasDatabase& db, const std::vector<std::string>& paths) {
    const bool terminal = isatty(STDERR_FILENO);
    XCMediasDatabase::ImportProgress progress;
    if (terminal) progress = ShowProgress;
    const sMediaImportResult result = db.ImportMedias(paths, IsLibraryMediaName, progress);
    ClearProgress();
    for (const auto& refusal : result.refused)
        ItemError(refusal.path, refusal.reason);
    if (!result.completed) {
        fprintf(stderr, "%s: import failed, nothing was added: %s\n", kProgram,
                result.error.c_str());
        return kItemFailed;
    }
    printf("imported %zu, present %zu, refused %zu\n", result.added, result.present,
           result.refused.size());
    return result.refused.empty() ? kSuccess : kItemFailed;
}

int Remove(XCMediasDatabase& db, const std::vector<std::string>& paths) {
    int status = kSuccess;
    for (const std::string& path : paths) {
        const std::string resolved = Resolved(path);
        const long removed = resolved.empty() ? 0 : db.RemoveMediaByPath(resolved.c_str());
        if (removed < 0) {
            ItemError(path, "could not be removed");
            status = kItemFailed;
        } else if (removed == 0) {
            ItemError(path, "not in the library");
            status = kItemFailed;
        }
    }
    return status;
}

int Favorites(XCMediasDatabase& db, const std::vector<std::string>& words, bool json) {
    const std::string& action = words[1];
    if (action == "list") {
        std::vector<sFavRecord> records;
        db.GetFavorite(&records, nullptr, nullptr, nullptr);
        if (json) fputs("[\n", stdout);
        for (size_t i = 0; i < records.size(); ++i) {
            const sFavRecord& record = records[i];
            if (json)
                printf("{\"uuid\": %s, \"parent\": %s, \"path\": %s}%s\n",
                       vexlortools::JsonString(record.uuid.ToString()).c_str(),
                       vexlortools::JsonString(record.parentUUID.ToString()).c_str(),
                       vexlortools::JsonString(record.path).c_str(),
                       i + 1 < records.size() ? "," : "");
            else
                printf("%s\t%s\t%s\n", record.uuid.ToString().c_str(),
                       record.parentUUID.ToString().c_str(), record.path.c_str());
        }
        if (json) fputs("]\n", stdout);
        return kSuccess;
    }
    if (action == "add") {
        // A favourite is a folder or a media file that exists.
        const std::string path = Resolved(words[2]);
        struct stat st;
        if (path.empty() || stat(path.c_str(), &st) != 0) {
            ItemError(words[2], strerror(path.empty() ? ENOENT : errno));
            return kItemFailed;
        }
        if (!S_ISDIR(st.st_mode) && !(S_ISREG(st.st_mode) && IsLibraryMediaName(path))) {
            ItemError(words[2], "not a folder nor a media file");
            return kItemFailed;
        }
        if (!db.AddFavorite(path.c_str(), CVxlUUID())) {
            ItemError(words[2], "already a favourite, or could not be added");
            return kItemFailed;
        }
        return kSuccess;
    }
    const CVxlUUID uuid(words[2].c_str());
    std::vector<sFavRecord> found;
    if (!db.GetFavorite(&found, &uuid, nullptr, nullptr)) {
        ItemError(words[2], "no such favourite");
        return kItemFailed;
    }
    if (!db.RemoveFavorite(uuid)) {
        ItemError(words[2], "could not be removed");
        return kItemFailed;
    }
    return kSuccess;
}

// The usage problem of the command line, or an empty text.
std::string CheckCommand(const Arguments& args) {
    if (args.words.empty()) return "missing command";
    const std::string& command = args.words[0];
    const size_t operands = args.words.size() - 1;
    if (command != "search" && args.contains) return "option '--contains' is only for search";
    const bool listsFavorites =
        command == "favorites" && args.words.size() > 1 && args.words[1] == "list";
    if (command != "list" && command != "search" && !listsFavorites && args.json)
        return "option '--json' is only for list, search and favorites list";
    if (command == "import") return {};
    if (command == "list") return operands == 0 ? "" : "list: takes no operand";
    if (command == "search") {
        if (args.contains) return operands == 0 ? "" : "search: NAME and --contains together";
        return operands == 1 ? "" : "search: expects one NAME";
    }
    if (command == "remove") return operands > 0 ? "" : "remove: missing PATH";
    if (command == "favorites") {
        if (operands == 0) return "favorites: missing list, add or remove";
        const std::string& action = args.words[1];
        if (action == "list") return operands == 1 ? "" : "favorites list: takes no operand";
        if (action == "add") return operands == 2 ? "" : "favorites add: expects one PATH";
        if (action == "remove") {
            if (operands != 2) return "favorites remove: expects one UUID";
            try {
                const CVxlUUID uuid(args.words[2].c_str());
                if (args.words[2].size() != 32) return "favorites remove: not a UUID";
            } catch (const std::runtime_error&) {
                return "favorites remove: not a UUID";
            }
            return {};
        }
        return "favorites: unknown action '" + action + "'";
    }
    return "unknown command '" + command + "'";
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    const std::string problem = Parse(argc, argv, args);
    if (args.help && problem.empty()) {
        fputs(kHelp, stdout);
        return kSuccess;
    }
    if (!problem.empty()) return UsageError(problem);
    if (args.version) {
        printf("%s %s\n", kProgram, VEXLOR_VERSION);
        return kSuccess;
    }
    if (const std::string usage = CheckCommand(args); !usage.empty()) return UsageError(usage);

    std::string folder;
    if (args.folder) {
        folder = *args.folder;
    } else {
        platform::UserDefaults preferences(
            platform::UserDefaults::pathForIdentifier(kUtilityIdentifier));
        folder = preferences.stringForKey(kMediaFolderKey).value_or("");
        if (folder.empty())
            return UsageError("no media folder: give --folder DIR or choose one in the utility");
    }
    if (folder.empty()) return UsageError("empty media folder");
    // A relative folder (".", "..", "sub/../x") names the same library as its
    // absolute path.
    const std::string given = folder;
    folder = Resolved(folder);
    if (folder.empty() || !CChemin(folder).RepertoireExiste()) {
        ItemError(given, "no such folder");
        return kItemFailed;
    }

    StderrReporter reporter;
    XStPushReporter reporterScope(&reporter, true);
    XCMediasDatabase* db = nullptr;
    try {
        db = static_cast<XCMediasDatabase*>(
            XIMediasDatabase::Create(CChemin(folder).DonneURL().c_str()));
    } catch (const std::exception& e) {
        ItemError(folder, e.what());
        return kItemFailed;
    }
    const std::string databasePath = folder + "/" + kDatabaseName;
    const std::string& command = args.words[0];
    // Reading commands create and change nothing.
    const bool readOnly = command == "list" || command == "search" ||
                          (command == "favorites" && args.words[1] == "list");
    if (!db->OpenDB(databasePath.c_str(), readOnly)) {
        ItemError(databasePath, "cannot open the media library");
        db->Destroy();
        return kItemFailed;
    }

    int status = kSuccess;
    const std::vector<std::string> operands(args.words.begin() + 1, args.words.end());
    if (command == "import") {
        status = Import(*db, operands);
    } else if (command == "list" || command == "search") {
        std::vector<sMediaRecord> records;
        bool ok = true;
        if (command == "list")
            ok = db->ListMedias(records);
        else if (args.contains)
            ok = db->ListMedias(records, *args.contains);
        else
            db->SearchMediasByName(operands[0].c_str(), records);
        if (!ok) {
            ItemError(databasePath, "cannot read the media library");
            status = kItemFailed;
        }
        PrintMedias(records, args.json);
        if (fflush(stdout) != 0) status = kItemFailed;
    } else if (command == "remove") {
        status = Remove(*db, operands);
    } else {
        status = Favorites(*db, args.words, args.json);
    }
    if (!db->Destroy()) status = kItemFailed;
    return status;
}
