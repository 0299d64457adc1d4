// The demo's programme as it ships in data/: every effect script in the engine's own form,
// the beat triggers on the music's kicks, and the cameras keeping their subjects in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "am_archivemanager.h"
#include "am_file.h"
#include "dm_programme.h"
#include "km_angle.h"
#include "km_matrix.h"
#include "km_vector4.h"
#include "qrn_camera.h"
#include "qrn_color.h"
#include "qrn_effect.h"
#include "qrn_music_source.h"
#include "qrn_spline.h"
#include "q3d_manager.h"
#include "qrn_trigger.h"
#include "xml_parser.h"
#include "zlv_city.h"
#include "zlv_common.h"
#include "zlv_terrain.h"

#ifndef ZOLVANE_DATA_DIR
#error "ZOLVANE_DATA_DIR must name the demo's data folder"
#endif

namespace {

namespace fs = std::filesystem;
using zolvane::kelmora::Matrix4f;
using zolvane::kelmora::Vector3f;
using zolvane::kelmora::Vector4f;
using zolvane::quarnel::Camera;
using zolvane::quarnel::Effect;
using zolvane::quarnel::PluginBase;

// Seconds per beat of the music; every beat and bar index below is counted from time zero in steps
// of this. For example, beat 10 starts at 4.27433 s.
constexpr double kBeat = 0.427433;
constexpr double kBar = 4 * kBeat;
// With kBar = 1.709732 s, the 36 bars give the length the music and setup.xml must match:
// 61.550352 s.
constexpr int kBars = 36;

using zolvane::test::expectedEffect;
using zolvane::test::expectedProgramme;
using zolvane::test::ProgrammeEffect;
using zolvane::test::ProgrammeTrack;

std::string readData(const std::string& name)
{
    // Binary mode keeps the bytes as they are, which matters where a script is compared byte for
    // byte after a load and save.
    std::ifstream in(fs::path(ZOLVANE_DATA_DIR) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A track is deleted through its control (the plug-in base has no virtual destructor).
struct OwnedTrack {
    // Owns the track. It is the same object that plugin points at, seen through another base
    // class.
    std::unique_ptr<zolvane::velloria::Control> control;
    // Not owning; it stays valid as long as control holds the object.
    PluginBase* plugin;
};

template <typename T>
OwnedTrack own()
{
    T* track = new T;
    // T must derive from both Control and PluginBase, so one new object fills both pointers.
    return OwnedTrack{std::unique_ptr<zolvane::velloria::Control>(track), track};
}

OwnedTrack makeTrack(const std::string& kind)
{
    if (kind == "spline")
        return own<zolvane::quarnel::Spline>();
    if (kind == "color")
        return own<zolvane::quarnel::Color>();
    if (kind == "camera")
        return own<Camera>();
    // Any kind other than the three named ones becomes a trigger.
    return own<zolvane::quarnel::Trigger>();
}

// An effect with the tracks of one programme entry, loaded from its script in data/ and laid
// out as the engine's timeline does (10 pixels per second), so tracks answer by local time.
class ScriptedEffect : public Effect {
public:
    // Tracks are added in the programme's order under the programme's names. addPlugin gets only a
    // raw pointer, so mTracks keeps the objects alive for as long as the effect lives.
    explicit ScriptedEffect(const ProgrammeEffect& entry)
    {
        setEffectType(entry.type);
        setName(entry.name);
        for (const ProgrammeTrack& track : entry.tracks) {
            mTracks.push_back(makeTrack(track.kind));
            // back() is taken right after push_back. The plugin pointer is to a heap object, so a
            // reallocation of mTracks does not move it.
            addPlugin(track.name, mTracks.back().plugin);
        }
    }

    // Parses the script named by makeScriptPath, then gives every track the timeline width of the
    // effect's span. For example, an effect from 2 s to 5 s gets 30 pixels at 10 pixels per
    // second.
    bool loadData()
    {
        const std::string text = readData(makeScriptPath());
        // On a failed parse the tracks are left unsized and the caller is told.
        if (!readScript(text.data(), text.size()))
            return false;
        const float width = (mEnd - mStart) * kPixelsPerSecond;
        for (auto& track : mTracks)
            track.plugin->resize(width, -1.0f);
        return true;
    }

    // Finds a track by its name. A wrong T makes the reference dynamic_cast throw std::bad_cast,
    // and an unknown name throws runtime_error; gtest reports either as a failure of the test.
    template <typename T>
    T& track(const std::string& name)
    {
        for (auto& track : mTracks)
            if (track.plugin->getName() == name)
                return dynamic_cast<T&>(*track.control);
        throw std::runtime_error("no track " + name);
    }

    // The engine draws an effect while its start lies strictly before and its end after.
    bool activeAt(double time) const { return mStart < time && time < mEnd; }

private:
    std::vector<OwnedTrack> mTracks;
};

std::unique_ptr<ScriptedEffect> loadEffect(const std::string& name)
{
    // The entry comes from the expected programme by name, so the tracks exist before the script
    // fills them.
    auto effect = std::make_unique<ScriptedEffect>(expectedEffect(name));
    // This failure does not stop the test: the effect is still returned, and later checks run on
    // whatever the parse left.
    if (!effect->loadData())
        ADD_FAILURE() << name << ": the script's root is not \"effect\"";
    return effect;
}

struct Music {
    // Holds only the first channel of each interleaved frame.
    std::vector<float> samples; // mono
    // Stays 0 when decoding fails; callers assert rate > 0 before calling length, which divides by
    // it.
    int rate = 0;
    double length() const { return static_cast<double>(samples.size()) / rate; }
};

// The music as the engine decodes it.
const Music& music()
{
    // A function-local static, so the music is decoded once and every test shares the result. A
    // failed decode is kept too, as an empty Music.
    static const Music decoded = [] {
        zolvane::am::ArchiveManager archives;
        // The literal concatenation needs ZOLVANE_DATA_DIR to be a string literal.
        archives.addArchive(ZOLVANE_DATA_DIR "/");
        const zolvane::am::File file = archives.readFile("music.ogg").getFile();
        zolvane::quarnel::MusicSource source;
        Music result;
        if (!source.decode(file))
            return result;
        result.rate = source.getSampleRate();
        const int channels = source.getChannels();
        for (int32_t i = 0; i < source.getFrames(); ++i)
            result.samples.push_back(source.getSamples()[static_cast<size_t>(i) * channels]);
        return result;
    }();
    return decoded;
}

// Every programme entry must take exactly one .xml file out of script/. Whatever is left over is a
// script that no effect loads.
TEST(DemoData, EveryScriptIsInTheEnginesOwnFormWithKeysOnEveryTrack)
{
    std::set<std::string> shipped;
    for (const auto& file : fs::directory_iterator(fs::path(ZOLVANE_DATA_DIR) / "script"))
        if (file.path().extension() == ".xml")
            shipped.insert("script/" + file.path().filename().string());

    for (const ProgrammeEffect& entry : expectedProgramme()) {
        SCOPED_TRACE(entry.scriptPath());
        // erase returns 1 only if the file was shipped and not already claimed by another entry.
        EXPECT_EQ(shipped.erase(entry.scriptPath()), 1u) << "missing";
        const std::string text = readData(entry.scriptPath());
        zolvane::xml::XmlParser document;
        document.parse(text.data(), text.size());
        // Fatal: a script with another root ends the whole test, not just this entry.
        ASSERT_EQ(document.getName(), "effect");

        // One plugin tag per track, in the effect's order, and none of them empty.
        std::vector<std::string> tags;
        zolvane::xml::IteratorConst plugin = document.getChildren("plugin");
        // The pre-increment moves to the first child before the first use, and it ends the loop
        // after the last one.
        while (++plugin) {
            tags.push_back(plugin->getAttribute("type") + " " + plugin->getAttribute("name"));
            zolvane::xml::IteratorConst keys = plugin.getChildren();
            int count = 0;
            while (++keys)
                ++count;
            // A spline needs at least two keys; any other track needs at least one.
            EXPECT_GT(count, plugin->getAttribute("type") == "spline" ? 1 : 0) << tags.back() << " has no keys";
        }
        std::vector<std::string> expected;
        for (const ProgrammeTrack& track : entry.tracks)
            expected.push_back(std::string(track.kind) + " " + track.name);
        EXPECT_EQ(tags, expected);

        ScriptedEffect effect(entry);
        ASSERT_TRUE(effect.readScript(text.data(), text.size()));
        EXPECT_FALSE(effect.isInactive());
        EXPECT_FALSE(effect.isLocked());
        // Reading and then writing must reproduce the file exactly, so the editor's saves touch
        // only what was edited.
        EXPECT_EQ(effect.writeScript(), text) << "a load and save would change the script";
    }
    // gtest streams the message only on failure, so begin() is dereferenced only when the set is
    // not empty.
    EXPECT_TRUE(shipped.empty()) << "a script of no effect: " << *shipped.begin();
}

TEST(DemoData, SpansLieInTheMusicAndClearCoversThemAll)
{
    ASSERT_GT(music().rate, 0) << "music.ogg does not decode";
    const double length = music().length();
    EXPECT_NEAR(length, kBars * kBar, 0.01);

    zolvane::xml::XmlParser setup;
    const std::string text = readData("setup.xml");
    setup.parse(text.data(), text.size());
    zolvane::xml::IteratorConst time = setup.getChildren("time");
    // Requires at least one <time> element; its length must agree with the decoded music.
    ASSERT_TRUE(++time);
    EXPECT_NEAR(time->getAttributeFloat("length"), length, 0.01);

    auto clear = loadEffect("Clear");
    for (const ProgrammeEffect& entry : expectedProgramme()) {
        auto effect = loadEffect(entry.name);
        SCOPED_TRACE(entry.name);
        EXPECT_GE(effect->getStart(), 0.0f);
        EXPECT_LT(effect->getStart(), effect->getEnd());
        EXPECT_LE(effect->getEnd(), length);
        // Clear's span must enclose every effect's span, its own included.
        EXPECT_LE(clear->getStart(), effect->getStart());
        EXPECT_GE(clear->getEnd(), effect->getEnd());
    }
}

// What the shared view shows is written by the camera effects; an effect that draws through
// it needs exactly one of them active, or two cameras fight over the picture.
TEST(DemoData, EveryViewReaderHasExactlyOneCameraEffect)
{
    // The effects that write the shared view.
    std::vector<std::unique_ptr<ScriptedEffect>> cameras;
    for (const ProgrammeEffect& entry : expectedProgramme())
        if (entry.drivesView)
            cameras.push_back(loadEffect(entry.name));
    ASSERT_FALSE(cameras.empty());
    for (const ProgrammeEffect& entry : expectedProgramme()) {
        if (!entry.readsView)
            continue;
        const char* name = entry.name;
        auto reader = loadEffect(name);
        // 399 interior samples of the reader's span. The ends are skipped, since activeAt is false
        // exactly at start and end. For a span of 10 s to 20 s, i = 1 gives 10.025 s.
        const int steps = 400;
        for (int i = 1; i < steps; ++i) {
            const double t = reader->getStart() + (reader->getEnd() - reader->getStart()) * i / steps;
            const int active = static_cast<int>(
                std::count_if(cameras.begin(), cameras.end(), [t](const auto& camera) { return camera->activeAt(t); }));
            ASSERT_EQ(active, 1) << name << " at " << t << " s";
        }
    }
}

// Low-passed well under every bass note, a kick stands out at the start of its beat.
std::vector<double> lowEnergyPerBeat(const Music& track)
{
    // Smoothing factor of a one-pole low-pass at 50 Hz. At 44100 Hz, k = 1 − exp(−2π·50/44100) ≈
    // 0.0071.
    const double k = 1.0 - std::exp(-2.0 * 3.14159265358979 * 50.0 / track.rate);
    double stage[4] = {0, 0, 0, 0};
    std::vector<double> low(track.samples.size());
    for (size_t i = 0; i < track.samples.size(); ++i) {
        double in = track.samples[i];
        // Four poles in a row: each stage smooths the output of the stage before it, and the last
        // stage's value becomes the sample.
        for (double& s : stage)
            in = s += (in - s) * k;
        low[i] = in;
    }
    std::vector<double> energy;
    for (int beat = 0; beat < kBars * 4; ++beat) {
        // First sample of the beat, truncated. At 44100 Hz, beat 10 starts at sample 188497, and
        // the window takes the next 4410 samples (0.1 s), clamped to the music's end.
        const size_t from = static_cast<size_t>(beat * kBeat * track.rate);
        const size_t to = std::min(low.size(), from + static_cast<size_t>(0.1 * track.rate));
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += low[i] * low[i];
        // The RMS of the window. The max with 1 keeps the division defined when the window is
        // empty.
        energy.push_back(std::sqrt(sum / std::max<size_t>(1, to - from)));
    }
    return energy;
}

TEST(DemoData, BeatGoesOffOnTheMusicsKicksAndTaktOnEveryBar)
{
    ASSERT_GT(music().rate, 0);
    const std::vector<double> energy = lowEnergyPerBeat(music());
    const double loudest = *std::max_element(energy.begin(), energy.end());
    std::set<int> kicks;
    double quietestKick = loudest;
    double loudestOther = 0.0;
    for (int beat = 0; beat < static_cast<int>(energy.size()); ++beat) {
        // A beat whose energy exceeds 30 % of the loudest beat counts as a kick.
        if (energy[beat] > 0.3 * loudest) {
            kicks.insert(beat);
            quietestKick = std::min(quietestKick, energy[beat]);
        } else {
            loudestOther = std::max(loudestOther, energy[beat]);
        }
    }
    // Kicks and the rest are told apart with room to spare.
    EXPECT_GT(quietestKick, 3.0 * loudestOther);
    // More than 60 of the 144 beats must be kicks, so the comparison below has something to
    // compare.
    EXPECT_GT(kicks.size(), 60u);

    // The blackboard driven as the engine does, at 60 frames a second.
    Common common;
    const std::string text = readData("script/common.Common.xml");
    ASSERT_TRUE(common.readScript(text.data(), text.size()));
    std::set<int> beats;
    std::map<int, int> taktsPerBar;
    const double step = 1.0 / 60.0;
    // Starts at frame 1 (t ≈ 0.0167 s) and stops before the effect's end, updating and rendering
    // each frame as the engine would.
    for (int frame = 1; frame * step < common.getEnd(); ++frame) {
        const float t = static_cast<float>(frame * step);
        common.updatePlugins(t);
        common.renderPass(t, static_cast<float>(step), t / common.getEnd(), 0);
        // Each going-off shows on the first frame past its time, less than a beat after it.
        const double time = frame * step;
        if (common.mBeat) {
            // The 1e-4 lifts a time that float error left just under a beat boundary into the
            // right beat. For example, frame 26 at 0.43333 s gives 1.0138, so beat 1. The insert
            // must be new: two frames firing for one beat fail here.
            EXPECT_TRUE(beats.insert(static_cast<int>(std::floor(time / kBeat + 1e-4))).second) << t;
        }
        if (common.mTakt)
            ++taktsPerBar[static_cast<int>(std::floor(time / kBar + 1e-4))];
    }
    // Compared bar by bar, so a fault names the bar.
    for (int bar = 0; bar < kBars; ++bar) {
        std::vector<int> heard, triggered;
        for (int beat = bar * 4; beat < bar * 4 + 4; ++beat) {
            // Positions within the bar. Kicks on beats 40 and 42 of bar 10 give {0, 2}, and the
            // triggered positions must match them.
            if (kicks.count(beat))
                heard.push_back(beat % 4);
            if (beats.count(beat))
                triggered.push_back(beat % 4);
        }
        EXPECT_EQ(triggered, heard) << "bar " << bar;
        // operator[] reads 0 for a bar that had no bar trigger, so a missing one fails just like a
        // doubled one.
        EXPECT_EQ(taktsPerBar[bar], 1) << "bar " << bar;
    }
}

// Where a world point lands in the demo's projection: inside the view frustum with a margin,
// so that the subject is on screen and not at its very edge.
bool inView(const Matrix4f& view, const Vector3f& point, double margin = 0.85)
{
    Matrix4f projection;
    // 45° vertical field of view, 16:9, with near and far planes at 1 and 3200. The view is
    // applied first, then the projection.
    projection.setPerspective(zolvane::kelmora::degToRad(45.0f), 16.0f / 9.0f, 1.0f, 3200.0f);
    projection.multiply(view);
    const Vector4f clip = projection.transform(Vector4f(point.x, point.y, point.z, 1.0f));
    // A point at or behind the camera's plane has w ≤ 0 and would otherwise flip through the
    // divide.
    if (clip.w <= 0.0f)
        return false;
    // The x and y checks keep the point in the middle 85 % of each half-axis by default. The z
    // check keeps it between the near and far planes.
    return std::fabs(clip.x / clip.w) < margin && std::fabs(clip.y / clip.w) < margin && clip.z / clip.w > -1.0f &&
           clip.z / clip.w < 1.0f;
}

TEST(DemoData, EveryCubeCameraKeepsTheRollingCubeInView)
{
    auto cube = loadEffect("Cube");
    const double span = cube->getEnd() - cube->getStart();
    for (const char* name : {"camera", "camera2", "camera3", "camera4"}) {
        Camera& camera = cube->track<Camera>(name);
        // 201 samples over the cube's local time, both ends included.
        for (int i = 0; i <= 200; ++i) {
            const double t = span * i / 200.0;
            // The cube's centre hops once per beat along -z.
            const double p = t / kBeat + 0.3;
            // f is the fraction of p in (0, 1], with whole p giving 1. At t = 0: p = 0.3, f = 0.3,
            // so the centre is at y ≈ 0.8 + 0.1768·0.809 ≈ 0.943 and z ≈ −0.424.
            const double f = p - std::ceil(p) + 1.0;
            const Vector3f centre(0.0f, static_cast<float>(0.8 + 0.125 * std::sqrt(2.0) * std::sin(M_PI * f)),
                                  static_cast<float>(-std::sqrt(2.0) * p));
            // The camera answers by the cube's local time, the same t as the centre.
            ASSERT_TRUE(inView(camera.getViewMatrix(static_cast<float>(t)), centre))
                << name << " loses the cube at local time " << t;
        }
    }
}

TEST(DemoData, WaterCameraSeesTheSphereAndCityThenTheLogo)
{
    auto water = loadEffect("Water");
    auto city = loadEffect("City");
    auto logo = loadEffect("Logo");
    Camera& camera = water->track<Camera>("camera");
    const Vector3f sphere(0.0f, 0.0f, -60.0f);
    int cityTimes = 0;
    int logoTimes = 0;
    for (int i = 1; i < 400; ++i) {
        const double t = water->getStart() + (water->getEnd() - water->getStart()) * i / 400.0;
        // The camera track is local to Water, so global time is shifted by Water's start.
        const Matrix4f view = camera.getViewMatrix(static_cast<float>(t - water->getStart()));
        // The last bar of the city dives below the ground towards the logo.
        if (city->activeAt(t) && t < city->getEnd() - kBar) {
            ++cityTimes;
            EXPECT_TRUE(inView(view, sphere)) << "no sphere at " << t << " s";
            int copies = 0;
            for (int c = 0; c < 30; ++c)
                copies += inView(view, Vector3f(0.0f, -0.1f, 10.0f * c - 150.0f), 1.0) ? 1 : 0;
            EXPECT_GE(copies, 3) << "the city row is out of view at " << t << " s";
        }
        if (t >= logo->getStart()) {
            EXPECT_TRUE(inView(view, Vector3f(0.0f, 0.0f, -5.0f))) << "no logo at " << t << " s";
        }
        // The bool adds 0 or 1.
        logoTimes += t >= logo->getStart();
    }
    // Both phases must cover more than 100 of the 399 samples.
    EXPECT_GT(cityTimes, 100);
    EXPECT_GT(logoTimes, 100);
}

// A box in the world, of a mesh placed without rotation.
struct WorldBox {
    Vector3f min, max;
    // Tests only x and z: whether the point lies over the box's footprint, whatever its height.
    bool coversGround(float x, float z) const { return min.x <= x && x <= max.x && min.z <= z && z <= max.z; }
};

// A mesh's box from a scene file of the data folder.
zolvane::q3d::BoundingBox meshBox(const std::string& file, const std::string& mesh)
{
    const std::string bytes = readData(file);
    zolvane::q3d::Manager scene;
    scene.load(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const zolvane::q3d::Mesh* found = scene.getMesh(mesh);
    if (found == nullptr) {
        ADD_FAILURE() << "no mesh " << mesh << " in " << file;
        // The failure is recorded, and a default box is returned so the caller can go on.
        return zolvane::q3d::BoundingBox();
    }
    return found->getBoundingBox();
}

WorldBox place(const zolvane::q3d::BoundingBox& box, const Matrix4f& model)
{
    // Moves only the two corners; this is enough for a mesh placed without rotation, as WorldBox
    // assumes.
    return WorldBox{model.transformPoint(box.min), model.transformPoint(box.max)};
}

TEST(DemoData, TheGroundReachesUnderEveryHallAndTheFootOfEveryCityFrame)
{
    auto water = loadEffect("Water");
    auto city = loadEffect("City");
    Camera& camera = water->track<Camera>("camera");
    // The ground is the terrain plane under the first model matrix; the valley height is taken
    // from the first placement.
    const WorldBox ground = place(meshBox("terrain/terrain.q3d", "Plane"), Terrain().getModelMatrices().at(0));
    const zolvane::q3d::BoundingBox hallBox = meshBox("city/objects.q3d", "Valv");
    const std::vector<Matrix4f> halls = City().getModelMatrices();
    const float valley = Terrain::makePlacements().at(0).position.y;
    const float tanHalf = std::tan(zolvane::kelmora::degToRad(22.5f));
    int frames = 0;
    for (int i = 0; i <= 200; ++i) {
        // Samples from the city's start to one bar before its end. The sample at the start itself
        // is skipped, since activeAt excludes it, so at most 200 frames count.
        const double t = city->getStart() + (city->getEnd() - kBar - city->getStart()) * i / 200.0;
        if (!city->activeAt(t))
            continue;
        ++frames;
        const Matrix4f view = camera.getViewMatrix(static_cast<float>(t - water->getStart()));
        for (size_t h = 0; h < halls.size(); ++h) {
            const WorldBox hall = place(hallBox, halls[h]);
            // Only halls whose centre is in the frustum must stand fully on the ground.
            if (!inView(view, (hall.min + hall.max) * 0.5f, 1.0))
                continue;
            for (const Vector3f& corner : {hall.min, hall.max})
                EXPECT_TRUE(ground.coversGround(corner.x, corner.z))
                    << "hall " << h << " stands beyond the ground at " << t << " s";
        }
        // The frame's bottom edge looks down onto the valley floor: there must be ground.
        const Vector3f eye = view.transformVectorTransposed(Vector3f(view.m[12], view.m[13], view.m[14])) * -1.0f;
        // The eye above is rebuilt from the view as −Rᵀt. It must be above the valley floor, or no
        // downward ray could meet it.
        ASSERT_GT(eye.y, valley) << "the camera is below the ground at " << t << " s";
        for (float x : {-1.0f, 0.0f, 1.0f}) {
            // A camera-space ray through the bottom-left, bottom-centre or bottom-right of the
            // frame, with x = ±tan 22.5°·16/9 ≈ ±0.736 and y = −0.414, rotated into world space by
            // Rᵀ.
            const Vector3f ray = view.transformVectorTransposed(Vector3f(x * tanHalf * 16.0f / 9.0f, -tanHalf, -1.0f));
            ASSERT_LT(ray.y, 0.0f) << "the camera looks up at " << t << " s";
            // Both factors are negative, so the distance is positive. With eye.y = 10, a valley at
            // 0 and ray.y = −0.4, the floor is met 25 units along the ray.
            const float distance = (valley - eye.y) / ray.y;
            const Vector3f floor = eye + ray * distance;
            EXPECT_TRUE(ground.coversGround(floor.x, floor.z))
                << "no ground at the foot of the frame (" << floor.x << ", " << floor.z << ") at " << t << " s";
        }
    }
    // Most of the up to 200 samples must be in the city's span.
    EXPECT_GT(frames, 150);
}

} // namespace
