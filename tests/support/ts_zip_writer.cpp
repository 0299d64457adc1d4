/*
 * Builds a zip archive in memory: each entry's local header and data are appended to body, and a
 * central directory record pointing back at that header's offset is appended to directory; an end
 * record then follows body + directory. Entries are raw-deflated with zlib unless stored, and the
 * CRC and uncompressed size may be overridden. writeZip only writes those bytes to a TempDir file.
 */
#include "ts_zip_writer.h"

#include "ts_temp_dir.h"

#include <zlib.h>

#include <stdexcept>

namespace zolvane::test {

namespace {

// Writes the low 16 bits little-endian, as zip fields are laid out: 0x0403 becomes the bytes 03
// 04.
void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::string rawDeflate(const std::string& data)
{
    z_stream stream{};
    // Negative window bits give raw deflate data without a zlib header or checksum, which is what
    // method 8 stores.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("rawDeflate: deflateInit2 failed");
    // deflateBound sizes the buffer so that one Z_FINISH call is enough; the string is then cut to
    // total_out.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("rawDeflate: deflate failed");
    return out;
}

} // namespace

std::string makeZip(const std::vector<ZipEntry>& entries)
{
    std::string body;
    std::string directory;
    for (const ZipEntry& entry : entries) {
        std::string stored = entry.deflate ? rawDeflate(entry.data) : entry.data;
        // The true CRC is taken over the uncompressed data, even for deflated entries.
        uint32_t crc = entry.crc.value_or(static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()))));
        uint32_t size = entry.uncompressedSize.value_or(static_cast<uint32_t>(entry.data.size()));
        uint32_t method = entry.deflate ? 8 : 0;
        uint32_t offset = static_cast<uint32_t>(body.size());

        // These fields are shared by the local header and the central record, so an overridden crc
        // or size lands in both.
        std::string common;
        put16(common, 20); // version needed
        put16(common, 0);  // flags
        put16(common, method);
        put16(common, 0);    // time
        put16(common, 0x21); // date: 1980-01-01
        put32(common, crc);
        put32(common, static_cast<uint32_t>(stored.size()));
        put32(common, size);
        put16(common, static_cast<uint32_t>(entry.name.size()));
        put16(common, 0); // extra length

        put32(body, 0x04034b50);
        body += common + entry.name + stored;

        put32(directory, 0x02014b50);
        put16(directory, 20); // version made by
        directory += common;
        put16(directory, 0); // comment length
        put16(directory, 0); // disk number
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += entry.name;
    }
    std::string out = body + directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(directory.size()));
    // The directory starts right after body, so its offset is body's size.
    put32(out, static_cast<uint32_t>(body.size()));
    put16(out, 0);
    return out;
}

std::string writeZip(const TempDir& dir, const std::string& relative, const std::vector<ZipEntry>& entries)
{
    dir.write(relative, makeZip(entries));
    return dir.file(relative);
}

} // namespace zolvane::test
