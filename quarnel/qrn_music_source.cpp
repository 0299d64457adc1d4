/*
 * Decodes a whole sound file held in memory into interleaved floats through libsndfile's virtual
 * I/O. The reader callbacks give libsndfile a read-only cursor over the file's bytes. decode opens
 * the file through them and checks the channel count and rate. It then reads blocks of up to 4096
 * frames into a growing vector until the decoder stops or the frame limit is reached. The channel
 * count, rate and length are set only at the end, so a refused file leaves the source cleared.
 */
#include "qrn_music_source.h"

#include "zlv_system.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace zolvane::quarnel {

namespace {

// libsndfile's virtual I/O over bytes in memory; read-only.
struct MemoryReader {
    // Borrowed from the am::File, which must stay alive while libsndfile reads.
    const unsigned char* data;
    // position stays within 0 to size; readerSeek refuses any move outside it.
    sf_count_t size;
    sf_count_t position;
};

sf_count_t readerLength(void* user)
{
    return static_cast<MemoryReader*>(user)->size;
}

// Any whence other than SEEK_CUR or SEEK_END counts from 0, as SEEK_SET does. Example: size 100,
// SEEK_CUR at 40, offset -50 is below -40, so the seek fails with -1 and the position stays 40.
sf_count_t readerSeek(sf_count_t offset, int whence, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    sf_count_t base = whence == SEEK_CUR ? reader->position : whence == SEEK_END ? reader->size : 0;
    if (offset < -base || offset > reader->size - base)
        return -1;
    reader->position = base + offset;
    return reader->position;
}

sf_count_t readerRead(void* data, sf_count_t count, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    // Clamped to what is left, so a read at the end returns 0 and libsndfile sees end of file.
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, reader->size - reader->position));
    if (n > 0)
        std::memcpy(data, reader->data + reader->position, static_cast<size_t>(n));
    reader->position += n;
    return n;
}

// Writes are refused by reporting no bytes written.
sf_count_t readerWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t readerTell(void* user)
{
    return static_cast<MemoryReader*>(user)->position;
}

} // namespace

void MusicSource::clear()
{
    // Swapping with an empty vector frees the memory; clear alone would keep the capacity.
    std::vector<float>().swap(mSamples);
    mChannels = 0;
    mSampleRate = 0;
    mFrames = 0;
}

bool MusicSource::decode(const am::File& file, int64_t maxSamples)
{
    clear();
    if (file.isNull() || file->getSize() <= 0 || !file->getData())
        return false;

    MemoryReader reader{file->getData(), file->getSize(), 0};
    SF_VIRTUAL_IO io{readerLength, readerSeek, readerRead, readerWrite, readerTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!sound)
        return false;
    if (info.channels < 1 || info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
        sf_close(sound);
        return false;
    }

    const int channels = info.channels;
    // Frames are counted per channel. Example: the 2^28 default with 2 channels gives 134217728
    // frames; INT32_MAX keeps the count within mFrames.
    const int64_t frameLimit = std::min<int64_t>(maxSamples / channels, INT32_MAX);
    // An unknown or absurd header length counts as 0: nothing is reserved for it, and the
    // end-of-track check is skipped.
    const int64_t declared = info.frames > 0 && info.frames < SF_COUNT_MAX ? int64_t(info.frames) : 0;
    // A damaged header can claim any length: reserve no more than the limit and than the most
    // that real compressed music decodes to; anything beyond grows as it is decoded.
    const int64_t likely = int64_t(file->getSize()) * 512;
    mSamples.reserve(static_cast<size_t>(std::min(std::min(declared, frameLimit) * channels, likely)));

    const int64_t block = 4096;
    int64_t frames = 0;
    bool cut = false;
    while (true) {
        // The last block is shortened so that the frame limit is never passed.
        int64_t want = std::min(block, frameLimit - frames);
        if (want <= 0) {
            // Warn only when there really is more to come.
            std::vector<float> next(static_cast<size_t>(channels));
            // One extra frame is read only to find out whether the track goes on; it is thrown
            // away.
            cut = sf_readf_float(sound, next.data(), 1) > 0;
            break;
        }
        // Grown before the read so the decoder writes straight into the vector; the unread tail is
        // trimmed after the loop.
        mSamples.resize(static_cast<size_t>((frames + want) * channels));
        sf_count_t got = sf_readf_float(sound, mSamples.data() + frames * channels, want);
        if (got <= 0)
            break;
        frames += got;
    }
    // Drops the part of the last block that the decoder did not fill.
    mSamples.resize(static_cast<size_t>(frames * channels));

    if (cut)
        ZLV_LOG("warning", "Quarnel", "Music is longer than %lld frames; the rest is not played",
                static_cast<long long>(frames));
    else if (sf_error(sound) != SF_ERR_NO_ERROR || (declared > 0 && frames < declared))
        ZLV_LOG("warning", "Quarnel", "Music decoding stopped at frame %lld of %lld (%s)",
                static_cast<long long>(frames), static_cast<long long>(declared), sf_strerror(sound));
    sf_close(sound);

    if (frames == 0) {
        clear();
        return false;
    }
    // Shrinks only when more than a quarter is spare. Example: 1000 samples in a capacity of 1300
    // exceed 1250, so the vector shrinks; a capacity of 1200 is kept.
    if (mSamples.capacity() > mSamples.size() + mSamples.size() / 4)
        mSamples.shrink_to_fit();
    mChannels = channels;
    mSampleRate = info.samplerate;
    mFrames = static_cast<int32_t>(frames);
    return true;
}

} // namespace zolvane::quarnel
