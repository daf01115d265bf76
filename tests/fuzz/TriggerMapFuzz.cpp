// ".triggermap" files: the reader, then every lookup a loaded map gets.
#include "FuzzSupport.h"
#include "midi/TriggerMaps.h"

// Seeds: the built-in maps as the instrument writes them.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    if (fuzz::seedFolder() == juce::File())
        return 0;
    auto file = fuzz::seedFolder().getChildFile ("written" + TriggerMaps::fileExtension);
    TriggerMaps::writeFile (TriggerMaps::createBuiltInMap (TriggerMaps::generalMidiName, 35), file);
    fuzz::writeSeed ("gm", -1, file);
    file.deleteFile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::writeInput (data, size, TriggerMaps::fileExtension);
    auto map = TriggerMaps::readFile (file);
    if (map.isValid())
    {
        if (! TriggerMaps::isValidMap (map))
            abort();   // the reader promises only valid maps
        // A pad may be left without a note (the map repeats another pad's ID), never with a
        // note outside MIDI's range.
        for (int pad = 0; pad < TriggerMaps::numPads; ++pad)
        {
            const int note = TriggerMaps::getNoteForPad (map, pad);
            if (note != -1 && ! juce::isPositiveAndBelow (note, 128))
                abort();
        }
    }
    return 0;
}
