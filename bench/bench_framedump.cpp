// Frame dumping: 1280x720 BGRA frames through the frame dumper, against raw libpng writing
// the same frames (with its defaults and with the dumper's settings) and against writing the
// raw bytes. Prints the time and file-size ratios at the end.
#include "am_archivemanager.h"
#include "am_image.h"
#include "am_imagecodec.h"
#include "am_videofile.h"
#include "bench_png.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 4;

// Smooth gradients, a moving wave and a little noise, like a rendered demo frame.
std::vector<unsigned char> makeFrame(int index)
{
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    uint32_t state = static_cast<uint32_t>(index) * 2654435761u + 1;
    auto clamp = [](float v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            float noise = static_cast<float>((state >> 24) & 15) - 8.0f;
            float fx = x / float(kWidth);
            float fy = y / float(kHeight);
            float radius = std::sqrt((fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f));
            unsigned char* p = &pixels[(size_t(y) * kWidth + x) * 4];
            p[0] = clamp(255 * fx + noise);
            p[1] = clamp(255 * (1 - radius) + noise + 40 * std::sin((x + index * 8) * 0.05f));
            p[2] = clamp(255 * fy + noise);
            p[3] = 255;
        }
    }
    return pixels;
}

const std::vector<std::vector<unsigned char>>& frames()
{
    static const std::vector<std::vector<unsigned char>> all = [] {
        std::vector<std::vector<unsigned char>> made;
        for (int i = 0; i < kFrames; ++i)
            made.push_back(makeFrame(i));
        return made;
    }();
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

double averageFileSize(const std::string& directory)
{
    double total = 0;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(directory)) {
        total += static_cast<double>(entry.file_size());
        ++count;
    }
    return count ? total / count : 0;
}

void runLibpng(benchmark::State& state, const char* key, int level, int filters)
{
    std::string directory = scratch().fresh(key);
    int counter = 0;
    for (auto _ : state) {
        char name[64];
        std::snprintf(name, sizeof name, "frame.%06d.png", counter);
        if (!zolvane::bench::writePngRaw(directory + name, frames()[counter % kFrames].data(), kWidth, kHeight, level,
                                         filters))
            state.SkipWithError("libpng failed");
        ++counter;
    }
    gFileBytes[key] = averageFileSize(directory);
    state.counters["file_bytes"] = gFileBytes[key];
}

void BM_LibpngDefaults(benchmark::State& state)
{
    runLibpng(state, "libpng_defaults", -1, -1);
}

void BM_LibpngDumpSettings(benchmark::State& state)
{
    runLibpng(state, "libpng_dump_settings", zolvane::am::ImageCodecPNG::kCompressionLevel, zolvane::am::ImageCodecPNG::kFilters);
}

void BM_FrameDumper(benchmark::State& state)
{
    std::string directory = scratch().fresh("dumper");
    zolvane::am::ArchiveManager manager;
    manager.addArchive(directory);
    std::vector<zolvane::am::Image> images;
    for (const auto& pixels : frames()) {
        zolvane::am::Image image(new zolvane::am::ImageObject(kWidth, kHeight));
        std::copy(pixels.begin(), pixels.end(), image->getWriteData());
        images.push_back(image);
    }
    zolvane::am::VideoInfo info;
    info.mFps = 60;
    std::unique_ptr<zolvane::am::VideoFile> writer(zolvane::am::VideoFile::createWriter("frame.png", info, &manager));
    int counter = 0;
    for (auto _ : state) {
        writer->setImage(images[counter % kFrames]);
        writer->writeFrame();
        ++counter;
    }
    gFileBytes["dumper"] = averageFileSize(directory);
    state.counters["file_bytes"] = gFileBytes["dumper"];
}

void BM_RawBytes(benchmark::State& state)
{
    std::string directory = scratch().fresh("raw");
    int counter = 0;
    for (auto _ : state) {
        char name[64];
        std::snprintf(name, sizeof name, "frame.%06d.bgra", counter);
        FILE* file = std::fopen((directory + name).c_str(), "wb");
        const auto& pixels = frames()[counter % kFrames];
        bool ok = file && std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
        if (!file || std::fclose(file) != 0 || !ok)
            state.SkipWithError("write failed");
        ++counter;
    }
    gFileBytes["raw"] = averageFileSize(directory);
    state.counters["file_bytes"] = gFileBytes["raw"];
}

BENCHMARK(BM_LibpngDefaults)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibpngDumpSettings)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameDumper)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    frames();
    zolvane::bench::TimingReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    double dumper = reporter.seconds("BM_FrameDumper");
    double defaults = reporter.seconds("BM_LibpngDefaults");
    double same = reporter.seconds("BM_LibpngDumpSettings");
    double raw = reporter.seconds("BM_RawBytes");
    std::printf("\nframe dump of %dx%d BGRA frames (zlib level %d, filters 0x%02x)\n", kWidth, kHeight,
                zolvane::am::ImageCodecPNG::kCompressionLevel, zolvane::am::ImageCodecPNG::kFilters);
    std::printf("  time  dumper / libpng, same settings : %.2f (goal <= 1.10)\n", ratio(dumper, same));
    std::printf("  time  dumper / libpng, defaults      : %.2f (goal <= 0.50)\n", ratio(dumper, defaults));
    std::printf("  time  dumper / raw bytes             : %.2f\n", ratio(dumper, raw));
    std::printf("  size  dumper / libpng, defaults      : %.2f (goal <= 1.30)\n",
                ratio(gFileBytes["dumper"], gFileBytes["libpng_defaults"]));
    std::printf("  file bytes: dumper %.0f, libpng defaults %.0f, libpng same settings %.0f, raw %.0f\n",
                gFileBytes["dumper"], gFileBytes["libpng_defaults"], gFileBytes["libpng_dump_settings"],
                gFileBytes["raw"]);
    benchmark::Shutdown();
    return 0;
}
