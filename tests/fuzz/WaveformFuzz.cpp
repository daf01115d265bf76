// Stored waveform pictures (the level cache's streams).
#include "FuzzSupport.h"
#include "slicer/Waveform.h"
#include "files/SampleFormats.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzz::initialise();
    // Both statics are built on the first input and kept for the whole run, so later inputs reuse
    // the registered formats and the cache.
    static auto* formats = []
    {
        auto* manager = new juce::AudioFormatManager();
        SampleFormats::registerAll (*manager);
        return manager;
    }();
    static auto* cache = new juce::AudioThumbnailCache (4);

    tavi::Waveform waveform (512, *formats, *cache);
    juce::MemoryInputStream input (data, size, false);
    if (waveform.loadFrom (input))
    {
        float low = 0.0f, high = 0.0f;
        // An accepted stream must also stand up to a level query over its full length and to being
        // written back.
        for (int ch = 0; ch < waveform.getNumChannels(); ++ch)
            waveform.getApproximateMinMax (0.0, waveform.getTotalLength(), ch, low, high);
        juce::MemoryOutputStream out;
        waveform.saveTo (out);
    }
    return 0;
}
