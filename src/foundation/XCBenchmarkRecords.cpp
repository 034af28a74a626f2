#include "foundation/XCBenchmarkRecords.h"

namespace Korvel {

std::map<std::string, XCBenchmarkRecords::sBenchmark*>* XCBenchmarkRecords::mSyngloton = nullptr;

std::map<std::string, XCBenchmarkRecords::sBenchmark*>& XCBenchmarkRecords::Table() {
    if (!mSyngloton) mSyngloton = new std::map<std::string, sBenchmark*>();
    return *mSyngloton;
}

XCBenchmarkRecords::sBenchmark& XCBenchmarkRecords::FindOrCreate(const std::string& name) {
    sBenchmark*& slot = Table()[name];
    if (!slot) slot = new sBenchmark();
    return *slot;
}

XCBenchmarkRecords::sBenchmark* XCBenchmarkRecords::Find(const std::string& name) {
    auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

void XCBenchmarkRecords::Remove(const std::string& name) {
    auto& table = Table();
    auto it = table.find(name);
    if (it == table.end()) return;
    delete it->second;
    table.erase(it);
}

}  // namespace Korvel
