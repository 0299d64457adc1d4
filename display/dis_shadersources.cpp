/*
 * Keeps the stages of a shader program in a list whose entries each hold a counted reference and
 * an attached flag. Shader forwards its stage methods to this list, and binds attributes from a
 * vertex definition. add takes a reference for the list, and releaseAll gives every reference back
 * to the display.
 */
#include "dis_shadersources.h"

#include "dis_displaygl.h"
#include "dis_shader.h"
#include "zlv_system.h"

namespace zolvane::display {

void ShaderSourceList::add(ShaderSource* source)
{
    if (source == nullptr)
        throw Exception("Shader::addSource; No source given");
    // The reference is taken before the entry is stored, so every entry in the list owns one
    // count.
    source->addReference();
    mEntries.push_back(Entry{source, false});
}

void ShaderSourceList::addFiles(DisplayGL* display, const std::string& vertexFile, const std::string& pixelFile)
{
    ShaderSource* vertex = display->loadVertexShaderSource(vertexFile, false);
    ShaderSource* pixel = display->loadPixelShaderSource(pixelFile, false);
    add(vertex);
    add(pixel);
    // The references that the two loads returned are dropped only after add took the list's own,
    // so neither stage can reach zero in between.
    display->releaseResource(vertex);
    display->releaseResource(pixel);
}

void ShaderSourceList::releaseAll(DisplayGL* display)
{
    // Releasing may delete a stage, whose destructor must not find itself here.
    std::vector<Entry> entries;
    entries.swap(mEntries);
    for (const Entry& e : entries)
        display->releaseResource(e.source);
}

void ShaderSourceList::detachAll()
{
    // Only the flags are cleared; the stages stay in the list with their references.
    for (Entry& e : mEntries)
        e.attached = false;
}

// The programs of every display keep their stages and attribute names the same way.

void Shader::addSource(ShaderSource* source)
{
    mSources.add(source);
}

void Shader::addSourceFiles(const std::string& vertexFile, const std::string& pixelFile)
{
    mSources.addFiles(getDisplay(), vertexFile, pixelFile);
}

void Shader::releaseReferences()
{
    mSources.releaseAll(getDisplay());
}

void Shader::setVertexAttrib(const VertexDef* def)
{
    if (def == nullptr)
        throw Exception("Shader::setVertexAttrib; No vertex definition given");
    // Each attribute of the definition is bound by its own index and name; a null definition
    // throws before any binding is made.
    for (const VertexAttribute& a : def->getAttributes())
        bindVertexAttrib(a.index, a.name);
}

} // namespace zolvane::display
