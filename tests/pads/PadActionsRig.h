// Rig of the tests of actions on pads (selection, clipboard, moves, renders): a prepared
// processor with the pad helpers of PadRig, plus parameter, alert and pad-content helpers.
#pragma once

#include <thread>
#include "pads/PadTestSupport.h"

class PadActionsRig : public PadRig
{
protected:
    void SetUp() override
    {
        PadRig::SetUp();
        clearAlert();
    }

    // Gives a pad n layers and waits until their waveforms are read (the pad is busy until then).
    void giveLayers (int padIndex, int n)
    {
        PadRig::giveLayers (padIndex, n);
        settle (padIndex);
    }

    void settle (int padIndex)
    {
        ASSERT_TRUE (waitFor ([this, padIndex] { return ! pad (padIndex).isBusy (false); }));
    }

    PadsManager& manager() { return processor->padsManager; }
    juce::ValueTree appState() { return processor->getAppState(); }

    juce::RangedAudioParameter* parameter (int padIndex, const char* key)
    {
        return processor->getMainApvts().getParameter (pad (padIndex).getParamId (key));
    }

    float plain (int padIndex, const char* key)
    {
        auto* p = parameter (padIndex, key);
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : -12345.0f;
    }

    void setPlain (int padIndex, const char* key, float value)
    {
        auto* p = parameter (padIndex, key);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void clearAlert()
    {
        processor->settings.alertText.clear();
        appState().setProperty (StateIds::guiAlertPopupText, "", nullptr);
    }

    juce::String alert() { return processor->settings.alertText; }

    int activePad() { return (int) appState().getProperty (StateIds::guiActivePad, 0); }

    // A pad with content that can be recognised: n layers, a name and a volume.
    void makeRecognisable (int padIndex, int numLayers, const juce::String& name, float volume)
    {
        giveLayers (padIndex, numLayers);
        pad (padIndex).setPadName (name);
        setPlain (padIndex, ParamKeys::Volume, volume);
    }

    void expectContent (int padIndex, int numLayers, const juce::String& name, float volume)
    {
        SCOPED_TRACE ("pad " + juce::String (padIndex));
        EXPECT_EQ (pad (padIndex).getNumLayers(), numLayers);
        EXPECT_EQ (pad (padIndex).getPadName(), name);
        EXPECT_NEAR (plain (padIndex, ParamKeys::Volume), volume, 0.01f);
        // The pad in that place plays with that place's values (after a move it reads the
        // parameters of its new number).
        EXPECT_NEAR (pad (padIndex).readParameter (ParamKeys::Volume), volume, 0.01f);
    }

    void expectCleared (int padIndex)
    {
        SCOPED_TRACE ("pad " + juce::String (padIndex) + " cleared");
        EXPECT_EQ (pad (padIndex).getNumLayers(), 0);
        EXPECT_EQ (pad (padIndex).getPadName(), "");
        EXPECT_NEAR (plain (padIndex, ParamKeys::Volume), parameter (padIndex, ParamKeys::Volume)->convertFrom0to1 (
                         parameter (padIndex, ParamKeys::Volume)->getDefaultValue()), 0.01f);
    }

    // An audio thread that runs blocks (with a note on pad 0 now and then) until stopped.
    void startAudioThread()
    {
        processor->settings.audioWasRunning.store (1);
        stopAudio.store (false);
        audioThread = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
            juce::MidiBuffer notes;
            for (int block = 0; ! stopAudio.load(); ++block)
            {
                buffer.clear();
                notes.clear();
                if (block % 8 == 0)
                    notes.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
                processor->processBlock (buffer, notes);
                processor->settings.audioWasRunning.store (1);
                blocksRun.fetch_add (1);
            }
        });
    }

    void stopAudioThread()
    {
        stopAudio.store (true);
        if (audioThread.joinable())
            audioThread.join();
        audioStopped();
    }

    void TearDown() override
    {
        stopAudioThread();
        PadRig::TearDown();
    }

    std::thread audioThread;
    std::atomic<bool> stopAudio { false };
    std::atomic<int> blocksRun { 0 };

    // Layer copies of a pad's layers, usable as slices while that pad keeps its layers.
    std::vector<SliceInfo> recordsOf (int padIndex)
    {
        pad (padIndex).copyLayersToSliceInfos (false);
        return pad (padIndex).layerSlices;
    }
};
