#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>

#include "../files/LoadedSound.h"
#include "LayerEnvelopeSnapshot.h"
#include "LayerPadBinding.h"

// The synthesiser sound of one pad layer: it owns the layer's decoded audio (a LoadedSound),
// the playback markers, the multi-segment layer envelope, the start and end smoothing times,
// the humanize values of the coming note, the flags the pad sets, and non-owning pointers to
// the layer's own parameters ("LayerApvts") and to its pad's parameters.
// Threads: written on the message thread (the layer processor, the pad, the envelope editor);
// read by the voices on the audio thread. Markers, smoothing, humanize values, flags and the
// channels mode are atomics; the envelope crosses over whole, under a lock that the audio side
// only ever tries (tryCopyEnvelopeIfNewer), so a voice never waits.
struct SliceInfo;

class LayerSound final : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LayerSound>;

    // Plain values of the layer's own parameters (framework atomics of "LayerApvts").
    struct LayerParameters
    {
        LiveParameterValue volume;
        LiveParameterValue pan;
        LiveParameterValue pitch;
        LiveParameterValue mute;
        LiveParameterValue solo;
        LiveParameterValue lowPass;
        LiveParameterValue highPass;
        LiveParameterValue isPhaseInvert;
        LiveParameterValue isReverse;
        LiveParameterValue sampleOffset;
        LiveParameterValue stretchIsOn;
        LiveParameterValue stretchRatio;
        LiveParameterValue stretchPitch;
        LiveParameterValue pitchEnvIsOn;
        LiveParameterValue pitchEnvP1;
        LiveParameterValue pitchEnvT1;
        LiveParameterValue pitchEnvP2;
        LiveParameterValue pitchEnvT2;
    };

    struct HumanizeValues { float velocity = 0, pitch = 0, time = 0, pan = 0, start = 0; };

    // [message] Takes over a decoded sound (may be null: then the sound holds no audio and a
    // synthesiser never plays it). The envelope starts empty: the owner installs one.
    LayerSound (std::unique_ptr<LoadedSound> record, int midiNote, int midiChannel);

    // [message] A sound from a slice of a longer sound (kind 2: the slice's frames are copied
    // out of the source) or from a copied layer (kind 1: deep copies of both buffers). Note
    // and channel come from the record. Source ranges are checked against the source buffers.
    explicit LayerSound (const SliceInfo& record);
    ~LayerSound() override;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;   // 127 answers every channel

    // Audio record ------------------------------------------------------------------------
    bool hasAudioRecord() const noexcept                 { return loadedSound != nullptr; }
    LoadedSound* getLoadedSound() const noexcept         { return loadedSound.get(); }

    // [message] Swaps the owned record; the caller makes sure no voice plays (the layer
    // synthesiser does it under its lock with every voice stopped). Returns the old one.
    std::unique_ptr<LoadedSound> exchangeLoadedSound (std::unique_ptr<LoadedSound> record);

    // [any] processedAudio while "StretchIsOn" is on, else audio; null without a record.
    juce::AudioBuffer<float>* getActiveBuffer() const noexcept
    {
        if (loadedSound == nullptr)
            return nullptr;

        return layer.stretchIsOn.loadOr (0.0f) >= 0.5f ? loadedSound->processedAudio.get() : loadedSound->audio.get();
    }
    // [audio] What a voice reads for the right side of `buffer` (the active buffer): null for a
    // mono buffer, and for a stereo one whose two channels are equal, whose left channel then
    // serves both sides with the very same samples.
    const float* rightChannelToRead (const juce::AudioBuffer<float>& buffer) const noexcept
    {
        return buffer.getNumChannels() > 1 && ! loadedSound->hasEqualChannels (&buffer) ? buffer.getReadPointer (1) : nullptr;
    }

    double getSampleRate() const noexcept                { return loadedSound != nullptr ? loadedSound->sampleRate : 0.0; }
    int getLengthInSamples() const noexcept              { return loadedSound != nullptr ? loadedSound->lengthInSamples : 0; }

    double getLengthSeconds() const noexcept;                       // unstretched audio

    // [message] Describes this sound in a record for a layer copy: non-owning buffer pointers
    // (the record must not outlive the sound), format, range, markers and the envelope.
    void copyToSoundRecord (SliceInfo& record) const;
    std::pair<double, double> getSliceBoundsSeconds() const noexcept;

    // Note, channel, flags the pad writes -------------------------------------------------
    void setMidiNote (int note) noexcept                 { midiNote.store (note); }
    void setMidiChannel (int channel) noexcept           { midiChannel.store (channel); }
    int getMidiNote() const noexcept                     { return midiNote.load(); }
    int getMidiChannel() const noexcept                  { return midiChannel.load(); }

    std::atomic<bool> noteOffEnabled { false };   // the pad's "PlayMode" lets note-offs end notes
    std::atomic<bool> anyLayerSoloed { false };   // some layer of the pad is soloed
    std::atomic<double> startSmoothing { 0.0 };   // seconds of fade-in of every note
    std::atomic<double> endSmoothing { 0.0 };     // seconds of fade-out before the end marker
    std::atomic<int> channelsMode { 0 };          // 0 stereo, 1 mono sum, 2 left, 3 right

    // Markers (seconds of the active audio) -----------------------------------------------
    void setMarkers (double start, double end) noexcept;          // start stored first
    std::pair<double, double> getMarkersSeconds() const noexcept; // end never below start

    // [audio or message] The five random values of the coming note: velocity, pitch and pan in
    // -1..1, time and start in 0..1.
    void setHumanizeRandomValues (float velocity, float pitch, float time, float pan, float start) noexcept;
    HumanizeValues getHumanizeRandomValues() const noexcept;

    // Parameter binding (message thread) -----------------------------------------------------
    void bindLayerParameters (juce::AudioProcessorValueTreeState& layerParameters);
    void bindPadParameters (const LayerPadBinding& binding) noexcept   { pad = binding; }

    LayerParameters layer;   // read by the voices
    LayerPadBinding pad;     // read by the voices

    // Envelope (message thread unless marked) ---------------------------------------------
    void copyEnvelopeSnapshot (LayerEnvelopeSnapshot& out) const;
    void setEnvelopeFromRecord (LayerEnvelopeSnapshot& snapshot, bool bumpVersion);
    void refitEnvelopeToMarkers();
    void scaleEnvelope (double ratio);
    void readEnvelopeFromTree (const juce::ValueTree& layerEnv);
    void writeEnvelopeToTree (juce::ValueTree& layerEnv) const;
    void resetEnvelope (LayerEnvelopeSnapshot* result = nullptr);
    void setFadeEnvelope (float fadeIn, float fadeOut);
    int getEnvelopeVersion() const;

    // [audio] Copies the installed envelope into a voice's copy when the lock is free right
    // now and the installed version is newer; never waits. True when it copied.
    bool tryCopyEnvelopeIfNewer (LayerEnvelopeSnapshot& voiceCopy) const noexcept;

private:
    void layOutAndInstall (LayerEnvelopeSnapshot& fresh);

    std::unique_ptr<LoadedSound> loadedSound;
    juce::CriticalSection envelopeLock;
    std::atomic<int> midiNote { 0 }, midiChannel { 127 };
    LayerEnvelopeSnapshot envelope;
    std::array<std::atomic<float>, 5> humanize {};
    std::atomic<double> startMarker { 0.0 }, endMarker { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerSound)
};
