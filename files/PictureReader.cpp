#include "PictureReader.h"
#include "KitFileReader.h"

#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

#if ! JUCE_INCLUDE_PNGLIB_CODE
 #include <png.h>
#endif
#if ! JUCE_INCLUDE_JPEGLIB_CODE
 #include <jpeglib.h>
#endif

// GIF pictures go through stb_image's GIF reader (bounds-checked, its size limit set to ours)
// rather than JUCE's, which reads outside its buffers.
#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wall"
 #pragma GCC diagnostic ignored "-Wextra"
 #pragma GCC diagnostic ignored "-Wconversion"
 #pragma GCC diagnostic ignored "-Wsign-conversion"
 #pragma GCC diagnostic ignored "-Wshadow"
 #pragma GCC diagnostic ignored "-Wcast-align"
 #pragma GCC diagnostic ignored "-Wold-style-cast"
 #pragma GCC diagnostic ignored "-Wuseless-cast"
 #pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
 #pragma GCC diagnostic ignored "-Wunused-function"
 #pragma GCC diagnostic ignored "-Wdouble-promotion"
 #pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#include <stb/stb_image.h>
#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

namespace
{
//==============================================================================
// Picture sizes read from the headers, the way the picture readers will see them, so that a file
// claiming an enormous picture is refused before the reader allocates it.
juce::uint32 bigEndian32 (const juce::uint8* p)    { return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3]; }
int bigEndian16 (const juce::uint8* p)             { return (p[0] << 8) | p[1]; }

bool sideIsSane (juce::int64 side)                 { return side >= 1 && side <= PictureReader::maxSide; }

bool pngHeaderIsSane (const juce::uint8* data, size_t size)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    // The first chunk must be the header: length 13, type "IHDR", then width and height.
    return size >= 24 && std::memcmp (data, signature, sizeof (signature)) == 0
        && bigEndian32 (data + 8) == 13 && std::memcmp (data + 12, "IHDR", 4) == 0
        && sideIsSane (bigEndian32 (data + 16)) && sideIsSane (bigEndian32 (data + 20));
}

bool jpegHeaderIsSane (const juce::uint8* data, size_t size)
{
    // Walks the marker segments up to the first frame header (any SOFn) and checks its size.
    size_t pos = 2;

    while (pos + 4 <= size)
    {
        if (data[pos] != 0xff)
            return false;

        const auto marker = data[pos + 1];

        if (marker == 0xff)              // fill byte
        {
            ++pos;
            continue;
        }

        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))   // markers without a segment
        {
            pos += 2;
            continue;
        }

        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda)     // no frame before the data
            return false;

        const auto length = (size_t) bigEndian16 (data + pos + 2);

        if (length < 2)
            return false;

        const bool isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

        if (isFrame)
            return length >= 8 && pos + 9 <= size
                && sideIsSane (bigEndian16 (data + pos + 5)) && sideIsSane (bigEndian16 (data + pos + 7));

        pos += 2 + length;
    }

    return false;
}

bool isGif (const juce::uint8* data, size_t size)
{
    return size >= 6 && (std::memcmp (data, "GIF87a", 6) == 0 || std::memcmp (data, "GIF89a", 6) == 0);
}

// Which reader will take the bytes and whether the picture they describe is one the instrument
// agrees to decode.
bool headerIsSaneImpl (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();

    // The logical screen: little-endian width and height after the signature.
    if (isGif (data, size))
        return size >= 10 && sideIsSane (data[6] | (data[7] << 8)) && sideIsSane (data[8] | (data[9] << 8));

    if (size >= 4 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return pngHeaderIsSane (data, size);

    if (size >= 24 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        return jpegHeaderIsSane (data, size);

    return false;
}

//==============================================================================
#if ! JUCE_INCLUDE_PNGLIB_CODE
// libpng's simplified reader handles its errors itself and returns 0.
juce::Image decodePng (const juce::MemoryBlock& bytes)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&png, bytes.getData(), bytes.getSize()) == 0)
        return {};

    if (! sideIsSane (png.width) || ! sideIsSane (png.height))
    {
        png_image_free (&png);
        return {};
    }

    png.format = PNG_FORMAT_BGRA;
    std::vector<juce::uint8> pixels (PNG_IMAGE_SIZE (png));

    if (png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) == 0)
        return {};

    const auto width = (int) png.width, height = (int) png.height;
    juce::Image image (juce::Image::ARGB, width, height, false);
    juce::Image::BitmapData destination (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* source = pixels.data() + (size_t) y * (size_t) width * 4;
        for (int x = 0; x < width; ++x, source += 4)
            destination.setPixelColour (x, y, juce::Colour (source[2], source[1], source[0], source[3]));
    }

    return image;
}
#endif

#if ! JUCE_INCLUDE_JPEGLIB_CODE
// libjpeg reports errors through error_exit, which must not return: it jumps back here. The
// functions that set the jump point hold only plain C data, so the jump skips no destructor.
struct JpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jumpBuffer;
};

struct JpegProgress
{
    jpeg_progress_mgr base;
    JpegErrorManager* errors;
};

// Pictures of more scans than this are refused: each scan of a progressive picture can cost a
// pass over the whole picture.
constexpr int maxJpegScans = 64;

void jpegErrorExit (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrorManager*> (info->err)->jumpBuffer, 1);
}

void jpegEmitMessage (j_common_ptr, int) {}
void jpegOutputMessage (j_common_ptr) {}

void jpegProgressMonitor (j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > maxJpegScans)
        std::longjmp (reinterpret_cast<JpegProgress*> (info->progress)->errors->jumpBuffer, 1);
}

// Reads the header and starts decoding; the output size and colour layout are then set.
bool startJpeg (jpeg_decompress_struct& info, JpegErrorManager& errors, JpegProgress& progress,
                const juce::MemoryBlock& bytes)
{
    if (setjmp (errors.jumpBuffer) != 0)
        return false;

    jpeg_create_decompress (&info);
    info.progress = &progress.base;
    jpeg_mem_src (&info, static_cast<const unsigned char*> (bytes.getData()), (unsigned long) bytes.getSize());

    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
        return false;

    info.out_color_space = JCS_RGB;
    return jpeg_start_decompress (&info) != 0 && info.output_components == 3;
}

bool readJpegRows (jpeg_decompress_struct& info, JpegErrorManager& errors, juce::uint8* pixels)
{
    if (setjmp (errors.jumpBuffer) != 0)
        return false;

    const auto stride = (size_t) info.output_width * 3;

    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels + (size_t) info.output_scanline * stride;
        if (jpeg_read_scanlines (&info, &row, 1) != 1)
            return false;
    }

    jpeg_finish_decompress (&info);
    return true;
}

juce::Image decodeJpeg (const juce::MemoryBlock& bytes)
{
    jpeg_decompress_struct info {};
    JpegErrorManager errors {};
    JpegProgress progress {};
    info.err = jpeg_std_error (&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegEmitMessage;
    errors.base.output_message = jpegOutputMessage;
    progress.base.progress_monitor = jpegProgressMonitor;
    progress.errors = &errors;

    juce::Image image;

    if (startJpeg (info, errors, progress, bytes) && sideIsSane (info.output_width) && sideIsSane (info.output_height))
    {
        const auto width = (int) info.output_width, height = (int) info.output_height;
        std::vector<juce::uint8> pixels ((size_t) width * (size_t) height * 3);

        if (readJpegRows (info, errors, pixels.data()))
        {
            image = juce::Image (juce::Image::RGB, width, height, false);
            juce::Image::BitmapData destination (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < height; ++y)
            {
                const auto* source = pixels.data() + (size_t) y * (size_t) width * 3;
                for (int x = 0; x < width; ++x, source += 3)
                    destination.setPixelColour (x, y, juce::Colour (source[0], source[1], source[2]));
            }
        }
    }

    jpeg_destroy_decompress (&info);
    return image;
}
#endif

// The first frame of a GIF, transparency kept.
juce::Image decodeGif (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() > (size_t) std::numeric_limits<int>::max())
        return {};

    int width = 0, height = 0, channels = 0;
    auto* pixels = stbi_load_from_memory (static_cast<const stbi_uc*> (bytes.getData()), (int) bytes.getSize(),
                                          &width, &height, &channels, 4);
    if (pixels == nullptr)
        return {};

    juce::Image image;

    if (sideIsSane (width) && sideIsSane (height))
    {
        image = juce::Image (juce::Image::ARGB, width, height, false);
        juce::Image::BitmapData destination (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            const auto* source = pixels + (size_t) y * (size_t) width * 4;
            for (int x = 0; x < width; ++x, source += 4)
                destination.setPixelColour (x, y, juce::Colour (source[0], source[1], source[2], source[3]));
        }
    }

    stbi_image_free (pixels);
    return image;
}

// Decodes a picture whose header was accepted.
juce::Image decodeImage (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    if (isGif (data, bytes.getSize()))
        return decodeGif (bytes);

    const bool isPng = bytes.getSize() >= 4 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';

   #if ! JUCE_INCLUDE_PNGLIB_CODE
    if (isPng)
        return decodePng (bytes);
   #endif
   #if ! JUCE_INCLUDE_JPEGLIB_CODE
    if (! isPng)
        return decodeJpeg (bytes);
   #endif

    juce::ignoreUnused (isPng);
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

} // namespace

bool PictureReader::headerIsSane (const juce::MemoryBlock& bytes)
{
    return headerIsSaneImpl (bytes);
}

juce::Image PictureReader::decode (const juce::MemoryBlock& bytes)
{
    if (! headerIsSane (bytes))
        return {};

    auto image = decodeImage (bytes);

    if (! image.isValid() || ! sideIsSane (image.getWidth()) || ! sideIsSane (image.getHeight()))
        return {};

    return image;
}

juce::Image PictureReader::readFile (const juce::File& file)
{
    if (! KitFileReader::isRegularFile (file) || file.getSize() > maxFileBytes)
        return {};

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    juce::MemoryBlock bytes;

    // Reading stops at the limit even if the file grew after the size check.
    if (stream.readIntoMemoryBlock (bytes, maxFileBytes + 1) > (size_t) maxFileBytes)
        return {};

    return decode (bytes);
}
