// The stages a program holds: one reference on each, and whether each is attached to the
// program's GL object. Every display's programs keep their stages through it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zolvane::display {

class DisplayGL;
class ShaderSource;

class ShaderSourceList {
public:
    struct Entry {
        ShaderSource* source;
        bool attached;
    };

    // Takes one reference on the source; it is appended as not attached.
    void add(ShaderSource* source);
    // Asks the display for a vertex and a pixel stage, adds both and gives back the
    // creation references, so the program holds the only one.
    void addFiles(DisplayGL* display, const std::string& vertexFile, const std::string& pixelFile);
    // Gives every reference back through the display and empties the list.
    void releaseAll(DisplayGL* display);
    void detachAll();

    std::vector<Entry>& entries() { return mEntries; }
    const std::vector<Entry>& entries() const { return mEntries; }
    size_t size() const { return mEntries.size(); }
    ShaderSource* operator[](size_t i) const { return mEntries[i].source; }

private:
    std::vector<Entry> mEntries;
};

} // namespace zolvane::display
