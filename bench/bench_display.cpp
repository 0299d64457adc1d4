// Frame loop of the rendering layer in loop mode 0 (run under Xvfb): frames per second
// drawing (a) nothing, (b) 10,000 immediate-mode quads, (c) one indexed buffer of 100,000
// vertices, (d) a screenshot into an image every frame. Prints each one's frame rate as a
// ratio to (a) after the table.
#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "am_archivemanager.h"
#include "am_image.h"
#include "dis_display_glfw.h"
#include "dis_shader.h"

using namespace zolvane;
using namespace zolvane::display;

namespace {

// The window and the screenshot image in (d) both use this size, so each capture fills the image
// exactly.
const int kWidth = 640;
const int kHeight = 480;

// Every benchmark shares this display; main opens it and gives it the archive before any benchmark
// runs, and resets it before shutdown.
std::unique_ptr<DisplayGL> gDisplay;

// Adapts any callable to the display's listener interface, so that runFrames can attach each
// benchmark's drawing to onDraw.
class Work : public Listener {
public:
    explicit Work(std::function<void()> draw) : mDraw(std::move(draw)) {}
    void onDraw() override { mDraw(); }

private:
    std::function<void()> mDraw;
};

// Runs frames with the work attached and reports their rate.
void runFrames(benchmark::State& state, const std::function<void()>& draw)
{
    Work work(draw);
    // The display gets the address of a local, so the listener must be removed before this
    // function returns and `work` is destroyed.
    gDisplay->addListener(&work);
    for (auto _ : state)
        gDisplay->runFrame();
    gDisplay->removeListener(&work);
    // kIsRate divides the iteration count by the elapsed time, so this reads as frames per second;
    // for example, 3000 frames in 1.5 s gives 2000.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameEmpty(benchmark::State& state)
{
    runFrames(
        state, [] {});
}

void BM_FrameImmediateQuads(benchmark::State& state)
{
    runFrames(
        state,
        [] {
            glBegin(GL_QUADS);
            for (int i = 0; i < 10000; ++i) {
                // The quads sit on a 100 by 100 grid with a step of 0.02; for example, i = 250
                // gives column 50 and row 2, so x = 0.0 and y = -0.96. Each quad is 0.015 wide,
                // which leaves a 0.005 gap.
                const float x = -1.0f + 0.02f * static_cast<float>(i % 100);
                const float y = -1.0f + 0.02f * static_cast<float>(i / 100);
                // Green cycles through seven levels, from 0 to 6/7.
                glColor3f(0.5f, static_cast<float>(i % 7) / 7.0f, 0.25f);
                glVertex2f(x, y);
                glVertex2f(x + 0.015f, y);
                glVertex2f(x + 0.015f, y + 0.015f);
                glVertex2f(x, y + 0.015f);
            }
            glEnd();
        });
}

void BM_FrameIndexedBuffer(benchmark::State& state)
{
    const int columns = 250;
    const int rows = 400; // 100,000 vertices
    VertexDef def(8);
    def.addAttribute(VertexAttribute(0, "position", 0, TYPE_FLOAT, 2));
    VBO* vbo = gDisplay->createVBO(columns * rows, &def, DisplayGL::RESOURCE_STATIC);
    auto* v = static_cast<float*>(vbo->lock(true, false, -1, 0));
    // Vertices are stored row by row, so vertex (r, c) has index r * columns + c, and x and y each
    // span -1 to 1.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            *v++ = -1.0f + 2.0f * static_cast<float>(c) / (columns - 1);
            *v++ = -1.0f + 2.0f * static_cast<float>(r) / (rows - 1);
        }
    }
    vbo->unlock();
    std::vector<uint32_t> indices;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const uint32_t i = static_cast<uint32_t>(r * columns + c);
            // Each grid cell becomes two triangles; for the cell at r = 0, c = 0 these are 0, 1,
            // 251 and 0, 251, 250. That makes 399 * 249 * 6 = 596,106 indices.
            const uint32_t quad[6] = {i, i + 1, i + columns + 1, i, i + columns + 1, i + columns};
            indices.insert(indices.end(), quad, quad + 6);
        }
    }
    // The highest index is 99,999, which does not fit in 16 bits, so the indices are 32-bit.
    IBO* ibo = gDisplay->createIBO(static_cast<int>(indices.size()), IBO::FORMAT_UINT, DisplayGL::RESOURCE_STATIC);
    ibo->setData(0, static_cast<int>(indices.size()), indices.data());
    // main writes grid.vert and grid.frag into the archive given to the display before this runs.
    Shader* shader = gDisplay->loadShader("grid", &def);
    runFrames(state, [&] {
        // Shader, buffers and draw are set again on every frame inside the listener.
        gDisplay->setShader(shader);
        gDisplay->setVBO(vbo);
        gDisplay->setIBO(ibo);
        gDisplay->draw(DisplayGL::DRAW_TRIANGLES, -1, 0, -1, 0);
    });
    // Released only after runFrames has removed the listener, so no later frame draws with them.
    gDisplay->releaseResource(shader);
    gDisplay->releaseResource(ibo);
    gDisplay->releaseResource(vbo);
}

void BM_FrameScreenshot(benchmark::State& state)
{
    am::Image image(new am::ImageObject(kWidth, kHeight));
    runFrames(state, [&] { gDisplay->getScreenShot(image); });
}

BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FrameImmediateQuads)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FrameIndexedBuffer)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FrameScreenshot)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    am::ArchiveManager archive;
    // The shader of (c), written next to the benchmark's working directory.
    {
        const char vert[] = "attribute vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
        const char frag[] = "void main() { gl_FragColor = vec4(0.2, 0.6, 1.0, 1.0); }\n";
        archive.addArchive(std::string("/tmp/zolvane_bench_display"));
        // sizeof minus one drops the terminating null, so each file holds only the shader text.
        unsigned char* v = new unsigned char[sizeof(vert) - 1];
        std::copy(vert, vert + sizeof(vert) - 1, v);
        unsigned char* f = new unsigned char[sizeof(frag) - 1];
        std::copy(frag, frag + sizeof(frag) - 1, f);
        archive.writeFile(am::File(new am::FileObject("grid.vert", v, static_cast<int32_t>(sizeof(vert) - 1))));
        archive.writeFile(am::File(new am::FileObject("grid.frag", f, static_cast<int32_t>(sizeof(frag) - 1))));
    }
    // Created after the shader files are written; setArchive below must come before the benchmarks
    // load the shader.
    gDisplay.reset(DisplayGLFW::create());
    WindowMode mode("bench_display", kWidth, kHeight, false);
    mode.loopMode = LOOP_FREE;
    mode.fps = 60.0f;
    gDisplay->open(mode);
    gDisplay->setArchive(&archive);

    zolvane::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Frames per second of each run relative to (a): the baseline's time over the run's.
    const auto printRatio = [&](const char* what, const std::string& measured, const std::string& baseline) {
        // A run that did not take place, for example because it was filtered out, reports no time,
        // so its ratio is skipped.
        if (reporter.seconds(measured) > 0.0)
            std::printf("ratio frames per second, %s to (a) nothing: %.3f (%s / %s)\n", what,
                        reporter.ratio(baseline, measured), measured.c_str(), baseline.c_str());
    };
    printRatio("(b) 10,000 immediate-mode quads", "BM_FrameImmediateQuads/real_time", "BM_FrameEmpty/real_time");
    printRatio("(c) one 100k-vertex indexed buffer", "BM_FrameIndexedBuffer/real_time", "BM_FrameEmpty/real_time");
    printRatio("(d) a screenshot into an image", "BM_FrameScreenshot/real_time", "BM_FrameEmpty/real_time");
    // Destroys the display explicitly while the local archive it was given still exists, and
    // before the library shuts down.
    gDisplay.reset();
    benchmark::Shutdown();
    return 0;
}
