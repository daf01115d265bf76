#include <atomic>
#include <utility>
#include <gtest/gtest.h>
#include "gui/browser/BrowserIcons.h"
#include "gui/browser/FileListComp.h"
#include "support/ProcessorFixture.h"

// The rows' test seam, kept out of their public face.
struct FileListCompTestSeam
{
    static std::function<void()>& afterWaitingFileLookedUp (FileListComp& rows) { return rows.afterWaitingFileLookedUp; }
};

namespace
{
    class FileListCompTest : public ProcessorFixture
    {
    protected:
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rows", "", false) };

        void SetUp() override
        {
            ProcessorFixture::SetUp();
            folder.createDirectory();
        }
        void TearDown() override
        {
            folder.deleteRecursively();
            ProcessorFixture::TearDown();
        }

        // The rows the list box has taken in (its scrolled content), not what the list holds.
        static int rowsShown (FileListComp& rows)
        {
            return rows.getViewport()->getViewedComponent()->getHeight() / rows.getRowHeight();
        }
        static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            while (! condition())
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            }
            return true;
        }
    };
}

// A search with few matches: a slice's change message that comes within the rows' 100 ms
// refresh period is not the last word. Its entries show soon after, though the scan sends
// nothing more for as long as it finds nothing (here: until the test lets it go on).
TEST_F (FileListCompTest, EntriesOfAChangeMessageInsideTheRefreshPeriodShowWhileTheScanFindsNothingMore)
{
    for (int i = 0; i < 150; ++i)
        folder.getChildFile ("hit " + juce::String (i) + ".wav").create();

    // The filter runs on the scan thread: it holds the scan at its first entry until the test
    // lets it go, passes the first two entries and holds the scan again at the 101st (the
    // second slice), so nothing comes after the first slice's message.
    std::atomic<int> calls { 0 };
    std::atomic<bool> heldAtFirst { false }, heldAfterMatches { false };
    juce::WaitableEvent goOnFromFirst, goOnToTheEnd;
    juce::TimeSliceThread thread ("FileBrowser");
    thread.startThread();
    DirectoryContentsList list (thread);
    list.setFilter ([&] (const juce::File&, bool)
    {
        const int call = ++calls;
        if (call == 1)
        {
            heldAtFirst = true;
            goOnFromFirst.wait (10000);
        }
        if (call == DirectoryContentsList::maxEntriesPerSlice + 1)
        {
            heldAfterMatches = true;
            goOnToTheEnd.wait (10000);
        }
        return call <= 2;
    });
    struct LetTheScanGo
    {
        juce::WaitableEvent& first;
        juce::WaitableEvent& toTheEnd;
        ~LetTheScanGo() { first.signal(); toTheEnd.signal(); }
    } letGoOnExit { goOnFromFirst, goOnToTheEnd };
    BrowserIcons icons (*processor);
    {
        FileListComp rows (list, icons);
        rows.setBounds (0, 0, 300, 400);
        rows.setVisible (true);

        list.setDirectory (folder, false, true);
        ASSERT_TRUE (pumpUntil ([&] { return heldAtFirst.load(); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);   // the folder change's message
        goOnFromFirst.signal();
        ASSERT_TRUE (pumpUntil ([&] { return heldAfterMatches.load() && list.getNumFiles() == 2; }));

        EXPECT_TRUE (pumpUntil ([&] { return rowsShown (rows) == 2; }))
            << "the two entries found show while the scan goes on finding nothing";
        EXPECT_TRUE (list.isStillLoading());

        goOnToTheEnd.signal();
        EXPECT_TRUE (pumpUntil ([&] { return ! list.isStillLoading() && rowsShown (rows) == 2; }));
    }
}

// A restored selection (the editor reopened on its stored file) whose scan lists the file and
// ends just as the rows look for it: the rows wait for its row and select it, rather than
// taking the ended scan for one that left the file out and selecting the first row.
TEST_F (FileListCompTest, ARestoreWhoseScanEndsJustAsTheRowsLookForItIsSelected)
{
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        folder.getChildFile (name).create();
    const auto restored = folder.getChildFile ("c.wav");

    // The filter holds the scan at its last entry, before any entry is in the list.
    std::atomic<int> calls { 0 };
    std::atomic<bool> heldAtLast { false };
    juce::WaitableEvent goOn;
    juce::TimeSliceThread thread ("FileBrowser");
    thread.startThread();
    DirectoryContentsList list (thread);
    list.setFilter ([&] (const juce::File&, bool)
    {
        if (++calls == 3)
        {
            heldAtLast = true;
            goOn.wait (10000);
        }
        return true;
    });
    struct LetTheScanGo
    {
        juce::WaitableEvent& event;
        ~LetTheScanGo() { event.signal(); }
    } letGoOnExit { goOn };
    BrowserIcons icons (*processor);
    {
        FileListComp rows (list, icons);
        rows.setBounds (0, 0, 300, 400);
        rows.setVisible (true);

        list.setDirectory (folder, false, true);
        ASSERT_TRUE (pumpUntil ([&] { return heldAtLast.load(); })) << "the scan never reached its last entry";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);   // the folder change's message
        ASSERT_EQ (list.getNumFiles(), 0);

        // Right after the rows have looked for the file (not listed yet), the scan lists it and ends.
        bool looked = false, scanEndedDuringTheLook = false;
        FileListCompTestSeam::afterWaitingFileLookedUp (rows) = [&]
        {
            if (std::exchange (looked, true))
                return;
            goOn.signal();
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            while (list.isStillLoading() && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (1);
            scanEndedDuringTheLook = ! list.isStillLoading();
        };
        rows.selectFileOrFirstRow (restored);
        ASSERT_TRUE (scanEndedDuringTheLook) << "the scan did not end within 5 s of being let go";
        FileListCompTestSeam::afterWaitingFileLookedUp (rows) = nullptr;

        EXPECT_TRUE (pumpUntil ([&] { return rows.getNumSelectedFiles() == 1 && rows.getSelectedFile (0) == restored; }))
            << "selected: " << (rows.getNumSelectedFiles() > 0 ? rows.getSelectedFile (0).getFileName() : juce::String ("nothing"));
    }
}

// The editor reopens on a stored selection while the folder's own change message is still on
// its way, and the scan was quicker than that message: the restore is selected and stays
// selected once the message has come (it clears only the rows of the folder left).
TEST_F (FileListCompTest, ARestoreMadeBeforeTheFolderChangeMessageStaysSelected)
{
    folder.getChildFile ("Sub").createDirectory();
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        folder.getChildFile (name).create();
    const auto restored = folder.getChildFile ("c.wav");

    juce::TimeSliceThread thread ("FileBrowser");
    thread.startThread();
    DirectoryContentsList list (thread);
    BrowserIcons icons (*processor);
    {
        FileListComp rows (list, icons);
        rows.setBounds (0, 0, 300, 400);
        rows.setVisible (true);

        // No message is handled until the scan has listed everything.
        list.setDirectory (folder, true, true);
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (list.isStillLoading() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        ASSERT_FALSE (list.isStillLoading()) << "the scan did not end within 5 s";
        ASSERT_EQ (list.getNumFiles(), 4);

        rows.selectFileOrFirstRow (restored);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);   // the folder's and the scan's messages
        EXPECT_TRUE (rows.getNumSelectedFiles() == 1 && rows.getSelectedFile (0) == restored)
            << "selected: " << (rows.getNumSelectedFiles() > 0 ? rows.getSelectedFile (0).getFileName() : juce::String ("nothing"));
    }
}
