// Turns SIGINT, SIGTERM and SIGHUP into the application's orderly quit (the same path as
// closing the window: the state is saved). The signal handler only writes a byte to a pipe;
// the message loop watches the pipe's other end and calls the quit function on the message
// thread. Each handler resets itself to the default action when it runs, so a second signal of
// the same kind ends a process whose quit hangs. Linux only (elsewhere it does nothing).
// Construction and destruction on the message thread, after the message manager exists.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class QuitSignalWatcher final
{
public:
    explicit QuitSignalWatcher (std::function<void()> onQuitSignal);
    ~QuitSignalWatcher();

    bool isWatching() const noexcept    { return readEnd >= 0; }

private:
    void drainPipe();

    std::function<void()> onQuit;
    int readEnd = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitSignalWatcher)
};
