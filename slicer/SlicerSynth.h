#pragma once

#include "SlicerSound.h"
#include "SlicerVoice.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

// The slicer's audition synthesiser: three SlicerVoice voices and at most one SlicerSound.
// noteOn stops what sounds (4 ms release) and starts the note on a free voice; while blocked
// (a buffer job works on the loop) note-ons are ignored.
// Threads: noteOn/noteOff/setSlicerSound/clearSlicerSound on the message thread under the
// synthesiser's lock; tryRenderNextBlock on the audio thread, which never waits for that lock.
class SlicerSynth final : public juce::Synthesiser
{
public:
    explicit SlicerSynth (juce::AudioProcessorValueTreeState& parameters);

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    // [message] Installs a new loop as the sound (the old one is removed first); copies the
    // stretch, attack and decay settings from the parameters. False when loop is null.
    bool setSlicerSound (std::unique_ptr<LoadedSound> loop);
    // [message] Stops every voice at once and removes the sound.
    void clearSlicerSound();
    // [message] Stops every voice at once (no tail).
    void stopAllVoicesNow();

    SlicerSound* getSlicerSound() const;            // [message]
    SlicerVoice* getCurrentVoice() const noexcept   { return currentVoice; }

    // [audio] Renders under a try-lock of the synthesiser's lock; false (nothing rendered) when
    // the message thread holds it.
    bool tryRenderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples);

    std::atomic<bool> blocked { false };

private:
    juce::AudioProcessorValueTreeState& parameters;
    SlicerVoice* currentVoice = nullptr;
    SlicerSound* installedSound = nullptr;          // written on the message thread only
    const int voiceChannel = 1, voiceNote = 1;
    const juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE (SlicerSynth)
};
