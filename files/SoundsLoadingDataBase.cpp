/*
 * Runs a decoding thread and watches it from a timer on the message thread until it has ended,
 * then delivers the result once. The poll first calls the subclass hook and then the listeners, so
 * the hook can still act before the records are taken.
 */
#include "files/SoundsLoadingDataBase.h"
#include "files/KitImportReader.h"
#include "core/Settings.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD || JUCE_ANDROID || JUCE_IOS
 #include <sys/stat.h>
#endif

SoundsLoadingDataBase::SoundsLoadingDataBase (const juce::String& name, Settings& s, juce::AudioFormatManager& formats)
    : juce::Thread (name), settings (s), formatManager (formats)
{
}

// A subclass whose run() uses its own members has to stop the thread in its own destructor, since
// those members are already gone here.
SoundsLoadingDataBase::~SoundsLoadingDataBase()
{
    stopTimer();
    signalThreadShouldExit();
    // Waits without a time-out: a killed thread would leave the format readers in any state.
    waitForThreadToExit (-1);
    listeners.clear();
    loadedSounds.clear();
}

void SoundsLoadingDataBase::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void SoundsLoadingDataBase::startLoading()
{
    // Emptied before the thread starts, because run() may append to the same vector from then on.
    loadedSounds.clear();
    delivered = false;
    startThread (juce::Thread::Priority::normal);
    startTimer (10);
}

void SoundsLoadingDataBase::timerCallback()
{
    if (isThreadRunning())
        return;

    stopTimer();
    waitForThreadToExit (-1);
    delivered = true;

    // A listener may start another job that replaces (deletes) this one: stop as soon as that happens.
    juce::WeakReference<SoundsLoadingDataBase> self (this);
    jobFinishedOnMessageThread();

    // The count is taken once, so a listener added during delivery is not called in this round.
    const int count = listeners.size();
    for (int i = 0; i < count && self != nullptr; ++i)
        if (auto* listener = listeners[i])
            listener->soundsLoadedAndProcessed();
}

bool SoundsLoadingDataBase::isRegularFile (const juce::File& file)
{
    return KitImportReader::isRegularFile (file);
}

std::unique_ptr<LoadedSound> SoundsLoadingDataBase::decodeCapped (juce::AudioFormatManager& formats, const juce::File& file,
                                                                  juce::Range<int> wantedRange, bool withChecksum)
{
    if (! isRegularFile (file))
        return {};

    return LoadedSound::decodeFile (formats, file, wantedRange, withChecksum, false);
}
