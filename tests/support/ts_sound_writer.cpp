/*
 * Encodes the test sawtooth with libsndfile into a std::string, through virtual IO callbacks that
 * read, write and seek inside a MemoryOut. makeSound opens the virtual file with a format code,
 * writes frames in blocks and returns the bytes only after sf_close has finished the file.
 */
#include "ts_sound_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace zolvane::test {

namespace {

struct MemoryOut {
    std::string bytes;
    sf_count_t position = 0;
};

sf_count_t outLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryOut*>(user)->bytes.size());
}

sf_count_t outSeek(sf_count_t offset, int whence, void* user)
{
    auto* out = static_cast<MemoryOut*>(user);
    sf_count_t base = whence == SEEK_CUR   ? out->position
                      : whence == SEEK_END ? static_cast<sf_count_t>(out->bytes.size())
                                           : 0;
    // A target before the start fails with -1 and leaves the position unchanged.
    if (base + offset < 0)
        return -1;
    out->position = base + offset;
    return out->position;
}

sf_count_t outRead(void* data, sf_count_t count, void* user)
{
    auto* out = static_cast<MemoryOut*>(user);
    sf_count_t size = static_cast<sf_count_t>(out->bytes.size());
    // Reads stop at the end; a position past the end reads 0 bytes.
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - out->position));
    std::memcpy(data, out->bytes.data() + out->position, static_cast<size_t>(n));
    out->position += n;
    return n;
}

sf_count_t outWrite(const void* data, sf_count_t count, void* user)
{
    auto* out = static_cast<MemoryOut*>(user);
    // A write past the end grows the string, zero-filling any gap an earlier seek left.
    size_t end = static_cast<size_t>(out->position + count);
    if (out->bytes.size() < end)
        out->bytes.resize(end);
    std::memcpy(&out->bytes[static_cast<size_t>(out->position)], data, static_cast<size_t>(count));
    out->position += count;
    return count;
}

sf_count_t outTell(void* user)
{
    return static_cast<MemoryOut*>(user)->position;
}

int formatCode(SoundFormat format)
{
    switch (format) {
    case SoundFormat::WAV:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundFormat::FLAC:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundFormat::OGG:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    // Values outside the three enumerators give 0, which is not a valid libsndfile format.
    return 0;
}

} // namespace

int16_t soundSample(int frame, int channel)
{
    // For non-negative arguments the result lies in 1 to 30000, never 0 and within int16_t; frame
    // 2 of channel 1 gives (74 + 9001) % 30000 + 1 = 9076.
    return static_cast<int16_t>((frame * 37 + channel * 9001) % 30000 + 1);
}

float soundValue(int frame, int channel)
{
    // Divided by 32768 as libsndfile scales 16-bit samples to floats, so 9076 becomes about 0.277.
    return static_cast<float>(soundSample(frame, channel)) / 32768.0f;
}

std::string makeSound(const SoundSpec& spec)
{
    SF_VIRTUAL_IO io{outLength, outSeek, outRead, outWrite, outTell};
    MemoryOut out;
    SF_INFO info{};
    info.samplerate = spec.sampleRate;
    info.channels = spec.channels;
    info.format = formatCode(spec.format);
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &out);
    // With a null handle sf_strerror reports why the open failed.
    if (!file)
        throw std::runtime_error(std::string("makeSound: ") + sf_strerror(nullptr));
    // libvorbis fails on very large single writes: hand the frames over in blocks.
    const int block = 4096;
    std::vector<short> samples(static_cast<size_t>(block * spec.channels));
    // 8000 frames go as blocks of 4096 and 3904; a short last block fills only the front of
    // samples.
    for (int first = 0; first < spec.frames; first += block) {
        int count = std::min(block, spec.frames - first);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < spec.channels; ++c)
                samples[static_cast<size_t>(i * spec.channels + c)] = soundSample(first + i, c);
        if (sf_writef_short(file, samples.data(), count) != count) {
            // The reason is read while the handle is still open, before sf_close releases it.
            std::string reason = sf_strerror(file);
            sf_close(file);
            throw std::runtime_error("makeSound: " + reason);
        }
    }
    sf_close(file);
    return out.bytes;
}

} // namespace zolvane::test
