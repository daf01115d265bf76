/*
 * Carries a signal out of its handler through a non-blocking pipe to JUCE's event loop, which
 * drains the pipe and calls the quit function. The pipe and its loop callback are ready before the
 * handlers go in, and the handlers come out before either end is closed. The handler finds the
 * pipe through a file-level variable, so one watcher at a time can be active.
 */
#include "standalone/QuitSignalWatcher.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>
 #include <iterator>
 #include <fcntl.h>
 #include <unistd.h>
#endif

#if JUCE_LINUX || JUCE_BSD
namespace
{
    constexpr int watchedSignals[] = { SIGINT, SIGTERM, SIGHUP };

    // Written only here and read by the handler: set before the handlers are installed and
    // cleared after they are removed.
    volatile sig_atomic_t signalWriteEnd = -1;
    struct sigaction previousActions[std::size (watchedSignals)];

    extern "C" void writeQuitByte (int)
    {
        // Only async-signal-safe calls: write() on a non-blocking pipe, errno kept.
        const int savedErrno = errno;
        const int fd = signalWriteEnd;

        if (fd >= 0)
        {
            const char byte = 1;
            // The result can be ignored: if the pipe is full, the bytes already waiting wake the
            // loop anyway.
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }
}

QuitSignalWatcher::QuitSignalWatcher (std::function<void()> onQuitSignal)
    : onQuit (std::move (onQuitSignal))
{
    int fds[2];

    // Without a pipe readEnd stays -1, no handler is installed and the destructor has nothing to
    // undo.
    if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    readEnd = fds[0];
    signalWriteEnd = fds[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { drainPipe(); });

    struct sigaction action {};
    action.sa_handler = writeQuitByte;
    sigemptyset (&action.sa_mask);
    action.sa_flags = static_cast<int> (SA_RESTART | SA_RESETHAND);

    for (size_t i = 0; i < std::size (watchedSignals); ++i)
    {
        ::sigaction (watchedSignals[i], nullptr, &previousActions[i]);

        // A signal the program was started with ignored stays ignored (nohup, a script's
        // background job).
        if (previousActions[i].sa_handler != SIG_IGN)
            ::sigaction (watchedSignals[i], &action, nullptr);
    }
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (readEnd < 0)
        return;

    for (size_t i = 0; i < std::size (watchedSignals); ++i)
        ::sigaction (watchedSignals[i], &previousActions[i], nullptr);

    const int writeEnd = signalWriteEnd;
    signalWriteEnd = -1;

    // The loop must stop watching the descriptor before it is closed, as the system may give its
    // number to another file.
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void QuitSignalWatcher::drainPipe()
{
    char bytes[16];
    bool signalled = false;

    // Reads until the pipe is empty, so several signals waiting together lead to one call.
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
        signalled = true;

    if (signalled && onQuit != nullptr)
        onQuit();
}

#else

QuitSignalWatcher::QuitSignalWatcher (std::function<void()> onQuitSignal) : onQuit (std::move (onQuitSignal)) {}
QuitSignalWatcher::~QuitSignalWatcher() = default;
void QuitSignalWatcher::drainPipe() {}

#endif
