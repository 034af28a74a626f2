// Runs one job per file of a batch on several worker processes, and keeps the
// command's messages in argument order. Each worker is a child process of its
// own, so the codecs, whose libraries keep process-wide state without locks,
// never share it between threads. Not for use from several threads.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vexlorimage {

// Prints "vexlor-image: TEXT" on standard error, clearing the progress line
// first; inside a batch job the line is kept with that file's messages.
void Message(const std::string& text);

// Runs `job(i)` for each i below names.size() on `jobs` workers (in this
// process when one suffices) and answers how many jobs succeeded. The
// messages of each job are printed together, in the order of `names`,
// whatever the order the workers finish in. With `progress`, one line on
// standard error tells the files done, the time spent and the time left.
// A worker that dies fails its file with a message naming the file, and the
// temporary files it left beside that file's output (`outputs`, one per
// name, or empty) are removed. Workers die with the process.
[[nodiscard]] size_t RunBatch(const std::vector<std::string>& names, int jobs, bool progress,
                              const std::function<bool(size_t)>& job,
                              const std::vector<std::string>& outputs = {});

}  // namespace vexlorimage
