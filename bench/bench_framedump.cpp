// Frame dumping of real 1280x720 frames of the demo (rendered once under Xvfb, then read
// from the build tree): the frame dumper with its workers, against the same dumper on one
// thread and the serial dump as it was before (libpng at zlib level 1, a synced file per
// frame); the encoder alone against libpng at those settings and at its defaults. Every dump
// writes batches of frames and waits for the last one. Prints the ratios at the end.
#include "am_archivemanager.h"
#include "am_image.h"
#include "am_imagecodec.h"
#include "am_videofile.h"
#include "bench_png.h"
#include "demo_frames.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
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
    benchmark::Shutdown();
    return 0;
}
