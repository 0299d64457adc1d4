// Pictures of the demo for people to look at, made from a copy of the data folder: the editor
// over the running demo, scrolled down to the last effect with one of its colour keys in the
// picker, and a contact sheet of the programme, a frame every two
// seconds at a low resolution. The frames come from the engine's own frame dumper and window
// capture, and every picture is written with the project's PNG codec.
// usage: demo_pictures <data folder> <output folder>   (needs an X server)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "am_archivemanager.h"
#include "am_image.h"
#include "demo_session.h"
#include "dis_keys.h"
#include "qrn_color.h"
#include "qrn_effect.h"
#include "qrn_gui.h"
#include "qrn_plugin.h"
#include "qrn_spline.h"
#include "vlr_colorchooser.h"
#include "vlr_scrollbars.h"
#include "zlv_programme.h"
#include "zlv_system.h"

namespace fs = std::filesystem;
using zolvane::Exception;
using zolvane::kelmora::Rectf;
using zolvane::kelmora::Vector2f;

namespace {

// The contact sheet: frames of this size, this many side by side, this far apart.
constexpr int kSheetFrameWidth = 160;
constexpr int kSheetFrameHeight = 90;
constexpr int kSheetColumns = 6;
constexpr int kSheetGap = 2;
constexpr float kSheetFrameSpacing = 2.0f; // seconds of the demo between two frames
// The editor's picture shows this moment of the demo: the valley, whose large calm areas keep
// the file small.
constexpr float kEditorTime = 47.0f;

void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
    if (!stream)
        throw Exception("demo_pictures; could not write the file (%s)", file.c_str());
}

// A working copy of the data folder, its own setup in place of the author's.
class WorkFolder {
public:
    WorkFolder(const fs::path& data, const std::string& setup)
    {
        std::string pattern = (fs::temp_directory_path() / "demo_pictures.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw Exception("demo_pictures; could not make a working folder (%s)", pattern.c_str());
        mPath = pattern;
        fs::copy(data, mPath, fs::copy_options::recursive);
        writeText(mPath / "setup.local.xml", setup);
        mPrevious = fs::current_path();
        fs::current_path(mPath);
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        fs::current_path(mPrevious, ignored);
        fs::remove_all(mPath, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
    fs::path mPrevious;
};

zolvane::quarnel::PluginBase* findTrack(zolvane::quarnel::Effect* effect, const std::string& name)
{
    for (zolvane::quarnel::PluginBase* plugin : effect->getPlugins())
        if (plugin->getName() == name)
            return plugin;
    throw Exception("demo_pictures; the effect has no track '%s' (%s)", name.c_str(), effect->getName().c_str());
}

void saveImage(const fs::path& file, const zolvane::am::Image& image)
{
    zolvane::am::ArchiveManager folder;
    folder.addArchive(file.parent_path().string() + "/");
    if (!folder.saveImage(file.filename().string(), image))
        throw Exception("demo_pictures; could not write the picture (%s)", file.c_str());
    std::printf("%s: %dx%d, %ju bytes\n", file.c_str(), image->getWidth(), image->getHeight(),
                static_cast<uintmax_t>(fs::file_size(file)));
}

void runSession(zolvane::demo::SessionEngine& engine, zolvane::demo::Session& session)
{
    engine.setup(-1.0f);
    addProgramme(engine);
    session.start(engine);
    engine.run();
    if (!session.isFinished())
        throw Exception("demo_pictures; the session stopped at its step %d", session.getFailedStep());
}

// The editor over the paused demo, scrolled down to the last effect, with one of its colour
// keys in the picker.
void drawEditor(const fs::path& data, const fs::path& file)
{
    char setup[512];
    std::snprintf(setup, sizeof setup,
                  "<demo>\n\t<time start=\"%.2f\" length=\"61.55\"/>\n\t<display width=\"1280\" height=\"720\"/>\n"
                  "\t<music mute=\"nosound\"/>\n\t<osd show=\"off\"/>\n</demo>\n",
                  static_cast<double>(kEditorTime));
    WorkFolder work(data, setup);
    zolvane::demo::SessionEngine engine;
    zolvane::demo::Session session;
    zolvane::velloria::Velloria* gui = nullptr;
    zolvane::quarnel::Effect* tunnel = nullptr;
    zolvane::quarnel::Color* color = nullptr;
    zolvane::quarnel::Spline* complete = nullptr;
    Rectf view;
    Vector2f away;
    session.steps = {
        [&] {
            gui = &engine.getGui()->getVelloria();
            tunnel = engine.getEffects().back();
            color = dynamic_cast<zolvane::quarnel::Color*>(findTrack(tunnel, "color2")->getControl());
            complete = dynamic_cast<zolvane::quarnel::Spline*>(findTrack(tunnel, "complete")->getControl());
            session.key(zolvane::display::GLFW2_KEY_SPACE);
            session.key(zolvane::display::GLFW2_KEY_TAB);
            return color != nullptr && complete != nullptr;
        },
        [&] {
            auto* bars = dynamic_cast<zolvane::velloria::Scrollbars*>(gui->findControl("main_scrollbars_horisontal"));
            view = bars->getInnerFrame()->getAbsoluteArea();
            away = Vector2f(view.x2 - 30.0f, view.getCenter().y);
            session.moveTo(away);
            return session.scrollUntil([&] { return complete->getAbsoluteArea().y2 <= view.y2; });
        },
        // The middle key of the colour track into the picker.
        [&] {
            const Rectf track = color->getAbsoluteArea();
            session.moveTo(Vector2f(track.x1 + track.getWidth() * color->getKeys().getTime(1),
                                    track.y1 + (zolvane::quarnel::Color::STRIP_TOP + track.getHeight()) / 2.0f));
            for (int i = 0; i < 2; ++i) {
                session.press();
                session.release();
            }
            return gui->findControl("picker_window")->isVisible();
        },
        [&] {
            auto* chooser = dynamic_cast<zolvane::velloria::ColorChooser*>(gui->findControl("picker"));
            const Rectf wheel = chooser->getFrame()->getWheel()->getAbsoluteArea();
            session.click(Vector2f(wheel.x1 + wheel.getWidth() * 0.58f, wheel.y1 + wheel.getHeight() * 0.3f));
            return true;
        },
        // The grey-level slider glides to its place first.
        [] { return true; },
        [] { return true; },
        [] { return true; },
        [] { return true; },
        [&] {
            const zolvane::display::WindowMode mode = engine.getDisplayGL()->getWindowMode();
            zolvane::am::Image shot(new zolvane::am::ImageObject(mode.width, mode.height));
            engine.getDisplayGL()->getScreenShot(shot);
            saveImage(file, shot);
            return true;
        },
    };
    runSession(engine, session);
}

// The programme dumped a frame every two seconds, the frames side by side in rows.
void drawContactSheet(const fs::path& data, const fs::path& file)
{
    char setup[512];
    std::snprintf(setup, sizeof setup,
                  "<demo>\n\t<time start=\"0\" length=\"61.55\"/>\n\t<display width=\"%d\" height=\"%d\"/>\n"
                  "\t<music mute=\"nosound\"/>\n\t<dump name=\"frames/f.png\" fps=\"%.3f\"/>\n"
                  "\t<osd show=\"off\"/>\n</demo>\n",
                  kSheetFrameWidth, kSheetFrameHeight, 1.0 / static_cast<double>(kSheetFrameSpacing));
    WorkFolder work(data, setup);
    // The first frame shows the demo one spacing in; the last one before its end.
    const int frames = static_cast<int>(61.55f / kSheetFrameSpacing);
    {
        zolvane::demo::SessionEngine engine;
        zolvane::demo::Session session;
        session.steps.assign(frames, [] { return true; });
        runSession(engine, session);
    }

    const int rows = (frames + kSheetColumns - 1) / kSheetColumns;
    const int width = kSheetColumns * kSheetFrameWidth + (kSheetColumns + 1) * kSheetGap;
    const int height = rows * kSheetFrameHeight + (rows + 1) * kSheetGap;
    zolvane::am::Image sheet(new zolvane::am::ImageObject(width, height));
    unsigned char* out = sheet->getWriteData();
    for (size_t i = 0; i < sheet->getByteSize(); i += 4) {
        out[i + 0] = out[i + 1] = out[i + 2] = 0;
        out[i + 3] = 255;
    }
    zolvane::am::ArchiveManager folder;
    folder.addArchive(work.path().string() + "/");
    for (int k = 0; k < frames; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "frames/f.%06d.png", k);
        const zolvane::am::Image frame = folder.loadImage(name, -1, true);
        if (frame.isNull() || frame->getWidth() != kSheetFrameWidth || frame->getHeight() != kSheetFrameHeight)
            throw Exception("demo_pictures; frame %d is missing or of the wrong size (%s)", k, name);
        const int left = kSheetGap + (k % kSheetColumns) * (kSheetFrameWidth + kSheetGap);
        const int top = kSheetGap + (k / kSheetColumns) * (kSheetFrameHeight + kSheetGap);
        for (int y = 0; y < kSheetFrameHeight; ++y) {
            const unsigned char* row = frame->getData() + size_t(y) * kSheetFrameWidth * 4;
            std::copy(row, row + kSheetFrameWidth * 4, out + (size_t(top + y) * width + left) * 4);
        }
    }
    saveImage(file, sheet);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const fs::path data = fs::absolute(argv[1]);
        const fs::path output = fs::absolute(argv[2]);
        drawEditor(data, output / "editor.png");
        drawContactSheet(data, output / "contact_sheet.png");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
