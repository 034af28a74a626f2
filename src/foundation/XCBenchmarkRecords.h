// The process-wide table of named benchmarks used by XCReporter. Created on
// first use and never freed. Not locked: benchmarks run from one thread at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Korvel {

/// The process-wide table of named benchmarks that XCReporter's benchmark
/// calls fill. Created on first use and never freed. Not locked: benchmarks
/// run from one thread at a time.
class XCBenchmarkRecords {
public:
    /// One benchmark: its timings and the labels given to them, paired by
    /// position.
    struct sBenchmark {
        std::vector<std::string> labels;  ///< The labels, in the order given.
        std::vector<double> times;        ///< The timings, in seconds.
    };

    /// The named record, created empty when missing. The table owns it; the
    /// reference is valid until Remove() of that name.
    static sBenchmark& FindOrCreate(const std::string& name);
    /// The named record (owned by the table), or null when the name has none.
    static sBenchmark* Find(const std::string& name);
    /// Deletes the named record, if any.
    static void Remove(const std::string& name);

private:
    static std::map<std::string, sBenchmark*>& Table();
    static std::map<std::string, sBenchmark*>* mSyngloton;
};

}  // namespace Korvel
