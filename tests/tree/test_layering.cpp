// What the compiler cannot check of the libraries' layering. A library sees the headers of the
// libraries it links and its own, and the root CMakeLists.txt refuses a link to a library below
// it, so an include that climbs fails to compile. Two things get past that: an include by a path
// ("../quarnel/qrn_loading.h"), which the compiler follows from the including file, and two
// headers of one name, of which the first folder searched wins. So every header carries its
// library's prefix, no two share a name, and every include of ours names a header flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ts_temp_dir.h"

#ifndef ZOLVANE_SOURCE_DIR
#error "ZOLVANE_SOURCE_DIR must name the source tree"
#endif

namespace fs = std::filesystem;

namespace {

// Each library folder with the prefix of its files; the demo's effects share the system's zlv_.
const std::vector<std::pair<std::string, std::string>> kPrefixes = {
    {"system", "zlv"},   {"math", "km"},     {"xml", "xml"},  {"am", "am"},
    {"display", "dis"},  {"chunklib", "cl"}, {"q3d", "q3d"},  {"brunda", "brd"},
    {"velloria", "vlr"}, {"quarnel", "qrn"}, {"demo", "zlv"},
};

bool isSource(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".inl" || extension == ".cpp" || extension == ".c";
}

// The name in an #include "..." line, else empty: <...> names a system or third-party header.
std::string includedName(const std::string& line)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return "";
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"')
        return "";
    const size_t end = line.find('"', at + 1);
    return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
}

// Every header whose prefix is not its library's, every name two headers share, and every
// include that names a header by a path, as "file[:line] what".
std::vector<std::string> findLayeringFaults(const fs::path& root)
{
    std::vector<std::string> faults;
    std::map<std::string, std::string> firstPlace; // header name -> where it was first seen
    for (const auto& [folder, prefix] : kPrefixes) {
        if (!fs::is_directory(root / folder))
            continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && isSource(entry.path()))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            const std::string where = fs::relative(path, root).string();
            const std::string name = path.filename().string();
            if (path.extension() == ".h") {
                if (name.rfind(prefix + "_", 0) != 0)
                    faults.push_back(where + " lacks the prefix " + prefix + "_ of " + folder + "/");
                const auto [seen, isNew] = firstPlace.emplace(name, where);
                if (!isNew)
                    faults.push_back(where + " has the name of " + seen->second);
            }
            std::ifstream in(path);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string named = includedName(line);
                if (named.find('/') != std::string::npos)
                    faults.push_back(where + ":" + std::to_string(number) + " includes \"" + named +
                                     "\" by a path, past the headers its library sees");
            }
        }
    }
    return faults;
}

TEST(Layering, EveryHeaderCarriesItsPrefixHasANameOfItsOwnAndIsIncludedFlat)
{
    for (const std::string& fault : findLayeringFaults(ZOLVANE_SOURCE_DIR))
        ADD_FAILURE() << fault;
}

// The check on a small tree: what it must find, and what it must let pass.
TEST(Layering, FindsEachFaultByItsFileAndLine)
{
    zolvane::test::TempDir tree;
    const std::vector<std::pair<std::string, std::string>> files = {
        // Allowed: public and private headers with their prefixes, system and GL headers.
        {"system/include/zlv_system.h", "#pragma once\n#include <string>\n"},
        {"velloria/include/vlr_control.h", "#pragma once\n#include \"xml_tag.h\"\n"},
        {"velloria/vlr_button.h", "#pragma once\n#include \"vlr_control.h\"\n"},
        {"demo/zlv_programme.cpp", "#include \"zlv_programme.h\"\n#include <GL/glew.h>\n"},
        // A header without its library's prefix, in include/ and beside the sources.
        {"xml/include/misc.h", "#pragma once\n"},
        {"quarnel/vlr_loading.h", "#pragma once\n"},
        // The demo's header of the system's name, found first or second by the compiler.
        {"demo/zlv_system.h", "#pragma once\n"},
        // Includes by a path, once behind a spaced directive.
        {"velloria/vlr_control.cpp", "#include \"vlr_control.h\"\n#include \"../quarnel/qrn_loading.h\"\n"},
        {"am/am_file.cpp", "\n#  include \"include/am_file.h\"\n"},
    };
    for (const auto& [name, text] : files)
        tree.write(name, text);

    EXPECT_EQ(findLayeringFaults(tree.path()), (std::vector<std::string>{
                                                   "xml/include/misc.h lacks the prefix xml_ of xml/",
                                                   "am/am_file.cpp:2 includes \"include/am_file.h\" by a path, past "
                                                   "the headers its library sees",
                                                   "velloria/vlr_control.cpp:2 includes \"../quarnel/qrn_loading.h\" "
                                                   "by a path, past the headers its library sees",
                                                   "quarnel/vlr_loading.h lacks the prefix qrn_ of quarnel/",
                                                   "demo/zlv_system.h has the name of system/include/zlv_system.h",
                                               }));
}

} // namespace
