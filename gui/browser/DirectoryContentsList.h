// The entries of one folder (or of a folder and all its sub-folders) as the browser lists them:
// folders first, then files, each group in natural order of the names ignoring case (kick 2
// before Kick 10); names that differ only in case are both kept. A scan runs in slices on the
// owner's "FileBrowser" time-slice thread (at most 100 entries or 150 ms per slice); each slice
// merges its sorted entries into the list, then sends a change message. Recursive scans never
// enter a folder twice, so symbolic links that point back up end instead of looping.
// It also keeps a set of marked paths (the file list's selection): the scan thread marks each
// entry as it sorts it in and works out the rows of the marked entries, so keeping a large
// selection across a rescan costs the message thread only a copy of those rows.
// Threads: setDirectory, refresh, setFilter and setIgnoresHiddenFiles on the message thread;
// the read operations on any thread (under the list's lock); the scan on the slice thread.
#pragma once

#include <functional>
#include <set>
#include <unordered_set>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

class DirectoryContentsList final : public juce::ChangeBroadcaster,
                                    private juce::TimeSliceClient
{
public:
    struct FileInfo
    {
        juce::String filename, fullPath;
        juce::int64 fileSize = 0;
        juce::Time modificationTime, creationTime;
        bool isDirectory = false, isReadOnly = false;
        bool marked = false;   // its path is one of the marked paths
    };

    // Decides whether an entry is listed; called on the slice thread.
    using Filter = std::function<bool (const juce::File& entry, bool isDirectory)>;

    static constexpr int maxEntriesPerSlice = 100;
    static constexpr juce::uint32 maxSliceMs = 150;

    explicit DirectoryContentsList (juce::TimeSliceThread& scanThread);
    ~DirectoryContentsList() override;

    void setFilter (Filter newFilter);                      // [message] used from the next scan
    void setDirectory (const juce::File& folder, bool includeDirectories, bool includeFiles);
    void refresh (bool recursive);                          // [message]
    void setIgnoresHiddenFiles (bool shouldIgnore);         // [message]
    bool isRecursive() const noexcept                       { return recursive; }
    juce::File getDirectory() const;

    int getNumFiles() const;
    bool getFileInfo (int index, FileInfo& result) const;
    juce::File getFile (int index) const;
    bool isStillLoading() const noexcept                    { return isSearching.load(); }
    // Index of the entry with this full path, -1 when it is not listed.
    int indexOf (const juce::File& file) const;

    // Marks the paths of exactly these rows' entries; they stay marked through rescans of this
    // folder (a new folder clears them). [message]
    void markRows (const juce::SparseSet<int>& rows);
    // The rows of the marked entries as listed now, and whether any path is marked. [any]
    juce::SparseSet<int> getMarkedRows() const;
    bool hasMarkedPaths() const;

    // The folder's path with every symbolic link resolved: two paths to one folder give the
    // same text, so a walk recognises a link back up the tree as a folder it has seen. [any]
    static juce::String canonicalPath (const juce::File& folder);

    // The listing order: folders first, natural order ignoring case, then exact name and path.
    static bool comesBefore (const FileInfo& a, const FileInfo& b);

private:
    int useTimeSlice() override;
    void stopScan();
    bool scanNextEntry (std::vector<std::unique_ptr<FileInfo>>& found);
    bool openNextFolder();
    void mergeFound (std::vector<std::unique_ptr<FileInfo>>& found);
    void clearEntries();                                     // under fileListLock
    void updateMarkedRows();                                 // under fileListLock

    juce::TimeSliceThread& thread;
    Filter filter;
    juce::File root;
    bool includeDirectories = false, includeFiles = true, ignoreHidden = true, recursive = false;

    mutable juce::CriticalSection fileListLock;
    std::vector<std::unique_ptr<FileInfo>> files;
    std::unordered_set<juce::String> markedPaths;           // under fileListLock
    juce::SparseSet<int> markedRows;                         // under fileListLock

    // Scan state: touched by the slice thread only while the client is registered.
    std::unique_ptr<juce::RangedDirectoryIterator> iterator;
    juce::RangedDirectoryIterator iteratorEnd;
    std::vector<juce::File> foldersToScan;
    std::set<juce::String> visitedFolders;
    Filter scanFilter;

    std::atomic<bool> shouldStop { true }, isSearching { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectoryContentsList)
};
