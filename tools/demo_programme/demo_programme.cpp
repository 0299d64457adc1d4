// Writes the demo's first programme: one script per effect in data/script, in the form the
// engine saves, timed to the bars of the music (demo_music_bars.h). The editor owns the scripts
// once the author starts tuning them; run this again only to start over. The effects are those
// the demo adds (addProgramme): one without a script here, or a script here of no effect, stops
// it before it writes anything.
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "demo_music_bars.h"
#include "km_matrix.h"
#include "km_quat.h"
#include "km_vector3.h"
#include "qrn_effect.h"
#include "qrn_quarnel.h"
#include "xml_parser.h"
#include "zlv_programme.h"
#include "zlv_system.h"

// The generator's log lines go to standard error.
void zolvane::writeLogRecord(const LogRecord& record)
{
    const std::string line = formatLogLine(record);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

namespace {

using demo_music::kBar;
using demo_music::kBeat;
using zolvane::kelmora::Quatf;
using zolvane::kelmora::Vector3f;

// The music is 36 bars long; spans end just inside it.
const double kEnd = 61.55;

double bar(double n)
{
    return n * kBar;
}

// Scripts store floats; a value is written as the float the engine would hold.
double asFloat(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

struct ColorKey {
    double time; // seconds, global
    double r, g, b;
};

struct ValueKey {
    double time; // seconds, global
    double value;
};

struct Pose {
    double time; // seconds, global
    Vector3f eye;
    Vector3f target;
};

struct Action {
    double start;
    double delay;
    int repeat;
};

// The camera's orientation looking from eye at target, the world's y axis up.
Quatf lookRotation(const Vector3f& eye, const Vector3f& target)
{
    zolvane::kelmora::Matrix4f m;
    m.setLookAtInverse(eye, target, 0.0f);
    // Rotation part (columns side, up, back) to a quaternion.
    const float m00 = m.m[0], m11 = m.m[5], m22 = m.m[10];
    const float m21 = m.m[6], m12 = m.m[9], m02 = m.m[8], m20 = m.m[2], m10 = m.m[1], m01 = m.m[4];
    const float trace = m00 + m11 + m22;
    Quatf q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = Quatf(0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s);
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = Quatf((m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s);
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = Quatf((m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s);
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = Quatf((m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s);
    }
    q.normalize();
    return q;
}

// One effect's script: span, options and the tracks in the effect's own order.
class Script {
public:
    Script(const std::string& file, double start, double end)
        : mFile(file), mStart(start), mEnd(end), mCursor(mDocument.getChildren())
    {
        mDocument.setName("effect");
        zolvane::xml::XmlTag option("option");
        option.setAttribute("inactive", 0);
        option.setAttribute("locked", 0);
        mCursor.insert(option);
        zolvane::xml::XmlTag time("time");
        time.setAttribute("start", asFloat(start));
        time.setAttribute("end", asFloat(end));
        mCursor.insert(time);
    }

    void spline(const std::string& name, const std::vector<ValueKey>& keys, const char* type = "smooth")
    {
        zolvane::xml::Iterator children = plugin("spline", name);
        zolvane::xml::XmlTag attributes("attributes");
        attributes.setAttribute("type", type);
        attributes.setAttribute("before", "constant");
        attributes.setAttribute("after", "constant");
        children.insert(attributes);
        for (const ValueKey& key : keys) {
            zolvane::xml::XmlTag tag("key");
            tag.setAttribute("time", fraction(key.time));
            tag.setAttribute("value", asFloat(key.value));
            children.insert(tag);
        }
    }

    void color(const std::string& name, const std::vector<ColorKey>& keys)
    {
        zolvane::xml::Iterator children = plugin("color", name);
        for (const ColorKey& key : keys) {
            zolvane::xml::XmlTag tag("key");
            tag.setAttribute("time", fraction(key.time));
            tag.setAttribute("r", asFloat(key.r));
            tag.setAttribute("g", asFloat(key.g));
            tag.setAttribute("b", asFloat(key.b));
            children.insert(tag);
        }
    }

    void camera(const std::string& name, const std::vector<Pose>& poses)
    {
        zolvane::xml::Iterator children = plugin("camera", name);
        Quatf previous;
        for (const Pose& pose : poses) {
            Quatf q = lookRotation(pose.eye, pose.target);
            // Keys are blended component by component: keep neighbours in one hemisphere.
            if (q.w * previous.w + q.x * previous.x + q.y * previous.y + q.z * previous.z < 0.0f)
                q = Quatf(-q.w, -q.x, -q.y, -q.z);
            previous = q;
            const float values[7] = {pose.eye.x, pose.eye.y, pose.eye.z, q.x, q.y, q.z, q.w};
            zolvane::xml::XmlTag tag("key");
            tag.setAttribute("time", fraction(pose.time));
            for (int k = 0; k < 7; ++k)
                tag.setAttribute("v" + std::to_string(k), asFloat(values[k]));
            children.insert(tag);
        }
    }

    void trigger(const std::string& name, const std::vector<Action>& actions)
    {
        zolvane::xml::Iterator children = plugin("trigger", name);
        for (const Action& action : actions) {
            zolvane::xml::XmlTag tag("action");
            tag.setAttribute("start", asFloat(action.start));
            tag.setAttribute("delay", asFloat(action.delay));
            tag.setAttribute("repeat", action.repeat);
            children.insert(tag);
        }
    }

    const std::string& getFile() const { return mFile; }

    bool write(const std::string& folder) const
    {
        std::string text;
        mDocument.write(text, "\t");
        std::ofstream out(folder + "/" + mFile, std::ios::binary);
        out << text;
        return static_cast<bool>(out);
    }

private:
    zolvane::xml::Iterator plugin(const char* type, const std::string& name)
    {
        zolvane::xml::XmlTag tag("plugin");
        tag.setAttribute("type", type);
        tag.setAttribute("name", name);
        mCursor.insert(tag);
        return mCursor.getChildren();
    }

    // Key times are fractions of the span.
    double fraction(double time) const { return asFloat((time - mStart) / (mEnd - mStart)); }

    std::string mFile;
    double mStart;
    double mEnd;
    zolvane::xml::XmlParser mDocument;
    zolvane::xml::Iterator mCursor;
};

// "beat it": the music's kicks, each run of equally spaced kicks one action.
std::vector<Action> kickActions()
{
    std::vector<double> kicks;
    for (int b = 0; b < demo_music::kBarCount; ++b)
        for (int beat = 0; beat < demo_music::kBeatsPerBar; ++beat)
            if (demo_music::kBars[b].kick & (1u << beat))
                kicks.push_back(bar(b) + beat * kBeat);
    std::vector<Action> actions;
    for (size_t i = 0; i < kicks.size();) {
        Action action{kicks[i], kBeat, 1};
        if (i + 1 < kicks.size() && kicks[i + 1] - kicks[i] <= kBar + 1e-6) {
            action.delay = kicks[i + 1] - kicks[i];
            while (i + action.repeat < kicks.size() &&
                   std::fabs(kicks[i + action.repeat] - kicks[i + action.repeat - 1] - action.delay) < 1e-6)
                ++action.repeat;
        }
        actions.push_back(action);
        i += static_cast<size_t>(action.repeat);
    }
    return actions;
}

// The centre of the rolling cube at the cube's local time.
Vector3f cubeCentre(double localTime)
{
    return Vector3f(0.0f, 0.85f, static_cast<float>(-std::sqrt(2.0) * (localTime / kBeat + 0.3)));
}

// A camera that follows the cube with an offset per key, keys evenly over the span.
std::vector<Pose> followCube(double start, double end, const std::vector<Vector3f>& offsets, const Vector3f& aim)
{
    std::vector<Pose> poses;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const double local = (end - start) * static_cast<double>(i) / static_cast<double>(offsets.size() - 1);
        const Vector3f centre = cubeCentre(local);
        poses.push_back(Pose{start + local, centre + offsets[i], centre + aim});
    }
    return poses;
}

// The script file of every effect the demo adds, in its order.
std::vector<std::string> programmeScripts()
{
    // The effects' constructors print each track they add: not the tool's output.
    std::fflush(stdout);
    const int output = dup(STDOUT_FILENO);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing >= 0)
        dup2(nothing, STDOUT_FILENO);
    std::vector<std::string> files;
    {
        zolvane::quarnel::Quarnel engine;
        addProgramme(engine);
        for (const zolvane::quarnel::Effect* effect : engine.getEffects())
            files.push_back(effect->getEffectType() + "." + effect->getName() + ".xml");
    }
    std::fflush(stdout);
    if (output >= 0) {
        dup2(output, STDOUT_FILENO);
        close(output);
    }
    if (nothing >= 0)
        close(nothing);
    return files;
}

// Whether the scripts are exactly one per effect of the programme; says what is wrong.
bool coversTheProgramme(const std::deque<Script>& scripts)
{
    std::set<std::string> written;
    for (const Script& script : scripts)
        written.insert(script.getFile());
    bool whole = true;
    for (const std::string& file : programmeScripts()) {
        if (written.erase(file) == 0) {
            std::fprintf(stderr,
                         "%s: the programme has this effect, but no first script here; give it one in "
                         "tools/demo_programme/demo_programme.cpp\n",
                         file.c_str());
            whole = false;
        }
    }
    for (const std::string& file : written) {
        std::fprintf(stderr, "%s: a first script here, but the programme has no such effect (demo/zlv_programme.cpp)\n",
                     file.c_str());
        whole = false;
    }
    return whole;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <script folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // A deque keeps every script in place while more are added.
    std::deque<Script> scripts;

    // Sections in bars: intro 0-4, cube 4-12, tunnel 12-20, water and city 20-28, logo 28-32,
    // end 32-36. The cube starts 0.3 beats into its first bar so that it lands on the kicks.
    const double cubeStart = bar(4) + 0.3 * kBeat;
    const double cubeEnd = bar(12);
    const Vector3f sphere(0.0f, 0.0f, -60.0f);
    const Vector3f logo(0.0f, 0.0f, -5.0f);

    Script& common = scripts.emplace_back("common.Common.xml", 0.0, kEnd);
    common.trigger("beat it", kickActions());
    common.trigger("takt", {{0.0, kBar, demo_music::kBarCount}});

    scripts.emplace_back("Clear.Clear.xml", 0.0, kEnd);

    Script& sky = scripts.emplace_back("Sky.Sky.xml", cubeStart, kEnd);
    sky.color("color", {{cubeStart, 0.35, 0.45, 0.8},
                        {bar(12), 0.55, 0.35, 0.85},
                        {bar(20), 0.2, 0.3, 0.45},
                        {bar(28), 0.4, 0.34, 0.6},
                        {kEnd, 0.2, 0.2, 0.35}});

    // No point light reaches the valley: the ground and the halls show by their emissive share.
    Script& terrain = scripts.emplace_back("Terrain.Terrain.xml", bar(20), bar(28));
    terrain.color("valv color", {{bar(20), 0.3, 0.46, 0.34}, {bar(26), 0.34, 0.42, 0.36}, {bar(28), 0.4, 0.32, 0.5}});
    terrain.spline("valv emissive", {{bar(20), 0.8}, {bar(28), 0.85}});
    terrain.spline("valv glow", {{bar(20), 0.0}, {bar(26), 0.0}, {bar(28), 0.1}});

    Script& cube = scripts.emplace_back("Cube.Cube.xml", cubeStart, cubeEnd);
    cube.color("color", {{cubeStart, 0.3, 0.7, 1.0}, {bar(8), 0.9, 0.4, 1.0}, {cubeEnd, 0.3, 1.0, 0.7}});
    cube.color("color2", {{cubeStart, 1.0, 0.85, 0.4}, {cubeEnd, 1.0, 0.6, 0.3}});
    cube.spline("jump", {{cubeStart, 0.0}});
    // Behind and above, at the side, low in front, high overview: all follow the cube along -z.
    cube.camera("camera", followCube(cubeStart, cubeEnd,
                                     {{0.0f, 2.6f, 5.5f},
                                      {1.0f, 2.2f, 5.0f},
                                      {0.0f, 2.8f, 6.0f},
                                      {-1.0f, 2.2f, 5.0f},
                                      {0.0f, 2.6f, 5.5f}},
                                     Vector3f(0.0f, 0.0f, -2.0f)));
    cube.camera("camera2", followCube(cubeStart, cubeEnd,
                                      {{5.5f, 1.0f, 1.0f},
                                       {5.0f, 0.6f, -0.5f},
                                       {5.5f, 1.4f, 1.0f},
                                       {4.5f, 0.8f, 0.0f},
                                       {5.5f, 1.0f, 1.0f}},
                                      Vector3f(0.0f, 0.0f, 0.0f)));
    cube.camera("camera3", followCube(cubeStart, cubeEnd,
                                      {{1.2f, 0.35f, -6.5f},
                                       {-1.0f, 0.4f, -6.0f},
                                       {1.2f, 0.3f, -7.0f},
                                       {-1.2f, 0.4f, -6.0f},
                                       {1.0f, 0.35f, -6.5f}},
                                      Vector3f(0.0f, 0.0f, 0.0f)));
    cube.camera("camera4", followCube(cubeStart, cubeEnd,
                                      {{-7.0f, 12.0f, 9.0f},
                                       {-4.0f, 14.0f, 6.0f},
                                       {4.0f, 13.0f, 8.0f},
                                       {7.0f, 12.0f, 10.0f},
                                       {0.0f, 15.0f, 9.0f}},
                                      Vector3f(0.0f, 0.0f, -4.0f)));

    Script& city = scripts.emplace_back("City.City.xml", bar(20), bar(28));
    city.color("valv color", {{bar(20), 0.8, 0.74, 0.64}, {bar(26), 0.85, 0.7, 0.58}, {bar(28), 1.0, 0.6, 0.4}});
    city.spline("valv emissive", {{bar(20), 0.85}, {bar(26), 0.9}, {bar(28), 1.0}});
    city.spline("valv glow", {{bar(20), 0.05}, {bar(26), 0.1}, {bar(28), 0.4}});

    // Beside the city row and above it towards the sphere, the pillar growing along the row
    // towards the camera; down past the ground during the build-up, then below the logo
    // looking up at its face until the end.
    Script& water = scripts.emplace_back("Water.Water.xml", bar(20), kEnd);
    water.camera("camera", {{bar(20), {26.0f, 12.0f, 150.0f}, {0.0f, 2.0f, 60.0f}},
                            {bar(22), {30.0f, 14.0f, 100.0f}, {0.0f, 3.0f, 10.0f}},
                            {bar(24), {28.0f, 12.0f, 55.0f}, {0.0f, 3.0f, -35.0f}},
                            {bar(26), {24.0f, 10.0f, 22.0f}, {0.0f, 3.0f, -50.0f}},
                            {bar(27), {18.0f, 7.0f, 6.0f}, {0.0f, 2.0f, -55.0f}},
                            {bar(28), {0.0f, -9.0f, 9.0f}, logo},
                            {bar(30), {3.0f, -11.0f, 7.0f}, logo},
                            {bar(32), {-2.0f, -12.0f, 8.0f}, logo},
                            {kEnd, {0.0f, -16.0f, 10.0f}, logo}});
    water.color("color", {{bar(20), 0.1, 0.3, 0.6}, {bar(28), 0.2, 0.15, 0.5}, {kEnd, 0.1, 0.1, 0.3}});
    water.color("color2", {{bar(20), 0.5, 0.9, 1.0}, {bar(28), 0.9, 0.6, 1.0}, {kEnd, 0.5, 0.5, 0.8}});
    water.spline("flowerIntensity", {{bar(20), 0.0}, {bar(24), 1.0}, {bar(28), 0.5}, {kEnd, 0.2}});
    water.spline("ringSize", {{bar(20), 0.5}, {bar(26), 1.5}, {kEnd, 1.0}});
    // The pillar grows from the sphere along the row towards the camera, then draws back to
    // stop short of the logo.
    water.spline("pelare", {{bar(20), 0.0}, {bar(27), 0.45}, {bar(28), 0.2}, {kEnd, 0.2}}, "linear");

    Script& logoScript = scripts.emplace_back("Logo.Logo.xml", bar(28), bar(33));
    // No light reaches the logo and its boxes show a fifth of their colour (emissive 0.2; the
    // vertex colour stops at 1), so it settles in a warm white and arrives in blue.
    logoScript.color("color", {{bar(28), 1.0, 0.95, 0.8}, {bar(33), 1.0, 0.9, 0.75}});
    logoScript.color("color2", {{bar(28), 0.4, 0.6, 1.0}, {bar(33), 0.5, 0.45, 1.0}});
    logoScript.spline("out", {{bar(28), 0.0}, {bar(32), 0.0}, {bar(33), 1.0}}, "linear");

    // Flash has no tracks; its four flashes mark the first drop.
    scripts.emplace_back("Flash.Flash.xml", bar(4), bar(5));

    Script& zolvane = scripts.emplace_back("Zolvane.Zolvane.xml", 0.0, bar(4));
    zolvane.color("color", {{0.0, 1.0, 0.9, 0.7}, {bar(4), 0.8, 0.9, 1.0}});
    zolvane.spline("fuckit", {{0.0, 0.3}, {bar(2.2), 0.0}, {bar(4), 0.0}}, "linear");

    Script& end = scripts.emplace_back("End.End.xml", bar(32), kEnd);
    end.color("color", {{bar(32), 1.0, 1.0, 1.0}});

    // The light sits in the middle of the network and roughly triples what it lights, so the
    // network's colours stay dark; its near side, seen from the camera, lives on its emissive.
    Script& neuro = scripts.emplace_back("Neuro.Neuro.xml", bar(12), bar(20));
    neuro.color("neutral color", {{bar(12), 0.3, 0.34, 0.42}, {bar(20), 0.34, 0.3, 0.42}});
    neuro.color("glow color", {{bar(12), 0.45, 0.18, 0.06}, {bar(16), 0.45, 0.32, 0.1}, {bar(20), 0.45, 0.16, 0.25}});
    neuro.spline("emissive", {{bar(12), 0.35}, {bar(14), 0.5}, {bar(20), 0.45}});
    neuro.spline("glow", {{bar(12), 0.1}, {bar(14), 0.25}, {bar(20), 0.2}});
    neuro.spline("length", {{bar(12), 0.6}, {bar(14), 1.0}, {bar(20), 1.5}});
    neuro.spline("width", {{bar(12), 0.5}, {bar(14), 0.9}, {bar(20), 0.7}});

    // The tube grows ahead during the break; the network waits far ahead and comes close at
    // the drop, then drifts away at the end.
    Script& tunnel = scripts.emplace_back("Tunnel.Tunnel.xml", bar(12), bar(20));
    // Facets: the network's light brings them to about 2.5 times this near it.
    tunnel.color("color", {{bar(12), 0.16, 0.12, 0.3}, {bar(16), 0.24, 0.1, 0.22}, {bar(20), 0.14, 0.14, 0.3}});
    tunnel.color("color2", {{bar(12), 0.3, 0.8, 1.0}, {bar(16), 0.5, 1.0, 0.8}, {bar(20), 0.3, 0.8, 1.0}});
    tunnel.camera("camera", {{bar(12), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}});
    tunnel.spline("complete", {{bar(12), 0.02}, {bar(14), 1.0}, {bar(20), 1.0}}, "linear");
    tunnel.spline("ball", {{bar(12), 3.0}, {bar(14), 1.0}, {bar(18), 0.9}, {bar(20), 1.6}});
    // The edges' glow share is (value + 1) * 0.75: about 0.3 to 0.5.
    tunnel.spline("glow", {{bar(12), -0.6}, {bar(14), -0.35}, {bar(20), -0.45}});

    if (!coversTheProgramme(scripts))
        return 1;
    for (const Script& script : scripts) {
        if (!script.write(folder)) {
            std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
