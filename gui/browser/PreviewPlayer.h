// The audition voice the processor renders on the bus "BrowserOutput": one file played once
// from its start at the strip's volume. The file is read and resampled to the device rate on
// the player's own read-ahead thread ("BrowserPreview") into a lock-free ring; the audio
// thread only copies out of the ring, never reading a file, locking or allocating.
// The file is opened on that thread too (a long MP3's exact length takes a scan of the whole
// file); one that no reader accepts is reported back through onUnreadable.
// Every start gets a new generation: a stop or a late read for an older preview can never
// reach a newer one, and a preview is published to the audio thread only once its first
// chunk is ready (it starts cleanly, without a gap).
// The audio thread reaches a voice only inside renderPreview, which a stop or a new file waits
// for before it frees the voice. So that neither clicks, the render keeps, block by block, a
// copy of the next few milliseconds of what it plays; when the voice is gone it plays that copy
// through a short fade, and a new file starts where the fade ends. A stop never waits for the
// fade: no block may come (the device stopped, the editor closing). When the host prepares
// again before the next block, that fade is dropped: nothing of a stopped file plays after it.
// The read-ahead thread sleeps while it has nothing to read.
// Threads: play, check, stop, isPlaying, prepareToPlay and releaseResources on the message
// thread, and onUnreadable is called there; setGain on any thread; renderPreview and
// dropPendingFade on the audio thread.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include "gui/browser/SamplePreviewSource.h"

class PreviewPlayer final : public SamplePreviewSource,
                            private juce::Thread,
                            private juce::AsyncUpdater
{
public:
    explicit PreviewPlayer (juce::AudioFormatManager& formats);
    ~PreviewPlayer() override;

    // [message] Stops what plays and starts the file once the read-ahead thread has opened it.
    // False when it is no file (nothing happens then).
    bool play (const juce::File& file);
    // [message] Opens the file on the read-ahead thread only to see whether a reader accepts
    // it (and stops what plays, as play does).
    bool check (const juce::File& file);
    // [message] The latest request's file, when no reader accepted it.
    std::function<void (const juce::File&)> onUnreadable;
    void stop();                                           // [message]
    void setGain (float newGain) noexcept                  { gain.store (newGain); }
    float getGain() const noexcept                         { return gain.load(); }
    bool isPlaying() const noexcept;                       // [message]
    juce::uint32 getGeneration() const noexcept            { return generation.load(); }

    void prepareToPlay (int blockSize, double sampleRate) override;
    void releaseResources() override;
    bool renderPreview (juce::AudioBuffer<float>& view) override;
    void dropPendingFade() noexcept override;

    // How long a stopped or replaced file takes to fade out: short enough to feel instant,
    // long enough that the cut makes no click.
    static constexpr double fadeSeconds = 0.005;
    static int fadeSamples (double sampleRate) noexcept;

private:
    // A seam for tests only, reached through PreviewPlayerTestSeam (the tests define it): called
    // on the audio thread inside renderPreview right after it picked the voice up, before any use
    // of it. Set it while no block renders; left empty it costs the render one branch.
    friend struct PreviewPlayerTestSeam;
    std::function<void()> afterVoicePickedUp;

    struct Voice;
    void run() override;
    bool request (const juce::File& file, bool playIt);
    void openRequested();                                  // [read-ahead]
    void handleAsyncUpdate() override;
    bool fillVoice (Voice& voice);                         // [read-ahead] false when nothing was added
    int renderFade (juce::AudioBuffer<float>& view) noexcept;                 // [audio] samples written
    int renderVoice (Voice& voice, juce::AudioBuffer<float>& view, int offset) noexcept;   // [audio]
    void retire (std::unique_ptr<Voice> voice);            // [message] after the audio thread let go

    juce::AudioFormatManager& formats;
    juce::CriticalSection voiceLock;                       // message and read-ahead thread only
    std::unique_ptr<Voice> current;                        // under voiceLock
    juce::File requestedFile, unreadableFile;              // under voiceLock
    bool requestPlays = false;                             // under voiceLock
    juce::uint32 requestGeneration = 0, unreadableGeneration = 0;   // under voiceLock
    std::atomic<Voice*> playing { nullptr };               // what the audio thread renders
    std::atomic<bool> rendering { false };                 // the audio thread is inside renderPreview
    std::atomic<juce::uint32> generation { 0 };
    std::atomic<float> gain { 0.7f };
    float lastGain = 0.7f;                                 // [audio]
    // [audio] The voice that sounded at the end of the last block (by generation: its memory
    // may be gone by the next one) and a copy of what it would have played next, with the gain
    // it had then. A fade plays that copy from fadePosition up to fadeLength.
    bool sounding = false;
    juce::uint32 soundingGeneration = 0;
    juce::AudioBuffer<float> continuation;
    int continuationLength = 0;
    float continuationGain = 0.0f;
    int fadePosition = 0, fadeLength = 0;
    std::atomic<double> deviceRate { 44100.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPlayer)
};
