// Importing a folder of media files into the library: the walk over the
// media folder and the insertion of what it found, in one transaction.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "db/XCMediasDatabase.h"
#include "db/XCSQLInsertRequest.h"
#include "db/XCSQLSelectRequest.h"
#include "db/XCSQLiteResult.h"
#include "db/XCSQLiteTransaction.h"
#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"

namespace Korvel {

namespace {

const char kPlaceholder[] = "%MEDIAS_PATH%";

std::string RealPath(const std::string& path, int* error) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) {
        *error = errno;
        return {};
    }
    std::string result = real;
    free(real);
    return result;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The files found by the walk, with their Path column, before insertion.
struct Found {
    std::string stored;
    std::string fileName;
};

class Walk {
public:
    Walk(const std::string& realRoot, const std::string& rootURL,
         const XCMediasDatabase::MediaNameFilter& isMedia, sMediaImportResult& out)
        : mRoot(realRoot),
          mRootURLEndsWithSlash(!rootURL.empty() && rootURL.back() == '/'),
          mIsMedia(isMedia),
          mOut(out) {}

    void Operand(const std::string& operand) {
        std::string absolute = operand;
        if (absolute.empty() || absolute[0] != '/') {
            char* cwd = getcwd(nullptr, 0);
            if (!cwd) return Refuse(operand, strerror(errno));
            absolute = std::string(cwd) + "/" + operand;
            free(cwd);
        }
        int error = 0;
        const std::string real = RealPath(absolute, &error);
        if (real.empty()) return Refuse(operand, strerror(error));
        if (!Inside(real)) return Refuse(operand, "outside the media folder");
        struct stat st;
        if (stat(real.c_str(), &st) != 0) return Refuse(operand, strerror(errno));
        if (S_ISDIR(st.st_mode))
            Folder(real);
        else
            File(operand, real, st.st_mode);
    }

    std::vector<Found> found;

private:
    bool Inside(const std::string& real) const {
        if (mRoot == "/") return true;
        return real.compare(0, mRoot.size(), mRoot) == 0 &&
               (real.size() == mRoot.size() || real[mRoot.size()] == '/');
    }

    void Refuse(const std::string& path, const std::string& reason) {
        mOut.refused.push_back({path, reason});
    }

    // A file reached by its real path (no link left in it).
    void File(const std::string& shown, const std::string& real, mode_t mode) {
        const std::string name = BaseName(real);
        if (!mIsMedia(name)) {
            ++mOut.ignored;
            return;
        }
        if (!S_ISREG(mode)) return Refuse(shown, "not a regular file");
        if (real.size() <= mRoot.size()) return Refuse(shown, "not a file inside the folder");
        // The path relative to the media folder, in address form: the stored
        // form AddMedia gives the same file.
        std::string relative = mRoot == "/" ? real : real.substr(mRoot.size());
        if (mRootURLEndsWithSlash) relative.erase(0, 1);
        std::string stored = kPlaceholder + CChemin(relative).DonneURL().substr(7);
        found.push_back({std::move(stored), name});
    }

    void Link(const std::string& path) {
        int error = 0;
        const std::string real = RealPath(path, &error);
        const bool media = mIsMedia(BaseName(path));
        if (real.empty()) {
            if (media) return Refuse(path, "broken link");
            ++mOut.ignored;
            return;
        }
        if (!Inside(real)) {
            if (media) return Refuse(path, "link leads out of the media folder");
            ++mOut.ignored;
            return;
        }
        struct stat st;
        if (stat(real.c_str(), &st) != 0) return Refuse(path, strerror(errno));
        // A link to a folder is not followed: it could make the walk loop.
        if (S_ISDIR(st.st_mode)) return;
        File(path, real, st.st_mode);
    }

    void Folder(const std::string& top) {
        std::vector<std::string> pending{top};
        while (!pending.empty()) {
            const std::string folder = pending.back();
            pending.pop_back();
            DIR* dir = opendir(folder.c_str());
            if (!dir) {
                Refuse(folder, strerror(errno));
                continue;
            }
            while (const dirent* entry = readdir(dir)) {
                const char* name = entry->d_name;
                if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
                const std::string path = folder == "/" ? folder + name : folder + "/" + name;
                unsigned char type = entry->d_type;
                mode_t mode = 0;
                if (type == DT_UNKNOWN) {
                    struct stat st;
                    if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                        Refuse(path, strerror(errno));
                        continue;
                    }
                    mode = st.st_mode;
                    type = S_ISDIR(mode)   ? DT_DIR
                           : S_ISLNK(mode) ? DT_LNK
                           : S_ISREG(mode) ? DT_REG
                                           : 0;
                }
                if (type == DT_DIR)
                    pending.push_back(path);
                else if (type == DT_LNK)
                    Link(path);
                else
                    File(path, path, type == DT_REG ? S_IFREG : mode);
            }
            closedir(dir);
        }
    }

    const std::string mRoot;
    const bool mRootURLEndsWithSlash;
    const XCMediasDatabase::MediaNameFilter& mIsMedia;
    sMediaImportResult& mOut;
};

}  // namespace

sMediaImportResult XCMediasDatabase::ImportMedias(const std::vector<std::string>& paths,
                                                  const MediaNameFilter& isMedia,
                                                  const ImportProgress& progress) {
    sMediaImportResult out;
    if (!mTablesReady || !IsOpened()) {
        out.error = "the media library is not open";
        return out;
    }
    int error = 0;
    const std::string root = RealPath(mMediaFolderPath, &error);
    if (root.empty()) {
        out.error = mMediaFolderPath + ": " + strerror(error);
        return out;
    }

    // Walk first, so the library stays free while the disk is read.
    Walk walk(root, mMediaFolderURL, isMedia, out);
    if (paths.empty()) walk.Operand(root);
    for (const std::string& path : paths)
        walk.Operand(path);

    try {
        XCSQLiteTransaction scope(*this);
        // What is already stored, read inside the transaction so that no
        // other import adds the same files meanwhile.
        XCSQLSelectRequest stored("Medias");
        stored.AddColumnToSelect("Path");
        XCSQLiteResult rows;
        if (!Run(stored, &rows)) {
            out.error = "could not read the library";
            return out;
        }
        std::unordered_set<std::string> present;
        present.reserve(rows.GetRowCount() + walk.found.size());
        static const std::string kNone;
        for (unsigned i = 0; i < rows.GetRowCount(); ++i)
            present.insert(rows.GetRow(i)->GetString("Path", kNone));

        const size_t total = walk.found.size();
        size_t done = 0;
        for (const Found& file : walk.found) {
            if (!present.insert(file.stored).second) {
                ++out.present;
            } else {
                CVxlUUID uuid;
                uuid.NewUUID();
                if (!AddMediaInScope(uuid, file.stored, file.fileName)) {
                    out.error = "could not store " + file.fileName;
                    out.added = 0;
                    return out;
                }
                ++out.added;
            }
            if (progress) progress(++done, total);
        }
        scope.Commit();
    } catch (const XCSQLiteException& e) {
        XCReporter::Message(XIReporter::kError, "XCMediasDatabase ExecQuery() Exception : %d %s\n",
                            e.GetCode(), e.GetMessage().c_str());
        out.error = e.GetMessage();
        out.added = 0;
        return out;
    } catch (const std::runtime_error& e) {
        out.error = e.what();
        out.added = 0;
        return out;
    }
    out.completed = true;
    return out;
}

}  // namespace Korvel
