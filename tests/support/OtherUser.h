// Another local user for tests of what one user can do to another: made with
// useradd on first use (a system account without home or login). Needs root;
// without it, or when the account cannot be made, `reason` says why and the
// test skips. asOtherUser runs a body in a forked child under that user.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "TestSupport.h"

namespace testsupport {

struct OtherUser {
    static constexpr const char* kName = "korvel-neighbour";

    OtherUser() {
        if (geteuid() != 0) {
            reason = "making and becoming another user needs root";
            return;
        }
        if (!getpwnam(kName)) {
            const std::string command = std::string("useradd --system --no-create-home ") +
                                        "--shell /usr/sbin/nologin " + kName + " >/dev/null 2>&1";
            if (system(command.c_str()) != 0 && !getpwnam(kName)) {
                reason = "useradd could not make the user " + std::string(kName);
                return;
            }
        }
        const passwd* entry = getpwnam(kName);
        if (!entry) {
            reason = "no user " + std::string(kName);
            return;
        }
        uid = entry->pw_uid;
        gid = entry->pw_gid;
    }

    bool available() const { return reason.empty(); }

    // Runs `body` in a child that has become this user; its answer, or the
    // child's status as exitStatusOf gives it (92 when it could not switch).
    int run(const std::function<int()>& body) const {
        return exitStatusOf(startChild([&] {
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) return 92;
            return body();
        }));
    }

    uid_t uid = 0;
    gid_t gid = 0;
    std::string reason;
};

}  // namespace testsupport
