#include "standalone/StandaloneInstanceRegistry.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
 #define RIMBALTO_HAS_FILE_LOCKS 1
#else
 #define RIMBALTO_HAS_FILE_LOCKS 0
#endif

namespace
{
   #if RIMBALTO_HAS_FILE_LOCKS
    int openForLocking (const juce::File& file)
    {
        return ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }

    // flock() locks belong to the open file, not the process: two registries in one process
    // exclude each other like two processes do.
    bool tryLock (int fd)
    {
        int result;
        do { result = ::flock (fd, LOCK_EX | LOCK_NB); } while (result != 0 && errno == EINTR);
        return result == 0;
    }

    // The folder lock is only held for a file write; give up after a few seconds rather than
    // hang a quit behind a stuck instance.
    int lockFolder (const juce::File& lockFile)
    {
        const int fd = openForLocking (lockFile);
        if (fd < 0)
            return -1;

        for (int attempt = 0; attempt < 300; ++attempt)
        {
            if (tryLock (fd))
                return fd;
            juce::Thread::sleep (10);
        }

        ::close (fd);
        return -1;
    }

    void unlockFolder (int fd)
    {
        if (fd >= 0)
            ::close (fd);
    }
   #endif
}

StandaloneInstanceRegistry::StandaloneInstanceRegistry (const juce::File& settingsFolder)
    : folder (settingsFolder)
{
   #if RIMBALTO_HAS_FILE_LOCKS
    if (! getInstancesFolder().createDirectory())
        return;

    // Under the folder lock: another instance counting right now never sees this file before
    // it is locked (it would take it for a dead instance's and remove it).
    const int folderLock = lockFolder (getFolderLockFile());

    // The process id keeps names apart among running instances; a file left by a dead
    // instance of the same id is simply taken over.
    ownFile = getInstancesFolder().getChildFile (juce::String ((int) ::getpid()) + "-"
                                                 + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                                 + ".instance");
    ownFd = openForLocking (ownFile);

    if (ownFd >= 0 && ! tryLock (ownFd))
    {
        ::close (ownFd);
        ownFd = -1;
    }

    unlockFolder (folderLock);
   #endif
}

StandaloneInstanceRegistry::~StandaloneInstanceRegistry()
{
    leave();
}

int StandaloneInstanceRegistry::countOtherLiveInstances() const
{
   #if RIMBALTO_HAS_FILE_LOCKS
    const int folderLock = lockFolder (getFolderLockFile());
    const int count = countOthersWhileFolderLocked();
    unlockFolder (folderLock);
    return count;
   #else
    return 0;
   #endif
}

int StandaloneInstanceRegistry::countOthersWhileFolderLocked() const
{
    int count = 0;

   #if RIMBALTO_HAS_FILE_LOCKS
    for (const auto& entry : juce::RangedDirectoryIterator (getInstancesFolder(), false, "*.instance", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (file == ownFile)
            continue;

        const int fd = openForLocking (file);
        if (fd < 0)
            continue;

        if (tryLock (fd))
            file.deleteFile();   // nobody holds it: left by an instance that did not end cleanly
        else
            ++count;

        ::close (fd);
    }
   #endif

    return count;
}

bool StandaloneInstanceRegistry::writeIfLastAndLeave (const std::function<void()>& write)
{
   #if RIMBALTO_HAS_FILE_LOCKS
    const int folderLock = lockFolder (getFolderLockFile());
    const bool isLast = countOthersWhileFolderLocked() == 0;

    if (isLast && write != nullptr)
        write();

    leave();
    unlockFolder (folderLock);
    return isLast;
   #else
    if (write != nullptr)
        write();
    return true;
   #endif
}

void StandaloneInstanceRegistry::leave()
{
   #if RIMBALTO_HAS_FILE_LOCKS
    if (ownFd < 0)
        return;

    ownFile.deleteFile();
    ::close (ownFd);
    ownFd = -1;
   #endif
}
