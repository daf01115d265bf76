/*
 * Plays short generated loops through the slicer's synthesiser and checks the samples that come
 * out. A bench builds the synthesiser on a minimal parameter tree, hands it a loop and renders
 * blocks on the test's own thread. Tests set the range, envelope or markers on the sound first and
 * then send a note: note 1 plays the range, note 0 the whole loop slice by slice. Constant audio
 * makes the output equal to the envelope times the velocity, so levels can be worked out by hand.
 */
#include "core/ParameterTreeHost.h"
#include "slicer/SlicerSynth.h"
#include "SlicerTestSignals.h"

#include <gtest/gtest.h>

namespace
{
    // A bare processor that only carries the slicer's parameter tree.
    struct ParameterHost final : ParameterTreeHost
    {
        ParameterHost() : ParameterTreeHost (BusesProperties()) {}
    };

    // Supplies the parameters the synthesiser's tree is built with. The tests leave them at their
    // defaults and set the sound's own fields instead.
    juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "StretchIsOn", 1 }, "", false));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "StretchRatio", 1 }, "", juce::NormalisableRange<float> (0.25f, 4.0f, 0.001f), 1.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "SlicerAttack", 1 }, "", juce::NormalisableRange<float> (0.0f, 0.003f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "SlicerDecay", 1 }, "", juce::NormalisableRange<float> (0.0f, 0.045f), 0.0f));
        return layout;
    }

    struct SynthBench
    {
        SynthBench (juce::AudioBuffer<float> audio, double outputRate = 44100.0)
        {
            synth.setCurrentPlaybackSampleRate (outputRate);
            auto loop = std::make_unique<LoadedSound>();
            loop->sampleRate = 44100.0;
            // Read before the buffer is moved from in the next statement; afterwards the argument
            // no longer describes the loop.
            loop->numChannels = audio.getNumChannels();
            loop->audio = std::make_unique<juce::AudioBuffer<float>> (std::move (audio));
            // Empty but present, so that a test can size and fill the stretched buffer through
            // getLoop().
            loop->processedAudio = std::make_unique<juce::AudioBuffer<float>>();
            synth.setSlicerSound (std::move (loop));
        }

        SlicerSound& sound() { return *synth.getSlicerSound(); }

        juce::AudioBuffer<float> render (int numSamples, int channels = 2)
        {
            juce::AudioBuffer<float> out (channels, numSamples);
            out.clear();
            // The call reports whether it rendered. Nothing else uses the synthesiser while the
            // bench renders, so a refusal counts as a failure.
            EXPECT_TRUE (synth.tryRenderNextBlock (out, 0, numSamples));
            return out;
        }

        int activeVoices() const
        {
            int count = 0;
            for (int i = 0; i < synth.getNumVoices(); ++i)
                count += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
            return count;
        }

        // The order matters: the tree refers to the host and the synthesiser to the tree. Members
        // are built from top to bottom and destroyed in reverse, so each one outlives what depends
        // on it.
        ParameterHost host;
        juce::AudioProcessorValueTreeState parameters { host, nullptr, "SlicerApvts", makeLayout() };
        SlicerSynth synth { parameters };
    };

    juce::AudioBuffer<float> constantBuffer (int channels, int length, float value)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, length);
        return buffer;
    }
}

TEST (SlicerPlayback, HoldFillsTheRangeAndEndsWithTheShortRelease)
{
    SynthBench bench (constantBuffer (1, 4410, 1.0f));
    bench.sound().rangeStart = 0.0;
    bench.sound().rangeEnd = 0.1;
    bench.synth.noteOn (1, 1, 1.0f);

    const auto out = bench.render (4410);
    const double releaseSamples = 0.004 * 44100.0;
    // The release takes 0.004 * 44100 = 176.4 samples and has to end inside the range. With two
    // samples of slack the start is ceil (4231.6) = 4232, and the output before it must still be
    // at full level.
    const int releaseStart = (int) std::ceil (4410 - releaseSamples - 2.0);

    for (int k = 0; k < releaseStart - 1; ++k)
        ASSERT_NEAR (out.getSample (0, k), 1.0f, 1e-6) << k;

    // 88 of 176.4 samples into the release, about half of the level is left.
    EXPECT_LT (out.getSample (0, releaseStart + 88), 0.6f);
    EXPECT_GT (out.getSample (0, releaseStart + 88), 0.4f);
    EXPECT_EQ (out.getSample (0, 4409), 0.0f);
    EXPECT_EQ (bench.activeVoices(), 0);
}

TEST (SlicerPlayback, AttackAndDecayShapeTheSlice)
{
    SynthBench bench (constantBuffer (2, 44100, 1.0f));
    bench.sound().attack = 0.001f;   // 44.1 samples
    bench.sound().decay = 0.01f;
    bench.sound().rangeStart = 0.0;
    bench.sound().rangeEnd = 0.1;
    bench.synth.noteOn (1, 1, 0.5f);

    const auto out = bench.render (4410);
    // Sample 21 is step 22 of an attack of 44.1, scaled by the velocity: 0.5 * 22 / 44.1 = 0.249.
    EXPECT_NEAR (out.getSample (0, 21), 0.5f * 22.0f / 44.1f, 0.02f);
    EXPECT_NEAR (out.getSample (1, 1000), 0.5f, 1e-6);
    // The decay covers the last 0.01 * 44100 = 441 samples of the range; 220 samples into it, half
    // of the 0.5 is left.
    EXPECT_NEAR (out.getSample (0, 4410 - 441 + 220), 0.25f, 0.03f);
}

TEST (SlicerPlayback, NotesAreIgnoredWhileBlocked)
{
    SynthBench bench (constantBuffer (1, 4410, 1.0f));
    bench.sound().rangeEnd = 0.1;
    bench.synth.blocked = true;
    bench.synth.noteOn (1, 1, 1.0f);
    EXPECT_EQ (bench.synth.getCurrentVoice(), nullptr);
    EXPECT_EQ (bench.render (512).getMagnitude (0, 0, 512), 0.0f);
}

TEST (SlicerPlayback, ASecondNoteReleasesTheFirstOnAnotherVoice)
{
    SynthBench bench (constantBuffer (1, 44100, 1.0f));
    bench.sound().rangeEnd = 1.0;
    bench.synth.noteOn (1, 1, 0.6f);
    auto* first = bench.synth.getCurrentVoice();
    bench.render (64);
    bench.synth.noteOn (1, 1, 0.6f);
    auto* second = bench.synth.getCurrentVoice();

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_EQ (first->getEnvelope().getState(), SlicerEnvelope::release);
    EXPECT_EQ (bench.activeVoices(), 2);

    bench.render (400);   // longer than the 4 ms release
    // The second voice has played 400 samples of a range of 44100, so it is the one still
    // sounding.
    EXPECT_EQ (bench.activeVoices(), 1);
}

TEST (SlicerPlayback, WholeLoopFollowsTheSlicesOfTheStretchedBuffer)
{
    SynthBench bench (slicertest::makeTone (2, 44100));
    auto& sound = bench.sound();
    auto& loop = sound.getLoop();
    // 44100 samples at ratio 2 make 88200. The impulse set below sits at 1.0 s of the stretched
    // audio, which is where the slice marked 0.5 s in the unstretched loop begins.
    loop.processedAudio->setSize (2, 88200);
    loop.processedAudio->clear();
    loop.processedAudio->setSample (0, 44100, 1.0f);   // only the stretched buffer has this

    {
        // Both fields change under one lock, so code that takes the same lock sees the old pair or
        // the new one, not a mixture.
        const juce::ScopedLock sl (sound.lock);
        sound.stretchOn = true;
        sound.stretchRatio = 2.0;
    }

    sound.setMarkers ({ 0.0, 0.25, 0.5, 0.75, 1.0 });
    bench.synth.noteOn (1, 0, 1.0f);
    EXPECT_EQ (sound.currentSlice.load(), 0);
    EXPECT_TRUE (sound.playAllSlices.load());

    int slicesSeen = 0;
    float peak = 0.0f;

    // 200 * 512 = 102400 samples run past the 88200 of the loop. A slice lasts 22050 samples,
    // about 43 blocks, so two slice changes cannot fall into one poll of the flag.
    for (int block = 0; block < 200; ++block)
    {
        const auto out = bench.render (512);
        peak = juce::jmax (peak, out.getMagnitude (0, 0, 512));

        if (sound.sliceChanged.exchange (false))
            ++slicesSeen;
    }

    EXPECT_EQ (sound.currentSlice.load(), 3);
    EXPECT_GE (slicesSeen, 3);
    // The tone in the unstretched buffer reaches only 0.5, so a peak this high must come from the
    // impulse.
    EXPECT_GT (peak, 0.9f);
}

TEST (SlicerPlayback, TinyLoopsAndBrokenMarkerListsPlaySafely)
{
    for (int length : { 1, 2, 5 })
    {
        SCOPED_TRACE (length);
        SynthBench bench (constantBuffer (2, length, 0.5f), 48000.0);
        auto& sound = bench.sound();

        // A start without an end, no markers at all, and an end at 1.0 s that lies far beyond a
        // loop of at most 5 samples.
        for (const auto& markers : { std::vector<double> { 0.0 }, std::vector<double> {}, std::vector<double> { 0.0, 1.0 } })
        {
            {
                const juce::ScopedLock sl (sound.lock);
                sound.markers = markers;   // as a page edit may leave them
            }

            bench.synth.noteOn (1, 0, 1.0f);
            const auto out = bench.render (256);
            EXPECT_TRUE (std::isfinite (out.getMagnitude (0, 256)));
            EXPECT_EQ (bench.activeVoices(), 0);
        }

        sound.rangeStart = 0.0;
        sound.rangeEnd = 10.0;   // past the end
        bench.synth.noteOn (1, 1, 1.0f);
        bench.render (256, 1);
        EXPECT_EQ (bench.activeVoices(), 0);
    }
}

TEST (SlicerPlayback, InterpolationHoldsTheLastSample)
{
    // Output at twice the loop rate: every other output sample lies between two source samples.
    juce::AudioBuffer<float> ramp (1, 4);
    for (int i = 0; i < 4; ++i)
        ramp.setSample (0, i, 0.25f * (float) (i + 1));

    SynthBench bench (ramp, 88200.0);
    bench.sound().rangeEnd = 1.0;   // far past the end: the buffer's end stops the voice
    bench.synth.noteOn (1, 1, 1.0f);
    const auto out = bench.render (16);
    // The source position advances by 44100 / 88200 = 0.5 per output sample, so sample 1 lies
    // halfway between 0.25 and 0.5. Sample 7 is at position 3.5 and sample 8 at 4, just past the
    // four source samples.
    EXPECT_NEAR (out.getSample (0, 1), 0.375f, 1e-6);
    EXPECT_NEAR (out.getSample (0, 7), 1.0f, 1e-6);   // between the last sample and nothing
    EXPECT_EQ (out.getSample (0, 8), 0.0f);
}

TEST (SlicerPlayback, InsertedMarkersAreSecondsOfTheUnstretchedLoop)
{
    SynthBench bench (constantBuffer (1, 44100, 0.1f));
    auto& sound = bench.sound();

    {
        const juce::ScopedLock sl (sound.lock);
        sound.stretchOn = true;
        sound.stretchRatio = 2.0;
    }

    sound.insertSliceMarker (1, 1.0);
    sound.insertSliceMarker (99, 0.2);
    const auto markers = sound.getMarkers();
    // Two markers existed before the inserts. The times passed in are stretched seconds, stored as
    // 1.0 / 2 = 0.5 and 0.2 / 2 = 0.1. Index 99 lands at the end, and the list is not sorted: 0.1
    // stays last.
    ASSERT_EQ (markers.size(), 4u);
    EXPECT_DOUBLE_EQ (markers[1], 0.5);
    EXPECT_DOUBLE_EQ (markers[3], 0.1);
}
