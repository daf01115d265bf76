// ".midiCcMap" files: the reader, and the load into the running instrument with its lookup
// rebuilt, followed by controller messages through the audio path.
#include "FuzzSupport.h"
#include "midi/CcMapTree.h"

// Seeds: an empty map with every group, as the instrument writes it.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    if (fuzz::seedFolder() == juce::File())
        return 0;
    juce::ValueTree map (CcMapTree::mapType);
    CcMapTree::ensureGroupChildren (map);
    auto file = fuzz::seedFolder().getChildFile ("written" + CcMapTree::fileExtension);
    CcMapTree::writeFile (map, file);
    fuzz::writeSeed ("groups", -1, file);
    file.deleteFile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::writeInput (data, size, CcMapTree::fileExtension);
    auto map = CcMapTree::readFile (file);
    if (map.isValid())
        CcMapTree::ensureGroupChildren (map);

    auto& instrument = fuzz::processor();
    instrument.midiManager.loadCcMapFile (file, true);
    fuzz::pumpMessages();

    juce::AudioBuffer<float> buffer (instrument.getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;
    for (int cc = 0; cc < 128; ++cc)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + cc % 16, cc, (cc * 37) & 127), cc);
    instrument.processBlock (buffer, midi);
    return 0;
}
