// Base of the sample loader jobs: a worker thread that decodes audio files into LoadedSound
// records, and a 10 ms poll on the message thread that hands the records to the listeners once
// the thread has ended. A job runs once; its owner keeps it in a std::unique_ptr and replaces
// it with the next job.
// Threads: the constructor, addListener, startLoading, the poll and the destructor run on the
// message thread; run() on the job's own thread, which touches nothing but the job's own
// members until it ends. Listeners take records out of loadedSounds only inside
// soundsLoadedAndProcessed (message thread), after the thread has finished, so the hand-over
// needs no lock.
#pragma once

#include <memory>
#include <vector>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include "files/LoadedSound.h"

class Settings;

class SoundsLoadingDataBase : public juce::Thread,
                              private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // [message] The job's records are ready in loadedSounds.
        virtual void soundsLoadedAndProcessed() = 0;
    };

    SoundsLoadingDataBase (const juce::String& name, Settings& settings, juce::AudioFormatManager& formats);

    // Signals the thread to stop and waits for it to finish its current file (decoding is
    // capped, so the wait is bounded); the thread is never killed. Frees untaken records.
    ~SoundsLoadingDataBase() override;

    void addListener (Listener* listener);     // [message] once per listener
    void startLoading();                       // [message] drops stale records, starts thread and poll
    bool isFinished() const noexcept { return delivered; }

    // The job's records in the order they were made; a consumer moves a record out (the slot
    // becomes null) and tolerates null slots.
    std::vector<std::unique_ptr<LoadedSound>> loadedSounds;

    // [background] Decodes one file for a loader: only regular files are opened (no
    // directories, FIFOs or devices); a file no registered format can read, or one beyond
    // the decode cap (LoadedSound::sizeIsPlausible), gives null. A WAV or AIFF file cut short
    // gives the frames it holds.
    static std::unique_ptr<LoadedSound> decodeCapped (juce::AudioFormatManager& formats, const juce::File& file,
                                                      juce::Range<int> wantedRange, bool withChecksum);

    static bool isRegularFile (const juce::File& file);

protected:
    // [message] Runs in the poll after the thread ended, before the listeners are called.
    virtual void jobFinishedOnMessageThread() {}

    Settings& settings;
    juce::AudioFormatManager& formatManager;

private:
    void timerCallback() override;

    juce::Array<Listener*> listeners;
    bool delivered = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundsLoadingDataBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundsLoadingDataBase)
};
