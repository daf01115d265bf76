// SIGINT, SIGTERM and SIGHUP reach the application as a quit request on the message thread;
// a signal the program was started with ignored stays ignored.
#include "standalone/QuitSignalWatcher.h"

#include <gtest/gtest.h>
#include <csignal>

TEST (QuitSignalWatcher, EachSignalBecomesOneQuitRequestOnTheMessageThread)
{
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        std::signal (signalNumber, SIG_DFL);   // as a program started from a terminal has it

        int requests = 0;
        bool onMessageThread = false;
        {
            QuitSignalWatcher watcher ([&]
            {
                ++requests;
                onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            });
            ASSERT_TRUE (watcher.isWatching());

            ASSERT_EQ (std::raise (signalNumber), 0);   // the process goes on: only a byte is written
            EXPECT_EQ (requests, 0);                    // nothing runs inside the handler

            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }

        EXPECT_EQ (requests, 1);
        EXPECT_TRUE (onMessageThread);
    }
}

TEST (QuitSignalWatcher, ASignalIgnoredAtStartStaysIgnored)
{
    std::signal (SIGHUP, SIG_IGN);   // as under nohup

    int requests = 0;
    {
        QuitSignalWatcher watcher ([&] { ++requests; });
        ASSERT_EQ (std::raise (SIGHUP), 0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    EXPECT_EQ (requests, 0);
    std::signal (SIGHUP, SIG_DFL);
}
