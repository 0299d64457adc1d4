/*
 * Serves as the base of display resources. It holds the owning display, loads files and images
 * through the display's archive, and lets destructors dispose without throwing. release hands the
 * resource back to the display, which does the reference counting.
 */
#include "dis_resource.h"

#include <cstring>
#include <limits>

#include "am_archivemanager.h"
#include "am_imagemanager.h"
#include "dis_displaygl.h"
#include "zlv_system.h"

namespace zolvane::display {

Resource::Resource(DisplayGL* display) : mDisplay(display)
{
    if (display == nullptr)
        throw Exception("Display::Resource; No display given");
}

Resource::~Resource() = default;

DisplayGL* Resource::getDisplay()
{
    return mDisplay;
}

const DisplayGL* Resource::getDisplay() const
{
    return mDisplay;
}

// Empty by default; ResourceSet::destroyAll calls it on every resource before deleting any of
// them.
void Resource::releaseReferences()
{
}

// Skips a resource that is already disposed. An Exception thrown while disposing is swallowed and
// the resource is marked disposed, so a destructor never throws from here.
void Resource::disposeForDestruction()
{
    if (mDisposed)
        return;
    try {
        disposeResource(false);
    } catch (const Exception&) {
        mDisposed = true;
    }
}

void Resource::release()
{
    mDisplay->releaseResource(this);
}

bool Resource::canLoadFiles() const
{
    return mDisplay->getArchive() != nullptr;
}

am::File Resource::loadFile(const std::string& name) const
{
    am::ArchiveManager* archive = mDisplay->getArchive();
    if (archive == nullptr)
        throw Exception("Display::Resource; This resource can not load files (when loading '%s')", name.c_str());
    return archive->readFile(name).require("Display::Resource; File '%s' could not be read", name.c_str());
}

am::Image Resource::loadImage(const std::string& name, bool unique) const
{
    am::ArchiveManager* archive = mDisplay->getArchive();
    if (archive == nullptr)
        throw Exception("Display::Resource; This resource can not load files (when loading image '%s')", name.c_str());
    try {
        return archive->loadImage(name, -1, unique);
    } catch (const std::exception& e) {
        // Any decode error is rethrown as an Exception that names the image and carries the
        // archive's message.
        throw Exception("Display::Resource; Could not read (or decode) image '%s' (am msg was '%s')", name.c_str(),
                        e.what());
    }
}

am::Image Resource::loadImageFromMemory(const std::string& name, const void* data, size_t size) const
{
    am::ArchiveManager* archive = mDisplay->getArchive();
    if (archive == nullptr)
        throw Exception("Display::Resource; This resource can not load files (when loading image '%s')", name.c_str());
    try {
        // The file object takes an int32 size, so larger inputs are refused before any copy is
        // made.
        if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            throw Exception("Image of %zu bytes is too large", size);
        // Decodes from a fresh copy of the caller's bytes; an empty input passes a null buffer
        // with size 0.
        unsigned char* bytes = size != 0 ? new unsigned char[size] : nullptr;
        if (size != 0)
            std::memcpy(bytes, data, size);
        const am::File file(new am::FileObject(name, bytes, static_cast<int32_t>(size)));
        return archive->getImageManager()->loadImage(name, file, false);
    } catch (const std::exception& e) {
        throw Exception("Display::Resource; Could not read (or decode) image '%s' (am msg was '%s')", name.c_str(),
                        e.what());
    }
}

} // namespace zolvane::display
