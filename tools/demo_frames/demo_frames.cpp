/*
 * Produces BGRA frames of the demo programme for benchmarks, reading them from a cache of PNG
 * files when it can. cachedDemoFrames tries loadCached on a folder named after the size; if a
 * frame is missing or has the wrong size it calls renderDemoFrames, which runs the engine in a
 * temporary workspace with FrameGrabber as its window, and then saveCached writes the frames back.
 * FrameGrabber collects frames into the caller's vector through the screenshot call and closes the
 * window once it has enough.
 */
#include "demo_frames.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "am_archivemanager.h"
#include "am_image.h"
#include "am_imagecodec.h"
#include "am_videofile.h"
#include "demo_run.h"
#include "dis_display_glfw.h"
#include "dis_display_glfw_testhook.h"

namespace fs = std::filesystem;

namespace zolvane::tools {

namespace {

// The clock's step while rendering, and the stretch of the programme the frames cover.
constexpr float kStepsPerSecond = 4.0f;
// At 4 steps per second, 60 seconds are 240 steps, which renderDemoFrames divides evenly among the
// requested frames.
constexpr float kSpanSeconds = 60.0f;

// Takes every `every`-th frame (from the middle of the first stretch) and closes the window
// once it has `count` of them; the other frames are not read back.
class FrameGrabber : public display::DisplayGLFW {
public:
    FrameGrabber(std::vector<DemoFrame>* frames, int every, int count) : mFrames(frames), mEvery(every), mCount(count)
    {
    }

    void getScreenShot(am::Image& image) const override
    {
        // getScreenShot is const, so the frame counter is mutable; it advances on every call,
        // whether or not the frame is taken.
        const int frame = mFrame++;
        // With every = 20, frames 10, 30, 50 and so on are taken, the middle of each stretch of
        // 20; once count frames are kept, later calls return at once.
        if (static_cast<int>(mFrames->size()) >= mCount || frame % mEvery != mEvery / 2)
            return;
        DisplayGLFW::getScreenShot(image);
        DemoFrame kept;
        kept.width = image->getWidth();
        kept.height = image->getHeight();
        kept.bgra.assign(image->getData(), image->getData() + image->getByteSize());
        mFrames->push_back(std::move(kept));
        if (static_cast<int>(mFrames->size()) == mCount)
            TestHook::close(const_cast<FrameGrabber&>(*this));
    }

private:
    std::vector<DemoFrame>* mFrames;
    int mEvery;
    int mCount;
    mutable int mFrame = 0;
};

std::string cacheName(const std::string& cacheDir, int index)
{
    char name[32];
    // A six-digit index, so 7 gives frame.000007.png and the names sort in frame order.
    std::snprintf(name, sizeof name, "frame.%06d.png", index);
    return (fs::path(cacheDir) / name).string();
}

bool loadCached(const std::string& cacheDir, int width, int height, int count, std::vector<DemoFrame>* frames)
{
    am::ImageCodecPNG codec;
    for (int i = 0; i < count; ++i) {
        std::ifstream in(cacheName(cacheDir, i), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing file reads as an empty string, which sends the caller to render.
        if (bytes.empty())
            return false;
        am::ImageObject image;
        codec.decode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &image);
        // Frames of another size are not used; frames already pushed stay in the vector, which the
        // caller replaces when it renders.
        if (image.getWidth() != width || image.getHeight() != height)
            return false;
        DemoFrame frame;
        frame.width = width;
        frame.height = height;
        frame.bgra.assign(image.getData(), image.getData() + image.getByteSize());
        frames->push_back(std::move(frame));
    }
    return true;
}

void saveCached(const std::string& cacheDir, const std::vector<DemoFrame>& frames)
{
    fs::create_directories(cacheDir);
    for (size_t i = 0; i < frames.size(); ++i) {
        unsigned char* bytes = nullptr;
        int size = 0;
        if (!am::ImageCodecPNG::encodePixels(frames[i].bgra.data(), frames[i].width, frames[i].height, &bytes, &size))
            throw std::runtime_error("cannot encode a demo frame");
        // encodePixels hands back a buffer for the caller to free; the unique_ptr releases it with
        // delete[] after the write.
        std::unique_ptr<unsigned char[]> owned(bytes);
        std::ofstream(cacheName(cacheDir, static_cast<int>(i)), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes), size);
    }
}

} // namespace

std::vector<DemoFrame> renderDemoFrames(const std::string& dataDir, int width, int height, int count)
{
    std::vector<DemoFrame> frames;
    // One frame per stretch of 240 / count steps: count 12 gives every = 20, and any count above
    // 240 gives every = 1, which takes consecutive frames from the first.
    const int every = std::max(1, static_cast<int>(kSpanSeconds * kStepsPerSecond) / std::max(count, 1));
    {
        // The workspace is declared before the engine, so the engine is destroyed first and
        // anything it writes on exit lands in the copy before the workspace deletes it.
        DemoWorkspace workspace(dataDir, demoSetup(width, height, kStepsPerSecond));
        DemoEngine engine([&] { return new FrameGrabber(&frames, every, count); });
        // The writer the dump setting created is deleted and replaced by one that keeps nothing,
        // so the fixed-step run writes no frame files.
        delete engine.getWriter();
        engine.setWriter(new DiscardingWriter());
        engine.run();
    }
    // Fewer frames mean the run stopped before FrameGrabber reached count.
    if (static_cast<int>(frames.size()) != count)
        throw std::runtime_error("the demo ended before its frames were taken");
    return frames;
}

std::vector<DemoFrame> cachedDemoFrames(const std::string& dataDir, const std::string& cacheDir, int width, int height,
                                        int count)
{
    // Each size has its own folder, such as cacheDir/1280x720, so caches of different sizes do not
    // mix.
    const std::string folder = (fs::path(cacheDir) / (std::to_string(width) + "x" + std::to_string(height))).string();
    std::vector<DemoFrame> frames;
    if (loadCached(folder, width, height, count, &frames))
        return frames;
    std::fprintf(stderr, "Rendering %d frames of the demo at %dx%d into %s\n", count, width, height, folder.c_str());
    // The assignment drops any frames loadCached pushed before it failed.
    frames = renderDemoFrames(dataDir, width, height, count);
    saveCached(folder, frames);
    return frames;
}

std::vector<DemoFrame> benchDemoFrames(int width, int height, int count)
{
    // The data and cache folders come from macros the build defines.
    return cachedDemoFrames(ZOLVANE_DATA_DIR, ZOLVANE_DEMO_FRAMES_DIR, width, height, count);
}

} // namespace zolvane::tools
