// Audio files decoded the way the sample loaders decode them. The first byte picks the file
// type (the formats are chosen by extension), the rest is the file.
#include "FuzzSupport.h"
#include "files/LoadedSound.h"
#include "files/SampleFormats.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3" };
    const auto file = fuzz::writeInput (data + 1, size - 1, extensions[data[0] % 5]);

    fuzz::initialise();
    static auto* formats = []
    {
        auto* manager = new juce::AudioFormatManager();
        SampleFormats::registerAll (*manager);
        return manager;
    }();

    if (auto sound = LoadedSound::decodeFile (*formats, file, {}, true, false))
    {
        if (sound->audio == nullptr || sound->audio->getNumSamples() != sound->lengthInSamples)
            abort();
        LoadedSound::bufferPeak (*sound->audio);
    }
    // A range inside the file, as the slicer asks for.
    if (auto part = LoadedSound::decodeFile (*formats, file, { 10, 1000 }, false, false))
        if (part->audio != nullptr && part->lengthInSamples > 0 && part->audio->getNumSamples() != part->lengthInSamples)
            abort();
    return 0;
}
