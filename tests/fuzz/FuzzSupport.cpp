/*
 * Gives the fuzz targets one process-wide environment and the helpers that feed it. Set-up runs
 * once and points HOME at a temporary folder before JUCE and the instrument start, so that their
 * folder lookups land there. Inputs go through a scratch file, and the instrument keeps its state
 * from one input to the next. Seed writing does nothing unless a seed folder is named.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace fuzz
{
namespace
{
juce::File& scratchFolder()
{
    static juce::File folder;
    return folder;
}
} // namespace

void initialise()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // mkdtemp replaces the X's in place, so this must be a writable array.
    char homeTemplate[] = "/tmp/rimbalto-fuzz-home-XXXXXX";
    if (const char* home = mkdtemp (homeTemplate))
    {
        setenv ("HOME", home, 1);
        // These variables can name folders outside HOME and would bypass the redirection.
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DOCUMENTS_DIR");
        scratchFolder() = juce::File (home).getChildFile ("inputs");
        scratchFolder().createDirectory();
    }

    // Kept alive for the whole run; libFuzzer ends the process with exit().
    static juce::ScopedJuceInitialiser_GUI* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

RimbaltoAudioProcessor& processor()
{
    initialise();
    // Never deleted, so no destructor runs at exit.
    static RimbaltoAudioProcessor* instance = []
    {
        auto* created = new RimbaltoAudioProcessor();
        created->prepareToPlay (48000.0, 512);
        return created;
    }();
    return *instance;
}

// Each extension has one file, overwritten by the next call, so an input must be consumed before
// another is written.
juce::File writeInput (const std::uint8_t* data, std::size_t size, const juce::String& extension)
{
    initialise();
    auto file = scratchFolder().getChildFile ("input" + extension);
    file.replaceWithData (data, size);
    return file;
}

void playBlocks (int numBlocks)
{
    auto& instrument = processor();
    juce::AudioBuffer<float> buffer (instrument.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        buffer.clear();
        midi.clear();
        // Every eighth note: block 0 plays 36, 44 up to 92, block 1 starts at 37, and eight blocks
        // cover 36 to 99. The position stays inside the 512 samples.
        for (int note = 36 + b % 8; note < 100; note += 8)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), (note * 5) % 512);
        instrument.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    abort();   // a reader let a value through that breaks the audio
    }
}

juce::File seedFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("RIMBALTO_FUZZ_SEEDS", {});
    if (path.isEmpty())
        return {};
    juce::File folder (path);
    folder.createDirectory();
    return folder;
}

// A negative selector writes no leading byte, for targets that read the whole input as the file.
void writeSeed (const juce::String& name, int selector, const juce::MemoryBlock& bytes)
{
    const auto folder = seedFolder();
    if (folder == juce::File())
        return;
    juce::MemoryBlock seed;
    if (selector >= 0)
        seed.append (&selector, 1);   // little-endian: the low byte
    seed.append (bytes.getData(), bytes.getSize());
    folder.getChildFile ("seed-" + name).replaceWithData (seed.getData(), seed.getSize());
}

// A source that can't be read produces no seed.
void writeSeed (const juce::String& name, int selector, const juce::File& source)
{
    juce::MemoryBlock bytes;
    if (source.loadFileAsData (bytes))
        writeSeed (name, selector, bytes);
}

void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
} // namespace fuzz
