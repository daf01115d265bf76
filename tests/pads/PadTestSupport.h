// Shared rig of the pad-state tests: a prepared processor, a temporary folder of generated
// samples, synchronous layer loading from decoded sounds, and waits for background loads.
#pragma once

#include <cmath>
#include <functional>
#include "support/ProcessorFixture.h"
#include "files/SoundsLoadingDataBase.h"

// The largest jump between neighbouring samples of a channel, continuing from `previous`.
inline float largestStep (const juce::AudioBuffer<float>& buffer, int channel, float& previous)
{
    float step = 0.0f;
    auto* data = buffer.getReadPointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        step = juce::jmax (step, std::abs (data[i] - previous));
        previous = data[i];
    }
    return step;
}

class PadRig : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("rimbalto-pad-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        audioStopped();
    }

    void TearDown() override
    {
        ProcessorFixture::TearDown();
        folder.deleteRecursively();
    }

    PadController& pad (int i) { return *processor->padsManager.pads[(size_t) i]; }

    // Tells the pads that no audio runs (as the settings' tick would after blocks stopped).
    void audioStopped()
    {
        processor->settings.audioBlockSeen.store (false);
        processor->settings.audioWasRunning.store (0);
    }

    // A mono sine sample of exact whole cycles (it starts and ends at zero).
    juce::File sample (const juce::String& name, double frequency = 100.0, int numSamples = 4800, double rate = 48000.0)
    {
        return writeTestWav (folder.getChildFile (name), { makeSine (frequency, rate, numSamples) }, rate, 24);
    }

    // Waits (pumping messages) until the condition holds or the time is up.
    static bool waitFor (std::function<bool()> condition, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pumpMessages (5);
        }
        return true;
    }

    // Drops files on a pad and waits until the load is applied.
    void dropFiles (int padIndex, const juce::Array<juce::File>& files)
    {
        audioStopped();
        pad (padIndex).addLayersFromFiles (files);
        ASSERT_TRUE (waitFor ([&] { return pad (padIndex).getLoadStage() == 0 && ! pad (padIndex).busy; }));
    }

    // A "Pad" tree with one "Layer" child per file, each tied to a decoded sound in `sounds`.
    juce::ValueTree padTreeWithLayers (const juce::Array<juce::File>& files,
                                       std::vector<std::unique_ptr<LoadedSound>>& sounds)
    {
        juce::ValueTree tree (StateIds::Pad);
        for (auto& file : files)
        {
            juce::ValueTree layer (StateIds::Layer);
            layer.setProperty (StateIds::SampleFileAbsolute, file.getFullPathName(), nullptr);
            layer.setProperty (StateIds::sampleLoadIndex, (int) sounds.size(), nullptr);
            sounds.push_back (LoadedSound::decodeFile (processor->formatManager, file));
            layer.setProperty (StateIds::Checksum, sounds.back()->checksum, nullptr);
            tree.appendChild (layer, nullptr);
        }
        return tree;
    }

    // Gives a pad n layers at once (synchronously).
    void giveLayers (int padIndex, int n)
    {
        juce::Array<juce::File> files;
        for (int i = 0; i < n; ++i)
            files.add (sample ("layer" + juce::String (i) + ".wav", 100.0 * (i + 1)));
        std::vector<std::unique_ptr<LoadedSound>> sounds;
        auto tree = padTreeWithLayers (files, sounds);
        audioStopped();
        ASSERT_TRUE (pad (padIndex).applyLoadedPadTree (tree, false, sounds));
        ASSERT_EQ (pad (padIndex).getNumLayers(), n);
        // New layers may still be reading their waveforms: the pad is busy until they are done.
        ASSERT_TRUE (waitFor ([&] { return ! pad (padIndex).isBusy (false); }));
    }

    juce::File folder;
};
