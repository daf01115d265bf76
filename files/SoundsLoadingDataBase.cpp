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

    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};

        const auto channels = (juce::int64) juce::jlimit (1, 2, (int) reader->numChannels);
        const bool hasRange = ! wantedRange.isEmpty() || wantedRange.getStart() != 0;
        const juce::int64 frames = hasRange ? (juce::int64) wantedRange.getLength() : reader->lengthInSamples + 4;

        if (reader->lengthInSamples < 0 || frames * channels > maxDecodedSamples)
            return {};

        // Uncompressed formats cannot hold more frames than their bytes allow: a larger claim
        // is a damaged or hostile header, not a long sample.
        const auto format = reader->getFormatName();
        if ((format.containsIgnoreCase ("WAV") || format.containsIgnoreCase ("AIFF")) && reader->bitsPerSample > 0)
        {
            const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) ((reader->bitsPerSample + 7) / 8);
            if (reader->lengthInSamples * bytesPerFrame > file.getSize() + 4096)
                return {};
        }
    }

    return LoadedSound::decodeFile (formats, file, wantedRange, withChecksum, false);
}
