/*
 * Scans a folder on a shared time-slice thread and keeps the result as a sorted array that is read
 * under a lock. Control starts in refresh, which stops a running scan, empties the array, queues
 * the root and registers with the thread; useTimeSlice then pulls entries through scanNextEntry
 * and hands them to mergeFound. Settings the scan reads change only between stopScan and the next
 * registration, so they need no lock. Marks are kept as paths and therefore outlive the entries
 * they were set on.
 */
#include "gui/browser/DirectoryContentsList.h"

#include <algorithm>
#include <limits>
#include <climits>
#include <cstdlib>

juce::String DirectoryContentsList::canonicalPath (const juce::File& folder)
{
    char resolved[PATH_MAX];
    if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::String (juce::CharPointer_UTF8 (resolved));
    // A path that cannot be resolved, such as a folder that has just been deleted, is used as it
    // stands.
    return folder.getFullPathName();
}

DirectoryContentsList::DirectoryContentsList (juce::TimeSliceThread& scanThread) : thread (scanThread) {}

DirectoryContentsList::~DirectoryContentsList()
{
    stopScan();
}

bool DirectoryContentsList::comesBefore (const FileInfo& a, const FileInfo& b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    if (auto c = a.filename.compareNatural (b.filename, false); c != 0)
        return c < 0;
    if (auto c = a.filename.compare (b.filename); c != 0)
        return c < 0;
    // With the path as the last key, two entries tie only when they are the same path, and
    // mergeFound relies on this to spot duplicates. "Kick.wav" and "kick.wav" tie in the natural
    // comparison and are parted by the exact one.
    return a.fullPath.compare (b.fullPath) < 0;
}

void DirectoryContentsList::setFilter (Filter newFilter)
{
    // The scan thread never reads this member: refresh copies it to scanFilter once the old scan
    // has stopped.
    filter = std::move (newFilter);
}

void DirectoryContentsList::stopScan()
{
    // Set first so that a running slice leaves its loop early and the removal below does not wait
    // for the full slice.
    shouldStop = true;
    thread.removeTimeSliceClient (this);   // waits for a running slice
    iterator.reset();
    foldersToScan.clear();
    visitedFolders.clear();
    isSearching = false;
}

void DirectoryContentsList::setDirectory (const juce::File& folder, bool withDirectories, bool withFiles)
{
    // An unchanged call does nothing at all, not even a rescan; to read the same folder again,
    // call refresh.
    const bool changed = folder != root || withDirectories != includeDirectories || withFiles != includeFiles;
    if (! changed)
        return;

    // The scan thread reads the folder and what to include: it stops before they change.
    stopScan();
    if (folder != root)
    {
        {
            const juce::ScopedLock sl (fileListLock);
            clearEntries();
            markedPaths.clear();
        }
        root = folder;
        recursive = false;
        sendChangeMessage();
    }
    includeDirectories = withDirectories;
    includeFiles = withFiles;
    refresh (false);
}

void DirectoryContentsList::setIgnoresHiddenFiles (bool shouldIgnore)
{
    if (ignoreHidden != shouldIgnore)
    {
        stopScan();   // the scan thread reads the flag
        ignoreHidden = shouldIgnore;
        refresh (recursive);
    }
}

juce::File DirectoryContentsList::getDirectory() const
{
    return root;
}

void DirectoryContentsList::refresh (bool shouldRecurse)
{
    stopScan();
    {
        const juce::ScopedLock sl (fileListLock);
        clearEntries();
    }
    recursive = shouldRecurse;
    // A missing folder ends as an empty list with one change message, and the loading flag stays
    // off as stopScan left it.
    if (! root.isDirectory())
    {
        sendChangeMessage();
        return;
    }
    scanFilter = filter;
    foldersToScan.push_back (root);
    // Both flags must be set before the client is registered, because the first slice may run at
    // once; with isSearching still off it would do nothing and ask to wait 500 ms.
    shouldStop = false;
    isSearching = true;
    thread.addTimeSliceClient (this);
}

int DirectoryContentsList::getNumFiles() const
{
    const juce::ScopedLock sl (fileListLock);
    return (int) files.size();
}

bool DirectoryContentsList::getFileInfo (int index, FileInfo& result) const
{
    const juce::ScopedLock sl (fileListLock);
    if (! juce::isPositiveAndBelow (index, (int) files.size()))
        return false;
    // Copied while the lock is held, since a merge may move the entries as soon as it is released.
    result = *files[(size_t) index];
    return true;
}

juce::File DirectoryContentsList::getFile (int index) const
{
    const juce::ScopedLock sl (fileListLock);
    if (! juce::isPositiveAndBelow (index, (int) files.size()))
        return {};
    return juce::File (files[(size_t) index]->fullPath);
}

int DirectoryContentsList::indexOf (const juce::File& file) const
{
    const auto path = file.getFullPathName();
    const juce::ScopedLock sl (fileListLock);
    for (int i = (int) files.size(); --i >= 0;)
        if (files[(size_t) i]->fullPath == path)
            return i;
    return -1;
}

// Leaves markedPaths alone, which is how a refresh of the same folder can mark its entries again
// as they come in.
void DirectoryContentsList::clearEntries()
{
    files.clear();
    markedRows.clear();
}

void DirectoryContentsList::markRows (const juce::SparseSet<int>& rows)
{
    const juce::ScopedLock sl (fileListLock);
    markedPaths.clear();
    for (auto& entry : files)
        entry->marked = false;
    for (int r = 0; r < rows.getNumRanges(); ++r)
    {
        // Rows beyond the end are dropped: with 10 entries, the range 8 to 15 marks rows 8 and 9.
        const auto range = rows.getRange (r).getIntersectionWith ({ 0, (int) files.size() });
        for (int i = range.getStart(); i < range.getEnd(); ++i)
        {
            files[(size_t) i]->marked = true;
            markedPaths.insert (files[(size_t) i]->fullPath);
        }
    }
    updateMarkedRows();
}

juce::SparseSet<int> DirectoryContentsList::getMarkedRows() const
{
    const juce::ScopedLock sl (fileListLock);
    return markedRows;
}

bool DirectoryContentsList::hasMarkedPaths() const
{
    const juce::ScopedLock sl (fileListLock);
    return ! markedPaths.empty();
}

void DirectoryContentsList::updateMarkedRows()
{
    // One pass, adding whole runs: a selection of every row is a single range.
    markedRows.clear();
    if (markedPaths.empty())
        return;
    const int n = (int) files.size();
    // Marks on rows 0, 1, 2 and 5 give the two ranges [0, 3) and [5, 6).
    for (int i = 0; i < n;)
    {
        if (! files[(size_t) i]->marked)
        {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < n && files[(size_t) end]->marked)
            ++end;
        markedRows.addRange ({ i, end });
        i = end;
    }
}

bool DirectoryContentsList::openNextFolder()
{
    while (! foldersToScan.empty())
    {
        // Taking the last folder makes the walk depth first; the order does not show, as the
        // entries are sorted when merged.
        auto folder = foldersToScan.back();
        foldersToScan.pop_back();
        if (! visitedFolders.insert (canonicalPath (folder)).second)
            continue;   // reached again through a link: its entries are listed already
        int flags = juce::File::findFilesAndDirectories;
        if (ignoreHidden)
            flags |= juce::File::ignoreHiddenFiles;
        iterator = std::make_unique<juce::RangedDirectoryIterator> (folder, false, "*", flags);
        return true;
    }
    return false;
}

// False means that no folder is left. True only means that an entry was read: it may have been
// filtered out, so `found` need not have grown.
bool DirectoryContentsList::scanNextEntry (std::vector<std::unique_ptr<FileInfo>>& found)
{
    // A loop rather than a single test, because a newly opened folder can be empty.
    while (iterator == nullptr || *iterator == iteratorEnd)
    {
        iterator.reset();
        if (! openNextFolder())
            return false;
    }

    const auto& entry = **iterator;
    const auto file = entry.getFile();
    const bool isFolder = entry.isDirectory();
    auto info = std::make_unique<FileInfo>();
    info->filename = file.getFileName();
    info->fullPath = file.getFullPathName();
    info->fileSize = entry.getFileSize();
    info->modificationTime = entry.getModificationTime();
    info->creationTime = entry.getCreationTime();
    info->isDirectory = isFolder;
    info->isReadOnly = entry.isReadOnly();
    // Advances only after everything has been copied, since `entry` refers to the iterator's
    // current item.
    ++(*iterator);

    // Queued before the listing test, so a recursive search that lists no folders still goes into
    // them.
    if (isFolder && recursive)
        foldersToScan.push_back (file);

    const bool wanted = isFolder ? includeDirectories : includeFiles;
    if (wanted && (scanFilter == nullptr || scanFilter (file, isFolder)))
        found.push_back (std::move (info));
    return true;
}

void DirectoryContentsList::mergeFound (std::vector<std::unique_ptr<FileInfo>>& found)
{
    if (found.empty())
        return;
    auto order = [] (const std::unique_ptr<FileInfo>& a, const std::unique_ptr<FileInfo>& b) { return comesBefore (*a, *b); };
    std::sort (found.begin(), found.end(), order);

    // Where each new entry goes, found without the lock: only this thread changes the array
    // while a scan runs (the message thread stops the scan before it clears it), and a binary
    // search costs a few comparisons where a merge would compare every listed name.
    std::vector<size_t> places;
    places.reserve (found.size());
    for (size_t k = 0; k < found.size(); ++k)
    {
        // The upper bound lies just after an equal entry, so a path that is already listed sits at
        // place - 1.
        const auto place = (size_t) (std::upper_bound (files.begin(), files.end(), found[k], order) - files.begin());
        // The same path twice (one folder reached by two routes) is listed once; equal entries
        // sort next to each other.
        const bool listed = (place > 0 && files[place - 1]->fullPath == found[k]->fullPath)
                         || (k > 0 && found[k - 1] != nullptr && found[k - 1]->fullPath == found[k]->fullPath);
        places.push_back (listed ? std::numeric_limits<size_t>::max() : place);
    }

    // Declared before the lock and so destroyed after it: the old array that the swap leaves here
    // is freed with the lock released.
    std::vector<std::unique_ptr<FileInfo>> merged;
    merged.reserve (found.size() + files.size());
    // Under the lock only the moves: the message thread reads the entries meanwhile.
    const juce::ScopedLock sl (fileListLock);
    // The places are rising positions in the old array, so one cursor is enough. Old entries a, c,
    // e with new b, d have places 1 and 2: a moves, b goes in, c moves, d goes in, and e follows
    // in the last loop.
    size_t next = 0;
    for (size_t k = 0; k < found.size(); ++k)
    {
        if (places[k] == std::numeric_limits<size_t>::max())
            continue;
        for (; next < places[k]; ++next)
            merged.push_back (std::move (files[next]));
        if (! markedPaths.empty())
            found[k]->marked = markedPaths.count (found[k]->fullPath) > 0;
        merged.push_back (std::move (found[k]));
    }
    for (; next < files.size(); ++next)
        merged.push_back (std::move (files[next]));
    files.swap (merged);
    found.clear();
    updateMarkedRows();
}

// The result is the wait in milliseconds before the next call: 0 to go on with the scan, 500 when
// idle.
int DirectoryContentsList::useTimeSlice()
{
    if (! isSearching)
        return 500;

    const auto start = juce::Time::getApproximateMillisecondCounter();
    std::vector<std::unique_ptr<FileInfo>> found;
    bool finished = false;
    // The limit counts entries read, not entries listed, so a strict filter cannot stretch a
    // slice.
    for (int i = 0; i < maxEntriesPerSlice && ! shouldStop; ++i)
    {
        if (! scanNextEntry (found))
        {
            finished = true;
            break;
        }
        // Checked after an entry has been read, so even a slow disk moves on by at least one entry
        // per slice.
        if (juce::Time::getApproximateMillisecondCounter() - start > maxSliceMs)
            break;
    }

    // Noted now because mergeFound empties the vector.
    const bool changed = ! found.empty();
    mergeFound (found);
    if (finished)
    {
        // Cleared before the message goes out, so a listener that asks sees the scan as finished.
        // This last message is sent even when the slice found nothing.
        isSearching = false;
        visitedFolders.clear();
        sendChangeMessage();
        return 500;
    }
    if (changed)
        sendChangeMessage();
    return 0;
}
