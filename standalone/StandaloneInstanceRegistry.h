// Knows which standalone instances of the instrument run at once for one settings folder, so
// that only the last one to quit writes the standalone settings file (the others' quits leave
// the file as it is). Each instance holds an exclusive lock on a file of its own in the
// folder's "instances" sub-folder for as long as it lives; a file nobody holds a lock on was
// left by an instance that ended without cleaning up and does not count (it is removed). The
// decision and the write happen under a lock on the folder ("instances.lock"), so two instances
// quitting at the same moment cannot both think the other still runs.
// Linux and macOS (file locks); elsewhere every instance counts as the last.
// Message thread only.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class StandaloneInstanceRegistry final
{
public:
    // Registers this instance in the folder (created when missing).
    explicit StandaloneInstanceRegistry (const juce::File& settingsFolder);
    ~StandaloneInstanceRegistry();

    bool isRegistered() const noexcept    { return ownFd >= 0; }

    // How many other instances hold their lock right now.
    int countOtherLiveInstances() const;

    // Runs the write when no other instance is alive, under the folder lock, then leaves the
    // registry (this instance no longer counts). Returns whether the write ran.
    bool writeIfLastAndLeave (const std::function<void()>& write);

private:
    juce::File getInstancesFolder() const   { return folder.getChildFile ("instances"); }
    juce::File getFolderLockFile() const    { return folder.getChildFile ("instances.lock"); }
    int countOthersWhileFolderLocked() const;
    void leave();

    juce::File folder;
    juce::File ownFile;
    int ownFd = -1;

    JUCE_DECLARE_NON_COPYABLE (StandaloneInstanceRegistry)
};
