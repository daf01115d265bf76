#include "files/SoundFileSearcher.h"
#include "files/KitFileReader.h"
#include "files/KitFileWriter.h"
#include "core/StateIds.h"

#include <set>
#include <vector>

#if ! JUCE_WINDOWS
 #include <climits>
 #include <cstdlib>
#endif

namespace
{
    // The folder's real path, links resolved, so a folder reached through several links (or a
    // link back up the tree) is recognised as already visited.
    juce::String realPathOf (const juce::File& folder)
    {
       #if ! JUCE_WINDOWS
        char resolved[PATH_MAX];
        if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) != nullptr)
            return juce::String::fromUTF8 (resolved);
       #endif
        return folder.getLinkedTarget().getFullPathName();
    }
}

SoundFileSearcher::SoundFileSearcher (KitFileMissingSounds& groups, juce::ValueTree pads, const juce::File& folder)
    : juce::Thread ("FileSearch"), missingSounds (groups), padsTree (pads), searchFolder (folder)
{
    startThread (juce::Thread::Priority::normal);
    startTimer (10);
}

SoundFileSearcher::~SoundFileSearcher()
{
    // Asked to stop, then waited for: the search checks before every folder entry, so the
    // wait is at most one candidate's checksum. The thread is never killed.
    stopTimer();
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    listeners.clear();
}

void SoundFileSearcher::timerCallback()
{
    if (cancelRequested.load())
        signalThreadShouldExit();

    if (isThreadRunning())
        return;

    stopTimer();
    const bool cancelled = cancelRequested.exchange (false);

    // A listener may delete this searcher only later (it is told on the message thread and
    // must not destroy the searcher from inside this call).
    listeners.call ([cancelled] (Listener& l) { l.soundFileSearchFinished (cancelled); });
}

bool SoundFileSearcher::checksumMatches (const MissingSound& group, const juce::File& candidate)
{
    // A pipe or device of the right name is never a sample (and reading it would never end).
    if (! KitFileReader::isRegularFile (candidate))
        return false;

    return group.checksum.isEmpty() || KitFileWriter::md5Of (candidate) == group.checksum;
}

void SoundFileSearcher::run()
{
    for (size_t k = 0; k < missingSounds.groups.size(); ++k)
    {
        if (shouldStop())
            return;

        auto& group = missingSounds.groups[k];

        if (group.layers.empty())
            continue;

        const auto found = findGroupFile (group);

        if (found == juce::File())
            continue;

        resolveMissingSound (group, found);
        tryFolderRelative (found.getParentDirectory(), k + 1);
    }
}

juce::File SoundFileSearcher::findGroupFile (const MissingSound& group)
{
    const auto pattern = group.file.getFullPathName().isNotEmpty() ? group.file : group.absoluteFile;

    if (pattern.getFullPathName().isEmpty())
        return {};

    const auto name = pattern.getFileName();
    const auto wildcard = "*" + pattern.getFileExtension();

    std::set<juce::String> visited;
    std::vector<juce::File> folders { searchFolder };

    while (! folders.empty())
    {
        const auto folder = folders.front();
        folders.erase (folders.begin());

        if (! visited.insert (realPathOf (folder)).second)
            continue;

        std::vector<juce::File> subFolders;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::yes))
        {
            if (shouldStop())
                return {};

            const auto file = entry.getFile();

            if (entry.isDirectory())
            {
                subFolders.push_back (file);
                continue;
            }

            // Exact, case-sensitive name; the MD5 only for candidates whose name matches.
            if (file.getFileName() != name || ! file.getFileName().matchesWildcard (wildcard, false))
                continue;

            if (checksumMatches (group, file))
                return file;
        }

        // Depth first, in the order the folder listed its subfolders.
        folders.insert (folders.begin(), subFolders.begin(), subFolders.end());
    }

    return {};
}

void SoundFileSearcher::resolveMissingSound (MissingSound& group, const juce::File& found)
{
    for (const auto& [padIndex, layerIndex] : group.layers)
    {
        auto layer = padsTree.getChild (padIndex).getChild (layerIndex);

        if (layer.isValid())
        {
            layer.setProperty (StateIds::SampleFileAbsolute, found.getFullPathName(), nullptr);
            layer.setProperty (StateIds::SampleFile, found.getFullPathName(), nullptr);
        }
    }

    group.layers.clear();
}

void SoundFileSearcher::tryFolderRelative (const juce::File& folder, size_t firstGroup)
{
    for (size_t k = firstGroup; k < missingSounds.groups.size(); ++k)
    {
        if (shouldStop())
            return;

        auto& group = missingSounds.groups[k];

        if (group.layers.empty())
            continue;

        const auto pattern = group.file.getFullPathName().isNotEmpty() ? group.file : group.absoluteFile;

        if (pattern.getFullPathName().isEmpty())
            continue;

        const auto candidate = folder.getChildFile (pattern.getFileName());

        if (candidate.existsAsFile() && checksumMatches (group, candidate))
            resolveMissingSound (group, candidate);
    }
}
