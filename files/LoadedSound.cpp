#include "LoadedSound.h"
#include "files/KitFileReader.h"
#include "files/SampleFormats.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>

void SampleFolderList::scan (const juce::File& sample, const juce::String& wildcard)
{
    const auto parent = sample.getParentDirectory();

    if (folder != parent.getFullPathName())
    {
        files.clear();

        for (const auto& entry : juce::RangedDirectoryIterator (parent, false, wildcard,
                                                                juce::File::findFiles,
                                                                juce::File::FollowSymlinks::yes))
            files.add (entry.getFile().getFileName());

        files.sort (true);
        folder = parent.getFullPathName();
    }

    const juce::File folderFile (folder);

    for (int i = 0; i < files.size(); ++i)
        if (folderFile.getChildFile (files[i]) == sample)
            currentIndex = i;
}

void LoadedSound::updateDescription()
{
    fileName = file.getFileName();
    formatText = "(" + juce::String (sampleRate) + " Hz, " + juce::String (bitsPerSample) + " bits) ";
}

float LoadedSound::bufferPeak (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.hasBeenCleared() || buffer.getNumSamples() <= 0)
        return 0.0f;

    float result = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        result = juce::jmax (result, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));

    return result;
}

namespace
{
    // Bit for bit, so that reading one channel for both gives exactly the samples reading both
    // would (-0 against +0 counts as a difference).
    bool channelsAreEqual (const juce::AudioBuffer<float>* buffer) noexcept
    {
        if (buffer == nullptr || buffer->getNumChannels() != 2 || buffer->getNumSamples() <= 0)
            return false;

        return std::memcmp (buffer->getReadPointer (0), buffer->getReadPointer (1),
                            sizeof (float) * (size_t) buffer->getNumSamples()) == 0;
    }
}

void LoadedSound::findEqualChannels() noexcept
{
    equalChannelsAudio.set (channelsAreEqual (audio.get()) ? audio.get() : nullptr);
    equalChannelsProcessed.set (channelsAreEqual (processedAudio.get()) ? processedAudio.get() : nullptr);
}

bool LoadedSound::sizeIsPlausible (const juce::AudioFormatReader& reader, juce::Range<int> wantedRange) noexcept
{
    if (reader.lengthInSamples < 0)
        return false;

    const auto channels = (juce::int64) juce::jlimit (1, 2, (int) reader.numChannels);
    const bool hasRange = ! wantedRange.isEmpty() || wantedRange.getStart() != 0;
    const juce::int64 frames = hasRange ? (juce::int64) wantedRange.getLength() : reader.lengthInSamples + 4;

    // The length itself needs no check against the file's bytes: the WAV and AIFF readers
    // (SampleFileLayout) report only the frames a file really holds, however much its header
    // claims; a compressed format's claim is held to the decode cap alone.
    return frames * channels <= maxDecodedSamples;
}

std::unique_ptr<LoadedSound> LoadedSound::decodeFile (juce::AudioFormatManager& formats,
                                                      const juce::File& file,
                                                      juce::Range<int> wantedRange,
                                                      bool withChecksum,
                                                      bool withFolderList)
{
    // Opening a pipe waits for a writer and a device never ends: only regular files are read.
    if (! KitFileReader::isRegularFile (file))
        return {};

    auto reader = SampleFormats::openReader (formats, file);

    if (reader == nullptr || ! sizeIsPlausible (*reader, wantedRange))
        return {};

    auto sound = std::make_unique<LoadedSound>();
    sound->file = file;
    sound->sampleRange = wantedRange;
    sound->sampleRate = reader->sampleRate;
    sound->bitsPerSample = (int) reader->bitsPerSample;
    sound->numChannels = juce::jmin ((int) reader->numChannels, 2);
    sound->audio = std::make_unique<juce::AudioBuffer<float>>();
    sound->processedAudio = std::make_unique<juce::AudioBuffer<float>>();

    const bool hasRange = ! wantedRange.isEmpty() || wantedRange.getStart() != 0;
    const auto fileLength = reader->lengthInSamples;

    // Four silent samples past the end keep the interpolation's look-ahead inside the buffer.
    // A file longer than an int can count is refused (kept as an empty sound), as is a
    // negative or reversed range.
    const juce::int64 wanted = hasRange ? (juce::int64) wantedRange.getLength() : fileLength + 4;
    const bool readable = sound->sampleRate > 0.0 && fileLength > 0 && sound->numChannels > 0
                          && wantedRange.getStart() >= 0
                          && wanted > 0 && wanted < (juce::int64) std::numeric_limits<int>::max();

    if (readable)
    {
        sound->lengthInSamples = (int) wanted;
        sound->lengthInSeconds = sound->lengthInSamples / sound->sampleRate;
        sound->audio->setSize (sound->numChannels, sound->lengthInSamples);
        sound->audio->clear();
        reader->read (sound->audio.get(), 0, sound->lengthInSamples,
                      hasRange ? (juce::int64) wantedRange.getStart() : 0, true, true);
        sound->peak = bufferPeak (*sound->audio);
    }

    sound->updateDescription();

    if (withFolderList)
        sound->folderList.scan (file, audioFileWildcard);

    if (withChecksum)
        sound->checksum = juce::MD5 (file).toHexString();

    return sound;
}
