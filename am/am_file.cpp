#include "am_file.h"

#include "zlv_system.h"

namespace zolvane::am {

FileObject::FileObject() : mSize(0), mData(nullptr)
{
}

FileObject::FileObject(const std::string& name, unsigned char* data, int32_t size)
    : mName(name), mSize(size), mData(data)
{
}

FileObject::~FileObject()
{
    delete[] mData;
    mData = nullptr;
    mSize = 0;
}

void FileObject::setData(unsigned char* data, int32_t size)
{
    if (data != mData)
        delete[] mData;
    mData = data;
    mSize = size;
}

unsigned char* FileObject::releaseData()
{
    unsigned char* data = mData;
    mData = nullptr;
    mSize = 0;
    return data;
}

bool FileHolder::release()
{
    if (!lowerCount())
        return false;
    delete mObject;
    mObject = nullptr;
    return true;
}

} // namespace zolvane::am
