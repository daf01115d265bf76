// A pad's equaliser as the user sets it through its band parameters (what the panel's controls
// drive): heard in the pad's output, kept by the host state and by a kit file, and a host
// parameter of the pad heard the same way.
#include <cmath>
#include "pads/PadTestSupport.h"
#include "core/ParamKeys.h"

namespace
{
    // 11 whole cycles in each 512-sample block at 48 kHz: the injected block repeats seamlessly.
    constexpr double toneHz = 48000.0 * 11.0 / 512.0;   // 1031.25 Hz

    struct BandSetting { const char* key; int band; float plainValue; };

    // Band 2 (a peak) on at the tone with +12 dB, band 4 (high shelf) moved but left off.
    const BandSetting settings[] =
    {
        { ParamKeys::EqActive, 1, 1.0f },
        { ParamKeys::EqFreq, 1, (float) toneHz },
        { ParamKeys::EqGain, 1, 3.981f },
        { ParamKeys::EqWidth, 1, 1.5f },
        { ParamKeys::EqFreq, 3, 8000.0f },
        { ParamKeys::EqGain, 3, 0.5f },
    };
}

class PadEqualiserStateTest : public PadRig
{
protected:
    void SetUp() override
    {
        PadRig::SetUp();
        tone.setSize (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                tone.setSample (ch, i, (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * toneHz * i / sampleRate)));
    }

    void TearDown() override
    {
        for (int p = 0; p < PadsManager::numPads; ++p)
            pad (p).setInjectedSignal (nullptr);
        PadRig::TearDown();
    }

    juce::RangedAudioParameter& bandParameter (int padIndex, const char* key, int band)
    {
        auto* parameter = pad (padIndex).getEqualiser().getBandParameter (juce::String (key) + juce::String (band));
        EXPECT_NE (parameter, nullptr);
        return *parameter;
    }

    float plain (int padIndex, const char* key, int band)
    {
        auto& parameter = bandParameter (padIndex, key, band);
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    // As a control does: one gesture, the value set notifying the parameter's listeners.
    void setBand (int padIndex, const BandSetting& setting)
    {
        auto& parameter = bandParameter (padIndex, setting.key, setting.band);
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (setting.plainValue));
        parameter.endChangeGesture();
    }

    // The pad's output level (RMS of the left channel) with the tone fed into it, after the
    // equaliser's 50 ms glides.
    float levelOfPad (int padIndex)
    {
        pad (padIndex).setInjectedSignal (&tone);
        for (int i = 0; i < 12; ++i)
            runBlock (blockSize);
        const auto level = output.getRMSLevel (0, 0, blockSize);
        pad (padIndex).setInjectedSignal (nullptr);
        return level;
    }

    void expectSettingsOf (int padIndex)
    {
        for (const auto& s : settings)
        {
            SCOPED_TRACE (juce::String (s.key) + juce::String (s.band));
            EXPECT_NEAR (plain (padIndex, s.key, s.band), s.plainValue, 0.002f * std::abs (s.plainValue));
        }
        EXPECT_TRUE (pad (padIndex).getEqualiser().getBand (1)->active.load());
        EXPECT_FALSE (pad (padIndex).getEqualiser().getBand (3)->active.load());
    }

    juce::AudioBuffer<float> tone;
};

TEST_F (PadEqualiserStateTest, BandSettingsAreHeardInThePadsOutput)
{
    const auto flat = levelOfPad (6);
    ASSERT_GT (flat, 0.05f);

    for (const auto& s : settings)
        setBand (6, s);
    pumpMessages (20);

    // +12 dB at the peak's centre; the high shelf is off and leaves the tone alone.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (levelOfPad (6) / flat), 12.0f, 0.5f);

    setBand (6, { ParamKeys::EqActive, 1, 0.0f });
    EXPECT_NEAR (juce::Decibels::gainToDecibels (levelOfPad (6) / flat), 0.0f, 0.1f);
}

TEST_F (PadEqualiserStateTest, AHostParameterOfThePadIsHeard)
{
    const auto flat = levelOfPad (9);
    ASSERT_GT (flat, 0.05f);

    // As a host automates it: by its index in the host's list.
    auto* volume = processor->getMainApvts().getParameter ("Volume9");
    ASSERT_NE (volume, nullptr);
    auto* byIndex = processor->getParameters()[volume->getParameterIndex()];
    byIndex->setValueNotifyingHost (volume->convertTo0to1 (-12.0f));

    EXPECT_NEAR (juce::Decibels::gainToDecibels (levelOfPad (9) / flat), -12.0f, 0.3f);
}

TEST_F (PadEqualiserStateTest, SettingsComeBackFromTheHostStateAndFromAKitFile)
{
    giveLayers (7, 1);
    for (const auto& s : settings)
        setBand (7, s);
    pumpMessages (300);
    const auto level = levelOfPad (7);

    enum class Path { hostState, kitFile };
    for (auto path : { Path::hostState, Path::kitFile })
    {
        SCOPED_TRACE (path == Path::hostState ? "host state" : "kit file");
        juce::MemoryBlock state;
        const auto kitFile = folder.getChildFile ("Equalised.pulsekit");

        if (path == Path::hostState)
            processor->getStateInformation (state);
        else
            ASSERT_TRUE (processor->loadSaveManager.saveKit (kitFile, false, nullptr));

        pad (7).getEqualiser().resetAllBands();
        pumpMessages (20);
        ASSERT_FALSE (pad (7).getEqualiser().isAnyBandActive());

        audioStopped();
        if (path == Path::hostState)
            processor->setStateInformation (state.getData(), (int) state.getSize());
        else
            processor->loadSaveManager.loadDrumKit (kitFile);
        ASSERT_TRUE (waitFor ([this] { return processor->loadSaveManager.getLoadingPhase() == LoadSaveManager::idle
                                              && ! (bool) processor->getAppState()[StateIds::stateKitLoading]; }));
        pumpMessages (20);

        expectSettingsOf (7);
        EXPECT_NEAR (levelOfPad (7), level, 0.01f * level);
    }
}

TEST_F (PadEqualiserStateTest, AFreshInstanceHearsStoredSettingsBeforeAnythingShowsThem)
{
    // Pad 8 plays through its equaliser; pad 12 has no layers but settings of its own.
    giveLayers (8, 1);
    for (const auto& s : settings)
    {
        setBand (8, s);
        setBand (12, s);
    }
    pumpMessages (300);
    const auto equalised = levelOfPad (8);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // A new instance, as a host makes one to restore its project: nothing asks for a pad's
    // equaliser before the audio runs.
    juce::AudioProcessor* createPluginFilter();
    processor->releaseResources();
    processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    ASSERT_NE (processor, nullptr);
    prepare (sampleRate, blockSize);
    audioStopped();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (waitFor ([this] { return processor->loadSaveManager.getLoadingPhase() == LoadSaveManager::idle
                                          && ! (bool) processor->getAppState()[StateIds::stateKitLoading]; }));
    pumpMessages (20);

    EXPECT_NEAR (levelOfPad (8), equalised, 0.01f * equalised);

    // Both pads' settings are stored again as they came.
    juce::MemoryBlock again;
    processor->getStateInformation (again);
    const auto padsOf = [] (const juce::MemoryBlock& block)
    {
        return juce::ValueTree::readFromData (block.getData(), block.getSize()).getChildWithName (StateIds::Pads);
    };
    for (int p : { 8, 12 })
    {
        SCOPED_TRACE (p);
        for (const char* key : ParamKeys::eqBandKeys)
            for (int band = 0; band < 4; ++band)
            {
                const juce::Identifier id (juce::String (key) + juce::String (band));
                EXPECT_EQ (padsOf (again).getChild (p)[id].toString(), padsOf (state).getChild (p)[id].toString()) << id.toString();
            }
        expectSettingsOf (p);
    }
}

TEST_F (PadEqualiserStateTest, AnUnusedEqualiserIsStoredAsAnUntouchedOne)
{
    // Pad 3's equaliser was never asked for; pad 4's was, and left as it was made.
    pad (4).getEqualiser();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto pads = juce::ValueTree::readFromData (state.getData(), state.getSize()).getChildWithName (StateIds::Pads);

    // The equaliser's properties of each pad, in their order, with their types, as bytes.
    const auto equaliserBytes = [] (const juce::ValueTree& stored)
    {
        juce::ValueTree only ("Only");
        for (int i = 0; i < stored.getNumProperties(); ++i)
            if (stored.getPropertyName (i).toString().startsWith ("Eq"))
                only.setProperty (stored.getPropertyName (i), stored[stored.getPropertyName (i)], nullptr);
        juce::MemoryOutputStream stream;
        only.writeToStream (stream);
        return stream.getMemoryBlock();
    };
    const auto untouched = equaliserBytes (pads.getChild (4));
    EXPECT_EQ (juce::ValueTree::readFromData (untouched.getData(), untouched.getSize()).getNumProperties(), 16);
    EXPECT_EQ (equaliserBytes (pads.getChild (3)), untouched);
}
