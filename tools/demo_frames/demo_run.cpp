/*
 * Prepares a demo run kept apart from the data folder and builds its engine. DemoWorkspace copies
 * the data into a fresh temporary directory, writes the given setup there and makes it the working
 * directory until it is destroyed. demoSetup builds that setup text. DemoEngine runs setup and
 * adds the programme when constructed, and creates its display through the given factory when one
 * is set.
 */
#include "demo_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "zlv_programme.h"

namespace fs = std::filesystem;

namespace zolvane::tools {

DemoWorkspace::DemoWorkspace(const std::string& dataDir, const std::string& setupXml)
{
    std::string pattern = (fs::temp_directory_path() / "zolvane-demo-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the directory, giving a unique path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    mPath = pattern;
    fs::copy(dataDir, mPath, fs::copy_options::recursive);
    // An author's local setup in the data folder would be read instead of ours.
    fs::remove(fs::path(mPath) / "setup.local.xml");
    std::ofstream(fs::path(mPath) / "setup.xml", std::ios::binary | std::ios::trunc) << setupXml;
    mPrevious = fs::current_path().string();
    fs::current_path(mPath);
}

DemoWorkspace::~DemoWorkspace()
{
    // Errors go into an error_code, so the destructor does not throw; the previous directory is
    // restored before the copy is removed.
    std::error_code ignored;
    fs::current_path(mPrevious, ignored);
    fs::remove_all(mPath, ignored);
}

std::string demoSetup(int width, int height, float dumpFps)
{
    std::string setup = "<demo><time start=\"0\" length=\"62\"/><display width=\"" + std::to_string(width) +
                        "\" height=\"" + std::to_string(height) +
                        "\" title=\"demo run\"/><music mute=\"nosound\"/><osd show=\"off\"/>";
    if (dumpFps > 0.0f) {
        char dump[96];
        // %g writes 4.0 as 4, giving fps="4"; with dumpFps 0 or less no dump element is added.
        std::snprintf(dump, sizeof dump, "<dump name=\"frames/f.png\" fps=\"%g\"/>", static_cast<double>(dumpFps));
        setup += dump;
    }
    return setup + "</demo>";
}

DemoEngine::DemoEngine(MakeDisplay makeDisplay) : mMakeDisplay(std::move(makeDisplay))
{
    setup(-1.0f);
    addProgramme(*this);
}

display::DisplayGL* DemoEngine::createDisplay()
{
    return mMakeDisplay ? mMakeDisplay() : Quarnel::createDisplay();
}

} // namespace zolvane::tools
