// States made by hand or damaged on disk: values that are no finite number, or absurdly far
// outside their range, on every kind of parameter the state carries (host parameters, a
// layer's parameters, a pad's equaliser, the sequencer's parameters). A playing pad must
// stay finite and no louder than the output's limit; a value that is no finite number sounds
// exactly like the default it falls back to.
#include <limits>
#include "pads/PadTestSupport.h"
#include "midi/SequencerProcessor.h"

class HostileStateTest : public PadRig
{
protected:
    // Every parameter value of the kinds above in the state, replaced by `value` (or removed
    // when value is empty).
    juce::MemoryBlock withEveryParameter (const juce::MemoryBlock& block, std::optional<double> value)
    {
        auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
        auto set = [&] (juce::ValueTree tree, const juce::Identifier& key)
        {
            if (value.has_value())
                tree.setProperty (key, *value, nullptr);
            else
                tree.removeProperty (key, nullptr);
        };

        for (auto entry : state.getChildWithName (StateIds::MainApvts))
            set (entry, "value");

        auto padTree = state.getChildWithName (StateIds::Pads).getChild (0);
        for (const auto* key : { "EqActive", "EqFreq", "EqGain", "EqWidth" })
            for (int band = 0; band < 4; ++band)
                set (padTree, juce::String (key) + juce::String (band));

        auto layer = padTree.getChildWithName (StateIds::Layer);
        for (const auto& id : LayerProcessor::getParameterIds())
            if (layer.hasProperty (id))
                set (layer, id);

        auto sequencer = state.getChildWithName (StateIds::Sequencer);
        auto& sequencerParameters = processor->midiManager.getSequencer()->getSequencerApvts();
        for (int i = sequencer.getNumProperties(); --i >= 0;)
            if (sequencerParameters.getParameter (sequencer.getPropertyName (i).toString()) != nullptr)
                set (sequencer, sequencer.getPropertyName (i));

        juce::MemoryOutputStream out;
        state.writeToStream (out);
        return out.getMemoryBlock();
    }

    // A fresh instance restores the block and plays pad 1; every output channel of the blocks.
    std::vector<std::vector<float>> render (const juce::MemoryBlock& block)
    {
        juce::AudioProcessor* createPluginFilter();
        std::unique_ptr<RimbaltoAudioProcessor> instance (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        instance->setRateAndBufferSizeDetails (48000.0, 256);
        instance->prepareToPlay (48000.0, 256);
        instance->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_TRUE (waitFor ([&] { return ! (bool) instance->getAppState()[StateIds::stateKitLoading]; }));
        EXPECT_EQ (instance->padsManager.getPad (0)->getNumLayers(), 1);

        std::vector<std::vector<float>> channels ((size_t) instance->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), 256);
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, instance->padsManager.getPad (0)->getMidiNote(), (juce::uint8) 127), 0);
        for (int b = 0; b < 40; ++b)
        {
            buffer.clear();
            instance->processBlock (buffer, notes);
            notes.clear();
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                channels[(size_t) ch].insert (channels[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 256);
        }
        return channels;
    }
};

TEST_F (HostileStateTest, APlayingPadStaysFiniteAndWithinTheOutputLimit)
{
    dropFiles (0, { sample ("kick.wav", 100.0, 9600) });
    ASSERT_EQ (pad (0).getNumLayers(), 1);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    const auto defaults = render (withEveryParameter (saved, std::nullopt));
    float defaultPeak = 0.0f;
    for (auto& channel : defaults)
        for (float x : channel)
            defaultPeak = juce::jmax (defaultPeak, std::abs (x));
    ASSERT_GT (defaultPeak, 0.05f);   // the pad is heard

    struct Row { const char* name; double value; bool fallsBackToDefault; };
    const Row rows[] = {
        { "NaN", std::numeric_limits<double>::quiet_NaN(), true },
        { "+inf", std::numeric_limits<double>::infinity(), true },
        { "-inf", -std::numeric_limits<double>::infinity(), true },
        { "1e30", 1.0e30, false },
        { "-1e30", -1.0e30, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto output = render (withEveryParameter (saved, row.value));

        bool allFinite = true;
        float peak = 0.0f, largestDifference = 0.0f;
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
            {
                const float x = output[ch][i];
                allFinite = allFinite && std::isfinite (x);
                peak = juce::jmax (peak, std::abs (x));
                largestDifference = juce::jmax (largestDifference, std::abs (x - defaults[ch][i]));
            }

        EXPECT_TRUE (allFinite);
        EXPECT_LE (peak, RimbaltoAudioProcessor::outputClipLevel);
        if (row.fallsBackToDefault)
            EXPECT_LT (largestDifference, 1.0e-6f);
    }
}
