// Base of every GPU object: created by the display, owned by it, shared by reference count.
#pragma once

#include <cstddef>
#include <string>

#include "am_file.h"
#include "am_image.h"

namespace zolvane::display {

class DisplayGL;

class Resource {
public:
    explicit Resource(DisplayGL* display);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual DisplayGL* getDisplay();
    virtual const DisplayGL* getDisplay() const;
    // Drops the GL object (only forgets its name when the context is already gone).
    virtual void disposeResource(bool contextLost) = 0;
    // Builds the GL object again from the kept client data.
    virtual void restoreResource() = 0;
    // Gives back the references this resource holds on other resources.
    virtual void releaseReferences();

    bool isDisposed() const { return mDisposed; }
    int addReference() { return ++mReferences; }
    int removeReference() { return --mReferences; }
    int getReferenceCount() const { return mReferences; }
    // releaseResource(this) on the owning display.
    void release();

    bool canLoadFiles() const;
    am::File loadFile(const std::string& name) const;
    am::Image loadImage(const std::string& name, bool unique) const;
    am::Image loadImageFromMemory(const std::string& name, const void* data, size_t size) const;

protected:
    // For the concrete destructors: drops the GL object when it exists; a GL error here is
    // logged by its exception and goes no further.
    void disposeForDestruction();

    bool mDisposed = true;

private:
    DisplayGL* mDisplay;
    int mReferences = 1;
};

// Gives back the reference a holder keeps, when it keeps one, and forgets the resource.
template <typename R>
void releaseHeld(R*& resource)
{
    if (resource != nullptr) {
        resource->release();
        resource = nullptr;
    }
}

} // namespace zolvane::display
