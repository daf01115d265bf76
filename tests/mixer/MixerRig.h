// A mixer on a bare host processor: the instrument's real host-parameter layout (DataManager)
// and a configurable set of stereo output buses, so routing can be tested against layouts a
// host may hand us (16 buses, fewer buses, a mono bus, a block with fewer channels).
#pragma once

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/ParameterTreeHost.h"
#include "core/StateIds.h"
#include "mixer/MasterSendsManager.h"

class LayoutProcessor final : public ParameterTreeHost
{
public:
    explicit LayoutProcessor (int numStereoOutputs, int numMonoOutputsAtEnd = 0)
        : ParameterTreeHost (makeProperties (numStereoOutputs, numMonoOutputsAtEnd)) {}

    static BusesProperties makeProperties (int numStereo, int numMono)
    {
        BusesProperties properties;
        for (int i = 0; i < numStereo; ++i)
            properties = properties.withOutput ("Output " + juce::String (i + 1), juce::AudioChannelSet::stereo(), true);
        for (int i = 0; i < numMono; ++i)
            properties = properties.withOutput ("Mono " + juce::String (i + 1), juce::AudioChannelSet::mono(), true);
        return properties;
    }

    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    const juce::String getName() const override { return "Layout"; }
};

struct MixerRig
{
    explicit MixerRig (bool standalone = false, int numStereoOutputs = 16, int numMonoOutputs = 0,
                       double rate = 44100.0, int block = 512)
        : layout (numStereoOutputs, numMonoOutputs),
          data (layout, appState),
          mixer (layout, data.apvts, appState, standalone),
          sampleRate (rate),
          blockSize (block)
    {
        mixer.prepareToPlay (sampleRate, blockSize);
        output.setSize (layout.getTotalNumOutputChannels(), blockSize);
    }

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = data.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const juce::String& id)
    {
        return data.apvts.getRawParameterValue (id)->load();
    }

    // One block: the output cleared, the mixer's buffers cleared, then the caller's feed
    // (adding into bus buffers or sends), then the mixer.
    template <typename Feed>
    juce::AudioBuffer<float>& runBlock (Feed&& feed, juce::AudioPlayHead* playHead = nullptr, double tempo = 120.0)
    {
        output.clear();
        mixer.clearBuffers();
        feed();
        mixer.process (output, playHead, tempo);
        return output;
    }

    juce::AudioBuffer<float>& runBlock() { return runBlock ([] {}); }

    // Adds value into both channels of a bus buffer over the block (what a pad does).
    void feedBus (int busIndex, float value)
    {
        auto& buffer = mixer.getBusBuffer (busIndex);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::add (buffer.getWritePointer (ch), value, blockSize);
        mixer.markBusUsed (busIndex);
    }

    juce::ValueTree appState { StateIds::AppState };
    LayoutProcessor layout;
    DataManager data;
    MasterSendsManager mixer;
    juce::AudioBuffer<float> output;
    double sampleRate;
    int blockSize;
};
