// The missing-sample search: a thread "FileSearch" that walks a folder the user chose and its
// subfolders for files with the same name as each missing sample, accepts a candidate only
// when its MD5 matches the checksum stored with the layers (or when they have none), rewrites
// those layers' sample paths and then tries the found file's folder for the other missing
// samples. Symbolic links are followed, each real folder is visited once, so link loops end.
// Threads: construction (starts the thread and a 10 ms poll), requestCancel and destruction
// on the message thread; run() on "FileSearch"; listeners are called on the message thread
// once the thread has stopped. The groups and the layer trees belong to the search while it
// runs (loading phase 3): nobody else touches them then.
#pragma once

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "files/KitFileMissingSounds.h"

class SoundFileSearcher final : private juce::Thread,
                                private juce::Timer
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void soundFileSearchFinished (bool cancelled) = 0;
    };

    // Searches folder for the still-missing groups; layer paths are rewritten in padsTree.
    SoundFileSearcher (KitFileMissingSounds& missingSounds, juce::ValueTree padsTree, const juce::File& folder);
    ~SoundFileSearcher() override;

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    // [message] Stops the search at its next folder entry; what was found stays found.
    void requestCancel() noexcept               { cancelRequested.store (true); }
    bool isSearching() const                    { return isThreadRunning(); }

private:
    void run() override;
    void timerCallback() override;

    // Walks the tree for the group's file; an invalid file when none matches or on a stop.
    juce::File findGroupFile (const MissingSound& group);
    void resolveMissingSound (MissingSound& group, const juce::File& found);
    void tryFolderRelative (const juce::File& folder, size_t firstGroup);
    bool shouldStop() const                     { return threadShouldExit() || cancelRequested.load(); }
    static bool checksumMatches (const MissingSound& group, const juce::File& candidate);

    KitFileMissingSounds& missingSounds;
    juce::ValueTree padsTree;
    const juce::File searchFolder;
    std::atomic<bool> cancelRequested { false };
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundFileSearcher)
};
