#include "SlicerLoopLoader.h"
#include "files/KitFileReader.h"
#include "files/SampleFormats.h"

SlicerLoopLoader::SlicerLoopLoader (juce::AudioFormatManager& formats)
    : juce::Thread ("SampleLoader"), formatManager (formats)
{
}

SlicerLoopLoader::~SlicerLoopLoader()
{
    stopTimer();
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

std::unique_ptr<LoadedSound> SlicerLoopLoader::decodeLoop (juce::AudioFormatManager& formats, const juce::File& loopFile)
{
    // A pipe or device named like a loop would keep this thread waiting for good.
    if (! KitFileReader::isRegularFile (loopFile))
        return {};

    auto probe = SampleFormats::openReader (formats, loopFile);

    if (probe == nullptr)
        return {};

    const auto fileLength = probe->lengthInSamples;
    probe.reset();

    auto sound = LoadedSound::decodeFile (formats, loopFile);

    if (sound == nullptr)
        return {};

    // A loop is measured by its length: the decoder's silent look-ahead samples would make a
    // 2 s loop a little longer (and give the grid a last sliver of a slice).
    if (sound->audio != nullptr && fileLength >= 0 && fileLength < sound->audio->getNumSamples())
    {
        sound->audio->setSize (sound->audio->getNumChannels(), (int) fileLength, true, false, true);
        sound->lengthInSamples = (int) fileLength;
        sound->lengthInSeconds = sound->sampleRate > 0.0 ? fileLength / sound->sampleRate : 0.0;
    }

    return sound;
}

void SlicerLoopLoader::start (const juce::File& newFile, std::function<void()> onFinished)
{
    stopTimer();
    signalThreadShouldExit();
    waitForThreadToExit (-1);

    file = newFile;
    result.reset();
    finished = std::move (onFinished);
    startThread();
    startTimer (10);
}

void SlicerLoopLoader::run()
{
    auto sound = decodeLoop (formatManager, file);

    if (sound != nullptr && (sound->audio == nullptr || sound->audio->getNumSamples() <= 0))
        sound.reset();

    result = std::move (sound);
}

void SlicerLoopLoader::timerCallback()
{
    if (isThreadRunning())
        return;

    stopTimer();

    if (finished != nullptr)
    {
        auto callback = finished;   // may delete or restart this loader
        callback();
    }
}

std::unique_ptr<LoadedSound> SlicerLoopLoader::takeResult()
{
    if (isThreadRunning())
        return {};

    return std::move (result);
}
