// The process-wide table of named benchmarks used by XCReporter. Created on
// first use and never freed. Not locked: benchmarks run from one thread at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Korvel {

class XCBenchmarkRecords {
public:
    struct sBenchmark {
        std::vector<std::string> labels;
        std::vector<double> times;  // seconds
    };

    static sBenchmark& FindOrCreate(const std::string& name);
    // Null when the name has no record.
    static sBenchmark* Find(const std::string& name);
    static void Remove(const std::string& name);

private:
    static std::map<std::string, sBenchmark*>& Table();
    static std::map<std::string, sBenchmark*>* mSyngloton;
};

}  // namespace Korvel
