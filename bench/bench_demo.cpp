// The demo as its audience sees it (run under Xvfb): the real programme from data/ played in
// free-running mode at 640x360 and 1280x720, frames per second per section (the spans in which
// the same effects are active) and for the whole programme, next to the same play with only
// the pipeline (Common and Clear) active.
//
// --baseline=<bench_demo of another build> plays every case there too, right after ours, and
// prints ours / baseline for each rate. --case=<width>x<height>:<full|pipeline> plays one case
// and prints its result lines (what the baseline run reads).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>

#include "dis_display_glfw.h"
#include "qrn_effect.h"
#include "qrn_quarnel.h"
#include "zlv_programme.h"

namespace fs = std::filesystem;
using namespace zolvane;

namespace {

using Clock = std::chrono::steady_clock;

// Result lines of a case: "<kResultTag> <start> <end> <frames> <seconds> <main cpu> <process cpu> <name>".
constexpr const char* kResultTag = "bench-demo-section";
// Spans shorter than this (a cross-fade of two scenes) join the next section.
constexpr float kShortestSection = 1.0f;
constexpr const char* kClockName = "BenchClock";

struct Section {
    float start = 0.0f;
    float end = 0.0f;
    std::string name;
    int frames = 0;
    double seconds = 0.0;
    double mainCpu = 0.0;
    double processCpu = 0.0;
    double fps() const { return seconds > 0.0 ? frames / seconds : 0.0; }
    // Milliseconds of processor time a frame.
    double mainMs() const { return frames > 0 ? 1000.0 * mainCpu / frames : 0.0; }
    double otherMs() const { return frames > 0 ? 1000.0 * (processCpu - mainCpu) / frames : 0.0; }
    void add(const Section& o)
    {
        frames += o.frames;
        seconds += o.seconds;
        mainCpu += o.mainCpu;
        processCpu += o.processCpu;
    }
};

struct Result {
    std::vector<Section> sections;
    Section whole;
    bool ok = false;
};

struct Case {
    int width;
    int height;
    bool pipelineOnly;
    std::string text() const
    {
        return std::to_string(width) + "x" + std::to_string(height) + (pipelineOnly ? ":pipeline" : ":full");
    }
};

struct Sample {
    float time;
    Clock::time_point wall;
    // Processor seconds of the drawing thread and of the whole process (the GL's threads).
    double mainCpu;
    double processCpu;
};

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// --step=<seconds> advances the demo time by that much a frame instead of following the
// clock: the same frames on every run, for profilers.
float gStep = 0.0f;

// The engine with its pause clock in reach: a paused clock shows the pause time.
class BenchEngine : public quarnel::Quarnel {
public:
    void holdClock(float time)
    {
        mPaused = true;
        mPauseTime = time;
    }
};

BenchEngine* gEngine = nullptr;
float gProgrammeEnd = 0.0f;
// --span=<from>:<to> plays only that part of the programme.
float gSpanFrom = 0.0f;
float gSpanTo = 1.0e9f;
// --only=<Effect,Effect> plays with only those effects active besides Common and Clear.
std::string gOnly;
bool gOnlyGiven = false;
std::vector<Sample> gSamples;

// Last in the list: on pass 7 of every frame it notes the demo time and the wall clock, and it
// ends the play once the programme is over.
class BenchClock : public quarnel::Effect {
public:
    // Set up in the loading phase, after run has read every script.
    void setup() override
    {
        gProgrammeEnd = 0.0f;
        for (const quarnel::Effect* e : gEngine->getEffects())
            if (e != this)
                gProgrammeEnd = std::max(gProgrammeEnd, e->getEnd());
        gProgrammeEnd = std::min(gProgrammeEnd, gSpanTo);
        if (gStep > 0.0f)
            gEngine->holdClock(gSpanFrom);
    }
    void renderPass(float time, float, float, int pass) override
    {
        if (pass != 7)
            return;
        gSamples.push_back(
            Sample{time, Clock::now(), cpuSeconds(CLOCK_THREAD_CPUTIME_ID), cpuSeconds(CLOCK_PROCESS_CPUTIME_ID)});
        if (gStep > 0.0f)
            gEngine->holdClock(time + gStep);
        if (time >= gProgrammeEnd && mDisplay != nullptr)
            display::DisplayGLFW::TestHook::close(*static_cast<display::DisplayGLFW*>(mDisplay));
    }
};

// A working directory with a copy of data/, a setup for the case and, for a pipeline-only
// play, every effect but Common and Clear switched off in its script.
class Scratch {
public:
    explicit Scratch(const Case& c)
    {
        std::string pattern = (fs::temp_directory_path() / "bench-demo-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        mPath = pattern;
        fs::copy(ZOLVANE_DATA_DIR, mPath, fs::copy_options::recursive);
        std::ofstream(mPath / "setup.xml")
            << "<demo><time start=\"" << gSpanFrom << "\" length=\"1000\" loop=\"off\" mode=\"free\"/>"
            << "<display width=\"" << c.width << "\" height=\"" << c.height << "\" fullscreen=\"off\" title=\"bench\"/>"
            << "<music filename=\"music.ogg\" mute=\"nosound\"/><osd show=\"off\"/></demo>\n";
        std::ofstream(mPath / "script" / (std::string(kClockName) + "." + kClockName + ".xml"))
            << "<effect><option inactive=\"0\" locked=\"0\"/><time start=\"0\" end=\"100000\"/></effect>\n";
        if (c.pipelineOnly || gOnlyGiven)
            for (const fs::directory_entry& entry : fs::directory_iterator(mPath / "script"))
                switchOff(entry.path());
        mPrevious = fs::current_path();
        fs::current_path(mPath);
    }
    ~Scratch()
    {
        fs::current_path(mPrevious);
        fs::remove_all(mPath);
    }

private:
    static void switchOff(const fs::path& script)
    {
        const std::string name = script.filename().string();
        if (name.rfind("Clear.", 0) == 0 || name.rfind("common.", 0) == 0 || name.rfind(kClockName, 0) == 0)
            return;
        const std::string effect = name.substr(0, name.find('.'));
        if (gOnlyGiven && ("," + gOnly + ",").find("," + effect + ",") != std::string::npos)
            return;
        std::stringstream text;
        text << std::ifstream(script).rdbuf();
        std::string s = text.str();
        const std::string on = "inactive=\"0\"";
        for (size_t at = s.find(on); at != std::string::npos; at = s.find(on, at))
            s.replace(at, on.size(), "inactive=\"1\"");
        std::ofstream(script) << s;
    }

    fs::path mPath;
    fs::path mPrevious;
};

// The programme's sections: the spans between the effects' starts and ends, named by the
// effects active in them.
std::vector<Section> makeSections(const std::vector<quarnel::Effect*>& effects, float end)
{
    std::vector<float> cuts{0.0f, end};
    for (const quarnel::Effect* e : effects)
        for (float t : {e->getStart(), e->getEnd()})
            if (t > 0.0f && t < end)
                cuts.push_back(t);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::vector<Section> sections;
    float from = cuts[0];
    for (size_t i = 1; i < cuts.size(); ++i) {
        if (cuts[i] - from < kShortestSection && i + 1 < cuts.size())
            continue;
        Section s;
        s.start = from;
        s.end = cuts[i];
        for (const quarnel::Effect* e : effects) {
            const std::string& n = e->getName();
            if (n == "Common" || n == "Clear" || n == kClockName)
                continue;
            if (e->getStart() < s.end && e->getEnd() > s.start)
                s.name += (s.name.empty() ? "" : "+") + n;
        }
        if (s.name.empty())
            s.name = "-";
        sections.push_back(s);
        from = cuts[i];
    }
    return sections;
}

// Plays the case in this process.
Result play(const Case& c)
{
    Scratch scratch(c);
    gSamples.clear();
    gSamples.reserve(100000);
    Result result;
    {
        BenchEngine engine;
        gEngine = &engine;
        engine.setup(-1.0f);
        addProgramme(engine);
        engine.registerEffect<BenchClock>(kClockName);
        engine.addEffect(kClockName, kClockName);
        engine.run();
        gEngine = nullptr;
        float end = 0.0f;
        std::vector<quarnel::Effect*> programme;
        for (quarnel::Effect* e : engine.getEffects())
            if (e->getName() != kClockName) {
                programme.push_back(e);
                end = std::max(end, e->getEnd());
            }
        result.sections = makeSections(programme, end);
    }
    for (size_t i = 1; i < gSamples.size(); ++i) {
        const Sample& a = gSamples[i - 1];
        const Sample& b = gSamples[i];
        Section frame;
        frame.frames = 1;
        frame.seconds = std::chrono::duration<double>(b.wall - a.wall).count();
        frame.mainCpu = b.mainCpu - a.mainCpu;
        frame.processCpu = b.processCpu - a.processCpu;
        for (Section& s : result.sections)
            if (b.time > s.start && b.time <= s.end) {
                s.add(frame);
                result.whole.add(frame);
            }
    }
    result.whole.name = "whole programme";
    result.ok = result.whole.frames > 0;
    return result;
}

void printResult(const Result& r)
{
    for (const Section& s : r.sections)
        std::printf("%s %.4f %.4f %d %.6f %.6f %.6f %s\n", kResultTag, s.start, s.end, s.frames, s.seconds, s.mainCpu,
                    s.processCpu, s.name.c_str());
    std::fflush(stdout);
}

// Plays the case in the baseline's program and reads its result lines.
Result playBaseline(const std::string& program, const Case& c)
{
    Result result;
    char span[64];
    std::snprintf(span, sizeof span, " --span=%g:%g", gSpanFrom, gSpanTo);
    const std::string step = gStep > 0.0f ? " --step=" + std::to_string(gStep) : "";
    const std::string only = gOnlyGiven ? " '--only=" + gOnly + "'" : "";
    const std::string command = "'" + program + "' --case=" + c.text() + span + step + only + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (std::strncmp(line, kResultTag, std::strlen(kResultTag)) != 0)
            continue;
        Section s;
        char name[512] = {0};
        if (std::sscanf(line + std::strlen(kResultTag), "%f %f %d %lf %lf %lf %511s", &s.start, &s.end, &s.frames,
                        &s.seconds, &s.mainCpu, &s.processCpu, name) == 7) {
            s.name = name;
            result.whole.add(s);
            result.sections.push_back(s);
        }
    }
    result.ok = pclose(pipe) == 0 && result.whole.frames > 0;
    result.whole.name = "whole programme";
    return result;
}

std::string gBaseline;
std::map<std::string, Result> gResults;

void runCase(benchmark::State& state, Case c, bool baseline)
{
    for (auto _ : state) {
        const Result r = baseline ? playBaseline(gBaseline, c) : play(c);
        if (!r.ok) {
            state.SkipWithError("the play drew no frames");
            return;
        }
        state.SetIterationTime(r.whole.seconds);
        state.counters["fps"] = r.whole.fps();
        state.counters["frames"] = r.whole.frames;
        gResults[(baseline ? "baseline " : "ours ") + c.text()] = r;
    }
}

const Result* find(const std::string& key)
{
    auto it = gResults.find(key);
    return it != gResults.end() ? &it->second : nullptr;
}

void printTables(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const Result* ours = find("ours " + c.text());
        if (ours == nullptr)
            continue;
        const Result* base = find("baseline " + c.text());
        std::printf("\n%s, frames per second%s\n", c.text().c_str(), base ? " (ours, baseline, ours / baseline)" : "");
        double worst = 0.0;
        std::string worstName;
        auto row = [&](const Section& s, const Section* b) {
            std::printf("  %6.2f-%6.2f s  %-32s %8.2f", s.start, s.end, s.name.c_str(), s.fps());
            if (b != nullptr)
                std::printf(" %8.2f %6.2fx", b->fps(), b->fps() > 0 ? s.fps() / b->fps() : 0.0);
            std::printf("\n");
        };
        for (size_t i = 0; i < ours->sections.size(); ++i) {
            const Section& s = ours->sections[i];
            row(s, base && i < base->sections.size() ? &base->sections[i] : nullptr);
            if (s.frames > 0 && (worst == 0.0 || s.fps() < worst)) {
                worst = s.fps();
                worstName = s.name;
            }
        }
        Section whole = ours->whole;
        whole.end = ours->sections.empty() ? 0.0f : ours->sections.back().end;
        row(whole, base ? &base->whole : nullptr);
        if (ours->whole.fps() > 0)
            std::printf("  worst section / whole programme: %.2f (%s)\n", worst / ours->whole.fps(), worstName.c_str());
    }
    // The pipeline's share of each size.
    for (const Case& c : cases) {
        if (c.pipelineOnly)
            continue;
        const Result* full = find("ours " + c.text());
        const Result* pipe = find("ours " + Case{c.width, c.height, true}.text());
        if (full && pipe && full->whole.frames > 0 && pipe->whole.fps() > 0)
            std::printf("\n%dx%d: pipeline alone %.2f ms a frame, whole programme %.2f ms a frame\n", c.width,
                        c.height, 1000.0 / pipe->whole.fps(), 1000.0 / full->whole.fps());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    std::string caseText;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--span=", 0) == 0) {
            if (std::sscanf(arg.c_str() + std::strlen("--span="), "%f:%f", &gSpanFrom, &gSpanTo) != 2)
                return 2;
        } else if (arg.rfind("--step=", 0) == 0) {
            gStep = std::strtof(arg.c_str() + std::strlen("--step="), nullptr);
        } else if (arg.rfind("--only=", 0) == 0) {
            gOnly = arg.substr(std::strlen("--only="));
            gOnlyGiven = true;
        } else if (arg.rfind("--baseline=", 0) == 0) {
            gBaseline = arg.substr(std::strlen("--baseline="));
        } else if (arg.rfind("--case=", 0) == 0) {
            caseText = arg.substr(std::strlen("--case="));
        } else {
            rest.push_back(argv[i]);
        }
    }

    if (!caseText.empty()) {
        Case c{0, 0, false};
        char mode[32] = {0};
        if (std::sscanf(caseText.c_str(), "%dx%d:%31s", &c.width, &c.height, mode) != 3)
            return 2;
        c.pipelineOnly = std::string(mode) == "pipeline";
        const Result r = play(c);
        printResult(r);
        return r.ok ? 0 : 1;
    }

    std::vector<Case> cases;
    const int sizes[2][2] = {{640, 360}, {1280, 720}};
    for (const auto& size : sizes)
        for (bool pipelineOnly : {false, true})
            cases.push_back(Case{size[0], size[1], pipelineOnly});
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(("BM_Demo/" + c.text()).c_str(), runCase, c, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseManualTime();
        if (!gBaseline.empty())
            benchmark::RegisterBenchmark(("BM_DemoBaseline/" + c.text()).c_str(), runCase, c, true)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->UseManualTime();
    }

    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    printTables(cases);
    benchmark::Shutdown();
    return 0;
}
