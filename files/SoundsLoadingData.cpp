/*
 * Decodes a list of audio files one after another on a worker thread and appends a record for each
 * readable one. Unreadable files are only counted there, in an atomic, because the alert has to
 * wait for the message thread. A stop request is looked at between files, so it takes effect after
 * the current decode.
 */
#include "files/SoundsLoadingData.h"
#include "core/Settings.h"

// count is clamped to the list's size, so run() stays within filePaths even when the caller asks
// for more.
SoundsLoadingData::SoundsLoadingData (Settings& s, juce::AudioFormatManager& formats, int count,
                                      const juce::StringArray& files, double start, double end)
    : SoundsLoadingDataBase ("SampleLoader", s, formats),
      filePaths (files),
      fileCount (juce::jlimit (0, files.size(), count)),
      rangeStart (start),
      rangeEnd (end)
{
}

SoundsLoadingData::~SoundsLoadingData()
{
    // The thread reads members of this class: it must end before they go.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void SoundsLoadingData::run()
{
    juce::Range<int> range;
    if (rangeStart != rangeEnd)
    {
        range.setStart ((int) rangeStart);
        range.setEnd ((int) rangeEnd);
    }

    juce::String lastFolder;

    for (int i = 0; i < fileCount; ++i)
    {
        if (threadShouldExit())
            return;

        const juce::File file (filePaths[i]);
        auto sound = decodeCapped (formatManager, file, range, true);

        if (sound == nullptr)
        {
            ++numUnreadable;
            continue;
        }

        // Files of one folder share one listing; only the position of each file differs.
        const auto parent = file.getParentDirectory().getFullPathName();
        // lastFolder is updated only for files that were decoded, so it describes the same file as
        // loadedSounds.back(), even when unreadable files came in between.
        if (parent == lastFolder && ! loadedSounds.empty() && loadedSounds.back() != nullptr)
        {
            sound->folderList.folder = loadedSounds.back()->folderList.folder;
            sound->folderList.files = loadedSounds.back()->folderList.files;
        }
        sound->folderList.scan (file, LoadedSound::audioFileWildcard);
        lastFolder = parent;

        loadedSounds.push_back (std::move (sound));
    }
}

void SoundsLoadingData::jobFinishedOnMessageThread()
{
    if (reportUnreadable && numUnreadable.load() > 0)
        settings.showAlert (unsupportedAudioText, true, 0);
}
