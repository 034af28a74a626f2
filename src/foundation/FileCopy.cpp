#include "foundation/FileCopy.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

#include "foundation/AtomicFile.h"

namespace Korvel {

namespace {

// Closes `fd` without disturbing errno.
void CloseKeepingErrno(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
}

bool CopyData(int in, AtomicFile& out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!out.write(buffer.data(), static_cast<size_t>(n))) return false;
    }
}

// Reads a list or a value whose size may change between the size query and
// the read; `call` is asked with a null buffer for the size first.
template <class Call>
bool ReadVariable(Call call, std::vector<char>* out) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return false;
        out->resize(static_cast<size_t>(size));
        if (size == 0) return true;
        const ssize_t got = call(out->data(), out->size());
        if (got >= 0) {
            out->resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

// Copies every extended attribute the target accepts; refusals are not errors.
void CopyExtendedAttributes(int in, int out) {
    std::vector<char> names;
    if (!ReadVariable([in](char* b, size_t s) { return flistxattr(in, b, s); }, &names)) return;
    std::vector<char> value;
    for (size_t pos = 0; pos < names.size();) {
        const char* name = names.data() + pos;
        size_t length = 0;
        while (pos + length < names.size() && names[pos + length] != '\0')
            ++length;
        pos += length + 1;
        if (length == 0 || pos > names.size()) continue;
        if (!ReadVariable([in, name](char* b, size_t s) { return fgetxattr(in, name, b, s); },
                          &value))
            continue;
        (void)fsetxattr(out, name, value.data(), value.size(), 0);
    }
}

}  // namespace

bool ReadLinkTarget(const std::string& path, std::string* target) {
    std::vector<char> buffer(512);
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            target->assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        // The target may have been cut: read again with room to spare.
        if (buffer.size() >= (1u << 20)) {
            errno = ENAMETOOLONG;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool CopyFileWithMetadata(const std::string& from, const std::string& to, bool followLink) {
    // Opened without blocking, so that a FIFO is refused instead of waited on.
    const int in =
        open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0) {
        CloseKeepingErrno(in);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        close(in);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    const int flags = fcntl(in, F_GETFL);
    if (flags < 0 || fcntl(in, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        CloseKeepingErrno(in);
        return false;
    }
    AtomicFile out(to);
    out.setPermissions(st.st_mode & 07777);
    bool ok = out.open() && CopyData(in, out);
    if (ok && !out.inPlace()) {
        // The permission bits are set first here, as an access list carries
        // them too; the commit sets the same bits again.
        ok = fchmod(out.fd(), st.st_mode & 07777) == 0;
        if (ok) CopyExtendedAttributes(in, out.fd());
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ok && futimens(out.fd(), times) == 0;
    }
    ok = ok && out.commit();
    const int saved = errno;
    out.discard();
    close(in);
    if (!ok) errno = saved;
    return ok;
}

}  // namespace Korvel
