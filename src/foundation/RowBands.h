// Work over the rows of a picture, split among a few threads.
#pragma once

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace Korvel {

/// Runs `band(from, to)` over the rows `0..rows` (`from` included, `to` not),
/// in up to four bands at once, one per processor, when `parallel` is true and
/// there are at least 64 rows; otherwise in one call. Each row is in exactly
/// one band, and `band` runs on several threads at once for different rows.
/// The first band runs on the calling thread, as do the others when no thread
/// can be started. Returns when every band is done; any thread may call it.
template <typename Band>
void ForRowBands(unsigned rows, bool parallel, const Band& band) {
    const unsigned processors = std::thread::hardware_concurrency();
    const unsigned bands = parallel && rows >= 64 ? std::clamp(processors, 1u, 4u) : 1;
    const unsigned share = (rows + bands - 1) / std::max(bands, 1u);
    const auto run = [&](unsigned which) {
        band(std::min(rows, which * share), std::min(rows, (which + 1) * share));
    };
    std::vector<std::thread> workers;
    unsigned started = 1;
    try {
        for (; started < bands; ++started)
            workers.emplace_back(run, started);
    } catch (const std::system_error&) {
    }
    run(0);
    for (unsigned which = started; which < bands; ++which)
        run(which);
    for (std::thread& worker : workers)
        worker.join();
}

}  // namespace Korvel
