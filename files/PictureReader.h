#pragma once

#include <juce_graphics/juce_graphics.h>

// Reads pictures that come from outside (skin knob images, the picture saved with a kit) and
// owns the rules for which ones it agrees to decode: PNG, JPEG and GIF (its first frame), at most
// maxSide pixels per side and maxFileBytes per file, the header checked before anything is
// decoded. GIF goes through stb_image's reader: JUCE's GIF decoder reads outside its buffers on
// every file. Where JUCE is built on the system's PNG and JPEG libraries (as on Linux
// distributions), its readers' error handlers return into the libraries instead of leaving them
// and a damaged picture crashes the process, so pictures are decoded here through the
// libraries' own safe paths. Stateless; any thread.
class PictureReader final
{
public:
    static constexpr int maxSide = 4096;
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    // The picture of a regular file within the limits, or an invalid image.
    static juce::Image readFile (const juce::File& file);

    // The picture the bytes hold, or an invalid image when they are not a PNG, JPEG or GIF
    // within the limits or do not decode.
    static juce::Image decode (const juce::MemoryBlock& bytes);

    // True when the bytes start like a PNG, JPEG or GIF whose declared size is within the limits.
    static bool headerIsSane (const juce::MemoryBlock& bytes);
};
