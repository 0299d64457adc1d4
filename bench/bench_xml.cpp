// Reading and writing a generated document of about 10 MB shaped like the demo's own files
// (effect scripts with nested plug-in tracks and many attributed keys), against two widely
// used libraries in the same run. Prints our time divided by theirs for parse and write.
#include "xml_parser.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include <cstdio>
#include <string>

namespace {

// Effects are appended until the text reaches targetBytes, so the result overshoots by at most one
// effect.
std::string generateDocument(std::size_t targetBytes)
{
    std::string text = "<?xml version=\"1.0\"?>\n\n<demo>\n";
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // Keeps 16 bits of the state: 0 to 65535.
        return (seed >> 8) & 0xffff;
    };
    auto number = [&next]() {
        char value[32];
        // 65535 / 997 is about 65.7, so every number lies in [0, 65.8), printed with up to six
        // significant digits.
        std::snprintf(value, sizeof(value), "%.6g", static_cast<double>(next()) / 997.0);
        return std::string(value);
    };
    const char* types[] = {"color", "spline", "camera", "trigger"};
    // The size is checked before each effect. A target of 0 still gives one effect.
    for (int effect = 0; text.size() < targetBytes; ++effect) {
        text += "\t<effect type=\"Scene\" name=\"effect" + std::to_string(effect) + "\">\n";
        text += "\t\t<!-- effect " + std::to_string(effect) + " -->\n";
        // Effects alternate locked="0" and locked="1".
        text += "\t\t<option inactive=\"0\" locked=\"" + std::to_string(effect % 2) + "\"/>\n";
        text += "\t\t<time start=\"" + number() + "\" end=\"" + number() + "\"/>\n";
        // Each effect has four plug-in tracks, one of each type in order.
        for (int plugin = 0; plugin < 4; ++plugin) {
            text += "\t\t<plugin type=\"" + std::string(types[plugin]) + "\" name=\"track" + std::to_string(plugin) +
                    "\">\n";
            // 4 plus a value from 0 to 11 gives 4 to 15 keys per track.
            const int keys = 4 + static_cast<int>(next() % 12);
            for (int key = 0; key < keys; ++key) {
                text += "\t\t\t<key time=\"" + number() + "\" value=\"" + number() + "\" in=\"" + number() +
                        "\" out=\"" + number() + "\" mode=\"smooth\"/>\n";
            }
            text += "\t\t</plugin>\n";
        }
        text += "\t</effect>\n";
    }
    text += "</demo>\n";
    return text;
}

const std::string& document()
{
    // 10u << 20 is 10,485,760 bytes. It is generated once and shared by every benchmark.
    static const std::string text = generateDocument(10u << 20);
    return text;
}

void parseOurs(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        // All three parse benchmarks build the parser inside the loop, so the teardown of the tree
        // is timed in each.
        zolvane::xml::XmlParser parser;
        parser.parse(text);
        benchmark::DoNotOptimize(parser.getNumChildren());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void parseTinyxml2(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        tinyxml2::XMLDocument parser;
        // A failed parse marks the run as an error, so it is not reported as a valid time.
        if (parser.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("tinyxml2 could not parse");
        benchmark::DoNotOptimize(parser.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void parsePugixml(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        pugi::xml_document parser;
        if (!parser.load_buffer(text.data(), text.size()))
            state.SkipWithError("pugixml could not parse");
        benchmark::DoNotOptimize(parser.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void writeOurs(benchmark::State& state)
{
    // Parsing happens once, before timing, so only the writing is measured.
    zolvane::xml::XmlParser parser;
    parser.parse(document());
    std::string out;
    for (auto _ : state) {
        parser.write(out, "\t");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void writeTinyxml2(benchmark::State& state)
{
    tinyxml2::XMLDocument parser;
    // Parsed once, outside the timed loop.
    parser.Parse(document().data(), document().size());
    {
        // Its strings are decoded lazily on first use: pay that before measuring.
        tinyxml2::XMLPrinter warmUp;
        parser.Print(&warmUp);
    }
    std::size_t size = 0;
    for (auto _ : state) {
        tinyxml2::XMLPrinter printer;
        parser.Print(&printer);
        size = static_cast<std::size_t>(printer.CStrSize());
        benchmark::DoNotOptimize(printer.CStr());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Collects pugixml's output into one string. save calls write once per chunk it emits.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void writePugixml(benchmark::State& state)
{
    pugi::xml_document parser;
    parser.load_buffer(document().data(), document().size());
    std::size_t size = 0;
    for (auto _ : state) {
        StringWriter writer;
        // Indents with one tab, as writeOurs does, so all three writers produce comparable output.
        parser.save(writer, "\t");
        size = writer.text.size();
        benchmark::DoNotOptimize(writer.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

} // namespace

BENCHMARK(parseOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(parseTinyxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(parsePugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(writeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(writeTinyxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(writePugixml)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Printed before the table so the bytes behind the throughput are known.
    std::printf("document: %zu bytes\n", document().size());
    zolvane::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Builds names such as "parseOurs" and "parseTinyxml2". A ratio above 1 means ours is slower.
    for (const std::string operation : {"parse", "write"})
        for (const std::string baseline : {"Tinyxml2", "Pugixml"})
            if (reporter.seconds(operation + "Ours") > 0.0 && reporter.seconds(operation + baseline) > 0.0)
                std::printf("%s: ours / %s = %.2f\n", operation.c_str(), baseline.c_str(),
                            reporter.ratio(operation + "Ours", operation + baseline));
    benchmark::Shutdown();
    return 0;
}
