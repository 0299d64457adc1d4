// JPEG through libjpeg. Its error hooks leave with longjmp into plain functions that hold no
// C++ objects; the C++ side releases everything and throws.
#include "am_imagecodec.h"

#include "am_image.h"
#include "zlv_system.h"

#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace zolvane::am {

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Every message the library shows ends the decode: fatal errors and the first warning
// (corrupt data, premature end of the file) alike.
void outputMessageHook(j_common_ptr cinfo)
{
    // The error manager is the first member of JpegError, so the library's err pointer leads to
    // the whole struct, jump buffer included.
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    // Returns through the setjmp in readHeader or readPixels, whichever is running, with the
    // formatted text left in message for fail.
    std::longjmp(error->jump, 1);
}

void errorExitHook(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
}

// The whole file is one buffer; there is never more data to fetch.
void initSource(j_decompress_ptr)
{
}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    // The data is used up. This warning is the library's first, and it reaches outputMessageHook,
    // so truncated input ends the decode rather than being padded.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    return FALSE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* source = cinfo->src;
    if (count <= 0)
        return;
    size_t skip = static_cast<size_t>(count);
    // Clamped to what is left. Skipping 10 with 4 bytes remaining consumes 4; the next read then
    // calls fillInputBuffer.
    if (skip > source->bytes_in_buffer)
        skip = source->bytes_in_buffer;
    source->next_input_byte += skip;
    source->bytes_in_buffer -= skip;
}

void termSource(j_decompress_ptr)
{
}

struct JpegState {
    jpeg_decompress_struct cinfo;
    JpegError error;
    jpeg_source_mgr source;
    bool created;
};

bool readHeader(JpegState* state, const unsigned char* data, size_t size)
{
    // The jump buffer is only valid while this function runs; readPixels arms it again for its own
    // calls.
    if (setjmp(state->error.jump))
        return false;
    jpeg_create_decompress(&state->cinfo);
    // Set only once creation finished, so the guard never destroys a struct that was never
    // created.
    state->created = true;
    state->source.next_input_byte = data;
    state->source.bytes_in_buffer = size;
    state->source.init_source = initSource;
    state->source.fill_input_buffer = fillInputBuffer;
    state->source.skip_input_data = skipInputData;
    state->source.resync_to_restart = jpeg_resync_to_restart;
    state->source.term_source = termSource;
    state->cinfo.src = &state->source;
    jpeg_read_header(&state->cinfo, TRUE);
    return true;
}

// Decodes straight into BGRA rows (the library adds the opaque alpha).
bool readPixels(JpegState* state, unsigned char* out)
{
    if (setjmp(state->error.jump))
        return false;
    state->cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&state->cinfo);
    // The rows were sized for the header's dimensions.
    if (state->cinfo.output_components != 4 || state->cinfo.output_width != state->cinfo.image_width ||
        state->cinfo.output_height != state->cinfo.image_height)
        ERREXIT(&state->cinfo, JERR_CONVERSION_NOTIMPL);
    // Four bytes per pixel. A 640-wide image gives 2560-byte rows, and row y starts at y × 2560.
    size_t rowBytes = size_t(state->cinfo.output_width) * 4;
    while (state->cinfo.output_scanline < state->cinfo.output_height) {
        JSAMPROW row = out + size_t(state->cinfo.output_scanline) * rowBytes;
        // One scanline per call, each written straight into its own row of out.
        jpeg_read_scanlines(&state->cinfo, &row, 1);
    }
    jpeg_finish_decompress(&state->cinfo);
    return true;
}

// Declared after state in decode, so it is destroyed first and the struct is destroyed while its
// memory still exists.
struct DecompressorGuard {
    JpegState* state;
    ~DecompressorGuard()
    {
        if (state->created)
            jpeg_destroy_decompress(&state->cinfo);
    }
};

[[noreturn]] void fail(const char* message)
{
    throw zolvane::Exception("Internal jpeglib error; %s", message);
}

} // namespace

void ImageCodecJPEG::decode(const unsigned char* data, int size, ImageObject* target)
{
    auto state = std::make_unique<JpegState>();
    // Zeroing leaves created false and every library pointer null before any library call.
    std::memset(state.get(), 0, sizeof(JpegState));
    state->cinfo.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = errorExitHook;
    state->error.manager.output_message = outputMessageHook;
    DecompressorGuard guard{state.get()};

    static const unsigned char kNoData = 0;
    // Null or empty input becomes a zero-length buffer. The header read then hits fillInputBuffer
    // and fails with the library's message.
    if (!readHeader(state.get(), data ? data : &kNoData, data && size > 0 ? size_t(size) : 0))
        fail(state->error.message);

    uint64_t width = state->cinfo.image_width;
    uint64_t height = state->cinfo.image_height;
    // Computed in 64 bits so the product cannot wrap before the check. The allocation below uses
    // the same width × height × 4.
    if (width * height > kMaxImagePixels) {
        char message[JMSG_LENGTH_MAX];
        std::snprintf(message, sizeof message, "Image of %u x %u pixels is too large", static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        fail(message);
    }
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[size_t(width * height * 4)]);
    if (!out)
        fail("Insufficient memory");

    if (!readPixels(state.get(), out.get()))
        fail(state->error.message);

    // The buffer's ownership moves to the target only after a complete decode.
    target->setData(static_cast<int32_t>(state->cinfo.output_width), static_cast<int32_t>(state->cinfo.output_height),
                    out.release());
}

} // namespace zolvane::am
