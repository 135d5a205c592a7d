#include "render/image_decoder.h"

#include <climits>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "framework/file_handle.h"

// Both libraries report errors by calling a function that must not return;
// ours jump back to the decoding function with longjmp. The functions that
// hold the jump buffers (ReadPng, ReadJpeg) and the callbacks that libpng and
// libjpeg call keep no objects with destructors, and every piece of state they
// change lives in a context owned by the caller, so nothing is skipped or
// left in a register by the jump. The caller releases the libraries'
// structures and closes the file whatever happened.

uint32_t PowerOfTwoAtLeast(uint32_t n)
{
    uint32_t side = 1;
    while (side < n && side < 0x80000000u)
        side <<= 1;
    return side;
}

namespace {

// Makes the square buffer of an image, zeroed; false (image left empty) when
// the memory cannot be had.
bool AllocatePixels(TDecodedImage& image, uint32_t width, uint32_t height)
{
    const uint32_t side = PowerOfTwoAtLeast(width > height ? width : height);
    try {
        image.pixels.assign(static_cast<size_t>(side) * side, 0u);
    } catch (const std::bad_alloc&) {
        image.Clear();
        return false;
    }
    image.width = width;
    image.height = height;
    image.side = side;
    return true;
}

// The target of the decoders that fill a TDecodedImage: its square buffer.
TPixelTarget SquareBuffer(TDecodedImage& image)
{
    return [&image](const TImageHeader& header, size_t& pitch) -> uint32_t* {
        if (!AllocatePixels(image, header.width, header.height))
            return nullptr;
        image.hasAlpha = header.hasAlpha;
        pitch = image.side;
        return image.pixels.data();
    };
}

// The target's memory for an image, or null when it refuses the image, gives
// a pitch below the width or fails.
uint32_t* AskTarget(const TPixelTarget& target, const TImageHeader& header, size_t& pitch)
{
    pitch = 0;
    uint32_t* pixels = nullptr;
    try {
        pixels = target(header, pitch);
    } catch (...) {
        return nullptr;
    }
    return pitch >= header.width ? pixels : nullptr;
}

// --- PNG ---------------------------------------------------------------------

struct PngContext {
    TFileHandle* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    const TPixelTarget* target = nullptr;
    uint32_t maxSide = 0;
    std::vector<png_bytep> rows;
    bool outOfMemory = false;
};

[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (length > static_cast<png_size_t>(INT_MAX) ||
        FileRead(context->file, data, static_cast<int>(length)) != static_cast<int>(length))
        png_error(png, "Read Error");
}

bool ReadPng(PngContext* const context)
{
    png_structp png = context->png;
    png_infop info = context->info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, context, PngRead);
    png_set_sig_bytes(png, 8);
    // libpng itself refuses larger images while reading the header.
    png_set_user_limits(png, context->maxSide, context->maxSide);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || width > context->maxSide || height > context->maxSide)
        return false;

    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTransparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparencyChunk)
        png_set_tRNS_to_alpha(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    // A transparency chunk gives a palette, grey or RGB image an alpha channel.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparencyChunk;
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, 2.2, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (png_get_channels(png, info) != 4 || png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return false;
    try {
        context->rows.resize(height);
    } catch (const std::bad_alloc&) {
        context->outOfMemory = true;
        return false;
    }
    size_t pitch = 0;
    uint32_t* const pixels = AskTarget(*context->target, TImageHeader{width, height, hasAlpha}, pitch);
    if (pixels == nullptr) {
        context->outOfMemory = true;
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        context->rows[y] = reinterpret_cast<png_bytep>(pixels + static_cast<size_t>(y) * pitch);
    png_read_image(png, context->rows.data());
    png_read_end(png, nullptr);
    return true;
}

// --- JPEG --------------------------------------------------------------------

// More scans than any encoder writes; a file with more is refused rather than
// decoded for a long time.
constexpr int kMaxJpegScans = 500;
constexpr size_t kJpegBufferSize = 4096;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct JpegSource {
    jpeg_source_mgr pub;
    TFileHandle* file;
    bool started;
    bool ended;  // the data ran out and an end marker was made up
    JOCTET buffer[kJpegBufferSize];
};

struct JpegContext {
    jpeg_decompress_struct info;
    JpegErrorManager error;
    JpegSource source;
    jpeg_progress_mgr progress;
    const TPixelTarget* target;
    uint32_t maxSide;
    bool created;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr) {}

boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    int count = FileRead(source->file, source->buffer, static_cast<int>(kJpegBufferSize));
    if (count <= 0) {
        if (!source->started)
            ERREXIT(info, JERR_INPUT_EMPTY);
        // As libjpeg's own sources do: an end marker lets the library finish
        // its current step; the decoder then refuses the image.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
        source->ended = true;
    }
    source->started = true;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<size_t>(count);
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        JpegFillInputBuffer(info);
        if (source->ended)
            return;
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

void JpegProgress(j_common_ptr common)
{
    if (common->is_decompressor) {
        auto* info = reinterpret_cast<j_decompress_ptr>(common);
        if (info->input_scan_number > kMaxJpegScans)
            ERREXIT(common, JERR_NOT_COMPILED);
    }
}

bool ReadJpeg(JpegContext* const context)
{
    if (setjmp(context->error.jump))
        return false;

    jpeg_decompress_struct* info = &context->info;
    jpeg_create_decompress(info);
    context->created = true;
    info->mem->max_memory_to_use = 0x1000000;
    info->src = &context->source.pub;
    info->progress = &context->progress;

    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info->image_width == 0 || info->image_height == 0 || info->image_width > context->maxSide ||
        info->image_height > context->maxSide)
        return false;
    info->out_color_space = JCS_EXT_BGRA;
    info->scale_num = 1;
    info->scale_denom = 1;
    jpeg_start_decompress(info);
    if (info->output_components != 4 || info->output_width != info->image_width ||
        info->output_height != info->image_height)
        return false;

    size_t pitch = 0;
    uint32_t* const pixels = AskTarget(*context->target, TImageHeader{info->output_width, info->output_height, false},
                                       pitch);
    if (pixels == nullptr)
        return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + info->output_scanline * pitch);
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
    }
    if (context->source.ended)
        return false;  // truncated: the last rows were made up
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

bool DecodePng(const TSharedString& name, TDecodedImage& image, uint32_t maxSide)
{
    image.Clear();
    const bool ok = DecodePngTo(name, SquareBuffer(image), maxSide);
    if (!ok)
        image.Clear();
    else
        image.channels = 4;
    return ok;
}

bool DecodeJpeg(const TSharedString& name, TDecodedImage& image, uint32_t maxSide)
{
    image.Clear();
    const bool ok = DecodeJpegTo(name, SquareBuffer(image), maxSide);
    if (!ok)
        image.Clear();
    return ok;
}

bool DecodePngTo(const TSharedString& name, const TPixelTarget& target, uint32_t maxSide)
{
    TFileHandle* file = FileOpen(name.CStr(), 0);
    if (file == nullptr)
        return false;
    png_byte signature[8];
    if (FileRead(file, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        FileClose(file);
        return false;
    }

    PngContext context;
    context.file = file;
    context.target = &target;
    context.maxSide = maxSide;
    context.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (context.png != nullptr)
        context.info = png_create_info_struct(context.png);
    bool ok = false;
    if (context.info != nullptr)
        ok = ReadPng(&context);
    if (context.png != nullptr)
        png_destroy_read_struct(&context.png, context.info != nullptr ? &context.info : nullptr, nullptr);
    FileClose(file);
    return ok;
}

bool DecodeJpegTo(const TSharedString& name, const TPixelTarget& target, uint32_t maxSide)
{
    TFileHandle* file = FileOpen(name.CStr(), 0);
    if (file == nullptr)
        return false;

    auto context = std::make_unique<JpegContext>();
    context->info.err = jpeg_std_error(&context->error.pub);
    context->error.pub.error_exit = JpegErrorExit;
    context->error.pub.output_message = JpegOutputMessage;
    context->source.pub.init_source = JpegInitSource;
    context->source.pub.fill_input_buffer = JpegFillInputBuffer;
    context->source.pub.skip_input_data = JpegSkipInputData;
    context->source.pub.resync_to_restart = jpeg_resync_to_restart;
    context->source.pub.term_source = JpegTermSource;
    context->source.pub.next_input_byte = nullptr;
    context->source.pub.bytes_in_buffer = 0;
    context->source.file = file;
    context->source.started = false;
    context->source.ended = false;
    context->progress.progress_monitor = JpegProgress;
    context->target = &target;
    context->maxSide = maxSide;
    context->created = false;

    const bool ok = ReadJpeg(context.get());
    if (context->created)
        jpeg_destroy_decompress(&context->info);
    FileClose(file);
    return ok;
}
