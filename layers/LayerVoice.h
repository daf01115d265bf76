#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <limits>

#include "LayerAmpEnvelope.h"
#include "LayerEnvelopeSnapshot.h"
#include "LayerPadAmpEnvelope.h"
#include "LayerPitchEnvelope.h"
#include "LayerSound.h"
#include "VoiceInterpolator.h"

class VelocityLookupTable;

// Plays one note of one pad layer: reads the layer's active audio at a variable rate with
// linear interpolation, routes it by the channels mode, shapes it with the pitch envelope, the
// layer envelope, the smoothing fades and the pad's optional amplitude envelope, applies
// velocity, humanize, cut filters, volume, phase and pan, and adds the result into the layer's
// output. Reports its block peaks and play position.
// Threads: live voices run on the audio thread inside their LayerSynth's lock; the synth's one
// extra voice renders offline on the thread of a render to file. Nothing here allocates after
// prepare(), and the voice never reads outside the active buffer.
class LayerVoice final : public juce::SynthesiserVoice
{
public:
    enum Mode { live = 0, offlineLayer = 1, offlinePad = 2 };

    LayerVoice();
    ~LayerVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // The framework's own test, visible here so that the synthesiser's per-block loops over
    // the voices need no call for it.
    bool isVoiceActive() const override        { return getCurrentlyPlayingNote() >= 0; }

    // The channel the synthesiser asked for (127 = any); JUCE itself is told a valid channel.
    bool isPlayingChannel (int midiChannel) const override { return isVoiceActive() && midiChannel == noteChannel; }
    void setNoteChannel (int channel) noexcept             { noteChannel = channel; }

    void prepare (int blockSize);                                    // [message]

    // [message, before prepare] The live voices of one synthesiser render one after another
    // under its lock, so they share its work buffer for filtered notes (at least blockSize
    // samples on two channels) instead of holding one each; a voice without it (the offline
    // voice, which renders on another thread) keeps its own.
    void setSharedScratch (juce::AudioBuffer<float>* buffer) noexcept { sharedScratch = buffer; }
    void setVelocityTable (const VelocityLookupTable* table) noexcept { velocityTable.store (table); }   // [any]

    // Per-note setup; a negative velocity auditions the layer. False when the sound cannot
    // play at all (no audio, no sample rate): the caller then frees the voice.
    bool setupLayerNote (LayerSound& sound, float velocity);

    // Renders one block (adding into out) and reports whether the note has finished.
    bool renderLayerBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples);

    // [audio] Asks for the audio the next block of this note reads, so that it is on its way
    // to the cache while other voices render. Reads nothing and changes nothing: it goes by
    // where the note read its last block (a prefetch of audio replaced since is only wasted).
    void prefetchBlock (int numSamples) const noexcept;

    // Offline render: prepares this (extra) voice and returns how many output samples to
    // render at most, or 0 when the layer is silenced by "Mute" or another layer's "Solo".
    int startDirect (int mode, LayerSound& sound, double sampleRate, int blockSize);

    // [audio] The sound this live note plays (null when the voice is free), without touching
    // the framework's reference count as getCurrentlyPlayingSound does.
    LayerSound* getPlayingLayerSound() const noexcept   { return currentLayerSound(); }

    float getPeak (int channel) const noexcept          { return peaks[channel & 1]; }
    int getPlayPosition() const noexcept                { return playPosition.load (std::memory_order_relaxed); }
    void resetPlayPosition() noexcept                   { playPosition.store (-1, std::memory_order_relaxed); }

    // Set by the synthesiser before a stop that must fade in 5 ms (retrigger, choke).
    void setForcedRelease (bool shouldForce) noexcept   { forcedRelease = shouldForce; }

private:
    LayerSound* currentLayerSound() const noexcept;
    bool renderLayerSamples (LayerSound&, int numSamples);
    void applyLayerCutFilters (LayerSound&, int numSamples);
    struct ActiveCutFilters
    {
        bool lowPass = false, highPass = false;
        bool any() const noexcept { return lowPass || highPass; }
    };
    ActiveCutFilters updateLayerCutFilters (LayerSound&);   // new cutoffs in; which filters run
    void setupPadEnvelope (LayerSound&);
    void setupAmpEnvelope (LayerSound&);
    void rerate() noexcept;
    int steadyRunLength (int maxSteps, int available) noexcept;
    int renderSteadyRun (float* work0, float* work1, int start, int steps,
                         const float* left, const float* right, int channelsMode, int available) noexcept;
    void updateEndLimits() noexcept;
    float curveVelocity (float magnitude) const noexcept;

    float peaks[2] {};
    std::atomic<int> playPosition { -1 };

    // The channels the note read last, and their length: where prefetchBlock looks ahead.
    const float* readChannels[2] {};
    int readAvailable = 0;

    std::atomic<const VelocityLookupTable*> velocityTable { nullptr };
    juce::AudioBuffer<float> ownScratch;
    juce::AudioBuffer<float>* sharedScratch = nullptr;
    juce::AudioBuffer<float>& scratch() noexcept { return sharedScratch != nullptr ? *sharedScratch : ownScratch; }
    int blockSize = 0;
    int mode = live;
    const VoiceInterpolator::Kernel kernel = VoiceInterpolator::best();   // the sample loop's code path
    LayerSound::Ptr offlineSound;
    LayerSound* playingSound = nullptr;     // the live note's sound, as startNote was given it
    int noteChannel = 1;

    double position = 0.0, endPosition = 0.0, positionSeconds = 0.0, startOffset = 0.0;
    double inverseSourceRate = 0.0, sourceRate = 0.0;
    double rate = 1.0, previousRate = 1.0, baseRatio = 1.0;
    float gains[2] { 1.0f, 1.0f };
    float auditionLevel = 0.0f;
    float pitch = 0.0f;
    float lastLowPass = 20000.0f, lastHighPass = 20.0f;
    float lastVolume = std::numeric_limits<float>::quiet_NaN(), lastVolumeGain = 0.0f;   // the block gain's last power
    float lastPan = std::numeric_limits<float>::quiet_NaN(), lastPanLeft = 1.0f, lastPanRight = 1.0f;   // and pan gains
    float panOffset = 0.0f;
    float padEnvelopeValue = 0.0f;
    float steadyLevel = 0.0f;   // layer envelope level of the current steady run
    bool steadyRamp = false;    // the run follows a sloping stretch of the layer envelope
    LayerEnvelopeCursor::Ramp ramp;

    // Where the sample loop adds its output: the scratch (gain 1, filters and block gains
    // follow) or, without filters, the output itself with the block gains folded in.
    float* target[2] {};
    float targetGain[2] { 1.0f, 1.0f };
    float runPeaks[2] {};
    int preDelay = 0;
    double releaseLength = 0.0;
    double endLimit = 0.0, releaseStart = 0.0;   // end position less the margin (and the fade)
    bool padEnvelopeOn = false, audition = false, pitchEnvelopeOn = false;
    bool released = false, forcedRelease = false, muted = false;

    // The note's pad envelope settings, reloaded at a note-off release.
    float padAttack = 0.0f, padHold = 0.0f, padDecay = 0.0f;

    LayerPitchEnvelope pitchEnvelope;
    LayerAmpEnvelope smoothing;
    LayerPadAmpEnvelope padEnvelope;

    LayerEnvelopeSnapshot envelopeCopy;
    LayerEnvelopeCursor envelopeCursor;
    const LayerSound* envelopeSource = nullptr;  // the sound the copy came from

    juce::dsp::StateVariableTPTFilter<float> lowPassFilter, highPassFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerVoice)
};
