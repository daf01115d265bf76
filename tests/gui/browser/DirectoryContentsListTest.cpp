/*
 * Runs DirectoryContentsList against real folders in the temp directory and checks its order, its
 * long recursive scans and its end on a link loop. The list scans on a TimeSliceThread that each
 * test starts, while the test's own thread turns the message loop until the list stops loading.
 * The folder and the thread are declared before the list, so both outlive it.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include "gui/browser/DirectoryContentsList.h"
#include "support/ProcessorFixture.h"

namespace
{
    struct ScanFolder
    {
        ScanFolder() { root.createDirectory(); }
        ~ScanFolder() { root.deleteRecursively(); }
        // Initialised before the constructor's body runs; this only picks an unused name, and the
        // body then creates the folder.
        juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("scan", "", false) };
    };

    // Runs the message loop until the list has finished its scan; returns the longest time
    // one turn of the loop took (what the user would feel as a stall).
    double scanToEnd (DirectoryContentsList& list, int timeoutMs = 20000)
    {
        double longest = 0.0;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // A timeout ends the loop without a failure, so the tests of long or looping scans check
        // isStillLoading() themselves afterwards.
        while (list.isStillLoading() && juce::Time::getMillisecondCounter() < end)
        {
            const auto t0 = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            // The 2 ms the loop was asked to run are not a stall: a turn of 12 ms counts as 10,
            // and one that ends early leaves the maximum as it was.
            longest = juce::jmax (longest, juce::Time::getMillisecondCounterHiRes() - t0 - 2.0);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return longest;
    }

    juce::StringArray namesOf (const DirectoryContentsList& list)
    {
        juce::StringArray names;
        for (int i = 0; i < list.getNumFiles(); ++i)
            names.add (list.getFile (i).getFileName());
        return names;
    }
}

TEST (DirectoryContentsList, ListsFoldersFirstInNaturalOrderKeepingCaseOnlyDifferences)
{
    struct Case { juce::StringArray files, folders, expected; };
    // The second case needs a file system that tells case apart, or its two snares would be one
    // file. In the first, 2 comes before 10 as a number, and Zeta leads only because it is a
    // folder.
    const Case cases[] = {
        { { "Kick 10.wav", "kick 2.wav" }, { "Zeta" }, { "Zeta", "kick 2.wav", "Kick 10.wav" } },
        { { "snare.wav", "Snare.wav", "a1.wav" }, {}, { "a1.wav", "Snare.wav", "snare.wav" } },
        { { "b.wav" }, { "b", "A" }, { "A", "b", "b.wav" } },
        { { "x100.wav", "x20.wav", "x3.wav" }, {}, { "x3.wav", "x20.wav", "x100.wav" } },
    };
    juce::TimeSliceThread thread ("FileBrowser");
    thread.startThread();
    for (const auto& c : cases)
    {
        ScanFolder folder;
        for (auto& f : c.files)     folder.root.getChildFile (f).replaceWithText ("x");
        for (auto& d : c.folders)   folder.root.getChildFile (d).createDirectory();
        DirectoryContentsList list (thread);
        list.setDirectory (folder.root, true, true);
        scanToEnd (list);
        SCOPED_TRACE (c.expected.joinIntoString (", "));
        EXPECT_EQ (namesOf (list), c.expected);
    }
}

TEST (DirectoryContentsList, ScansTwentyThousandFilesInSlicesWithoutStallingTheMessageThread)
{
    ScanFolder folder;
    for (int d = 0; d < 20; ++d)
    {
        auto sub = folder.root.getChildFile ("dir" + juce::String (d));
        sub.createDirectory();
        for (int i = 0; i < 1000; ++i)
            sub.getChildFile ("hit " + juce::String (i) + ".wav").create();
    }
    juce::TimeSliceThread thread ("FileBrowser");
    thread.startThread();
    DirectoryContentsList list (thread);
    // The folders themselves stay out of the listing, but their files count: 20 × 1000.
    list.setDirectory (folder.root, false, true);
    list.refresh (true);
    const double longestStall = scanToEnd (list, 60000);
    EXPECT_FALSE (list.isStillLoading());
    ASSERT_EQ (list.getNumFiles(), 20000);
    EXPECT_EQ (list.getFile (0).getFileName(), "hit 0.wav");
    // Natural order across the whole recursive listing: hit 0 ×20, hit 1 ×20, …
    EXPECT_EQ (list.getFile (20).getFileName(), "hit 1.wav");
    // The twenty files named hit 999 take the last places, 19980 to 19999.
    EXPECT_EQ (list.getFile (19999).getFileName(), "hit 999.wav");
    EXPECT_LT (longestStall, 50.0);
}

TEST (DirectoryContentsList, RecursiveScanEndsOnASymbolicLinkLoop)
{
    ScanFolder folder;
    auto sub = folder.root.getChildFile ("sub");
    sub.createDirectory();
    sub.getChildFile ("deep.wav").create();
    folder.root.getChildFile ("top.WAV").create();
    // sub/back leads to the root again, so a scan that kept following it would go through
    // sub/back/sub/back without end.
    ASSERT_EQ (::symlink (folder.root.getFullPathName().toRawUTF8(), sub.getChildFile ("back").getFullPathName().toRawUTF8()), 0);

    juce::TimeSliceThread thread ("FileBrowser");
    thread.startThread();
    DirectoryContentsList list (thread);
    // Folders pass, so it is not the filter that keeps the scan out of the link.
    list.setFilter ([] (const juce::File& f, bool isDir) { return isDir || f.getFileExtension().equalsIgnoreCase (".wav"); });
    list.setDirectory (folder.root, false, true);
    list.refresh (true);
    scanToEnd (list, 5000);
    EXPECT_FALSE (list.isStillLoading());
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "deep.wav", "top.WAV" }));
    // The name alone would also fit sub/back/sub/deep.wav; the path shows the file was found
    // directly.
    EXPECT_EQ (list.getFile (0), sub.getChildFile ("deep.wav"));
}
