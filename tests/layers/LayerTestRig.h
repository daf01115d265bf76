// Small fixtures for the layer tests: in-memory samples, a pad's parameter values, and one
// layer processor prepared at 44.1 kHz that renders blocks on the calling thread.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "core/PadStepValues.h"
#include "core/StateIds.h"
#include "files/LoadedSound.h"
#include "layers/LayerProcessor.h"
#include "slicer/SliceInfo.h"

namespace layertest
{
    // Expected sample counts and times in the tests are worked out for this rate: 44100 samples
    // are one second, 220 are 5 ms.
    constexpr double rate = 44100.0;
    // The MIDI test places events as late as sample 511, so a smaller block would leave them
    // outside it.
    constexpr int blockSize = 512;
    constexpr int padNote = 36;

    // A decoded sound made from sample vectors (one per channel).
    inline std::unique_ptr<LoadedSound> makeSound (const std::vector<std::vector<float>>& channels,
                                                   double sampleRate = rate)
    {
        auto sound = std::make_unique<LoadedSound>();
        // The first channel sets the length for all. The copy below reads that many samples from
        // every channel, so the others must be at least as long.
        const int length = channels.empty() ? 0 : (int) channels.front().size();
        // Only a path: no file is written, and the audio exists in memory alone.
        sound->file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("generated.wav");
        sound->sampleRate = sampleRate;
        sound->bitsPerSample = 24;
        sound->numChannels = (int) channels.size();
        sound->lengthInSamples = length;
        sound->lengthInSeconds = length / sampleRate;
        sound->audio = std::make_unique<juce::AudioBuffer<float>> ((int) channels.size(), length);
        // An empty buffer rather than a null pointer.
        sound->processedAudio = std::make_unique<juce::AudioBuffer<float>>();

        for (size_t ch = 0; ch < channels.size(); ++ch)
            sound->audio->copyFrom ((int) ch, 0, channels[ch].data(), length);

        // Taken after the copy, since it is measured from the finished buffer.
        sound->peak = LoadedSound::bufferPeak (*sound->audio);
        return sound;
    }

    inline std::vector<float> dc (float value, int length)    { return std::vector<float> ((size_t) length, value); }

    inline std::vector<float> sine (double frequency, int length, float amplitude = 0.5f)
    {
        std::vector<float> samples ((size_t) length);

        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);

        return samples;
    }

    // The pad's parameters, as "MainApvts" holds them: parameter objects whose plain value the
    // voices read. Their ranges start at 0 (pitches at -1024) and span a power of two, so that a
    // value set by assignment comes back unchanged through the normalisation.
    struct PadValues
    {
        static juce::NormalisableRange<float> valueRange (bool signedRange)
        {
            // With spans of 1024 and 2048, normalising only shifts the exponent. For example, -3
            // becomes 1021 / 2048, which a float holds exactly, and comes back as -3.
            return signedRange ? juce::NormalisableRange<float> (-1024.0f, 1024.0f) : juce::NormalisableRange<float> (0.0f, 1024.0f);
        }

        struct Value : juce::AudioParameterFloat
        {
            // Every pad value starts at 0, so the IsOn switches are off until a test assigns them.
            explicit Value (const char* id, bool signedRange = false)
                : juce::AudioParameterFloat (juce::ParameterID { id, 1 }, id, valueRange (signedRange), 0.0f) {}
            // Needed because a class's own assignment operator hides the inherited one; without
            // it, assigning a float to a Value would not compile.
            Value& operator= (float newValue) { juce::AudioParameterFloat::operator= (newValue); return *this; }
        };

        Value ampEnvIsOn { "AmpEnvIsOn" }, ampAttack { "AmpAttack" }, ampHold { "AmpHold" }, ampDecay { "AmpDecay" },
              ampRelease { "AmpRelease" }, pitch { "Pitch", true }, velToAmp { "VelToAmp" },
              velToPitch { "VelToPitch", true }, humanizeIsOn { "HumanizeIsOn" }, humanizeVelocity { "HumanizeVelocity" },
              humanizePitch { "HumanizePitch" }, humanizeTime { "HumanizeTime" }, humanizePan { "HumanizePan" },
              humanizeStart { "HumanizeStart" };
        PadStepValues stepValues;

        LayerPadBinding binding()
        {
            // The binding points into this object, at least for the step values, so PadValues must
            // outlive any layer that was given it.
            LayerPadBinding b;
            b.ampEnvIsOn = LiveParameterValue (&ampEnvIsOn);     b.ampAttack = LiveParameterValue (&ampAttack);
            b.ampHold = LiveParameterValue (&ampHold);           b.ampDecay = LiveParameterValue (&ampDecay);
            b.ampRelease = LiveParameterValue (&ampRelease);     b.pitch = LiveParameterValue (&pitch);
            b.velToAmp = LiveParameterValue (&velToAmp);         b.velToPitch = LiveParameterValue (&velToPitch);
            b.humanizeIsOn = LiveParameterValue (&humanizeIsOn);
            b.humanizeVelocity = LiveParameterValue (&humanizeVelocity);
            b.humanizePitch = LiveParameterValue (&humanizePitch);
            b.humanizeTime = LiveParameterValue (&humanizeTime);
            b.humanizePan = LiveParameterValue (&humanizePan);
            b.humanizeStart = LiveParameterValue (&humanizeStart);
            b.stepValues = &stepValues;
            return b;
        }
    };

    // One layer of a pad on note 36, any channel.
    struct LayerRig
    {
        // Members are built in this order and destroyed in reverse. The layer comes after
        // appState, which its constructor needs, and after pad, so it is gone before the values it
        // is bound to.
        juce::ValueTree appState { StateIds::AppState };
        PadValues pad;
        std::unique_ptr<LayerProcessor> layer = std::make_unique<LayerProcessor> (appState);
        juce::MidiBuffer noMidi;

        // Preparing happens here so that a test can load and render at once.
        LayerRig()  { layer->prepareToPlay (rate, blockSize); }

        bool load (std::unique_ptr<LoadedSound> sound, const juce::ValueTree& stored = {})
        {
            return layer->loadFromLoadedSound (std::move (sound), stored, padNote, 127, pad.binding());
        }

        // Dereferenced without a check, so call it only after a sound has been loaded.
        LayerSound& sound()             { return *layer->getLayerSound(); }
        LayerSynth& synth()             { return layer->getSynth(); }

        void setParameter (const juce::String& id, float plainValue)
        {
            auto* parameter = layer->getParameters().getParameter (id);
            // A failed ASSERT leaves only this function: the test is marked as failed, but its
            // following lines still run.
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        float parameter (const juce::String& id)   { return layer->getParameters().getRawParameterValue (id)->load(); }

        // Goes straight to the synth and not through a MIDI buffer, so the note starts at the
        // first sample of the next rendered block.
        void noteOn (float velocity = 1.0f)        { synth().noteOn (1, padNote, velocity); }
        // The last argument allows a tail, so the note is released rather than cut.
        void noteOff()                             { synth().noteOff (1, padNote, 0.0f, true); }

        // Renders numSamples in blocks of blockSize and returns them as one buffer.
        juce::AudioBuffer<float> render (int numSamples)
        {
            juce::AudioBuffer<float> result (2, numSamples);
            result.clear();
            juce::AudioBuffer<float> block (2, blockSize);

            for (int done = 0; done < numSamples; done += blockSize)
            {
                const int n = juce::jmin (blockSize, numSamples - done);
                // A view of the block's memory with the length of this step, so the final step can
                // be shorter. For 9000 samples there are 17 full blocks and one of 296.
                juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
                // The memory is reused, so without this the previous block's audio would still be
                // in it when the layer renders.
                view.clear();
                layer->processBlock (view, noMidi);
                result.copyFrom (0, done, view, 0, 0, n);
                result.copyFrom (1, done, view, 1, 0, n);
            }

            return result;
        }

        int activeVoices()
        {
            int count = 0;

            for (int i = 0; i < synth().getNumVoices(); ++i)
                if (synth().getVoice (i)->isVoiceActive())
                    ++count;

            return count;
        }
    };

    // Index of the last sample whose magnitude exceeds threshold in a channel, -1 for none.
    inline int lastAudibleSample (const juce::AudioBuffer<float>& buffer, int channel, float threshold = 1.0e-6f)
    {
        // Searching from the end means that silent stretches inside the sound do not matter. A
        // constant signal of n samples followed by silence gives n - 1.
        for (int i = buffer.getNumSamples() - 1; i >= 0; --i)
            if (std::abs (buffer.getSample (channel, i)) > threshold)
                return i;

        return -1;
    }
}
