// A pad whose layers all rest is treated as a pad without a source in blocks without MIDI:
// its next note, from the MIDI input or the user interface, sounds at the same samples and
// with the same values as in a pad that never rested.
#include "PadTestSupport.h"

class PadRestTest : public PadRig
{
protected:
    static constexpr int noteOffset = 37;

    // Four layers of a short constant sample (its onset is its first sample) on the pad.
    void giveConstantLayers (int padIndex)
    {
        juce::Array<juce::File> files;
        for (int i = 0; i < 4; ++i)
            files.add (writeTestWav (folder.getChildFile ("constant" + juce::String (i) + ".wav"),
                                     { std::vector<float> (2400, 0.02f + 0.01f * (float) i) }, 48000.0, 24));
        std::vector<std::unique_ptr<LoadedSound>> sounds;
        auto tree = padTreeWithLayers (files, sounds);
        tree.setProperty (StateIds::LayerMode, 4, nullptr);
        audioStopped();
        ASSERT_TRUE (pad (padIndex).applyLoadedPadTree (tree, false, sounds));
        ASSERT_TRUE (waitFor ([&] { return ! pad (padIndex).isBusy (false); }));
    }

    bool layersIdle (int padIndex)
    {
        for (int i = 0; i < pad (padIndex).getNumLayers(); ++i)
            if (! pad (padIndex).getLayer (i)->isIdle())
                return false;
        return true;
    }

    // The note by the MIDI input (at noteOffset in the first block) or by the user interface
    // (every layer triggered from the message thread), then numBlocks blocks of the output.
    juce::AudioBuffer<float> playNote (int padIndex, bool viaMidi, int numBlocks)
    {
        midi.clear();
        if (viaMidi)
            midi.addEvent (juce::MidiMessage::noteOn (1, pad (padIndex).getMidiNote(), (juce::uint8) 127), noteOffset);
        else
            for (int i = 0; i < pad (padIndex).getNumLayers(); ++i)
                pad (padIndex).getLayer (i)->triggerNote (1, pad (padIndex).getMidiNote(), 1.0f);

        return runBlocks (numBlocks);
    }

    juce::AudioBuffer<float> runBlocks (int numBlocks)
    {
        juce::AudioBuffer<float> result (2, numBlocks * blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            auto& block = runBlock (blockSize);
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                result.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
        }
        return result;
    }

    static void expectSameAudio (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i))
                    << "channel " << ch << ", sample " << i << ": " << juce::String (actual.getSample (ch, i), 9) << " vs "
                    << juce::String (expected.getSample (ch, i), 9);
    }

    // Runs blocks without notes until the pad's layers rest (a few blocks after the note).
    void rest (int padIndex)
    {
        runBlocks (40);
        ASSERT_TRUE (layersIdle (padIndex));
    }
};

TEST_F (PadRestTest, APadAtRestPlaysItsNextNoteAsAPadThatNeverRested)
{
    for (const bool viaMidi : { true, false })
    {
        SCOPED_TRACE (viaMidi ? "MIDI input" : "user interface");
        const int padIndex = viaMidi ? 0 : 1;
        giveConstantLayers (padIndex);
        ASSERT_FALSE (layersIdle (padIndex));   // never rendered yet

        const auto fresh = playNote (padIndex, viaMidi, 4);
        const int onset = viaMidi ? noteOffset : 0;
        EXPECT_GT (std::abs (fresh.getSample (0, onset)), 0.01f);
        if (viaMidi)
            EXPECT_EQ (fresh.getSample (0, onset - 1), 0.0f);

        // The voices' first note rounds its sum a last bit differently from later ones, with
        // or without the rest: the same audio up to that bit, at the same samples.
        rest (padIndex);
        const auto afterRest = playNote (padIndex, viaMidi, 4);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < fresh.getNumSamples(); ++i)
                ASSERT_NEAR (afterRest.getSample (ch, i), fresh.getSample (ch, i), 1.0e-6f) << ch << ", " << i;
        if (viaMidi)
            EXPECT_EQ (afterRest.getSample (0, onset - 1), 0.0f);

        // Exactly the same once more after the pad's buffer stayed silent for a while.
        rest (padIndex);
        runBlocks (20);
        expectSameAudio (playNote (padIndex, viaMidi, 4), afterRest);
        rest (padIndex);
    }
}

// Volume and pan changed while the pad is silent glide through the silent blocks, as before
// the pad learnt to skip them: its next note plays at the new settings from its first sample,
// exactly as in a pad that had them before it ever played.
TEST_F (PadRestTest, SettingsChangedWhileAtRestGlideBeforeTheNextNote)
{
    struct Setting { const char* key; float value; };
    for (const auto& s : { Setting { "Volume", -9.0f }, Setting { "Pan", 0.6f } })
    {
        SCOPED_TRACE (s.key);
        giveConstantLayers (2);
        giveConstantLayers (3);

        // Pad 3 has the setting from the start; pad 2 rests first, then gets it.
        setParameter (juce::String (s.key) + "3", s.value);
        runBlocks (8);
        auto expected = playNote (3, true, 4);
        rest (3);

        playNote (2, true, 4);
        rest (2);
        setParameter (juce::String (s.key) + "2", s.value);
        runBlocks (8);
        auto actual = playNote (2, true, 4);
        expectSameAudio (actual, expected);
        EXPECT_GT (std::abs (actual.getSample (0, noteOffset + 5)), 0.01f);
        rest (2);
    }
}
