/*
 * Builds a chunked block in a growing byte vector, starting with the 6-byte header the constructor
 * writes. openChunk writes the id and usually four placeholder bytes, then pushes the offset just
 * after the id. closeChunk pops that mark and writes the payload length at it, or removes the
 * chunk when the payload is empty. Chunks close innermost first, since each close uses only the
 * last mark pushed. Under FLAG_IMPLIED_SIZES, ids with an implied size get no length field and are
 * never patched or removed.
 */
#include "cl_writebuffer.h"

#include "zlv_system.h"

#include <cstdio>
#include <cstring>

namespace zolvane::chunklib {

namespace {
// These four bytes sit in the length field until closeChunk overwrites them; a chunk never closed
// keeps them.
const uint32_t kPlaceholder = 0xFFFFFFFF;
} // namespace

WriteBuffer::WriteBuffer(const std::string& format, uint8_t major, uint8_t minor, uint32_t flags)
    : mFormat(format), mMajor(major), mMinor(minor), mFlags(flags)
{
    writeHeader();
}

void WriteBuffer::writeHeader()
{
    char tag[4] = {0, 0, 0, 0};
    // A shorter format is padded with NULs and a longer one is cut at four: "ab" stores a, b, 0,
    // 0.
    std::memcpy(tag, mFormat.data(), mFormat.size() < 4 ? mFormat.size() : 4);
    storeData(tag, 4);
    store(&mMajor);
    store(&mMinor);
}

void WriteBuffer::openChunk(uint16_t id)
{
    // Marks and lengths are 32-bit in the layout.
    if (mData.size() > 0xFFFFFFFFu - 6)
        throw Exception("WriteBuffer::openChunk; block larger than 4 GiB (chunk 0x%X)", id);
    // The mark is taken after the id. It is where the length field goes or, with an implied size,
    // where the payload starts.
    store(&id);
    mChunks.push_back({id, static_cast<uint32_t>(mData.size())});
    if (!((mFlags & FLAG_IMPLIED_SIZES) && hasImplicitSize(id)))
        store(&kPlaceholder);
}

void WriteBuffer::closeChunk()
{
    if (mChunks.empty())
        return;
    OpenChunk chunk = mChunks.back();
    mChunks.pop_back();
    if ((mFlags & FLAG_IMPLIED_SIZES) && hasImplicitSize(chunk.id))
        return;

    // This is the payload after the 4-byte length field. Example: mark 6 and size 14 give length
    // 4.
    size_t length = mData.size() - chunk.mark - 4;
    if (length > 0xFFFFFFFFu)
        throw Exception("WriteBuffer::closeChunk; chunk 0x%X holds more than 4 GiB", chunk.id);
    if (length != 0 || (mFlags & FLAG_KEEP_EMPTY)) {
        uint32_t value = static_cast<uint32_t>(length);
        // Overwrites the four placeholder bytes at the mark.
        storeType(&value, sizeof(value), chunk.mark);
    } else {
        // An empty chunk is cut away together with its 2-byte id, which lies right before the
        // mark.
        mData.resize(chunk.mark - 2);
    }
}

void WriteBuffer::storeString(const std::string& text)
{
    // The +1 takes the terminating NUL that c_str provides.
    storeData(text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

void WriteBuffer::storeData(const char* data, uint32_t length, uint32_t position)
{
    if (position == APPEND) {
        mData.insert(mData.end(), data, data + length);
        return;
    }
    // The 64-bit sum cannot wrap. Unlike storeType, an out-of-range overwrite here just returns.
    if (static_cast<uint64_t>(position) + length > mData.size())
        return;
    std::memcpy(mData.data() + position, data, length);
}

void WriteBuffer::storeType(const void* pData, size_t pLength, uint32_t pPosition)
{
    const char* bytes = static_cast<const char*>(pData);
    if (pPosition == APPEND) {
        mData.insert(mData.end(), bytes, bytes + pLength);
        return;
    }
    if (static_cast<uint64_t>(pPosition) + pLength > mData.size())
        throw Exception("WriteBuffer::storeType; %zu bytes at %u lie outside the %zu bytes written", pLength, pPosition,
                        mData.size());
    std::memcpy(mData.data() + pPosition, bytes, pLength);
}

bool WriteBuffer::saveFile(const std::string& name) const
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(mData.data(), 1, mData.size(), file) == mData.size();
    // fclose runs even after a short fwrite. A failing close also makes the result false.
    written = std::fclose(file) == 0 && written;
    return written;
}

} // namespace zolvane::chunklib
