// vexlor-image's "thumbnail" command: one thumbnail written where asked, as a
// desktop's thumbnailer runs it, or the shared thumbnail cache brought up to
// date for a batch of files on several processors.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/qrx_log.h"

namespace vexlorimage {

struct ThumbnailRequest {
    std::vector<std::string> operands;  // IN OUT, or the files with `cache`
    std::optional<std::string> size;    // -s as given
    bool cache = false;
    int jobs = 1;  // workers of a cache batch
};

// The usage problem of a request, or an empty text.
[[nodiscard]] std::string ThumbnailUsageProblem(const ThumbnailRequest& request);

// Runs a checked request: 0 on success, 1 when a file fails.
[[nodiscard]] int RunThumbnail(const ThumbnailRequest& request, const QRX::qrx_log* log);

}  // namespace vexlorimage
