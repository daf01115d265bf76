/*
 * Exercises the app state tree of Settings, through which listeners such as the editor learn of
 * changes. Some inputs are plain fields like hostTempo, audioBlockSeen and kitChanged: a test sets
 * them, and a timer later turns them into tree properties, so it must run the message loop or step
 * a ManualTickerClock before it looks. Other calls, such as setActivePad, showAlert and
 * setGuiSize, change the tree at once. SignalCounter counts notifications, since several tests
 * depend on how often a key is signalled and not just on its final value.
 */
#include "SettingsTestSupport.h"
#include "support/ManualTickerClock.h"

#include <thread>

using namespace settings_test;

namespace
{
    class SettingsState : public ::testing::Test
    {
    protected:
        TempHome home;
    };

    // The editor's side of an alert: show it, then clear the key without hearing itself.
    struct AlertWatcher final : public juce::ValueTree::Listener
    {
        // The watcher registers itself for its whole lifetime, so it must be declared after the
        // settings and destroyed before them.
        AlertWatcher (Settings& s) : settings (s)   { settings.getAppState().addListener (this); }
        ~AlertWatcher() override                    { settings.getAppState().removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
        {
            // An empty text is the cleared state of the key, not an alert.
            if (key != StateIds::guiAlertPopupText || tree[key].toString().isEmpty())
                return;

            // The text comes from alertText and not from the key, so showAlert must set its fields
            // before it touches the tree.
            shown.add (settings.alertText);
            // Clearing the key makes the same text a real change the next time; otherwise a
            // repeated alert would raise no notification. Excluding this listener keeps the
            // clearing from calling it again.
            tree.setPropertyExcludingListener (this, key, juce::String(), nullptr);
        }

        Settings& settings;
        juce::StringArray shown;
    };
}

TEST_F (SettingsState, AppStateStartsWithItsInitialKeys)
{
    // Three preferences are stored with chosen values to show that they seed the state: the height
    // of 900 and the velocity of 100 reappear below, and the pads layout is expected to be 4.
    writePreferencesFile (home.preferencesFile(), { { "DefaultHeight", "900" },
                                                    { "DefaultPadsView", "1" },
                                                    { "SeqDefaultNoteVelocity", "100" } });
    Settings settings;
    const auto& state = settings.getAppState();

    struct Case { const juce::Identifier& key; juce::var expected; };
    for (const auto& c : { Case { StateIds::guiSizeHeight, 900 },
                           Case { StateIds::guiActivePage, 0 },
                           Case { StateIds::guiActivePadsLayout, 4 },
                           Case { StateIds::guiActivePad, 0 },
                           Case { StateIds::guiSeqSourcePattern, -1 },
                           Case { StateIds::guiSeqSourceRow, -1 },
                           Case { StateIds::guiRepaintSeqGridRow, -1 },
                           Case { StateIds::SeqIsRecStandby, false },
                           Case { StateIds::SeqLastEditVelocity, 100 },
                           Case { StateIds::guiAlertPopupText, "" },
                           Case { StateIds::stateKitLoading, false },
                           Case { StateIds::loadedDrumKitName, "*" },
                           Case { StateIds::stateHostBpm, 0.0 },
                           Case { StateIds::pluginBypassed, false },
                           Case { StateIds::guiSeqRowActiveStepsChanged, -1 },
                           Case { StateIds::layerButtonClicked, -1 },
                           Case { StateIds::dragingFromInternalBrowser, false } })
    {
        SCOPED_TRACE (c.key.toString());
        // Presence is checked first, because a missing key would read as an empty var.
        ASSERT_TRUE (state.hasProperty (c.key));
        EXPECT_EQ (state[c.key], c.expected);
    }

    // Without favourites both browser tabs start in the sample and kit folder.
    EXPECT_EQ (state[StateIds::guiBrowserKitsCurrentFolder].toString(), settings.defaultSampleKitDir);
    EXPECT_EQ (state[StateIds::guiBrowserSamplesCurrentFolder].toString(), settings.defaultSampleKitDir);
    EXPECT_FALSE (state.hasProperty (StateIds::guiSizePercent));   // comes with its first write
}

TEST_F (SettingsState, PaletteHoldsTwelveOpaqueSwatches)
{
    Settings settings;
    // Stops the test on a wrong size, since indexes up to 11 are read next.
    ASSERT_EQ (settings.padPalette.size(), 12);
    EXPECT_EQ (settings.padPalette[0], juce::Colour (0xfff15252));
    // The same colour as the default of DefaultPadColor, ff3d8eff.
    EXPECT_EQ (settings.padPalette[8], juce::Colour (0xff3d8eff));
    EXPECT_EQ (settings.padPalette[11], juce::Colour (0xffea47ea));

    for (auto colour : settings.padPalette)
        EXPECT_EQ (colour.getAlpha(), 0xff);
}

// The polls run on a clock moved by hand: which poll sees which audio block does not depend on
// the machine's speed (a test thread put aside for a poll's length made running audio seem
// stopped).
TEST_F (SettingsState, BypassIsSignalledOnceWhenBlocksStop)
{
    Settings settings;
    SignalCounter signals (settings.getAppState());
    ManualTickerClock clock;

    // Polls of the audio watch, with a block before each one while audio runs.
    auto polls = [&] (int count, bool audioRuns)
    {
        for (int i = 0; i < count; ++i)
        {
            // Set again before each poll, because a poll without a new block has to count as
            // silence.
            if (audioRuns)
                settings.audioBlockSeen = true;
            clock.ownTimerAfter (Settings::timer1IntervalMs);
        }
    };

    polls (4, false);
    EXPECT_EQ (signals.count (StateIds::pluginBypassed), 0);   // no audio ever ran

    polls (6, true);
    EXPECT_EQ (signals.count (StateIds::pluginBypassed), 0);
    // This marks that audio has run, which is what makes a later stop worth a signal.
    EXPECT_EQ (settings.audioWasRunning.load(), 1);

    // Six silent polls give one signal: the first report puts audioWasRunning back to 0, and the
    // remaining polls stay quiet.
    polls (6, false);
    EXPECT_EQ (signals.count (StateIds::pluginBypassed), 1);
    EXPECT_EQ (settings.audioWasRunning.load(), 0);

    // Audio running again arms the signal once more, so the next stop raises the count to 2.
    polls (4, true);
    polls (4, false);
    EXPECT_EQ (signals.count (StateIds::pluginBypassed), 2);
}

TEST_F (SettingsState, TempoIsPublishedOnlyWhenItReallyChanges)
{
    Settings settings;
    auto& state = settings.getAppState();

    // A host tempo of 0 is published as 120. The state starts at 0.0, so this counts as a change.
    settings.hostTempo = 0.0;
    EXPECT_TRUE (pumpUntil ([&] { return (double) state[StateIds::stateHostBpm] == 120.0; }, 3000));

    // A negative tempo is treated like 0 and gives 120 again. The wait gives a wrong value time to
    // appear.
    settings.hostTempo = -5.0;
    pump (400);
    EXPECT_EQ ((double) state[StateIds::stateHostBpm], 120.0);

    settings.hostTempo = 120.00009;      // within 0.0001 of what is shown
    pump (400);
    EXPECT_EQ ((double) state[StateIds::stateHostBpm], 120.0);

    // Published as it is, without rounding to the tolerance.
    settings.hostTempo = 97.00005;
    EXPECT_TRUE (pumpUntil ([&] { return (double) state[StateIds::stateHostBpm] == 97.00005; }, 3000));

    // Only 0.00004 away from the published 97.00005, so it is ignored.
    settings.hostTempo = 97.00009;
    pump (400);
    EXPECT_EQ ((double) state[StateIds::stateHostBpm], 97.00005);

    // 0.00095 away from the published value, well beyond 0.0001, so it goes out.
    settings.hostTempo = 97.001;
    EXPECT_TRUE (pumpUntil ([&] { return (double) state[StateIds::stateHostBpm] == 97.001; }, 3000));
}

TEST_F (SettingsState, KitChangeRaisedOnAnyThreadIsPublished)
{
    Settings settings;
    std::thread hostThread ([&] { settings.kitChanged.exchange (true); });
    // Joined before pumping, so the flag is certainly raised when the poll looks.
    hostThread.join();

    EXPECT_TRUE (pumpUntil ([&] { return (bool) settings.getAppState()[StateIds::stateKitChanged]; }, 3000));
    // Publishing takes the flag back, so one kit change is not reported again by the next poll.
    EXPECT_FALSE (settings.kitChanged.load());
}

// (On a clock moved by hand, as above: a test thread put aside between two requests let the
// publishing poll run.)
TEST_F (SettingsState, ResizingPostponesThePublishingTimer)
{
    Settings settings;
    SignalCounter signals (settings.getAppState());
    ManualTickerClock clock;
    clock.ownTimerAfter (Settings::timer0IntervalMs);   // the first publication is out of the way
    settings.hostTempo = 90.0;

    // Sixteen rounds of 50 ms make 800 ms in all, but each request starts the wait anew, so the
    // timer never gets its full interval. This needs timer0IntervalMs to be longer than 50.
    for (int i = 0; i < 16; ++i)
    {
        settings.requestEditorResize();
        clock.ownTimerAfter (50);
    }

    EXPECT_NE ((double) settings.getAppState()[StateIds::stateHostBpm], 90.0);
    EXPECT_EQ (signals.count (StateIds::guiResizeEditorChildren), 0);

    // One full interval without a request lets the timer run: the held back tempo comes out, and
    // the sixteen requests end in a single resize signal.
    clock.ownTimerAfter (Settings::timer0IntervalMs);
    EXPECT_EQ ((double) settings.getAppState()[StateIds::stateHostBpm], 90.0);
    EXPECT_EQ (signals.count (StateIds::guiResizeEditorChildren), 1);
}

TEST_F (SettingsState, PadRepaintRequestsFromAnyThreadBecomeOneSignal)
{
    Settings settings;
    SignalCounter signals (settings.getAppState());

    std::thread audioThread ([&]
    {
        for (int i = 0; i < 10; ++i)
            settings.postGuiRepaint (StateIds::guiRepaintPads);

        settings.postGuiRepaint (StateIds::guiRepaintLayerView);   // not deferred: ignored
    });
    // All ten requests are in before the message loop runs, so they cannot be split over two
    // signals.
    audioThread.join();

    EXPECT_TRUE (pumpUntil ([&] { return signals.count (StateIds::guiRepaintPads) > 0; }, 3000));
    // Gives a surplus signal time to arrive; without this the count of 1 would be checked too
    // early to mean much.
    pump (150);
    EXPECT_EQ (signals.count (StateIds::guiRepaintPads), 1);
    EXPECT_EQ (signals.count (StateIds::guiRepaintLayerView), 0);
}

TEST_F (SettingsState, AlertsReachTheEditorEachTime)
{
    Settings settings;
    AlertWatcher editor (settings);

    // An empty text raises no alert.
    settings.showAlert ({}, true, 0);
    EXPECT_EQ (editor.shown.size(), 0);

    // The second identical alert is heard only because the watcher cleared the key after the
    // first.
    settings.showAlert ("Rendering failed!", true, 0);
    settings.showAlert ("Rendering failed!", true, 0);
    EXPECT_EQ (editor.shown, juce::StringArray ({ "Rendering failed!", "Rendering failed!" }));

    // The text, the hiding flag and the kind are kept in fields beside the tree, for the listener
    // to read when the key changes.
    settings.showAlert ("Problem with saved state!", false, 0);
    EXPECT_EQ (settings.alertText, "Problem with saved state!");
    EXPECT_FALSE (settings.alertAutoHide);
    EXPECT_EQ (settings.alertKind, 0);

    settings.showAlert ("An update is available!", true, 1);
    EXPECT_EQ (settings.alertKind, 1);
    // Two rendering alerts, the saved state and the update make four; the empty one is not among
    // them.
    EXPECT_EQ (editor.shown.size(), 4);
}

TEST_F (SettingsState, GuiSizeGivesPercentFontAndKnobSizes)
{
    Settings settings;
    auto& state = settings.getAppState();

    // The values scale in proportion from 1200 by 750 as 100 percent. At 600 by 375 the factor is
    // 0.5, so the font is 14.25 * 0.5 = 7.125 and the knob value 3.33 * 0.5 = 1.665.
    struct Case { int width, height, percent; double font, knobs; };
    for (auto c : { Case { 1200, 750, 100, 14.25, 3.33 },
                    Case { 600, 375, 50, 7.125, 1.665 },
                    Case { 2400, 1500, 200, 28.5, 6.66 } })
    {
        SCOPED_TRACE (c.height);
        settings.setGuiSize (c.width, c.height);
        EXPECT_EQ ((int) state[StateIds::guiSizePercent], c.percent);
        EXPECT_NEAR ((double) state[StateIds::guiFontHight], c.font, 1.0e-4);
        EXPECT_NEAR ((double) state[StateIds::guiKnobsBlockDiv], c.knobs, 1.0e-4);
        EXPECT_EQ ((int) state[StateIds::guiSizeWidth], c.width);
        EXPECT_EQ ((int) state[StateIds::guiSizeHeight], c.height);
    }

    // Stores the height of the last case, 1500, which is also the upper limit of DefaultHeight.
    settings.storeHeightAsDefault();
    EXPECT_EQ ((int) settings.getPrefTree()[StateIds::DefaultHeight], 1500);
}

TEST_F (SettingsState, ActivePadAgainResendsTheNotification)
{
    Settings settings;
    SignalCounter signals (settings.getAppState());

    settings.setActivePad (5);
    EXPECT_EQ ((int) settings.getAppState()[StateIds::guiActivePad], 5);
    // Writing an equal value to a tree notifies nobody, so setActivePad has to send the signal
    // itself. The count of 2 also shows that neither call signals twice.
    settings.setActivePad (5);
    EXPECT_EQ (signals.count (StateIds::guiActivePad), 2);
    // Whatever the resend does, the pad number must end up unchanged.
    EXPECT_EQ ((int) settings.getAppState()[StateIds::guiActivePad], 5);
}

TEST_F (SettingsState, PadsViewSetsTheVisibleRange)
{
    Settings settings;

    // The end is one past the last pad. Views 0 to 3 show 16 pads from 16 * view, so view 2 gives
    // 32 to 48; views 4 and 5 show 32 each. The order matters: 6 and -1 expect 32 to 64 only
    // because view 5 was set just before them.
    struct Case { int view, begin, end; };
    for (auto c : { Case { 0, 0, 16 }, Case { 1, 16, 32 }, Case { 2, 32, 48 }, Case { 3, 48, 64 },
                    Case { 4, 0, 32 }, Case { 5, 32, 64 },
                    Case { 6, 32, 64 }, Case { -1, 32, 64 } })   // outside 0 to 5: unchanged
    {
        SCOPED_TRACE (c.view);
        settings.setPadsView (c.view);
        EXPECT_EQ (settings.getVisiblePadsBegin(), c.begin);
        EXPECT_EQ (settings.getVisiblePadsEnd(), c.end);
    }
}

TEST_F (SettingsState, LastUsedFoldersFallBackToTheSampleAndKitFolder)
{
    Settings settings;
    const auto kits = settings.getDefaultSampleKitDirectory();
    const auto loadDir = home.getFolder().getChildFile ("load");
    const auto saveDir = home.getFolder().getChildFile ("save");
    // The folders must exist before they are set, as a missing one is not accepted.
    loadDir.createDirectory();
    saveDir.createDirectory();

    EXPECT_EQ (settings.getLastUsedDirectory (false), kits);
    EXPECT_EQ (settings.getLastUsedDirectory (true), kits);

    settings.setLastUsedDirectory (loadDir, false);
    EXPECT_EQ (settings.getLastUsedDirectory (false), loadDir);
    EXPECT_EQ (settings.getLastUsedDirectory (true), loadDir);     // no save folder yet

    settings.setLastUsedDirectory (saveDir, true);
    EXPECT_EQ (settings.getLastUsedDirectory (true), saveDir);
    EXPECT_EQ (settings.getLastUsedDirectory (false), loadDir);

    // The missing folder does not leave the earlier load folder in place; the sample and kit
    // folder is stored instead.
    settings.setLastUsedDirectory (home.getFolder().getChildFile ("missing"), false);
    // Reads the tree directly, which shows that the fallback already happens on storing and not
    // just in the getter.
    EXPECT_EQ (settings.getAppState()[StateIds::LastUsedDirLoad].toString(), kits.getFullPathName());

    // A folder can also vanish after it was stored, so the getter has to check again. The load
    // folder is the kit folder by now, so falling back to either gives the same result.
    saveDir.deleteRecursively();
    EXPECT_EQ (settings.getLastUsedDirectory (true), kits);
}

TEST_F (SettingsState, LoadedKitFileNamesTheKit)
{
    Settings settings;
    // Only the path matters here: no such file is created, and the name is taken from it without
    // the extension.
    settings.setLoadedKitFile (home.getFolder().getChildFile ("Kits/Big Room.pulsekit"));
    EXPECT_EQ (settings.getAppState()[StateIds::loadedDrumKitName].toString(), "Big Room");
    EXPECT_EQ (settings.getLoadedKitFile().getFileName(), "Big Room.pulsekit");

    // An empty file means that no kit is loaded and brings back the "*" the state starts with.
    settings.setLoadedKitFile ({});
    EXPECT_EQ (settings.getAppState()[StateIds::loadedDrumKitName].toString(), "*");
}
