// Kits of other generations and instruments: first-generation kits, kit files and beats,
// Poise ".dkt", Geist ".geistkit" and SFZ. The first byte picks the importer, the rest is the
// file.
#include "FuzzSupport.h"
#include "files/KitImporter.h"
#include "files/SampleFormats.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* extensions[] = { ".pulsekit", ".pulsek", ".pulsekb", ".dkt", ".geistkit", ".sfz" };
    const int kind = data[0] % 6;
    const auto file = fuzz::writeInput (data + 1, size - 1, extensions[kind]);

    fuzz::initialise();
    static auto* formats = []
    {
        auto* manager = new juce::AudioFormatManager();
        SampleFormats::registerAll (*manager);
        return manager;
    }();

    KitImportOptions options;
    options.sfzGroupAsLayers = (data[0] & 0x80) != 0;
    KitImporter::importFile (kind, file, *formats, options);
    return 0;
}
