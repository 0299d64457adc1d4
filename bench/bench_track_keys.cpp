// Loading the keys of a recorded camera track from its parsed script: 50,000 and 200,000 keys of
// seven values each (200,000 keys are nearly an hour recorded at 60 Hz). Against parsing the
// same script, in the same run. Prints loading / parsing for each size and how the time per key
// grows from the smaller size to the larger: 1 is linear, 4 would be quadratic.
#include "qrn_camera.h"
#include "xml_parser.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include <malloc.h>
#include <string>

namespace {

constexpr int kSizes[] = {50000, 200000};

// An effect script holding one camera track of that many keys, written as the engine writes it.
const std::string& script(int keys)
{
    static std::map<int, std::string> scripts;
    std::string& text = scripts[keys];
    if (!text.empty())
        return text;
    text = "<effect>\n\t<option inactive=\"0\" locked=\"0\"/>\n\t<time start=\"0\" end=\"3600\"/>\n"
           "\t<plugin type=\"camera\" name=\"camera\">\n";
    unsigned seed = 12345;
    char line[256];
    for (int i = 0; i < keys; ++i) {
        float v[7];
        for (float& value : v) {
            seed = seed * 1103515245u + 12345u;
            value = static_cast<float>((seed >> 8) & 0xffff) / 997.0f - 30.0f;
        }
        std::snprintf(line, sizeof line,
                      "\t\t<key time=\"%.6g\" v0=\"%.6g\" v1=\"%.6g\" v2=\"%.6g\" v3=\"%.6g\" v4=\"%.6g\" v5=\"%.6g\" "
                      "v6=\"%.6g\"/>\n",
                      static_cast<double>(i) / keys, static_cast<double>(v[0]), static_cast<double>(v[1]),
                      static_cast<double>(v[2]), static_cast<double>(v[3]), static_cast<double>(v[4]),
                      static_cast<double>(v[5]), static_cast<double>(v[6]));
        text += line;
    }
    text += "\t</plugin>\n</effect>\n";
    return text;
}

void parseScript(benchmark::State& state)
{
    const std::string& text = script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zolvane::xml::XmlParser document;
        document.parse(text);
        benchmark::DoNotOptimize(document.getNumChildren());
    }
}

// What an effect's load does with the script's parsed tag: a new track takes its keys.
void loadKeys(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    zolvane::xml::XmlParser document;
    document.parse(script(keys));
    for (auto _ : state) {
        zolvane::quarnel::Camera camera;
        zolvane::xml::IteratorConst plugin = static_cast<const zolvane::xml::XmlParser&>(document).getChildren(
            "plugin");
        while (++plugin)
            camera.load(plugin);
        if (camera.getKeys().getNumKeys() != keys)
            state.SkipWithError("keys were lost");
        benchmark::DoNotOptimize(camera.getKeys().getNumKeys());
    }
}

std::string name(const char* benchmark, int keys)
{
    return std::string(benchmark) + "/" + std::to_string(keys) + "/min_time:2.000";
}

} // namespace

BENCHMARK(parseScript)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(loadKeys)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The allocator hands freed trees back to the system and faults them in again at the next
    // parse unless told to keep them: that would be timed instead of the parse.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    for (int keys : kSizes)
        script(keys);
    zolvane::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int keys : kSizes)
        if (reporter.seconds(name("loadKeys", keys)) > 0.0 && reporter.seconds(name("parseScript", keys)) > 0.0)
            std::printf("%d keys: loading the keys / parsing the script = %.2f\n", keys,
                        reporter.ratio(name("loadKeys", keys), name("parseScript", keys)));
    const double small = reporter.seconds(name("loadKeys", kSizes[0]));
    const double large = reporter.seconds(name("loadKeys", kSizes[1]));
    if (small > 0.0 && large > 0.0)
        std::printf("time per key, %d keys / %d keys = %.2f (1 linear, 4 quadratic)\n", kSizes[1], kSizes[0],
                    large / kSizes[1] / (small / kSizes[0]));
    benchmark::Shutdown();
    return 0;
}
