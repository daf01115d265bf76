#pragma once

#include "SlicerEnvelope.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

// One of the slicer synthesiser's three voices: plays the whole loop (note 0, moving the sound's
// current-slice indicator) or the sound's audition range (any other note) with linear
// interpolation and an attack-hold-decay envelope ending in a 4 ms release.
// Threads: startNote/stopNote under the synthesiser's lock (message or audio thread);
// renderNextBlock on the audio thread; playPosition is read by the slicer page's timer.
class SlicerVoice final : public juce::SynthesiserVoice
{
public:
    SlicerVoice() = default;
    ~SlicerVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // Integer source position of the play cursor, -1 when idle.
    std::atomic<int> playPosition { -1 };

    const SlicerEnvelope& getEnvelope() const noexcept { return envelope; }

private:
    void stopNow() noexcept;

    // The buffer chosen at note start: buffers change only while every voice is stopped.
    const juce::AudioBuffer<float>* playBuffer = nullptr;
    double position = 0.0, increment = 1.0, end = 0.0, nextSliceStart = 0.0, releaseSamples = 0.0;
    double markerScale = 1.0;   // stretch ratio of the whole-loop note
    float velocity = 0.0f;
    SlicerEnvelope envelope;
    static constexpr float releaseTime = 0.004f;

    JUCE_DECLARE_NON_COPYABLE (SlicerVoice)
};
