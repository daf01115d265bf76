#include "files/ImageResampler.h"

#include <cstring>

#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wall"
 #pragma GCC diagnostic ignored "-Wextra"
 #pragma GCC diagnostic ignored "-Wsign-conversion"
 #pragma GCC diagnostic ignored "-Wconversion"
 #pragma GCC diagnostic ignored "-Wshadow"
 #pragma GCC diagnostic ignored "-Wcast-align"
 #pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
 #pragma GCC diagnostic ignored "-Wunused-function"
 #pragma GCC diagnostic ignored "-Wdouble-promotion"
 #pragma GCC diagnostic ignored "-Wold-style-cast"
 #pragma GCC diagnostic ignored "-Wuseless-cast"
 #pragma GCC diagnostic ignored "-Wsign-compare"
 #pragma GCC diagnostic ignored "-Wunreachable-code"
#endif
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIRDEF static
#include <stb/stb_image_resize.h>
#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

namespace
{
int channelsOf (juce::Image::PixelFormat format)
{
    switch (format)
    {
        case juce::Image::ARGB:           return 4;
        case juce::Image::RGB:            return 3;
        case juce::Image::SingleChannel:  return 1;
        case juce::Image::UnknownFormat:
        default:                          return 0;
    }
}

// Where the alpha byte of an ARGB pixel sits in memory.
int alphaByteIndex()
{
    const juce::PixelARGB probe (0xff, 0, 0, 0);
    const auto* bytes = reinterpret_cast<const juce::uint8*> (&probe);
    for (int i = 0; i < 4; ++i)
        if (bytes[i] == 0xff)
            return i;
    return 3;
}
} // namespace

juce::Image ImageResampler (const juce::Image& source, int newWidth, int newHeight)
{
    const auto channels = source.isValid() ? channelsOf (source.getFormat()) : 0;

    if (channels == 0 || newWidth <= 0 || newHeight <= 0)
        return {};

    juce::Image result (source.getFormat(), newWidth, newHeight, true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::readWrite);

    // The filter reads whole pixels of `channels` bytes; JUCE's bitmaps are packed that way
    // except for the line stride, which the resizer takes as it is.
    if (in.pixelStride != channels || out.pixelStride != channels)
        return {};

    // ARGB pixels are premultiplied: filtering them as they are is the alpha-correct average,
    // so no channel is weighted by alpha (and alpha is filtered like the others).
    const auto alpha = channels == 4 ? alphaByteIndex() : STBIR_ALPHA_CHANNEL_NONE;
    const auto flags = channels == 4 ? STBIR_FLAG_ALPHA_PREMULTIPLIED : 0;

    const auto ok = stbir_resize_uint8_generic (in.data, source.getWidth(), source.getHeight(), in.lineStride,
                                                out.data, newWidth, newHeight, out.lineStride,
                                                channels, alpha, flags, STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL,
                                                STBIR_COLORSPACE_LINEAR, nullptr);
    if (ok == 0)
        return {};

    if (channels == 4)
    {
        // The filter's small negative lobes can leave a colour above its alpha, which is no
        // premultiplied pixel: clamp it back.
        const auto a = alpha;
        for (int y = 0; y < newHeight; ++y)
        {
            auto* pixel = out.getLinePointer (y);
            for (int x = 0; x < newWidth; ++x, pixel += 4)
                for (int c = 0; c < 4; ++c)
                    if (c != a && pixel[c] > pixel[a])
                        pixel[c] = pixel[a];
        }
    }

    return result;
}
