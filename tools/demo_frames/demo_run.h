// The demo's programme run by a benchmark: a fresh working directory holds a copy of the data
// folder with the benchmark's own setup file, so that the engine's write-back at exit never
// reaches the data folder; the engine takes the caller's window and frame writer.
#pragma once

#include <functional>
#include <string>

#include "am_videofile.h"
#include "qrn_quarnel.h"

namespace zolvane::display {
class DisplayGL;
}

namespace zolvane::tools {

// While it lives the process works in a copy of dataDir whose setup file is setupXml.
class DemoWorkspace {
public:
    DemoWorkspace(const std::string& dataDir, const std::string& setupXml);
    ~DemoWorkspace();
    DemoWorkspace(const DemoWorkspace&) = delete;
    DemoWorkspace& operator=(const DemoWorkspace&) = delete;

    const std::string& path() const { return mPath; }

private:
    std::string mPath;
    std::string mPrevious;
};

// A window of width x height without sound or time bar; with dumpFps > 0 the clock takes
// fixed steps of 1 / dumpFps and every frame is dumped into "frames/f.png".
std::string demoSetup(int width, int height, float dumpFps);

// The engine with the whole programme added; setup() has run.
class DemoEngine : public quarnel::Quarnel {
public:
    using MakeDisplay = std::function<display::DisplayGL*()>;

    // Without makeDisplay the engine opens its usual window.
    explicit DemoEngine(MakeDisplay makeDisplay = MakeDisplay());

    // The frame writer the setup made (null without a dump), and a replacement the engine
    // then owns; the old one is the caller's to keep or delete.
    am::VideoFile* getWriter() const { return mWriter; }
    void setWriter(am::VideoFile* writer) { mWriter = writer; }

protected:
    display::DisplayGL* createDisplay() override;

private:
    MakeDisplay mMakeDisplay;
};

// A frame writer that takes the engine's frames and writes none.
class DiscardingWriter : public am::VideoFile {
public:
    const am::Image& setImage(const am::Image& image) override { return mImage = image; }
    am::VideoInfo getInfo() const override { return am::VideoInfo(); }
    int getWidth() const override { return 0; }
    int getHeight() const override { return 0; }

private:
    am::Image mImage;
};

} // namespace zolvane::tools
