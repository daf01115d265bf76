// With RIMBALTO_HOST_MIDI_REPORT naming a folder, each instance writes there, as it goes, how
// many MIDI events the host passed it in offline blocks: what the DAW session tests read to tell
// a host that fed an export no notes from an instrument that played none.
#include <cstdlib>
#include "support/ProcessorFixture.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

TEST (HostMidiTally, EachInstanceWritesTheMidiEventsOfItsOfflineBlocks)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("rimbalto-midi-report-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory());
    ::setenv ("RIMBALTO_HOST_MIDI_REPORT", folder.getFullPathName().toRawUTF8(), 1);

    // Blocks of two instances alive together: (offline, events) each.
    struct Block { bool offline; int events; };
    const std::vector<Block> runs[] = { { { false, 2 }, { true, 3 }, { true, 0 }, { true, 4 } },
                                        { { false, 5 }, { true, 1 } } };

    std::unique_ptr<juce::AudioProcessor> instances[2];
    for (auto& instance : instances)
    {
        instance.reset (createPluginFilter());
        instance->prepareToPlay (48000.0, 256);
    }
    juce::StringArray expected;
    for (int i = 0; i < 2; ++i)
    {
        juce::AudioBuffer<float> buffer (instances[i]->getTotalNumOutputChannels(), 256);
        int offlineEvents = 0;
        for (const auto& block : runs[i])
        {
            juce::MidiBuffer midi;
            for (int e = 0; e < block.events; ++e)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + e, (juce::uint8) 100), e);
            instances[i]->setNonRealtime (block.offline);
            buffer.clear();
            instances[i]->processBlock (buffer, midi);
            offlineEvents += block.offline ? block.events : 0;
        }
        expected.add ("offline-midi-events " + juce::String (offlineEvents));
    }
    for (auto& instance : instances)
        instance.reset();

    juce::StringArray written;
    for (const auto& report : folder.findChildFiles (juce::File::findFiles, false, "instance*.txt"))
        written.add (report.loadFileAsString().trim());
    written.sort (false);
    expected.sort (false);
    EXPECT_EQ (written, expected);

    ::unsetenv ("RIMBALTO_HOST_MIDI_REPORT");
    folder.deleteRecursively();
}
