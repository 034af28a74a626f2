// Redirects the process's standard error (where the platform log goes) into
// a temporary file while alive; text() returns what was written so far.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "TestSupport.h"

class CaptureStderr {
public:
    CaptureStderr() {
        fflush(stderr);
        char name[] = "/tmp/korvel_stderr_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        mFile = name;
        mSaved = dup(2);
        dup2(fd, 2);
        close(fd);
    }
    ~CaptureStderr() {
        fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
        unlink(mFile.c_str());
    }
    CaptureStderr(const CaptureStderr&) = delete;
    CaptureStderr& operator=(const CaptureStderr&) = delete;

    std::string text() {
        fflush(stderr);
        return testsupport::readFile(mFile);
    }

private:
    std::string mFile;
    int mSaved = -1;
};
