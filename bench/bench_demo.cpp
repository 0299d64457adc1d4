// The demo as its audience sees it (run under Xvfb): the real programme from data/ played in
// free-running mode at 640x360 and 1280x720, frames per second per section (the spans in which
// the same effects are active) and for the whole programme, next to the same play with only
// the pipeline (Common and Clear) active. Every play runs in a fresh process.
//
//   --baseline=<bench_demo of another build>  plays every case there too, right after ours, and
//                                             prints ours / baseline for each rate
// Each play also gives its longest frame against its median frame, and each section's longest
// first frame against that median: a frame that stalls (a driver's first use of something the
// loading could have done) shows there, where the rates would hide it.
//   --rounds=<n>                              plays everything n times; the rates pool the rounds
//   --case=<w>x<h>:<full|pipeline>            plays one case here and prints its result lines
//   --profile (with --case)                   waits for the GL after every effect and pass and
//                                             prints where a frame's time goes, per section
//   --span=<from>:<to>, --step=<seconds>, --only=<Effect,...>
//                                             a part of the programme; a fixed time step
//                                             instead of the clock (for profilers); only those
//                                             effects besides Common and Clear
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "dis_display_glfw.h"
#include "dis_display_glfw_testhook.h"
#include "qrn_effect.h"
#include "qrn_quarnel.h"
#include "zlv_memory.h"
#include "zlv_programme.h"

namespace fs = std::filesystem;
using namespace zolvane;

namespace {

using Clock = std::chrono::steady_clock;

// Result lines of a case: "<tag> <start> <end> <frames> <seconds> <main cpu> <process cpu> <name>",
// then "<frames tag> <median> <longest> <time of the longest> <its page faults>" (milliseconds,
// seconds of demo time) and one "<start tag> <section start> <longest first frame> <its page
// faults>" per section.
constexpr const char* kResultTag = "bench-demo-section";
constexpr const char* kFramesTag = "bench-demo-frames";
constexpr const char* kStartTag = "bench-demo-start";
// A section's first frames: those that may pay for what the section uses first.
constexpr int kFirstFrames = 5;
// Spans shorter than this (a cross-fade of two scenes) join the next section.
constexpr float kShortestSection = 1.0f;
constexpr const char* kClockName = "BenchClock";

struct Options {
    float spanFrom = 0.0f;
    float spanTo = 1.0e9f;
    float step = 0.0f;
    bool onlyGiven = false;
    std::string only;
    bool profile = false;
    // The arguments that choose what a case plays, for the child processes.
    std::string forward() const
    {
        char text[128];
        std::snprintf(text, sizeof text, " --span=%g:%g --step=%g", spanFrom, spanTo, step);
        return text + (onlyGiven ? " '--only=" + only + "'" : std::string());
    }
};
Options gOptions;

struct Section {
    float start = 0.0f;
    float end = 0.0f;
    std::string name;
    int frames = 0;
    double seconds = 0.0;
    // Processor seconds of the drawing thread and of the whole process (with the GL's threads).
    double mainCpu = 0.0;
    double processCpu = 0.0;
    // Per play: the longest of the section's first frames / the play's median frame, and the
    // page faults of that frame.
    std::vector<double> startRatios;
    std::vector<double> startFaults;

    double fps() const { return seconds > 0.0 ? frames / seconds : 0.0; }
    double mainMs() const { return frames > 0 ? 1000.0 * mainCpu / frames : 0.0; }
    double othersMs() const { return frames > 0 ? 1000.0 * (processCpu - mainCpu) / frames : 0.0; }
    void add(const Section& o)
    {
        frames += o.frames;
        seconds += o.seconds;
        mainCpu += o.mainCpu;
        processCpu += o.processCpu;
        startRatios.insert(startRatios.end(), o.startRatios.begin(), o.startRatios.end());
        startFaults.insert(startFaults.end(), o.startFaults.begin(), o.startFaults.end());
    }
};

// A play's frames: its median and its longest (milliseconds), when and with how many page
// faults of the process the longest came.
struct FrameStats {
    double median = 0.0;
    double longest = 0.0;
    float longestAt = 0.0f;
    long longestFaults = 0;
    bool valid() const { return median > 0.0; }
    double ratio() const { return valid() ? longest / median : 0.0; }
};

struct Result {
    std::vector<Section> sections;
    Section whole;
    // One per play pooled.
    std::vector<FrameStats> plays;
    bool ok = false;
    // Pools another play of the same case.
    void add(const Result& o)
    {
        if (sections.empty())
            sections = o.sections;
        else
            for (size_t i = 0; i < sections.size() && i < o.sections.size(); ++i)
                sections[i].add(o.sections[i]);
        whole.add(o.whole);
        plays.insert(plays.end(), o.plays.begin(), o.plays.end());
        ok = ok || o.ok;
    }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Case {
    int width;
    int height;
    bool pipelineOnly;
    std::string text() const
    {
        return std::to_string(width) + "x" + std::to_string(height) + (pipelineOnly ? ":pipeline" : ":full");
    }
};

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct Sample {
    float time;
    Clock::time_point wall;
    double mainCpu;
    double processCpu;
    long faults;
};

// The engine with its pause clock and its effect list in reach.
class BenchEngine : public quarnel::Quarnel {
public:
    // A paused clock shows the pause time.
    void holdClock(float time)
    {
        mPaused = true;
        mPauseTime = time;
    }
    // Puts the effect into the list at that place; the engine owns it from then on.
    void insertEffect(size_t at, quarnel::Effect* effect) { mEffects.insert(mEffects.begin() + at, effect); }
};

BenchEngine* gEngine = nullptr;
float gProgrammeEnd = 0.0f;
std::vector<Sample> gSamples;

// Last in the list: on pass 7 of every frame it notes the demo time and the clocks, and it
// ends the play once the programme is over.
class BenchClock : public quarnel::Effect {
public:
    // Set up in the loading phase, after run has read every script.
    void setup() override
    {
        gProgrammeEnd = 0.0f;
        for (const quarnel::Effect* e : gEngine->getEffects())
            if (e->getName() != kClockName && e->getEffectType() != "Lap")
                gProgrammeEnd = std::max(gProgrammeEnd, e->getEnd());
        gProgrammeEnd = std::min(gProgrammeEnd, gOptions.spanTo);
        if (gOptions.step > 0.0f)
            gEngine->holdClock(gOptions.spanFrom);
    }
    void renderPass(float time, float, float, int pass) override
    {
        if (pass != 7)
            return;
        gSamples.push_back(Sample{time, Clock::now(), cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                                  cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), pageFaults()});
        if (gOptions.step > 0.0f)
            gEngine->holdClock(time + gOptions.step);
        if (time >= gProgrammeEnd && mDisplay != nullptr)
            display::DisplayGLFW::TestHook::close(*static_cast<display::DisplayGLFW*>(mDisplay));
    }
};

// --profile: after every effect (and before the first) a lap waits for the GL to finish and
// books the time since the previous lap on the effect before it and the pass.
struct Lap : quarnel::Effect {
    explicit Lap(std::string before) : before(std::move(before))
    {
        setEffectType("Lap");
        setSpan(0.0f, 1.0e9f);
    }
    void renderPass(float time, float, float, int pass) override;
    std::string before;
};

struct Laps {
    Clock::time_point last;
    bool started = false;
    // Seconds per (effect, pass) of every frame, by the frame's demo time.
    std::vector<std::pair<float, std::map<std::string, double>>> frames;
} gLaps;

void Lap::renderPass(float time, float, float, int pass)
{
    glFinish();
    const Clock::time_point now = Clock::now();
    if (before.empty() && pass == 0)
        gLaps.frames.emplace_back(time, std::map<std::string, double>());
    if (gLaps.started && !gLaps.frames.empty()) {
        const std::string what = before.empty() ? (pass == 0 ? "(between frames)" : "(before the first effect)")
                                                : before + " pass " + std::to_string(pass);
        gLaps.frames.back().second[what] += std::chrono::duration<double>(now - gLaps.last).count();
    }
    gLaps.started = true;
    gLaps.last = now;
}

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
        // An author's local setup in the data folder would be read instead of the case's.
        fs::remove(mPath / "setup.local.xml");
        std::ofstream(mPath / "setup.xml")
            << "<demo><time start=\"" << gOptions.spanFrom << "\" length=\"1000\" loop=\"off\" mode=\"free\"/>"
            << "<display width=\"" << c.width << "\" height=\"" << c.height << "\" fullscreen=\"off\" title=\"bench\"/>"
            << "<music filename=\"music.ogg\" mute=\"nosound\"/><osd show=\"off\"/></demo>\n";
        std::ofstream(mPath / "script" / (std::string(kClockName) + "." + kClockName + ".xml"))
            << "<effect><option inactive=\"0\" locked=\"0\"/><time start=\"0\" end=\"100000\"/></effect>\n";
        if (c.pipelineOnly || gOptions.onlyGiven)
            for (const fs::directory_entry& entry : fs::directory_iterator(mPath / "script"))
                switchOff(entry.path(), c.pipelineOnly);
        mPrevious = fs::current_path();
        fs::current_path(mPath);
    }
    ~Scratch()
    {
        fs::current_path(mPrevious);
        fs::remove_all(mPath);
    }

private:
    static void switchOff(const fs::path& script, bool pipelineOnly)
    {
        const std::string name = script.filename().string();
        const std::string effect = name.substr(0, name.find('.'));
        if (effect == "Clear" || effect == "common" || effect == kClockName)
            return;
        if (!pipelineOnly && ("," + gOptions.only + ",").find("," + effect + ",") != std::string::npos)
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
            if (n == "Common" || n == "Clear")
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

int sectionOf(const std::vector<Section>& sections, float time)
{
    for (size_t i = 0; i < sections.size(); ++i)
        if (time > sections[i].start && time <= sections[i].end)
            return static_cast<int>(i);
    return -1;
}

// Where a frame's time went in each section, from the laps.
void printProfile(const std::vector<Section>& sections)
{
    for (size_t i = 0; i < sections.size(); ++i) {
        std::map<std::string, double> total;
        int frames = 0;
        for (const auto& frame : gLaps.frames) {
            if (sectionOf(sections, frame.first) != static_cast<int>(i))
                continue;
            ++frames;
            for (const auto& entry : frame.second)
                total[entry.first] += entry.second;
        }
        if (frames == 0)
            continue;
        std::vector<std::pair<double, std::string>> sorted;
        double sum = 0.0;
        for (const auto& entry : total) {
            sorted.emplace_back(1000.0 * entry.second / frames, entry.first);
            sum += 1000.0 * entry.second / frames;
        }
        std::sort(sorted.rbegin(), sorted.rend());
        std::printf("\n%s (%d frames, %.2f ms a frame with a wait after every effect)\n", sections[i].name.c_str(),
                    frames, sum);
        for (const auto& entry : sorted)
            if (entry.first >= 0.05)
                std::printf("  %7.2f ms  %s\n", entry.first, entry.second.c_str());
    }
}

void printResult(const Result& r);

// Plays the case in this process, with the allocator as the demo's main sets it, and prints its
// result lines (but with --profile).
Result play(const Case& c)
{
    keepFrameMemory();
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
        if (gOptions.profile) {
            const std::vector<quarnel::Effect*> programme = engine.getEffects();
            for (size_t i = programme.size() - 1; i > 0; --i)
                engine.insertEffect(i, new Lap(programme[i - 1]->getName()));
            engine.insertEffect(0, new Lap(""));
        }
        engine.run();
        gEngine = nullptr;
        float end = 0.0f;
        std::vector<quarnel::Effect*> programme;
        for (quarnel::Effect* e : engine.getEffects())
            if (e->getName() != kClockName && e->getEffectType() != "Lap") {
                programme.push_back(e);
                end = std::max(end, e->getEnd());
            }
        result.sections = makeSections(programme, end);
    }
    // The frames of each section in their order, in milliseconds, with their page faults.
    std::vector<std::vector<std::pair<double, long>>> firstFrames(result.sections.size());
    std::vector<double> milliseconds;
    FrameStats stats;
    for (size_t i = 1; i < gSamples.size(); ++i) {
        const Sample& a = gSamples[i - 1];
        const Sample& b = gSamples[i];
        Section frame;
        frame.frames = 1;
        frame.seconds = std::chrono::duration<double>(b.wall - a.wall).count();
        frame.mainCpu = b.mainCpu - a.mainCpu;
        frame.processCpu = b.processCpu - a.processCpu;
        const int s = sectionOf(result.sections, b.time);
        if (s < 0)
            continue;
        result.sections[s].add(frame);
        result.whole.add(frame);
        const double ms = 1000.0 * frame.seconds;
        milliseconds.push_back(ms);
        if (ms > stats.longest) {
            stats.longest = ms;
            stats.longestAt = b.time;
            stats.longestFaults = b.faults - a.faults;
        }
        if (firstFrames[s].size() < static_cast<size_t>(kFirstFrames))
            firstFrames[s].emplace_back(ms, b.faults - a.faults);
    }
    stats.median = median(milliseconds);
    result.ok = result.whole.frames > 0;
    if (!gOptions.profile && result.ok) {
        printResult(result);
        std::printf("%s %.3f %.3f %.4f %ld\n", kFramesTag, stats.median, stats.longest, stats.longestAt,
                    stats.longestFaults);
        for (size_t s = 0; s < firstFrames.size(); ++s) {
            std::pair<double, long> worst{0.0, 0};
            for (const auto& frame : firstFrames[s])
                worst = std::max(worst, frame);
            std::printf("%s %.4f %.3f %ld\n", kStartTag, result.sections[s].start, worst.first, worst.second);
        }
        std::fflush(stdout);
    }
    if (gOptions.profile)
        printProfile(result.sections);
    return result;
}

void printResult(const Result& r)
{
    for (const Section& s : r.sections)
        std::printf("%s %.4f %.4f %d %.6f %.6f %.6f %s\n", kResultTag, s.start, s.end, s.frames, s.seconds, s.mainCpu,
                    s.processCpu, s.name.c_str());
    std::fflush(stdout);
}

// Plays the case in a fresh process of that program and reads its result lines.
Result playIn(const std::string& program, const Case& c)
{
    Result result;
    const std::string command = "'" + program + "' --case=" + c.text() + gOptions.forward() + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char line[1024];
    // A baseline built before these lines existed prints none: its frame columns stay empty.
    auto tagged = [&line](const char* tag) {
        const size_t n = std::strlen(tag);
        return std::strncmp(line, tag, n) == 0 && line[n] == ' ';
    };
    FrameStats stats;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (tagged(kFramesTag)) {
            std::sscanf(line + std::strlen(kFramesTag), "%lf %lf %f %ld", &stats.median, &stats.longest,
                        &stats.longestAt, &stats.longestFaults);
            continue;
        }
        float start = 0.0f;
        double longest = 0.0;
        long faults = 0;
        if (tagged(kStartTag)) {
            if (std::sscanf(line + std::strlen(kStartTag), "%f %lf %ld", &start, &longest, &faults) == 3 &&
                stats.valid())
                for (Section& s : result.sections)
                    if (std::fabs(s.start - start) < 1e-3f) {
                        s.startRatios.push_back(longest / stats.median);
                        s.startFaults.push_back(static_cast<double>(faults));
                    }
            continue;
        }
        if (!tagged(kResultTag))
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
    if (stats.valid())
        result.plays.push_back(stats);
    result.ok = pclose(pipe) == 0 && result.whole.frames > 0;
    return result;
}

std::string gOurs;
std::string gBaseline;
std::map<std::string, Result> gResults;

void runCase(benchmark::State& state, Case c, bool baseline)
{
    for (auto _ : state) {
        const Result r = playIn(baseline ? gBaseline : gOurs, c);
        if (!r.ok) {
            state.SkipWithError("the play drew no frames");
            return;
        }
        state.SetIterationTime(r.whole.seconds);
        state.counters["fps"] = r.whole.fps();
        state.counters["frames"] = r.whole.frames;
        gResults[(baseline ? "baseline " : "ours ") + c.text()].add(r);
    }
}

const Result* find(const std::string& key)
{
    auto it = gResults.find(key);
    return it != gResults.end() && it->second.ok ? &it->second : nullptr;
}

// Each play's longest frame against its median frame, ours and the baseline's side by side in
// the order they played, and the median of those ratios.
void printLongestFrames(const Result& ours, const Result* base)
{
    if (ours.plays.empty())
        return;
    std::printf("  longest frame / median frame of each play (milliseconds, at demo seconds, page faults):\n");
    auto cell = [](const FrameStats& f) {
        std::printf(" %7.2f %8.2f %6.2f %6ld %6.2fx", f.median, f.longest, f.longestAt, f.longestFaults, f.ratio());
    };
    std::printf("  %5s %7s %8s %6s %6s %7s", "play", "median", "longest", "at", "faults", "ours");
    if (base != nullptr)
        std::printf("   %7s %8s %6s %6s %7s", "median", "longest", "at", "faults", "base");
    std::printf("\n");
    std::vector<double> ourRatios;
    std::vector<double> baseRatios;
    for (size_t i = 0; i < ours.plays.size(); ++i) {
        std::printf("  %5zu", i + 1);
        cell(ours.plays[i]);
        ourRatios.push_back(ours.plays[i].ratio());
        if (base != nullptr && i < base->plays.size()) {
            std::printf("  ");
            cell(base->plays[i]);
            baseRatios.push_back(base->plays[i].ratio());
        }
        std::printf("\n");
    }
    std::printf("  longest / median, the median of the plays: ours %.2fx", median(ourRatios));
    if (!baseRatios.empty())
        std::printf(", baseline %.2fx", median(baseRatios));
    else if (base != nullptr)
        std::printf(", baseline: its bench_demo prints no frames");
    std::printf("\n");
}

void printTables(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const Result* ours = find("ours " + c.text());
        if (ours == nullptr)
            continue;
        const Result* base = find("baseline " + c.text());
        std::printf(
            "\n%s: frames per second%s; ours: milliseconds of processor a frame, drawing thread and GL "
            "threads; the longest of the section's first %d frames / the play's median frame, and its page faults%s\n",
            c.text().c_str(), base ? ", ours / baseline" : "", kFirstFrames, base ? ", ours and baseline" : "");
        std::printf("  %-15s %-32s %8s", "seconds", "section", "ours");
        if (base)
            std::printf(" %8s %7s", "baseline", "ratio");
        std::printf(" %7s %7s %7s %6s", "drawing", "GL", "first", "faults");
        if (base)
            std::printf(" %7s %6s", "base", "faults");
        std::printf("\n");
        double worst = 0.0;
        std::string worstName;
        auto row = [&](const Section& s, const Section* b) {
            char span[32];
            std::snprintf(span, sizeof span, "%.2f-%.2f", s.start, s.end);
            std::printf("  %-15s %-32s %8.2f", span, s.name.c_str(), s.fps());
            if (b != nullptr)
                std::printf(" %8.2f %6.2fx", b->fps(), b->fps() > 0 ? s.fps() / b->fps() : 0.0);
            std::printf(" %7.2f %7.2f", s.mainMs(), s.othersMs());
            auto start = [](const Section* section) {
                if (section != nullptr && !section->startRatios.empty())
                    std::printf(" %6.2fx %6.0f", median(section->startRatios), median(section->startFaults));
                else
                    std::printf(" %7s %6s", "", "");
            };
            start(&s);
            if (base)
                start(b);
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
        whole.name = "whole programme";
        whole.end = ours->sections.empty() ? 0.0f : ours->sections.back().end;
        row(whole, base ? &base->whole : nullptr);
        if (ours->whole.fps() > 0)
            std::printf("  worst section / whole programme: %.2f (%s)\n", worst / ours->whole.fps(), worstName.c_str());
        printLongestFrames(*ours, base);
    }
    for (const Case& c : cases) {
        if (c.pipelineOnly)
            continue;
        const Result* full = find("ours " + c.text());
        const Result* pipe = find("ours " + Case{c.width, c.height, true}.text());
        if (full && pipe && pipe->whole.fps() > 0 && full->whole.fps() > 0)
            std::printf("\n%dx%d: the pipeline alone %.2f ms a frame, the whole programme %.2f ms a frame\n", c.width,
                        c.height, 1000.0 / pipe->whole.fps(), 1000.0 / full->whole.fps());
    }
}

bool parseCase(const std::string& text, Case* c)
{
    char mode[32] = {0};
    if (std::sscanf(text.c_str(), "%dx%d:%31s", &c->width, &c->height, mode) != 3)
        return false;
    c->pipelineOnly = std::string(mode) == "pipeline";
    return std::string(mode) == "pipeline" || std::string(mode) == "full";
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    std::string caseText;
    int rounds = 1;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) { return arg.substr(std::strlen(name)); };
        if (arg.rfind("--span=", 0) == 0) {
            if (std::sscanf(value("--span=").c_str(), "%f:%f", &gOptions.spanFrom, &gOptions.spanTo) != 2)
                return 2;
        } else if (arg.rfind("--step=", 0) == 0) {
            gOptions.step = std::strtof(value("--step=").c_str(), nullptr);
        } else if (arg.rfind("--only=", 0) == 0) {
            gOptions.only = value("--only=");
            gOptions.onlyGiven = true;
        } else if (arg == "--profile") {
            gOptions.profile = true;
        } else if (arg.rfind("--baseline=", 0) == 0) {
            gBaseline = value("--baseline=");
        } else if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(value("--rounds=").c_str()));
        } else if (arg.rfind("--case=", 0) == 0) {
            caseText = value("--case=");
        } else {
            rest.push_back(argv[i]);
        }
    }

    if (!caseText.empty()) {
        Case c{0, 0, false};
        if (!parseCase(caseText, &c))
            return 2;
        const Result r = play(c);
        return r.ok ? 0 : 1;
    }

    gOurs = fs::read_symlink("/proc/self/exe").string();
    std::vector<Case> cases;
    const int sizes[2][2] = {{640, 360}, {1280, 720}};
    for (const auto& size : sizes)
        for (bool pipelineOnly : {false, true})
            cases.push_back(Case{size[0], size[1], pipelineOnly});
    // Ours and the baseline in turn, case by case: a change of the machine's load meets both.
    for (int round = 1; round <= rounds; ++round) {
        for (const Case& c : cases) {
            const std::string suffix = "/round:" + std::to_string(round) + "/" + c.text();
            benchmark::RegisterBenchmark(("BM_Demo" + suffix).c_str(), runCase, c, false)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->UseManualTime();
            if (!gBaseline.empty())
                benchmark::RegisterBenchmark(("BM_DemoBaseline" + suffix).c_str(), runCase, c, true)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->UseManualTime();
        }
    }

    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    printTables(cases);
    benchmark::Shutdown();
    return 0;
}
