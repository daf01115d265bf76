#include "SettingsTestSupport.h"
#include "core/RimbaltoAudioProcessor.h"

using namespace settings_test;

namespace
{
    juce::String versionList (const juce::String& productElement)
    {
        // The list also offers Rimbalto1 at 9.9.9, so a check that read the wrong element would
        // report an update where none is expected.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Versions>\n  <Rimbalto1 ver=\"9.9.9\"/>\n  "
               + productElement + "\n</Versions>\n";
    }

    int today()    { return Settings::dayNumber (juce::Time::getCurrentTime()); }

    // Runs a check from the menu and returns the alert it ends with.
    juce::String manualCheck (Settings& settings)
    {
        // One Settings object can run several checks, and a text left by the previous one would
        // end the wait below at once.
        settings.alertText = {};
        settings.checkForUpdates (false);
        pumpUntil ([&] { return settings.alertText.isNotEmpty(); }, 15000);
        return settings.alertText;
    }

    class SettingsUpdateCheck : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The request goes straight to the local server, never through a proxy.
            setenv ("no_proxy", "127.0.0.1,localhost", 1);
            setenv ("NO_PROXY", "127.0.0.1,localhost", 1);
            ASSERT_TRUE (server.isRunning()) << "python3 is needed for the update check tests";
            Settings::setUpdateServerForTesting (server.baseUrl());
        }

        void TearDown() override
        {
            // The address is static and would outlive this test, leaving later ones pointed at a
            // server that is gone.
            Settings::setUpdateServerForTesting ({});
        }

        // Declared before the server, so HOME is restored and its folder deleted only after the
        // server has been stopped.
        TempHome home;
        LocalWebServer server;
    };
}

TEST (UpdateVersions, ComparedNumberByNumber)
{
    struct Case { const char* a; const char* b; int sign; };
    // Parts compare as numbers, so 2.10 is above 2.2.0 because 10 exceeds 2. Missing parts count
    // as 0, which makes 2.2 equal to 2.2.0.
    for (auto c : { Case { "2.2.0", "2.2.1", -1 },
                    Case { "2.2.0", "2.2.0", 0 },
                    Case { "2.2", "2.2.0", 0 },
                    Case { "2.2.0", "3.0", -1 },
                    Case { "2.2.0", "2.10", -1 },
                    Case { "2.10.0", "2.9.9", 1 },
                    Case { "2.2.0", "2.1.99", 1 },
                    Case { "2.2.0", "0", 1 },
                    Case { "10", "9.99.99", 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.a << " vs " << c.b);
        const auto result = Settings::compareVersions (c.a, c.b);
        // Only the sign of the result matters: -7, for example, becomes 0 - 1 = -1.
        EXPECT_EQ ((result > 0) - (result < 0), c.sign);
    }

    for (auto good : { "2", "2.2.0", "10.0.1" })
        EXPECT_TRUE (Settings::isPlainVersion (good)) << good;

    for (auto bad : { "", "2..1", ".2", "2.", "2.2.0-beta", "v3", "3 .0", "<b>3</b>", "99999999999.1" })
        EXPECT_FALSE (Settings::isPlainVersion (bad)) << bad;
}

TEST (UpdateVersions, DayNumberAdvancesAtNoonUtc)
{
    const juce::int64 day = 86400000;
    struct Case { juce::int64 ms; int expected; };
    // The time is rounded to the nearest whole day: 43,199,999 ms still gives 0, 43,200,000 ms
    // gives 1, and 129,599,999 ms, the last before the next noon, still gives 1.
    for (auto c : { Case { 0, 0 }, Case { day / 2 - 1, 0 }, Case { day / 2, 1 }, Case { day + day / 2 - 1, 1 },
                    Case { 20000 * day, 20000 } })
        EXPECT_EQ (Settings::dayNumber (juce::Time (c.ms)), c.expected) << c.ms;
}

TEST_F (SettingsUpdateCheck, ManualCheckTellsWhatTheServerOffers)
{
    struct Case { const char* served; const char* alert; int kind; bool dateStored; };
    // The expected alerts take 2.2.0 as the running version: higher ones are offered, equal or
    // lower ones are not. A version that is present but malformed is a failure, as is a list
    // without a Rimbalto2 element, and neither stores the date.
    const Case cases[] {
        { "<Rimbalto2 ver=\"2.2.1\"/>", Settings::updateAvailableText, 1, true },
        { "<Rimbalto2 ver=\"3.0\"/>", Settings::updateAvailableText, 1, true },
        { "<Rimbalto2 ver=\"2.10.0\"/>", Settings::updateAvailableText, 1, true },
        { "<Rimbalto2 ver=\"2.2.0\"/>", Settings::latestVersionText, 0, true },
        { "<Rimbalto2 ver=\"2.1.9\"/>", Settings::latestVersionText, 0, true },
        { "<Rimbalto2/>", Settings::latestVersionText, 0, true },                 // no version counts as 0
        { "<Rimbalto2 ver=\"3.0 http://elsewhere\"/>", Settings::updateCheckFailedText, 0, false },
        { "<Rimbalto3 ver=\"3.0\"/>", Settings::updateCheckFailedText, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.served);
        server.serveVersionList (versionList (c.served));

        Settings settings;
        // The cases share one HOME, so an earlier one may have left today's date in the
        // preferences. Starting from 0 lets the last expectation tell whether this check stored
        // it.
        settings.getPrefTree().setProperty (StateIds::UpdateCheckDate, 0, nullptr);
        EXPECT_EQ (manualCheck (settings), juce::String (c.alert));
        EXPECT_EQ (settings.alertKind, c.kind);
        EXPECT_TRUE (settings.alertAutoHide);
        EXPECT_EQ ((int) settings.getPrefTree()[StateIds::UpdateCheckDate], c.dateStored ? today() : 0);
    }
}

TEST_F (SettingsUpdateCheck, BrokenRepliesEndInAFailureMessage)
{
    Settings settings;

    server.serveVersionList ("this is not xml");
    EXPECT_EQ (manualCheck (settings), Settings::updateCheckFailedText);

    server.removeVersionList();   // 404
    EXPECT_EQ (manualCheck (settings), Settings::updateCheckFailedText);

    // A reply far larger than any version list is not read to its end.
    server.serveVersionList (versionList ("<Rimbalto2 ver=\"3.0\"/>" + juce::String::repeatedString ("<Pad/>", 20000)));
    // The padding alone is 20,000 times 6 characters, 120,000 in all. The list is well-formed and
    // offers 3.0, so reading it whole would announce an update instead of failing.
    EXPECT_EQ (manualCheck (settings), Settings::updateCheckFailedText);

    EXPECT_EQ ((int) settings.getPrefTree()[StateIds::UpdateCheckDate], 0);
}

TEST_F (SettingsUpdateCheck, ServerThatNeverAnswersTimesOut)
{
    // The system completes connections to a listening socket by itself, so the check connects and
    // then waits for a reply. It has to give up within the 15 seconds manualCheck allows, or the
    // text comes back empty.
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.createListener (0, "127.0.0.1"));   // accepts connections, never replies
    Settings::setUpdateServerForTesting ("http://127.0.0.1:" + juce::String (silent.getBoundPort()));

    Settings settings;
    EXPECT_EQ (manualCheck (settings), Settings::updateCheckFailedText);
}

TEST_F (SettingsUpdateCheck, ClosingDuringACheckDoesNotWaitForTheServer)
{
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.createListener (0, "127.0.0.1"));
    Settings::setUpdateServerForTesting ("http://127.0.0.1:" + juce::String (silent.getBoundPort()));

    auto settings = std::make_unique<Settings>();
    settings->checkForUpdates (false);
    pump (200);
    ASSERT_TRUE (settings->isUpdateCheckRunning());

    settings.reset();     // cancels the download; nothing reaches the destroyed object
    // Runs callbacks that might still be queued, so that one touching the destroyed object would
    // do so inside this test.
    pump (500);
}

TEST_F (SettingsUpdateCheck, WithoutAServerTheCheckIsOff)
{
    for (auto address : { "http://updates.example.com/", "ftp://127.0.0.1/", "not a url" })
    {
        SCOPED_TRACE (address);
        Settings::setUpdateServerForTesting (address);
        EXPECT_FALSE (Settings::isUpdateCheckAvailable());

        Settings settings;
        settings.checkForUpdates (false);
        // The message loop is not run in between, so the refusal has to be reported before
        // checkForUpdates returns.
        EXPECT_EQ (settings.alertText, Settings::updateCheckUnavailableText);
    }

    Settings::setUpdateServerForTesting ({});
    if (Settings::getUpdateServer().isEmpty())
    {
        EXPECT_FALSE (Settings::isUpdateCheckAvailable());
    }
}

TEST_F (SettingsUpdateCheck, DailyCheckRunsFiveSecondsAfterStartAndStaysUntilClosed)
{
    server.serveVersionList (versionList ("<Rimbalto2 ver=\"2.3.0\"/>"));
    writePreferencesFile (home.preferencesFile(), { { "UpdateAutoCheck", "1" }, { "UpdateCheckDate", "0" } });

    Settings settings;
    EXPECT_EQ ((int) settings.getPrefTree()[StateIds::UpdateCheckDate], today());   // stored before the check
    // One second short of the delay, so a request by now would be early. The next wait extends to
    // about 12 seconds after the start.
    pump (4000);
    EXPECT_EQ (server.numRequests(), 0);

    EXPECT_TRUE (pumpUntil ([&] { return settings.alertText.isNotEmpty(); }, 8000));
    EXPECT_EQ (settings.alertText, Settings::updateAvailableText);
    EXPECT_EQ (settings.alertKind, 1);
    EXPECT_FALSE (settings.alertAutoHide);
    EXPECT_EQ (server.numRequests(), 1);
}

TEST_F (SettingsUpdateCheck, DailyCheckIsSilentWhenNothingIsNewer)
{
    server.serveVersionList (versionList ("<Rimbalto2 ver=\"2.2.0\"/>"));
    writePreferencesFile (home.preferencesFile(), { { "UpdateAutoCheck", "1" } });

    Settings settings;
    // Silence cannot be waited for, so the test waits for the request and then gives the reply 500
    // ms to be handled.
    EXPECT_TRUE (pumpUntil ([&] { return server.numRequests() > 0; }, 9000));
    pump (500);
    EXPECT_TRUE (settings.alertText.isEmpty());
}

TEST_F (SettingsUpdateCheck, AtMostOneDailyCheckAndNoneAfterAnEarlyClose)
{
    server.serveVersionList (versionList ("<Rimbalto2 ver=\"2.3.0\"/>"));
    writePreferencesFile (home.preferencesFile(), { { "UpdateAutoCheck", "1" }, { "UpdateCheckDate", "0" } });

    // Closed within five seconds: the pending check is dropped, but today counts as checked.
    std::make_unique<Settings>().reset();
    // The date must be in the file once the object is gone, because the next instance learns of
    // the check from there.
    EXPECT_EQ (readPreferencesFile (home.preferencesFile()).at ("UpdateCheckDate"), juce::String (today()));

    Settings again;   // same day: no second automatic check
    pump (6000);
    EXPECT_EQ (server.numRequests(), 0);
    EXPECT_TRUE (again.alertText.isEmpty());
}

TEST_F (SettingsUpdateCheck, TwoInstancesStartedTogetherCheckOnce)
{
    server.serveVersionList (versionList ("<Rimbalto2 ver=\"2.3.0\"/>"));
    writePreferencesFile (home.preferencesFile(), { { "UpdateAutoCheck", "1" }, { "UpdateCheckDate", "0" } });

    // The order matters: the first instance stores today's date while it is constructed, so the
    // second finds the day already taken.
    Settings first;
    Settings second;
    EXPECT_TRUE (pumpUntil ([&] { return first.alertText.isNotEmpty(); }, 9000));
    pump (1000);
    EXPECT_EQ (server.numRequests(), 1);
    EXPECT_TRUE (second.alertText.isEmpty());
}

// The network libraries (libcurl and the TLS libraries it brings) are opened by the first update
// check, not mapped into every instance a host makes. Run in a fresh process: an earlier check in
// this one would already have opened them. The child ends its web server before it exits, so
// nothing keeps its report pipe open.
TEST (UpdateCheckNetwork, AnInstanceOpensTheNetworkLibrariesOnlyForACheck)
{
    // This style runs the test binary again for the child, while the fast style only forks and
    // would inherit libraries already mapped here.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // A function of its own, so that returning destroys the instrument, the server and the HOME
    // folder before std::_Exit, which runs no destructors.
    const auto runInstance = []
    {
        const auto networkLibrariesMapped = []
        {
            const auto maps = juce::File ("/proc/self/maps").loadFileAsString();
            return maps.contains ("libcurl") || maps.contains ("libgnutls") || maps.contains ("libssl");
        };

        setenv ("no_proxy", "127.0.0.1,localhost", 1);
        setenv ("NO_PROXY", "127.0.0.1,localhost", 1);
        TempHome home;
        LocalWebServer server;
        if (! server.isRunning())
            return 4;

        server.serveVersionList (versionList ("<Rimbalto2 ver=\"2.2.0\"/>"));
        Settings::setUpdateServerForTesting (server.baseUrl());

        RimbaltoAudioProcessor instrument;
        instrument.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> block (instrument.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        instrument.processBlock (block, midi);

        if (networkLibrariesMapped())
            return 1;

        if (manualCheck (instrument.settings) != Settings::latestVersionText)
            return 2;

        // Also proves the search itself: if the library names never matched, the test before the
        // check would pass without showing anything.
        return networkLibrariesMapped() ? 0 : 3;
    };

    // 1: mapped before any check, 2: the check failed, 3: not mapped after it, 4: no python3.
    // The child ends at once with its answer: JUCE's timer thread still runs there, and the
    // static destructors of a normal exit would destroy its lock under it.
    EXPECT_EXIT (std::_Exit (runInstance()), ::testing::ExitedWithCode (0), "");
}
