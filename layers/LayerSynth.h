#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

#include "LayerSound.h"
#include "LayerVoice.h"

class VelocityLookupTable;
struct SliceInfo;

// The note engine of one pad layer: one LayerSound, eight LayerVoice voices and one extra
// voice (outside the voice list) for renders to file. On top of JUCE's note handling it
// applies the pad's trigger rules: blocking while the layer's audio is re-processed,
// retrigger (a new note first fades the same note) unless the pad is polyphonic, note-offs
// only when the pad's play mode lets them through, one-note arming of the layers the pad
// chose, and direct triggers that can be suppressed. It folds the voices' peaks for the meter
// and reports the play position of the last started voice.
// Threads: notes come from the audio thread (MIDI in renderNextBlock, pad triggers) or from
// the message thread (user-interface notes); direct triggers, stops and sound changes from the
// message thread. The audio thread only ever tries JUCE's synthesiser lock: a note it cannot
// hand over at once waits in a small queue that the next rendered block plays first, and a
// block that finds the lock busy renders nothing (see LayerProcessor::processBlock). So the
// message thread takes the lock only for structural changes (a new sound or record, prepare,
// hard stops), which silence the layer anyway (a host preparing the pad on its own thread only
// tries it, see prepare): its notes, note-offs, direct triggers, tail-off
// stops and playhead resets go to the audio thread through a lock-free queue that the next
// block plays first (under the lock, if the queue is full), the play position is published by
// the audio thread, and the velocity table is an atomic pointer in each voice. A layer that
// sounds thus never drops a block because the user interface looked at it. The flags are
// atomics that their owners write without the lock.
// A layer at rest (no voice, nothing queued, nothing to publish) is marked idle by the audio
// side at the end of its block; whoever queues or starts anything clears the mark after doing
// so, and the audio side checks its queues again after setting it, so a block that finds the
// layer idle and its MIDI empty can skip it without the lock and without losing a note.
class LayerSynth final : public juce::Synthesiser
{
public:
    static constexpr int numVoices = 8;
    // JUCE's block loop renders at an event only when the last split lies this many samples
    // back; nearer events are handled at that split. The layer's own loop splits the same way.
    static constexpr int minimumSubBlock = 32;

    // [message] Eight voices plus the extra voice, no sound yet.
    explicit LayerSynth (juce::AudioProcessorValueTreeState& layerParameters);
    ~LayerSynth() override;

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    // [message] Direct note from the user interface (negative velocity auditions).
    void triggerDirect (int midiChannel, int midiNoteNumber, float velocity);

    // Stops the voices playing that note on that channel (127: any channel).
    void stopVoicesForNote (int midiChannel, int midiNoteNumber, bool allowTailOff);   // [message]
    void stopAllVoices (bool allowTailOff);                                    // [message]
    void stopAllAndClearSounds();                                              // [message]

    // [message] Installs a new sound that takes over the decoded record, bound to the layer's
    // parameters and to the given pad binding. False (nothing changed) without a record.
    bool setSoundFromLoaded (std::unique_ptr<LoadedSound> record, int midiNote, int midiChannel,
                             const LayerPadBinding& padBinding);

    // [message] The same for a sound built from a slice or a copied layer (LayerSound's
    // record constructor). False when the record holds no audio.
    bool setSoundFromRecord (const SliceInfo& record, const LayerPadBinding& padBinding);

    // [message] Keeps the sound object but swaps its decoded record (every voice is stopped
    // first, under the lock). Returns the old record, or null without a sound.
    std::unique_ptr<LoadedSound> replaceLoadedSound (std::unique_ptr<LoadedSound> record);

    // [message] The synthesiser's lock, for callers that must hold it across several calls.
    const juce::CriticalSection& getSynthLock() const noexcept   { return lock; }

    // The sound when it holds an audio record, else null.
    LayerSound* getLayerSound() const;

    // [message, or a host's thread inside the pad while no block runs] With mayWait false the
    // lock is only tried: false, and nothing prepared, while the message thread holds it.
    bool prepare (double newSampleRate, int blockSize, bool mayWait = true);
    void setVelocityTable (const VelocityLookupTable* table);                 // [message]
    void setNoteOffEnabled (bool enabled);                                     // [message]

    // [audio] Block handling for the layer processor: the try-lock, the queued notes, the
    // peaks. renderBlock returns false (and renders nothing) when the lock is busy.
    bool renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    // [any] Nothing would happen in a block without MIDI: no voice sounds, nothing is queued and
    // the play position is published. Such a block renders nothing and leaves the peaks at 0.
    bool isIdle() const noexcept                     { return idle.load(); }
    void clearPeaks() noexcept          { peaks[0] = peaks[1] = 0.0f; }
    float getPeak (int channel) const noexcept { return peaks[channel & 1]; }
    bool isAnyVoiceActive() const;             // [audio] reads the voices themselves
    int getNumActiveVoices() const noexcept;   // [audio] between blocks, or on the audio thread

    // [any] Whether a voice sounded at the end of the last rendered block. Lock-free: what the
    // editor shows, since the voices' own note fields belong to the audio thread.
    bool isSounding() const noexcept                 { return sounding.load (std::memory_order_relaxed); }

    // [any] The play position of the last started voice as of the last rendered block, in
    // seconds; -1 when no started voice plays. Lock-free.
    double getPlayPositionSeconds() const noexcept   { return playPosition.load(); }
    void resetPlayhead();                    // [message] the last started voice forgets its position

    // Offline render with the extra voice (render thread).
    int startExtraVoice (int mode, int blockSize);
    bool renderExtraVoice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // Flags written by the pad and the layer processor.
    std::atomic<bool> blocked { false };               // note-ons are ignored (the pad's suspension)
    std::atomic<bool> jobBlocked { false };            // note-ons are ignored (the layer's audio is being replaced)
    bool isBlocked() const noexcept    { return blocked.load() || jobBlocked.load(); }
    std::atomic<bool> forceNoteOff { false };          // the next note-off acts and fades in 5 ms
    std::atomic<bool> poly { false };                  // a new note does not release the same note
    std::atomic<bool> noteOffsEnabled { false };       // external note-offs end notes
    std::atomic<bool> layerArmed { true };             // this layer plays the coming note
    std::atomic<bool> directTriggerBlocked { false };  // direct triggers do nothing

protected:
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

private:
    struct PendingNote { int channel, note; float velocity; bool on, armed, force; };

    // What the message thread hands to the audio thread instead of taking the lock.
    struct HandOver
    {
        enum class Kind { note, direct, stopAll };
        Kind kind;
        PendingNote note;
    };

    bool installSound (LayerSound* newSound, const LayerPadBinding& padBinding);
    void startNoteLocked (int midiChannel, int midiNoteNumber, float velocity, bool armed, bool direct);
    void noteOffLocked (int midiChannel, int midiNoteNumber, bool force);
    void playPendingNotes();
    void renderWithMidi (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);   // [audio, under the lock]
    bool concernsLayer (const juce::MidiMessageMetadata& event, int soundNote, int soundChannel, bool anyNoteOff) const noexcept;
    bool isCalledFromAudioSide() const noexcept;
    bool handOver (const HandOver& item) noexcept;   // [message] false: the queue is full
    void playHandOvers();                            // [audio, under the lock]
    void stopAllVoicesLocked (bool allowTailOff);
    void publishPlayPosition() noexcept;             // [under the lock]
    void wake() noexcept                             { idle.store (false); }
    void markIdleIfAtRest() noexcept;                // [audio, under the lock] at the end of a block

    juce::AudioProcessorValueTreeState& layerParameters;
    std::atomic<juce::Thread::ThreadID> renderingThread { nullptr };   // [audio] set while renderBlock runs
    LayerVoice* lastStartedVoice = nullptr;
    juce::AudioBuffer<float> voiceScratch;   // the live voices' shared work buffer (see LayerVoice)
    std::unique_ptr<LayerVoice> extraVoice;
    float peaks[2] {};

    // Notes the audio thread could not hand over because the message thread held the lock;
    // written and read on the audio thread only.
    static constexpr int pendingCapacity = 64;
    PendingNote pendingNotes[pendingCapacity] {};
    int numPendingNotes = 0;

    // Message thread to audio thread (one writer, one reader).
    static constexpr int handOverCapacity = 64;
    juce::AbstractFifo handOverFifo { handOverCapacity };
    HandOver handOvers[handOverCapacity] {};
    std::atomic<bool> playheadResetRequested { false };
    std::atomic<double> playPosition { -1.0 };
    std::atomic<bool> sounding { false };
    std::atomic<bool> idle { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerSynth)
};
