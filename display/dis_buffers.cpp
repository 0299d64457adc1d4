/*
 * Keeps client-side buffer storage as a zero-filled byte array of entities times entitySize, with
 * range-checked copies and a lock/unlock pair. A lock hands out a pointer into the array; the
 * matching unlock must come before the next lock, and it reports the locked byte span and whether
 * the lock allowed writing. IBO::replace feeds setData, either with the caller's bytes or with
 * indices first widened, shifted and narrowed by convertIndices.
 */
#include "dis_buffers.h"

#include <cstring>
#include <limits>

#include "zlv_system.h"

namespace zolvane::display {

ClientBuffer::ClientBuffer(const char* kind, int entities, int entitySize)
    : mKind(kind), mEntities(entities), mEntitySize(entitySize)
{
    if (entities < 0 || entitySize < 0)
        throw Exception("%s; Invalid buffer size (%d entries of %d bytes)", kind, entities, entitySize);
    // Counts come from scene files: refuse sizes that do not fit GL's signed sizes.
    const size_t limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    // The division keeps the size test itself from overflowing: with entitySize 16, at most
    // 134217727 entities pass (2147483647 / 16).
    if (entitySize != 0 && static_cast<size_t>(entities) > limit / static_cast<size_t>(entitySize))
        throw Exception("%s; Buffer too large (%d entries of %d bytes)", kind, entities, entitySize);
    mData.assign(static_cast<size_t>(entities) * static_cast<size_t>(entitySize), 0);
}

void ClientBuffer::checkRange(const char* operation, int first, int count) const
{
    // Summed in 64 bits so first + count cannot wrap: first 2147483647 with count 1 is refused.
    if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > mEntities) {
        throw Exception("%s::%s; Range %d+%d lies outside the buffer of %d entries", mKind, operation, first, count,
                        mEntities);
    }
}

uint8_t* ClientBuffer::lock(bool write, bool read, int first, int count)
{
    if (mAccess != ACCESS_NONE)
        throw Exception("%s::lock; The buffer is locked already", mKind);
    if (!write && !read)
        throw Exception("%s::lock; A lock neither writes nor reads", mKind);
    // A first of -1 locks the whole buffer; count is then not checked, and unlock reports all of
    // mData.
    if (first != -1)
        checkRange("lock", first, count);
    // The mode stays set until unlock, which tells the caller whether writing was allowed from its
    // ACCESS_WRITE bit.
    mAccess = write ? (read ? ACCESS_READ_WRITE : ACCESS_WRITE) : ACCESS_READ;
    mLockedFirst = first;
    mLockedCount = count;
    if (first == -1)
        return mData.data();
    return mData.data() + static_cast<size_t>(first) * static_cast<size_t>(mEntitySize);
}

bool ClientBuffer::unlock(size_t* offset, size_t* bytes, bool* whole)
{
    if (mAccess == ACCESS_NONE)
        throw Exception("%s::unlock; The buffer is not locked", mKind);
    const bool wrote = (mAccess & ACCESS_WRITE) != 0;
    *whole = mLockedFirst == -1;
    // Offsets are in bytes: a lock of first 3, count 2 over 4-byte entities reports offset 12 and
    // 8 bytes.
    if (*whole) {
        *offset = 0;
        *bytes = mData.size();
    } else {
        *offset = static_cast<size_t>(mLockedFirst) * static_cast<size_t>(mEntitySize);
        *bytes = static_cast<size_t>(mLockedCount) * static_cast<size_t>(mEntitySize);
    }
    // Cleared so that the next lock is accepted.
    mAccess = ACCESS_NONE;
    mLockedFirst = -1;
    mLockedCount = 0;
    return wrote;
}

void ClientBuffer::setData(int first, int count, const void* data)
{
    checkRange("setData", first, count);
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(mEntitySize);
    // A zero count copies nothing and accepts a null data pointer.
    if (bytes != 0) {
        if (data == nullptr)
            throw Exception("%s::setData; No data for %d entries", mKind, count);
        std::memcpy(mData.data() + static_cast<size_t>(first) * static_cast<size_t>(mEntitySize), data, bytes);
    }
}

int getIndexSize(int format)
{
    switch (format) {
    case IBO::FORMAT_UBYTE:
        return 1;
    case IBO::FORMAT_USHORT:
        return 2;
    case IBO::FORMAT_UINT:
        return 4;
    default:
        return 0;
    }
}

std::vector<uint8_t> convertIndices(const void* data, int count, int offset, int sourceFormat, int targetFormat)
{
    const int sourceSize = getIndexSize(sourceFormat);
    const int targetSize = getIndexSize(targetFormat);
    if (sourceSize == 0 || targetSize == 0)
        throw Exception("IBO::setup; Unknown dataformat");
    if (count < 0)
        throw Exception("IBO::replace; Invalid index count %d", count);
    std::vector<uint8_t> out(static_cast<size_t>(count) * static_cast<size_t>(targetSize));
    const uint8_t* in = static_cast<const uint8_t*>(data);
    for (int i = 0; i < count; ++i) {
        // Each index is widened to 32 bits, moved by offset, then cut to the target width: 255
        // with offset 2 into bytes becomes 1.
        uint32_t value = 0;
        const uint8_t* src = in + static_cast<size_t>(i) * sourceSize;
        if (sourceSize == 1) {
            value = src[0];
        } else if (sourceSize == 2) {
            uint16_t v;
            std::memcpy(&v, src, 2);
            value = v;
        } else {
            // Copied rather than cast, so the source need not be aligned; read in host byte order.
            std::memcpy(&value, src, 4);
        }
        value += static_cast<uint32_t>(offset);
        uint8_t* dst = out.data() + static_cast<size_t>(i) * targetSize;
        if (targetSize == 1) {
            dst[0] = static_cast<uint8_t>(value);
        } else if (targetSize == 2) {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(dst, &v, 2);
        } else {
            std::memcpy(dst, &value, 4);
        }
    }
    return out;
}

void IBO::replace(int first, int count, const void* data, int offset, int sourceFormat)
{
    // FORMAT_NONE means the caller's indices are already in the buffer's own format.
    if (sourceFormat == FORMAT_NONE)
        sourceFormat = getFormat();
    // With nothing to shift or convert, the bytes go straight into the buffer.
    if (offset == 0 && sourceFormat == getFormat()) {
        ZLV_LOG("log", "app", "replace(%d, %d, %p)", first, count, data);
        setData(first, count, data);
        return;
    }
    const std::vector<uint8_t> converted = convertIndices(data, count, offset, sourceFormat, getFormat());
    setData(first, count, converted.data());
}

} // namespace zolvane::display
