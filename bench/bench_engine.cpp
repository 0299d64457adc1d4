// Frame dump through the whole engine (run under Xvfb): 300 frames at 1280x720 of the test
// effect, each frame's time split into rendering, capture and PNG writing; against the same
// frames rendered without dumping, and against plain libpng encoding (the dumper's settings)
// of frames captured during the run. Prints the ratios after the table.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "am_image.h"
#include "am_imagecodec.h"
#include "am_videofile.h"
#include "bench_png.h"
#include "dis_display_glfw.h"
#include "engine_test_effect.h"
#include "qrn_quarnel.h"

namespace fs = std::filesystem;
using namespace zolvane;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 300;
// Every this many frames one capture is kept for the encoding baseline.
constexpr int kKeepEvery = 10;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds summed over the measured frames.
struct Totals {
    double frames = 0;
    double capture = 0;
    double write = 0;
    int count = 0;
    int captures = 0;
    int writes = 0;
};

std::vector<std::vector<unsigned char>> gKeptFrames;

// The window, timing its screenshots and keeping some of them.
class TimingDisplay : public display::DisplayGLFW {
public:
    explicit TimingDisplay(Totals* totals) : mTotals(totals) {}
    void getScreenShot(am::Image& image) const override
    {
        // The rasterisation still under way belongs to the rendering, not to the capture.
        glFinish();
        const Clock::time_point start = Clock::now();
        DisplayGLFW::getScreenShot(image);
        mTotals->capture += since(start);
        ++mTotals->captures;
        if (mCaptures++ % kKeepEvery == 0 && gKeptFrames.size() < kFrames / kKeepEvery)
            gKeptFrames.emplace_back(image->getData(), image->getData() + image->getByteSize());
    }

private:
    Totals* mTotals;
    mutable int mCaptures = 0;
};

// The engine's frame writer, timed.
class TimingWriter : public am::VideoFile {
public:
    TimingWriter(am::VideoFile* inner, Totals* totals) : mInner(inner), mTotals(totals) {}
    const am::Image& setImage(const am::Image& image) override { return mInner->setImage(image); }
    void writeFrame() override
    {
        const Clock::time_point start = Clock::now();
        mInner->writeFrame();
        mTotals->write += since(start);
        ++mTotals->writes;
    }
    am::VideoInfo getInfo() const override { return mInner->getInfo(); }
    int getWidth() const override { return mInner->getWidth(); }
    int getHeight() const override { return mInner->getHeight(); }

private:
    std::unique_ptr<am::VideoFile> mInner;
    Totals* mTotals;
};

class BenchEngine : public quarnel::Quarnel {
public:
    explicit BenchEngine(Totals* totals) : mTotals(totals) {}
    void timeTheWriter()
    {
        if (mWriter)
            mWriter = new TimingWriter(mWriter, mTotals);
    }

protected:
    display::DisplayGL* createDisplay() override { return new TimingDisplay(mTotals); }

private:
    Totals* mTotals;
};

// The last listener: a frame has ended when it draws.
class FrameClock : public display::Listener {
public:
    explicit FrameClock(Totals* totals) : mTotals(totals) {}
    void onDraw() override
    {
        const Clock::time_point now = Clock::now();
        if (mStarted) {
            mTotals->frames += std::chrono::duration<double>(now - mLast).count();
            ++mTotals->count;
        }
        mStarted = true;
        mLast = now;
    }

private:
    Totals* mTotals;
    bool mStarted = false;
    Clock::time_point mLast;
};

// A fresh working directory with the editor's files and a setup file.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "bench-engine-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        mPath = pattern;
        for (const char* name : {"layout.xml", "style.xml", "fonthelvete2.png"})
            fs::copy_file(fs::path(ZOLVANE_DATA_DIR) / name, fs::path(mPath) / name);
        fs::create_directories(fs::path(mPath) / "script");
        mPrevious = fs::current_path();
        fs::current_path(mPath);
    }
    ~Scratch()
    {
        fs::current_path(mPrevious);
        fs::remove_all(mPath);
    }
    void writeSetup(const std::string& text) const
    {
        FILE* file = std::fopen("setup.xml", "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
    fs::path mPrevious;
};

// One engine run of kFrames measured frames.
Totals runEngine(bool dump)
{
    Scratch scratch;
    char setup[256];
    std::snprintf(setup, sizeof setup,
                  "<demo><display width=\"%d\" height=\"%d\"/><music mute=\"nosound\"/>%s</demo>", kWidth, kHeight,
                  dump ? "<dump name=\"frames/f.png\" fps=\"60\"/>" : "");
    scratch.writeSetup(setup);

    Totals totals;
    FrameClock clock(&totals);
    BenchEngine engine(&totals);
    engine.setup(-1.0f);
    engine.timeTheWriter();
    engine.registerEffect<test::EngineTestEffect>("test");
    auto* effect = static_cast<test::EngineTestEffect*>(engine.addEffect("test", "Bars"));
    effect->setSpan(0.0f, 100000.0f);
    effect->afterFrame = [&](int drawn) {
        auto* window = static_cast<display::DisplayGLFW*>(engine.getDisplayGL());
        if (drawn == 1)
            clock.setDisplay(window);
        if (drawn == kFrames + 1)
            display::DisplayGLFW::TestHook::close(*window);
    };
    engine.run();
    clock.setDisplay(nullptr);
    return totals;
}

std::map<std::string, double> gMilliseconds;

void report(benchmark::State& state, const std::string& key, double seconds, int count)
{
    const double ms = count > 0 ? seconds * 1000.0 / count : 0.0;
    gMilliseconds[key] = ms;
    state.counters[key] = ms;
}

void BM_EngineDump(benchmark::State& state)
{
    for (auto _ : state) {
        const Totals totals = runEngine(true);
        report(state, "dump_frame_ms", totals.frames, totals.count);
        report(state, "capture_ms", totals.capture, totals.captures);
        report(state, "write_ms", totals.write, totals.writes);
        const double render = gMilliseconds["dump_frame_ms"] - gMilliseconds["capture_ms"] - gMilliseconds["write_ms"];
        gMilliseconds["render_ms"] = render;
        state.counters["render_ms"] = render;
    }
}

void BM_EngineNoDump(benchmark::State& state)
{
    for (auto _ : state) {
        const Totals totals = runEngine(false);
        report(state, "plain_frame_ms", totals.frames, totals.count);
    }
}

void BM_RawPngEncode(benchmark::State& state)
{
    std::string pattern = (fs::temp_directory_path() / "bench-engine-png-XXXXXX").string();
    if (!mkdtemp(pattern.data()) || gKeptFrames.empty()) {
        state.SkipWithError("no captured frames");
        return;
    }
    int counter = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame.%06d.png", counter);
        const std::vector<unsigned char>& pixels = gKeptFrames[counter % gKeptFrames.size()];
        if (!bench::writePngRaw(pattern + name, pixels.data(), kWidth, kHeight, am::ImageCodecPNG::kCompressionLevel,
                                am::ImageCodecPNG::kFilters))
            state.SkipWithError("libpng failed");
        ++counter;
    }
    report(state, "raw_png_ms", since(start), counter);
    fs::remove_all(pattern);
}

BENCHMARK(BM_EngineDump)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EngineNoDump)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawPngEncode)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double render = gMilliseconds["render_ms"];
    const double capture = gMilliseconds["capture_ms"];
    const double write = gMilliseconds["write_ms"];
    const double raw = gMilliseconds["raw_png_ms"];
    std::printf("\nengine dump of %d frames at %dx%d, per frame: rendering %.2f ms, capture %.2f ms, "
                "PNG writing %.2f ms\n",
                kFrames, kWidth, kHeight, render, capture, write);
    std::printf("  time  capture + writing / raw PNG encoding : %.2f (goal <= 1.15)\n", ratio(capture + write, raw));
    std::printf("  time  dumped frame / frame without dumping : %.2f\n",
                ratio(gMilliseconds["dump_frame_ms"], gMilliseconds["plain_frame_ms"]));
    std::printf("  time  rendering while dumping / frame without dumping : %.2f\n",
                ratio(render, gMilliseconds["plain_frame_ms"]));
    benchmark::Shutdown();
    return 0;
}
