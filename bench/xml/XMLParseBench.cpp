// Parses one generated 20 MB document into a tree with our parser, with expat
// (building the same XCXMLTree in its callbacks) and with pugixml (its own
// DOM), and prints MB/s for each and the ratios between them.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/resource.h>

#include "xml/CXMLMemoryStream.h"
#include "xml/CXMLTreeReader.h"
#include "xml/XCXMLTree.h"

namespace {

using namespace KorvelXML;

// A catalogue of items: attributes, short and long texts, entities,
// character references, comments and indentation, about 20 MB in all.
const std::string& Document() {
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog>\n";
        out.reserve(21 << 20);
        for (unsigned i = 0; out.size() < (20u << 20); ++i) {
            out += "  <item id=\"" + std::to_string(i) + "\" kind=\"k" + std::to_string(i % 7) +
                   "\" price=\"" + std::to_string(i % 1000) + ".99\">\n";
            out += "    <title>Item number " + std::to_string(i) + " &amp; friends</title>\n";
            out +=
                "    <description>A fairly long description of the item, with some "
                "words that repeat, caf&#233; and na&#xef;ve text, and the usual &lt;tags&gt; "
                "written as entities.</description>\n";
            out += "    <tags><tag>alpha</tag><tag>beta</tag><tag>gamma</tag></tags>\n";
            if (i % 10 == 0) out += "    <!-- every tenth item has a note -->\n";
            out += "    <size width=\"" + std::to_string(i % 640) + "\" height=\"" +
                   std::to_string(i % 480) + "\"/>\n";
            out += "  </item>\n";
        }
        out += "</catalog>\n";
        return out;
    }();
    return text;
}

// Minor page faults of the process so far. Memory the allocator has handed
// back to the system faults in again on the next document, so on a loaded
// or virtualised machine the faults, not the parsing, can set the pace of a
// benchmark; they are printed beside the rates.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void CountFaults(benchmark::State& state, long before) {
    state.counters["faults/doc"] = benchmark::Counter(static_cast<double>(PageFaults() - before) /
                                                      static_cast<double>(state.iterations()));
}

// Builds the tree our reader builds: whitespace-only text dropped, leading
// whitespace of a text run dropped, comments and instructions kept.
struct ExpatBuilder {
    XCXMLTree* tree;
    XIXMLElement* current;
    std::string text;

    void Flush() {
        size_t start = text.find_first_not_of(" \t\r\n");
        if (start != std::string::npos) current->AddData(text.c_str() + start);
        text.clear();
    }
    static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* b = static_cast<ExpatBuilder*>(data);
        b->Flush();
        XCXMLKey key = b->tree->GetKey(name);
        b->current = b->current->AddElement(key);
        for (const XML_Char** a = attributes; *a; a += 2) {
            XCXMLKey attributeKey = b->tree->GetKey(a[0]);
            b->current->AddAttribute(attributeKey, a[1]);
        }
    }
    static void End(void* data, const XML_Char*) {
        auto* b = static_cast<ExpatBuilder*>(data);
        b->Flush();
        b->current = b->current->AsNode()->GetParent();
    }
    static void Text(void* data, const XML_Char* s, int length) {
        static_cast<ExpatBuilder*>(data)->text.append(s, static_cast<size_t>(length));
    }
    static void Comment(void* data, const XML_Char* s) {
        auto* b = static_cast<ExpatBuilder*>(data);
        b->Flush();
        b->current->AddComment(s);
    }
    static void Instruction(void* data, const XML_Char* target, const XML_Char* s) {
        auto* b = static_cast<ExpatBuilder*>(data);
        b->Flush();
        b->current->AddPI(target, s);
    }
};

// Parsing alone: callbacks that only count.
class CountingParser : public CXMLParser {
public:
    const void* OpenNode(const char*) override {
        ++count;
        return this;
    }
    void Attribute(const char*, const char*) override { ++count; }
    void Data(const char*) override { ++count; }
    void CloseNode(const void*) override { ++count; }
    long count = 0;
};

void BM_KorvelParseOnly(benchmark::State& state) {
    const std::string& text = Document();
    const long faults = PageFaults();
    for (auto _ : state) {
        CountingParser parser;
        CXMLMemoryReadStream in(text);
        parser.Parse(&in);
        benchmark::DoNotOptimize(parser.count);
    }
    CountFaults(state, faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ExpatParseOnly(benchmark::State& state) {
    const std::string& text = Document();
    const long faults = PageFaults();
    for (auto _ : state) {
        long count = 0;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &count);
        XML_SetElementHandler(
            parser, [](void* c, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(c); },
            [](void* c, const XML_Char*) { ++*static_cast<long*>(c); });
        XML_SetCharacterDataHandler(
            parser, [](void* c, const XML_Char*, int) { ++*static_cast<long*>(c); });
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
            throw std::runtime_error("expat failed");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(count);
    }
    CountFaults(state, faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Korvel(benchmark::State& state) {
    const std::string& text = Document();
    const long faults = PageFaults();
    for (auto _ : state) {
        CXMLTreeReader reader;
        CXMLMemoryReadStream in(text);
        std::unique_ptr<XCXMLTree> tree(reader.ReadTree(&in));
        benchmark::DoNotOptimize(tree.get());
    }
    CountFaults(state, faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Expat(benchmark::State& state) {
    const std::string& text = Document();
    const long faults = PageFaults();
    for (auto _ : state) {
        XCXMLTree tree;
        ExpatBuilder builder{&tree, tree.GetRoot(), {}};
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &builder);
        XML_SetElementHandler(parser, ExpatBuilder::Start, ExpatBuilder::End);
        XML_SetCharacterDataHandler(parser, ExpatBuilder::Text);
        XML_SetCommentHandler(parser, ExpatBuilder::Comment);
        XML_SetProcessingInstructionHandler(parser, ExpatBuilder::Instruction);
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
            throw std::runtime_error("expat failed");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(&tree);
    }
    CountFaults(state, faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Pugixml(benchmark::State& state) {
    const std::string& text = Document();
    const long faults = PageFaults();
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
        if (!result) throw std::runtime_error("pugixml failed");
        benchmark::DoNotOptimize(&document);
    }
    CountFaults(state, faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Korvel)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Expat)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Pugixml)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KorvelParseOnly)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ExpatParseOnly)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Prints as usual and keeps each benchmark's median rate for the summary.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end()) continue;
            // With repetitions, the median is the figure kept.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            rates[run.run_name.function_name] = it->second.value;
            auto faults = run.counters.find("faults/doc");
            if (faults != run.counters.end())
                faultsPerDocument[run.run_name.function_name] = faults->second.value;
        }
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> faultsPerDocument;
};

}  // namespace

int main(int argc, char** argv) {
    // The allocator keeps its default settings: the figures are those a
    // program linking the library sees.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("document: %.1f MB\n", static_cast<double>(Document().size()) / (1 << 20));
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto rate = [&](const char* name) {
        auto it = reporter.rates.find(name);
        return it == reporter.rates.end() ? 0.0 : it->second / (1 << 20);
    };
    auto ratio = [](const char* what, double value, double reference, double goal) {
        if (reference <= 0 || value <= 0) return;
        const double r = value / reference;
        std::printf("%-30s = %5.2f (goal >= %.2f: %s)\n", what, r, goal,
                    r >= goal ? "met" : "not met");
    };
    const double korvel = rate("BM_Korvel");
    const double expat = rate("BM_Expat");
    const double pugixml = rate("BM_Pugixml");
    const double korvelParse = rate("BM_KorvelParseOnly");
    const double expatParse = rate("BM_ExpatParseOnly");
    std::printf("\ntree: KorvelXML %.1f MB/s, expat %.1f MB/s, pugixml %.1f MB/s\n", korvel, expat,
                pugixml);
    std::printf("tree page faults per document: KorvelXML %.0f, expat %.0f, pugixml %.0f\n",
                reporter.faultsPerDocument["BM_Korvel"], reporter.faultsPerDocument["BM_Expat"],
                reporter.faultsPerDocument["BM_Pugixml"]);
    std::printf("parsing alone: KorvelXML %.1f MB/s, expat %.1f MB/s\n", korvelParse, expatParse);
    std::printf("parsing alone page faults per document: KorvelXML %.0f, expat %.0f\n",
                reporter.faultsPerDocument["BM_KorvelParseOnly"],
                reporter.faultsPerDocument["BM_ExpatParseOnly"]);
    ratio("tree: KorvelXML / expat", korvel, expat, 3.0);
    ratio("tree: KorvelXML / pugixml", korvel, pugixml, 0.5);
    ratio("parsing alone: KorvelXML / expat", korvelParse, expatParse, 3.0);
    return 0;
}
