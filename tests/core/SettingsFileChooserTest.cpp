// The one file chooser of the settings, answered through its test seam: answers arrive later,
// a newer chooser or closing drops the older one's answer, missing start folders fall back to
// home, and a save name gets its extension before anything is overwritten.
#include "SettingsTestSupport.h"

using namespace settings_test;

namespace
{
// The members are built in the order they are declared and destroyed in reverse, so the temporary
// home is in place before the settings are constructed and outlives them. Keep home above
// settings.
class SettingsFileChooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = home.getFolder().getChildFile ("Kits");
        folder.createDirectory();
        // The request is stored first, so its number is requests.size() and the answer index is
        // one less. With two answers, requests 1, 2 and 3 get answers 0, 1 and 1. The check for no
        // answers returns an empty array, which stands for a cancel, and keeps the index from
        // wrapping below zero.
        settings.setFileChooserAnswererForTesting ([this] (const Settings::FileChooserRequest& request)
        {
            requests.push_back (request);
            return answers.empty() ? juce::Array<juce::File>() : answers[std::min (requests.size(), answers.size()) - 1];
        });
    }

    // Answers come through the message loop, so a test sees none until it pumps.
    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    Settings::FileChooserRequest saveRequest (const juce::File& start)
    {
        Settings::FileChooserRequest request;
        request.title = "Save Kit";
        request.initialFileOrDirectory = start;
        request.filePatterns = "*.pulsekit";
        request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;
        request.extensionToAdd = ".pulsekit";
        return request;
    }

    TempHome home;
    Settings settings;
    juce::File folder;
    std::vector<Settings::FileChooserRequest> requests;
    std::vector<juce::Array<juce::File>> answers;   // answer n goes to request n (the last one repeats)
};
}

TEST_F (SettingsFileChooser, ACancelGivesNoFilesAndAnswersNeverArriveInsideTheCall)
{
    std::optional<juce::Array<juce::File>> got;
    settings.launchFileChooser (saveRequest (folder), [&] (const juce::Array<juce::File>& chosen) { got = chosen; });
    // The loop has not run yet, so an answer delivered inside the call would already show up here.
    EXPECT_FALSE (got.has_value());
    EXPECT_TRUE (settings.isFileChooserOpen());
    pump();
    ASSERT_TRUE (got.has_value());
    // The optional tells a cancel (called with an empty array) from a callback that never ran.
    EXPECT_TRUE (got->isEmpty());
    EXPECT_FALSE (settings.isFileChooserOpen());
}

TEST_F (SettingsFileChooser, ANewerChooserOrClosingDropsTheOlderAnswer)
{
    // One answer is enough for all three launches here, because the last one repeats.
    answers = { { folder.getChildFile ("a.pulsekit") } };
    int firstCalls = 0, secondCalls = 0;
    settings.launchFileChooser (saveRequest (folder), [&] (const juce::Array<juce::File>&) { ++firstCalls; });
    settings.launchFileChooser (saveRequest (folder), [&] (const juce::Array<juce::File>&) { ++secondCalls; });
    pump();
    EXPECT_EQ (firstCalls, 0);
    EXPECT_EQ (secondCalls, 1);

    settings.launchFileChooser (saveRequest (folder), [&] (const juce::Array<juce::File>&) { ++firstCalls; });
    settings.closeFileChooser();   // the editor closing
    pump();
    EXPECT_EQ (firstCalls, 0);
}

TEST_F (SettingsFileChooser, AMissingStartFolderFallsBackToHome)
{
    const auto userHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Neither Removed nor Drive exists, so the parent of the start folder is missing as well.
    const auto gone = home.getFolder().getChildFile ("Removed/Drive");

    struct Case { juce::File start; int flags; juce::File expected; };
    // Only the folder part is replaced: a save request for Removed/Drive/Kit.pulsekit keeps its
    // file name and starts at Kit.pulsekit in the home folder. Where the folder exists, the start
    // is passed on unchanged.
    const Case cases[] {
        { gone, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, userHome },
        { folder, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, folder },
        { gone.getChildFile ("Kit.pulsekit"), juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
          userHome.getChildFile ("Kit.pulsekit") },
        { folder.getChildFile ("Kit.pulsekit"), juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
          folder.getChildFile ("Kit.pulsekit") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start.getFullPathName());
        // Cleared so that requests[0] belongs to the current case.
        requests.clear();
        auto request = saveRequest (c.start);
        request.flags = c.flags;
        settings.launchFileChooser (request, {});
        // Checked before pumping: the request reaches the answerer inside the launch call, and
        // only the answer is late.
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].initialFileOrDirectory, c.expected);
        // Lets the pending answer, a cancel without a callback to receive it, run out before the
        // next case launches.
        pump (5);
    }
}

TEST_F (SettingsFileChooser, TheExtensionIsAddedBeforeTheOverwriteQuestion)
{
    // A new name: the extension is simply added.
    answers = { { folder.getChildFile ("Groove") } };
    juce::Array<juce::File> got;
    settings.launchFileChooser (saveRequest (folder), [&] (const juce::Array<juce::File>& chosen) { got = chosen; });
    pump();
    EXPECT_EQ (got, juce::Array<juce::File> { folder.getChildFile ("Groove.pulsekit") });
    // Groove.pulsekit does not exist yet, so there is nothing to ask about and one dialog is
    // enough.
    EXPECT_EQ (requests.size(), 1u);

    // "Groove" typed while Groove.pulsekit exists: the user never confirmed that file, so the
    // dialog asks again on it; the answer to the second dialog is what the caller gets.
    ASSERT_TRUE (folder.getChildFile ("Groove.pulsekit").replaceWithText ("<kit/>"));
    // The answer index follows the number of stored requests. Without this the next launch would
    // count as request 2 and get the second answer straight away.
    requests.clear();
    answers = { { folder.getChildFile ("Groove") }, { folder.getChildFile ("Groove 2.pulsekit") } };
    got.clear();
    int calls = 0;
    settings.launchFileChooser (saveRequest (folder), [&] (const juce::Array<juce::File>& chosen) { got = chosen; ++calls; });
    // Two answers have to arrive one after the other, hence the longer run.
    pump (100);
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].initialFileOrDirectory, folder.getChildFile ("Groove.pulsekit"));
    // The first answer stays inside the chooser; the caller hears only the final one.
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (got, juce::Array<juce::File> { folder.getChildFile ("Groove 2.pulsekit") });
    // Choosing a name must leave the existing file as it was, since writing is the caller's job.
    EXPECT_EQ (folder.getChildFile ("Groove.pulsekit").loadFileAsString(), "<kit/>");
}
