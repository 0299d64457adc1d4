// The libraries' layering: a library folder includes only its own headers and those of the
// libraries it uses, never one of a library after it. Every library's sources see the whole
// include/, so the compiler does not stop such an include; this check reads every #include of
// the library folders and of include/ instead. A header belongs to the folder it is in; a header
// in include/ to the library of its prefix, so headers added later need no change here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ts_temp_dir.h"

#ifndef ZOLVANE_SOURCE_DIR
#error "ZOLVANE_SOURCE_DIR must name the source tree"
#endif

namespace fs = std::filesystem;

namespace {

struct Library {
    const char* folder;
    // The libraries it uses directly; those they use it may include too.
    std::vector<const char*> uses;
};

// In dependency order, as the CMake targets link them.
const std::vector<Library> kLibraries = {
    {"system", {}},
    {"math", {"system"}},
    {"xml", {"system"}},
    {"am", {"system", "xml"}},
    {"display", {"system", "math", "am"}},
    {"chunklib", {"system", "math"}},
    {"q3d", {"chunklib"}},
    {"brunda", {"q3d", "display"}},
    {"velloria", {"display", "xml"}},
    {"quarnel", {"velloria", "am", "display"}},
    {"demo", {"quarnel", "brunda"}},
};

// The library of a header in include/ by its prefix; zlv_ there is the system's (the demo's
// zlv_ headers stay in demo/).
const std::map<std::string, std::string> kPrefixes = {
    {"am", "am"},   {"brd", "brunda"},  {"cl", "chunklib"},  {"dis", "display"}, {"km", "math"},
    {"q3d", "q3d"}, {"qrn", "quarnel"}, {"vlr", "velloria"}, {"xml", "xml"},     {"zlv", "system"},
};

// The folder and every folder it uses, directly or not.
std::set<std::string> usable(const std::string& folder)
{
    std::set<std::string> reached{folder};
    std::vector<std::string> open{folder};
    while (!open.empty()) {
        const std::string at = open.back();
        open.pop_back();
        for (const Library& library : kLibraries)
            if (at == library.folder)
                for (const char* used : library.uses)
                    if (reached.insert(used).second)
                        open.push_back(used);
    }
    return reached;
}

// The folders a library may include from besides its own, in dependency order.
std::string describe(const std::set<std::string>& allowed, const std::string& folder)
{
    std::string text;
    for (const Library& library : kLibraries)
        if (library.folder != folder && allowed.count(library.folder))
            text += (text.empty() ? "" : ", ") + std::string(library.folder) + "/";
    return text.empty() ? "its own headers" : text;
}

bool isSource(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".inl" || extension == ".cpp" || extension == ".c";
}

// The name in an #include line ("name" or <name>), else empty.
std::string includedName(const std::string& line)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return "";
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
        return "";
    const size_t end = line.find(line[at] == '"' ? '"' : '>', at + 1);
    return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
}

struct Finding {
    std::string where; // file:line, relative to the tree
    std::string what;
    bool operator==(const Finding& other) const { return where == other.where && what == other.what; }
};

std::ostream& operator<<(std::ostream& out, const Finding& finding)
{
    return out << finding.where << ": " << finding.what;
}

// Every include in the tree below root that climbs, or that names a header no library owns.
std::vector<Finding> findClimbingIncludes(const fs::path& root)
{
    std::vector<Finding> findings;
    // Each source file with the library it belongs to; each header's name with its owner.
    struct Source {
        fs::path path;
        std::string library;
        bool inInclude;
    };
    std::vector<Source> files;
    std::map<std::string, std::string> owners;
    for (const Library& library : kLibraries) {
        if (!fs::is_directory(root / library.folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / library.folder)) {
            if (!entry.is_regular_file() || !isSource(entry.path()))
                continue;
            files.push_back({entry.path(), library.folder, false});
            owners[entry.path().filename().string()] = library.folder;
        }
    }
    if (fs::is_directory(root / "include")) {
        for (const auto& entry : fs::recursive_directory_iterator(root / "include")) {
            if (!entry.is_regular_file() || !isSource(entry.path()))
                continue;
            const std::string name = entry.path().filename().string();
            const auto prefix = kPrefixes.find(name.substr(0, name.find('_')));
            if (name.find('_') == std::string::npos || prefix == kPrefixes.end()) {
                findings.push_back({fs::relative(entry.path(), root).string(),
                                    "no library has the prefix of this header (" + name + ")"});
                continue;
            }
            files.push_back({entry.path(), prefix->second, true});
            // Sources find include/ before another folder's headers of the same name.
            owners[name] = prefix->second;
        }
    }

    for (const auto& [path, library, inInclude] : files) {
        const std::set<std::string> allowed = usable(library);
        std::ifstream in(path);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const std::string named = includedName(line);
            if (named.empty())
                continue;
            // A header beside a library's file is its own folder's; in include/ its prefix says.
            const bool beside = !inInclude && fs::exists(path.parent_path() / named) &&
                                fs::canonical(path.parent_path() / named).parent_path() == path.parent_path();
            const auto owner = owners.find(fs::path(named).filename().string());
            if (beside || owner == owners.end())
                continue; // its own, or a system or third-party header
            if (!allowed.count(owner->second))
                findings.push_back({fs::relative(path, root).string() + ":" + std::to_string(number),
                                    "includes \"" + named + "\" of " + owner->second + "/; " + library +
                                        "/ uses only " + describe(allowed, library)});
        }
    }
    return findings;
}

TEST(Layering, NoLibraryIncludesAHeaderOfALibraryAfterIt)
{
    const std::vector<Finding> findings = findClimbingIncludes(ZOLVANE_SOURCE_DIR);
    for (const Finding& finding : findings)
        ADD_FAILURE() << finding;
    EXPECT_TRUE(findings.empty());
}

// The check on a small tree: what it must find, and what it must let pass.
TEST(Layering, FindsEveryClimbingIncludeByItsFileAndLine)
{
    zolvane::test::TempDir tree;
    const std::vector<std::pair<std::string, std::string>> files = {
        // Public headers, owned by their prefixes.
        {"include/zlv_system.h", "#pragma once\n"},
        {"include/xml_tag.h", "#pragma once\n#include \"zlv_system.h\"\n"},
        {"include/vlr_control.h", "#pragma once\n#include \"xml_tag.h\"\n#include \"dis_keys.h\"\n"},
        {"include/dis_keys.h", "#pragma once\n#include <vector>\n"},
        // A public header that climbs: the display's header needs the engine's.
        {"include/dis_display.h", "#pragma once\n#include \"qrn_effect.h\"\n"},
        {"include/qrn_effect.h", "#pragma once\n#include \"vlr_control.h\"\n"},
        // A header in include/ that no library owns.
        {"include/misc.h", "#pragma once\n"},
        // Sources: xml climbs to the GUI and the engine, once behind a spaced directive.
        {"xml/xml_tag.cpp", "#include \"xml_tag.h\"\n\n#include \"vlr_control.h\"\n#  include <qrn_effect.h>\n"},
        // A private header of the engine, used beside it and reached from the GUI by a path.
        {"quarnel/qrn_loading.h", "#pragma once\n#include \"vlr_control.h\"\n"},
        {"quarnel/qrn_loading.cpp", "#include \"qrn_loading.h\"\n#include \"zlv_programme.h\"\n"},
        {"velloria/vlr_control.cpp", "#include \"vlr_control.h\"\n#include \"../quarnel/qrn_loading.h\"\n"},
        // The demo uses everything.
        {"demo/zlv_programme.h", "#pragma once\n#include \"qrn_effect.h\"\n#include \"dis_keys.h\"\n"},
        {"demo/zlv_programme.cpp", "#include \"zlv_programme.h\"\n#include \"xml_tag.h\"\n#include <GL/glew.h>\n"},
    };
    for (const auto& [name, text] : files)
        tree.write(name, text);

    std::vector<Finding> findings = findClimbingIncludes(tree.path());
    std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.where < b.where; });
    std::vector<std::string> found;
    for (const Finding& finding : findings)
        found.push_back(finding.where + " " + finding.what.substr(0, finding.what.find(';')));
    EXPECT_EQ(found, (std::vector<std::string>{
                         "include/dis_display.h:2 includes \"qrn_effect.h\" of quarnel/",
                         "include/misc.h no library has the prefix of this header (misc.h)",
                         "quarnel/qrn_loading.cpp:2 includes \"zlv_programme.h\" of demo/",
                         "velloria/vlr_control.cpp:2 includes \"../quarnel/qrn_loading.h\" of quarnel/",
                         "xml/xml_tag.cpp:3 includes \"vlr_control.h\" of velloria/",
                         "xml/xml_tag.cpp:4 includes \"qrn_effect.h\" of quarnel/",
                     }));
}

} // namespace
