// Frame dump through the whole engine (run under Xvfb): the real programme from data/ at
// 1280x720, its clock stepping half a second per frame so that the frames cover the whole
// programme. Each frame's time is split into rendering, capture and the frame writer's share
// on the render thread; the dump's throughput counts the wait for the last frames at exit.
// Runs: the frame dumper with its workers; the same dumper on one thread; the serial dump as
// it was before (libpng at zlib level 1, a synced file per frame); the same frames without
// dumping (nothing read back); and the encoder alone on frames captured during the run.
// Prints the ratios after the table.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "am_image.h"
#include "am_videofile.h"
#include "bench_png.h"
#include "demo_run.h"
#include "dis_display_glfw.h"
#include "dis_display_glfw_testhook.h"
#include "zlv_memory.h"

namespace fs = std::filesystem;
using namespace zolvane;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kStepsPerSecond = 2.0f;
constexpr int kFrames = 120;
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
    // Waiting for the frames still being written when the engine ends.
    double drain = 0;
    int count = 0;
};

std::vector<std::vector<unsigned char>> gKeptFrames;

// The window: times each frame from one capture to the next and the captures themselves,
// keeps some of them and closes after kFrames measured frames. Without capturing it reads
// nothing back.
class TimingDisplay : public display::DisplayGLFW {
public:
    TimingDisplay(Totals* totals, bool capture, int frames) : mTotals(totals), mCapture(capture), mFrames(frames) {}
    void getScreenShot(am::Image& image) const override
    {
        // The rasterisation still under way belongs to the rendering, not to the capture.
        glFinish();
        const Clock::time_point start = Clock::now();
        if (mCaptures > 0) {
            mTotals->frames += std::chrono::duration<double>(start - mLast).count();
            ++mTotals->count;
        }
        mLast = start;
        if (mCaptures++ == mFrames)
            TestHook::close(const_cast<TimingDisplay&>(*this));
        if (!mCapture)
            return;
        DisplayGLFW::getScreenShot(image);
        mTotals->capture += since(start);
        if (mCaptures % kKeepEvery == 0 && gKeptFrames.size() < kFrames / kKeepEvery)
            gKeptFrames.emplace_back(image->getData(), image->getData() + image->getByteSize());
    }

private:
    Totals* mTotals;
    bool mCapture;
    int mFrames;
    mutable int mCaptures = 0;
    mutable Clock::time_point mLast;
};

// The engine's frame writer, timed; deleting it times the wait for the last frames.
class TimingWriter : public am::VideoFile {
public:
    TimingWriter(am::VideoFile* inner, Totals* totals) : mInner(inner), mTotals(totals) {}
    ~TimingWriter() override
    {
        const Clock::time_point start = Clock::now();
        mInner.reset();
        mTotals->drain += since(start);
    }
    const am::Image& setImage(const am::Image& image) override { return mInner->setImage(image); }
    void writeFrame() override
    {
        const Clock::time_point start = Clock::now();
        mInner->writeFrame();
        mTotals->write += since(start);
    }
    am::VideoInfo getInfo() const override { return mInner->getInfo(); }
    int getWidth() const override { return mInner->getWidth(); }
    int getHeight() const override { return mInner->getHeight(); }

private:
    std::unique_ptr<am::VideoFile> mInner;
    Totals* mTotals;
};

enum class Writer { Workers, OneThread, AsBefore, None };

Totals runEngine(Writer kind, int frames = kFrames)
{
    tools::DemoWorkspace workspace(ZOLVANE_DATA_DIR, tools::demoSetup(kWidth, kHeight, kStepsPerSecond));
    Totals totals;
    {
        tools::DemoEngine engine([&] { return new TimingDisplay(&totals, kind != Writer::None, frames); });
        am::VideoFile* writer = engine.getWriter();
        if (kind != Writer::Workers) {
            delete writer;
            fs::create_directories(fs::path(workspace.path()) / "frames");
            if (kind == Writer::OneThread) {
                auto* dumper = new am::VideoFileImageDumper(0);
                dumper->openWrite("frames/f.png", am::VideoInfo(), &engine.getArchives());
                writer = dumper;
            } else if (kind == Writer::AsBefore) {
                writer = new bench::SerialDumperAsBefore(workspace.path() + "/frames");
            } else {
                writer = new tools::DiscardingWriter();
            }
        }
        engine.setWriter(new TimingWriter(writer, &totals));
        engine.run();
    }
    return totals;
}

std::map<std::string, double> gMilliseconds;

void report(benchmark::State& state, const std::string& key, double seconds, int count)
{
    const double ms = count > 0 ? seconds * 1000.0 / count : 0.0;
    gMilliseconds[key] = ms;
    state.counters[key] = ms;
}

void runDump(benchmark::State& state, Writer kind, const std::string& prefix)
{
    for (auto _ : state) {
        const Totals totals = runEngine(kind);
        report(state, prefix + "frame_ms", totals.frames, totals.count);
        report(state, prefix + "dumped_ms", totals.frames + totals.drain, totals.count);
        report(state, prefix + "capture_ms", totals.capture, totals.count);
        report(state, prefix + "write_ms", totals.write, totals.count);
    }
}

void BM_EngineDumpWorkers(benchmark::State& state)
{
    runDump(state, Writer::Workers, "");
}

void BM_EngineDumpOneThread(benchmark::State& state)
{
    runDump(state, Writer::OneThread, "one_thread_");
}

void BM_EngineDumpAsBefore(benchmark::State& state)
{
    runDump(state, Writer::AsBefore, "before_");
}

void BM_EngineNoDump(benchmark::State& state)
{
    for (auto _ : state) {
        const Totals totals = runEngine(Writer::None);
        report(state, "plain_frame_ms", totals.frames, totals.count);
    }
}

// The dumper's encoder on the frames captured by the first dump, each written with one plain
// write.
void BM_RawEncode(benchmark::State& state)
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
        std::snprintf(name, sizeof name, "/frame.%06d.png", counter % kKeepEvery);
        const std::vector<unsigned char>& pixels = gKeptFrames[counter % gKeptFrames.size()];
        if (!bench::writeEncoded(pattern + name, pixels.data(), kWidth, kHeight))
            state.SkipWithError("encoding failed");
        ++counter;
    }
    report(state, "raw_encode_ms", since(start), counter);
    fs::remove_all(pattern);
}

BENCHMARK(BM_EngineDumpWorkers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EngineDumpOneThread)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EngineDumpAsBefore)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EngineNoDump)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RawEncode)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();

double ratio(double a, double b)
{
    return a > 0 && b > 0 ? a / b : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The programme plays with the allocator as the demo's main sets it.
    keepFrameMemory();
    benchmark::Initialize(&argc, argv);
    // An unmeasured first run over the same frames loads the programme's files into the page
    // cache and has the GL build and cache the shader variants of every section. Warmed on
    // fewer frames, the first measured run (the dumper's) came out some 15 % slower than the
    // same dumper run after it.
    runEngine(Writer::None, kFrames);
    benchmark::RunSpecifiedBenchmarks();
    auto ms = [](const char* key) { return gMilliseconds[key]; };
    const double render = ms("frame_ms") - ms("capture_ms") - ms("write_ms");
    std::printf("\nengine dump of %d frames of the programme at %dx%d (%d workers), per frame on the render "
                "thread: rendering %.2f ms, capture %.2f ms, frame writer %.2f ms; waiting at exit %.2f ms a frame\n",
                kFrames, kWidth, kHeight, am::VideoFileImageDumper::defaultWorkers(), render, ms("capture_ms"),
                ms("write_ms"), ms("dumped_ms") - ms("frame_ms"));
    std::printf("  time  capture + writing / raw encoding           : %.2f (goal <= 1.15)\n",
                ratio(ms("capture_ms") + ms("write_ms"), ms("raw_encode_ms")));
    std::printf("  frames per second  dump / serial dump as before  : %.2f (goal >= 2.00)\n",
                ratio(ms("before_dumped_ms"), ms("dumped_ms")));
    std::printf("  frames per second  dump / dump on one thread     : %.2f\n",
                ratio(ms("one_thread_dumped_ms"), ms("dumped_ms")));
    std::printf("  time  dumped frame / frame without dumping       : %.2f\n",
                ratio(ms("dumped_ms"), ms("plain_frame_ms")));
    std::printf("  time  as before: dumped frame / without dumping  : %.2f\n",
                ratio(ms("before_dumped_ms"), ms("plain_frame_ms")));
    std::printf("  frames per second: dump %.2f, on one thread %.2f, as before %.2f, without dumping %.2f\n",
                ratio(1000, ms("dumped_ms")), ratio(1000, ms("one_thread_dumped_ms")),
                ratio(1000, ms("before_dumped_ms")), ratio(1000, ms("plain_frame_ms")));
    benchmark::Shutdown();
    return 0;
}
