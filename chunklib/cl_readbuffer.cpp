/*
 * Reads a chunked block in place. The constructor reads the 4-character format tag and the two
 * version bytes. After that, openChunk and closeChunk keep a stack of open chunks, and each
 * chunk's clamped end bounds every read. Each load is checked against limit(), which is the
 * innermost chunk's end or, at top level, the block's size. A caller opens a chunk, reads its
 * payload and closes it, and the close skips whatever was left unread.
 */
#include "cl_readbuffer.h"

#include <algorithm>
#include <cstring>

namespace zolvane::chunklib {

namespace {
constexpr uint32_t kHeaderSize = 6;
} // namespace

// A null pointer counts as an empty block: the size becomes 0, so the check below yields "void"
// and the pointer is never read.
ReadBuffer::ReadBuffer(const char* data, uint32_t size, uint32_t flags)
    : mFlags(flags), mData(data), mSize(data ? size : 0)
{
    // With fewer than 6 bytes, the versions stay 0 and the position stays at 0.
    if (mSize < kHeaderSize) {
        mFormat = "void";
        return;
    }
    for (int i = 0; i < 4; ++i) {
        char c = 0;
        load(&c);
        mFormat += c;
    }
    load(&mMajor);
    load(&mMinor);
}

uint32_t ReadBuffer::getBytesLeft() const
{
    uint32_t end = limit();
    return end > mPosition ? end - mPosition : 0;
}

uint32_t ReadBuffer::getChunkLength() const
{
    return mChunks.empty() ? 0 : mChunks.back().length;
}

uint16_t ReadBuffer::openChunk()
{
    uint16_t id = 0;
    // A failed read leaves the chunk stack as it was. If the id was read but the length was not,
    // the position has still moved 2 bytes.
    if (!load(&id))
        return 0;
    uint32_t length = 0;
    // With FLAG_IMPLIED_SIZES, id 0x0003 gets length 4 from the table and reads no length field.
    // Id 0x000B has bit 3 set, so its length is read from the block.
    if ((mFlags & FLAG_IMPLIED_SIZES) && hasImplicitSize(id))
        length = getImplicitSize(id);
    else if (!load(&length))
        return 0;

    // A child never reaches past its parent or the block, whatever its header claims.
    uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(mPosition) + length, limit());
    // Example: position 10 and length 100 inside a parent ending at 50 store end 50.
    mChunks.push_back({id, length, static_cast<uint32_t>(end)});
    return id;
}

void ReadBuffer::closeChunk()
{
    if (mChunks.empty())
        return;
    uint32_t end = mChunks.back().end;
    mChunks.pop_back();
    // max means the position only moves forward. Unread bytes of the chunk are skipped.
    mPosition = std::max(mPosition, end);
}

bool ReadBuffer::loadString(std::string* out, uint32_t length)
{
    if (length > 0) {
        // If the count is not all there, the readable part is appended and false is returned.
        if (!canRead(length)) {
            // Take what is there, so a truncated string keeps its readable start.
            uint32_t left = getBytesLeft();
            out->append(mData + mPosition, left);
            mPosition += left;
            return false;
        }
        out->append(mData + mPosition, length);
        mPosition += length;
        return true;
    }
    // For length 0, the NUL is searched for only up to the current limit, so an unterminated
    // string stops at the chunk's end.
    const uint32_t end = limit();
    const char* start = mData + mPosition;
    const void* nul = mPosition < end ? std::memchr(start, 0, end - mPosition) : nullptr;
    if (!nul) {
        out->append(start, end > mPosition ? end - mPosition : 0);
        // With no NUL, the rest is appended and the position moves to the limit, so the next read
        // fails.
        mPosition = std::max(mPosition, end);
        return false;
    }
    uint32_t count = static_cast<uint32_t>(static_cast<const char*>(nul) - start);
    out->append(start, count);
    // The +1 consumes the NUL. Example: "ab\0" appends 2 characters and advances 3.
    mPosition += count + 1;
    return true;
}

} // namespace zolvane::chunklib
