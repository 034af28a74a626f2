// A tiny tmpfs mounted on a fresh folder for tests of a full disk: fill() takes
// every free byte, so that the next write fails with ENOSPC. Mounting needs
// root; without it (or when the mount is refused) `reason` says why and the
// test skips. Unmounted when the object goes away.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

class SmallFilesystem {
public:
    SmallFilesystem() {
        if (geteuid() != 0) {
            reason = "mounting a small file system needs root";
            return;
        }
        if (mount("tmpfs", folder.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                  "size=64k,mode=0755") != 0) {
            reason = std::string("cannot mount a small file system: ") + strerror(errno);
            return;
        }
        mounted = true;
    }
    ~SmallFilesystem() {
        if (mounted) umount2(folder.path().c_str(), MNT_DETACH);
    }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    std::string file(std::string_view name) const { return folder.file(name); }

    // Writes a filler file until the file system has no room left.
    void fill() const {
        const int fd = open(file(".filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }

    TempDir folder;
    bool mounted = false;
    std::string reason;
};

}  // namespace testsupport
