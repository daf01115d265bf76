// Helpers of the layer job tests: state changes made the way the layer page makes them, and
// waiting on the message thread until a layer's jobs have been applied.
#pragma once

#include "LayerTestRig.h"

#include <juce_events/juce_events.h>

namespace layertest
{
    inline void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Runs the message loop until the layer has applied every job and its waveform holds all
    // levels; false after timeoutMs.
    inline bool waitForJobs (LayerRig& rig, int timeoutMs = 60000)
    {
        const auto start = juce::Time::getMillisecondCounter();

        while (rig.layer->isBusy())
        {
            if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
                return false;

            pumpMessages (2);
        }

        return true;
    }

    inline void setLayerState (LayerRig& rig, const juce::Identifier& property, const juce::var& value)
    {
        rig.layer->getStateTree (false).setProperty (property, value, nullptr);
    }

    inline void expectBuffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
}
