// Frame dumping of real 1280x720 frames of the demo (rendered once under Xvfb, then read
// from the build tree): the frame dumper with its workers, against the same dumper on one
// thread and the serial dump as it was before (libpng at zlib level 1, a synced file per
// frame); the encoder alone against libpng at those settings and at its defaults. Every dump
// writes batches of frames and waits for the last one. Prints the ratios at the end.
//
//   --baseline=<bench_framedump of another build>  then times the dumper with its workers, on
//                                                 one worker, and the encoder, there and here
//                                                 in turn, each run in a fresh process, and
//                                                 prints ours / baseline, the median of the pairs
//                                                 (ours first in every other pair)
//   --rounds=<n>                                  the pairs of that comparison (6)
#include "am_archivemanager.h"
#include "am_image.h"
#include "am_imagecodec.h"
#include "am_videofile.h"
#include "bench_png.h"
#include "demo_frames.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zolvane;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 12;
// Frames per iteration of a dump: twice the demo frames, so that the workers reach their
// steady state before the last frames drain.
constexpr int kBatch = 2 * kFrames;

const std::vector<tools::DemoFrame>& frames()
{
    static const std::vector<tools::DemoFrame> all = tools::benchDemoFrames(kWidth, kHeight, kFrames);
    return all;
}

struct Scratch {
    std::string path;
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "bench-framedump-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern + "/";
    }
    ~Scratch() { fs::remove_all(path); }
    // A fresh, empty subdirectory.
    std::string fresh(const std::string& name) const
    {
        fs::remove_all(path + name);
        fs::create_directories(path + name);
        return path + name + "/";
    }
};

Scratch& scratch()
{
    static Scratch dir;
    return dir;
}

std::map<std::string, double> gFileBytes;

std::string frameName(const std::string& directory, int counter)
{
    char name[32];
    std::snprintf(name, sizeof name, "f.%06d.png", counter % kBatch);
    return directory + name;
}

// The average size of the files of the demo frames, each frame once (file n holds frame
// n % kFrames).
void recordSize(benchmark::State& state, const std::string& key, const std::string& directory)
{
    double total = 0;
    int count = 0;
    for (int i = 0; i < kFrames; ++i) {
        std::error_code missing;
        const auto size = fs::file_size(frameName(directory, i), missing);
        if (!missing) {
            total += static_cast<double>(size);
            ++count;
        }
    }
    // The library's first short runs, which estimate the iterations, do not see them all.
    if (count == kFrames)
        gFileBytes[key] = total / count;
    state.counters["file_bytes"] = gFileBytes[key];
}

void runLibpng(benchmark::State& state, const char* key, int level, int filters)
{
    std::string directory = scratch().fresh(key);
    int counter = 0;
    for (auto _ : state) {
        const tools::DemoFrame& frame = frames()[counter % kFrames];
        if (!bench::writePngRaw(frameName(directory, counter), frame.bgra.data(), kWidth, kHeight, level, filters))
            state.SkipWithError("libpng failed");
        ++counter;
    }
    recordSize(state, key, directory);
}

void BM_LibpngDefaults(benchmark::State& state)
{
    runLibpng(state, "libpng_defaults", -1, -1);
}

void BM_LibpngAsBefore(benchmark::State& state)
{
    runLibpng(state, "libpng_before", 1, 0x08 | 0x10 | 0x20);
}

// The dumper's encoder alone, each file written with one plain write.
void BM_Encoder(benchmark::State& state)
{
    std::string directory = scratch().fresh("encoder");
    int counter = 0;
    for (auto _ : state) {
        const tools::DemoFrame& frame = frames()[counter % kFrames];
        if (!bench::writeEncoded(frameName(directory, counter), frame.bgra.data(), kWidth, kHeight))
            state.SkipWithError("encoding failed");
        ++counter;
    }
    recordSize(state, "encoder", directory);
}

void BM_DumpAsBefore(benchmark::State& state)
{
    std::string directory = scratch().fresh("before");
    int counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i, ++counter) {
            const tools::DemoFrame& frame = frames()[counter % kFrames];
            if (!bench::writePngAsBefore(frameName(directory, counter), frame.bgra.data(), kWidth, kHeight))
                state.SkipWithError("write failed");
        }
    }
    recordSize(state, "before", directory);
}

void runDumper(benchmark::State& state, const char* key, int workers)
{
    std::string directory = scratch().fresh(key);
    am::ArchiveManager manager;
    manager.addArchive(directory);
    std::vector<am::Image> images;
    for (const tools::DemoFrame& frame : frames()) {
        am::Image image(new am::ImageObject(kWidth, kHeight));
        std::copy(frame.bgra.begin(), frame.bgra.end(), image->getWriteData());
        images.push_back(image);
    }
    am::VideoInfo info;
    info.mFps = 60;
    // One dumper for the whole run, as in the engine; every batch waits for its last frame.
    am::VideoFileImageDumper dumper(workers);
    if (!dumper.openWrite("f.png", info, &manager)) {
        state.SkipWithError("no dumper");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The earlier batches' files go, so that a long run does not fill the disk.
        fs::remove_all(directory);
        fs::create_directories(directory);
        state.ResumeTiming();
        for (int i = 0; i < kBatch; ++i) {
            dumper.setImage(images[i % kFrames]);
            dumper.writeFrame();
        }
        dumper.finish();
    }
    state.counters["workers"] = workers;
    recordSize(state, key, directory);
}

void BM_DumpSerial(benchmark::State& state)
{
    runDumper(state, "serial", 0);
}

void BM_DumpThreaded(benchmark::State& state)
{
    runDumper(state, "threaded", am::VideoFileImageDumper::defaultWorkers());
}

// How the throughput grows with the workers.
void BM_DumpWithWorkers(benchmark::State& state)
{
    runDumper(state, "with_workers", static_cast<int>(state.range(0)));
}

BENCHMARK(BM_LibpngDefaults)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();
BENCHMARK(BM_LibpngAsBefore)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Encoder)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DumpAsBefore)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DumpSerial)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DumpThreaded)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DumpWithWorkers)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime()->Arg(1)->Arg(2);

double ratio(double a, double b)
{
    return a > 0 && b > 0 ? a / b : 0;
}

// The benchmarks compared with a baseline build, as both name them before their options.
const char* const kCompared[] = {"BM_DumpThreaded", "BM_DumpWithWorkers/1", "BM_Encoder"};
constexpr const char* kComparedFilter = "^(BM_DumpThreaded|BM_DumpWithWorkers/1|BM_Encoder)/";

// Milliseconds per iteration of each compared benchmark, from one run of the program (ours or
// a baseline's) in a process of its own, read from its console table; empty when it failed.
std::map<std::string, double> timeIn(const std::string& program)
{
    std::map<std::string, double> times;
    const std::string command = "'" + program + "' --benchmark_filter='" + kComparedFilter +
                                "' --benchmark_color=false 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return times;
    // "BM_Encoder/min_time:2.000/real_time   22.3 ms   19.6 ms   113 ..."
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char name[256] = {0};
        char unit[8] = {0};
        double value = 0;
        if (std::strncmp(line, "BM_", 3) != 0 || std::sscanf(line, "%255s %lf %7s", name, &value, unit) != 3)
            continue;
        const std::string u = unit;
        const double perMs = u == "ns" ? 1e-6 : u == "us" ? 1e-3 : u == "s" ? 1e3 : 1.0;
        const std::string full = name;
        times[full.substr(0, full.find("/min_time"))] = value * perMs;
    }
    if (pclose(pipe) != 0)
        return {};
    return times;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Ours and the baseline in turn, pair by pair, so that a change of the machine's load meets
// both; the ratio is taken within each pair, and every other pair runs the baseline first.
void compareWithBaseline(const std::string& baseline, int rounds)
{
    const std::string ours = fs::read_symlink("/proc/self/exe").string();
    std::map<std::string, std::vector<double>> ratios;
    std::printf("\nagainst %s: %d pairs, each run in a fresh process, ours first in the odd ones\n", baseline.c_str(),
                rounds);
    for (int round = 1; round <= rounds; ++round) {
        std::map<std::string, double> here;
        std::map<std::string, double> there;
        if (round % 2 == 1) {
            here = timeIn(ours);
            there = timeIn(baseline);
        } else {
            there = timeIn(baseline);
            here = timeIn(ours);
        }
        std::printf("  pair %d:", round);
        for (const char* name : kCompared) {
            auto a = here.find(name);
            auto b = there.find(name);
            if (a == here.end() || b == there.end()) {
                std::printf("  %s did not run", name);
                continue;
            }
            ratios[name].push_back(ratio(a->second, b->second));
            std::printf("  %s %.1f / %.1f ms", name, a->second, b->second);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("  time  dumper / baseline's dumper              : %.3f (goal <= 1.00)\n",
                median(ratios["BM_DumpThreaded"]));
    std::printf("  time  dumper on one worker / baseline's       : %.3f\n", median(ratios["BM_DumpWithWorkers/1"]));
    std::printf("  time  encoder / baseline's encoder            : %.3f\n", median(ratios["BM_Encoder"]));
}

} // namespace

int main(int argc, char** argv)
{
    std::string baseline;
    int rounds = 6;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--baseline=", 0) == 0)
            baseline = arg.substr(std::strlen("--baseline="));
        else if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(arg.c_str() + std::strlen("--rounds=")));
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    frames();
    zolvane::bench::TimingReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Seconds per frame.
    const double before = reporter.seconds("BM_DumpAsBefore") / kBatch;
    const double serial = reporter.seconds("BM_DumpSerial") / kBatch;
    const double threaded = reporter.seconds("BM_DumpThreaded") / kBatch;
    const double encoder = reporter.seconds("BM_Encoder");
    const double libpngBefore = reporter.seconds("BM_LibpngAsBefore");
    const double libpngDefaults = reporter.seconds("BM_LibpngDefaults");
    std::printf("\nframe dump of %d frames of the demo at %dx%d (libdeflate level %d, Up filter; %d workers)\n",
                kFrames, kWidth, kHeight, am::ImageCodecPNG::kCompressionLevel,
                am::VideoFileImageDumper::defaultWorkers());
    std::printf("  frames per second  dumper / serial dump as before : %.2f (goal >= 2.00)\n", ratio(before, threaded));
    std::printf("  frames per second  dumper / dumper on one thread  : %.2f\n", ratio(serial, threaded));
    std::printf("  time  dumper on one thread / encoder alone        : %.2f\n", ratio(serial, encoder));
    std::printf("  time  encoder / libpng, level 1 as before         : %.2f\n", ratio(encoder, libpngBefore));
    std::printf("  time  encoder / libpng, defaults                  : %.2f\n", ratio(encoder, libpngDefaults));
    std::printf("  size  dumper / libpng, defaults                   : %.2f (goal <= 1.30)\n",
                ratio(gFileBytes["threaded"], gFileBytes["libpng_defaults"]));
    std::printf("  size  dump as before / libpng, defaults           : %.2f\n",
                ratio(gFileBytes["before"], gFileBytes["libpng_defaults"]));
    std::printf("  frames per second: dumper %.1f, on one thread %.1f, as before %.1f\n", ratio(1, threaded),
                ratio(1, serial), ratio(1, before));
    std::fflush(stdout);
    if (!baseline.empty())
        compareWithBaseline(baseline, rounds);
    benchmark::Shutdown();
    return 0;
}
