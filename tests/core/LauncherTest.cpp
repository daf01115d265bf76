// Everything opened outside the instrument goes out as one argument list, never through a
// shell: the recorder sees exactly what would run.
#include <optional>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "core/Launcher.h"

namespace
{
// Checks which commands Launcher issues and when it refuses to issue one. The fixture's tests
// install a recorder that stores each argument list in `runs` and answers true, so they compare
// lists without starting a program. The tests outside the fixture start real programs and poll for
// their effect while the message loop runs, or compare file URIs. The recorder is set through a
// static call, so it must be taken out after each fixture test.
class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Launcher::setRecorderForTesting ([this] (const juce::StringArray& arguments) { runs.push_back (arguments); return true; });
        // A shell would split this name at its spaces and semicolon and expand $(x), so finding it
        // unchanged in one argument shows that no shell parsed it.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("launcher test; rm -rf ~ $(x)");
        folder.createDirectory();
    }
    void TearDown() override
    {
        // The recorder captures this fixture and would dangle once the fixture is destroyed.
        Launcher::setRecorderForTesting (nullptr);
        folder.deleteRecursively();
    }

    std::vector<juce::StringArray> runs;
    juce::File folder;
};
}

TEST_F (LauncherTest, PathsAndAddressesAreSingleArguments)
{
    const auto sample = folder.getChildFile ("kick \"hard\".wav");
    ASSERT_TRUE (sample.replaceWithText ("x"));
    const auto editor = folder.getChildFile ("my editor");
    // The editor has to exist, as a missing one is refused, but its content never runs because the
    // recorder takes the call.
    ASSERT_TRUE (editor.replaceWithText ("#!/bin/sh\n"));

    EXPECT_TRUE (Launcher::openInSystem (folder));
    EXPECT_TRUE (Launcher::openWebPage ("https://example.org/guide?a=1&b=2"));
    EXPECT_TRUE (Launcher::startExternalEditor (editor, sample));

    ASSERT_EQ (runs.size(), 3u);
    EXPECT_EQ (runs[0], (juce::StringArray { juce::String ("xdg-open"), folder.getFullPathName() }));
    EXPECT_EQ (runs[1], juce::StringArray ({ "xdg-open", "https://example.org/guide?a=1&b=2" }));
    EXPECT_EQ (runs[2], (juce::StringArray { editor.getFullPathName(), sample.getFullPathName() }));
}

TEST_F (LauncherTest, NothingStartsForMissingFilesOrOtherAddresses)
{
    const auto missing = folder.getChildFile ("gone.wav");
    EXPECT_FALSE (Launcher::openInSystem (missing));
    EXPECT_FALSE (Launcher::openInSystem (juce::File()));
    EXPECT_FALSE (Launcher::openWebPage (""));
    EXPECT_FALSE (Launcher::openWebPage ("file:///etc/passwd"));
    // Passed on, this text would be read as an option, not as an address.
    EXPECT_FALSE (Launcher::openWebPage ("--help"));
    EXPECT_FALSE (Launcher::startExternalEditor (juce::File(), missing));
    EXPECT_FALSE (Launcher::startExternalEditor (folder.getChildFile ("no editor"), missing));
    EXPECT_TRUE (runs.empty());
}

TEST (LauncherRealRun, StartsAProgramDetached)
{
    const auto marker = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("launched-marker");
    // A marker left by an earlier run would end the wait at once, whether or not touch ran.
    marker.deleteFile();
    ASSERT_TRUE (Launcher::run ({ "/usr/bin/touch", marker.getFullPathName() }));
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! marker.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (marker.existsAsFile());
    marker.deleteFile();
}

TEST (LauncherFileUri, EscapesEveryByteButUnreservedLettersAndSeparators)
{
    struct Case { const char* path; const char* uri; };
    // Escaping works on UTF-8 bytes: the third path's two characters are five bytes and give five
    // escapes, %C3%BC and %E2%82%AC.
    for (auto c : { Case { "/tmp/a b/k,1#2%3?.wav", "file:///tmp/a%20b/k%2C1%232%253%3F.wav" },
                    Case { "/x/Mix-1_v2.~a", "file:///x/Mix-1_v2.~a" },
                    Case { "/x/\xc3\xbc\xe2\x82\xac", "file:///x/%C3%BC%E2%82%AC" },
                    Case { "/x/$(rm -rf ~);'\"", "file:///x/%24%28rm%20-rf%20~%29%3B%27%22" } })
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (Launcher::fileUri (juce::File (juce::String::fromUTF8 (c.path))), c.uri);
    }
}

// The file-manager request waits for the program's end: its exit code decides the fallback.
TEST (LauncherRealRun, ReportsWhetherAnAwaitedProgramSucceeded)
{
    for (bool succeeds : { true, false })
    {
        SCOPED_TRACE (succeeds);
        // Empty means not reported yet; a plain bool starting at false would let the /bin/false
        // case pass without any callback.
        std::optional<bool> reported;
        ASSERT_TRUE (Launcher::runThen ({ succeeds ? "/bin/true" : "/bin/false" }, [&] (bool ok) { reported = ok; }));
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (! reported.has_value() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        ASSERT_TRUE (reported.has_value());
        EXPECT_EQ (*reported, succeeds);
    }
}
