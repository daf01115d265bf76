// The editor frame: the size it opens at from "guiSizeHeight", the layout at 100 % and 50 %, the
// resize overlay that stands in for a relayout until the size holds still, the menu sizes, and
// the header's state-driven widgets.
#include "gui/editor/EditorTestSupport.h"
#include "gui/editor/ResizeOverlayComp.h"

// Pins the editor's geometry to exact pixels, all scaled from one height: 750 is 100 %, the width
// is 1.6 times the height and the percentage is the height divided by 7.5. The tests open the
// editor through the fixture, change its size, the state tree or a control, and read the result
// back. A check with no message pumped since the change also proves that the reaction is
// synchronous; a relayout after setSize is waited for instead.
class EditorFrameTest : public EditorFixture {};

TEST_F (EditorFrameTest, OpensAtTheStoredHeightWithinTheLimits)
{
    struct SizeCase { int storedHeight, width, height; };
    // Heights outside 375 to 1500 are clamped: 0 and 300 open at 375, 1600 at 1500. The width is
    // rounded from the height, so 562 gives 899.2 and opens 899 wide.
    for (auto c : { SizeCase { 562, 899, 562 }, SizeCase { 0, 600, 375 }, SizeCase { 750, 1200, 750 },
                    SizeCase { 1125, 1800, 1125 }, SizeCase { 1600, 2400, 1500 }, SizeCase { 300, 600, 375 } })
    {
        SCOPED_TRACE (c.storedHeight);
        auto& e = openEditor (c.storedHeight);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        // The clamped height is written back, so a stored 1600 reads 1500 afterwards. The
        // percentage is rounded from it: 562 / 7.5 = 74.93 gives 75.
        EXPECT_EQ ((int) appState()[StateIds::guiSizeHeight], c.height);
        EXPECT_EQ ((int) appState()[StateIds::guiSizePercent], juce::roundToInt (c.height / 7.5));

        // Whatever way the size came about, the children end up laid out for it.
        ASSERT_TRUE (waitFor ([&] { return e.getResizeOverlay() == nullptr; }));
        EXPECT_EQ (e.getDialogArea().getWidth(), c.width - 2);
    }
}

TEST_F (EditorFrameTest, LayoutAtFullAndHalfSize)
{
    struct LayoutCase
    {
        int height;
        juce::Rectangle<int> header, content, alert, panel;
        int lineY, lineHeight;
    };

    // A one-pixel frame stays free: at 100 % the header ends at 1 + 43 = 44, where the content
    // starts, and 44 + 705 = 749 leaves the last row. The alert is centred, (1200 - 276) / 2 =
    // 462, and the side panel ends at 899 + 300 = 1199.
    for (auto c : { LayoutCase { 750, { 1, 1, 1198, 43 }, { 1, 44, 1198, 705 }, { 462, 44, 276, 70 }, { 899, 45, 300, 704 }, 44, 4 },
                    LayoutCase { 375, { 1, 1, 598, 21 }, { 1, 22, 598, 352 }, { 231, 22, 138, 35 }, { 449, 23, 150, 351 }, 22, 2 } })
    {
        SCOPED_TRACE (c.height);
        auto& e = openEditor (c.height);
        e.setVisible (true);
        e.getPreferences().setVisible (true);

        EXPECT_EQ (e.getHeaderBounds(), c.header);
        EXPECT_EQ (e.getHeaderLineBounds().getY(), c.lineY);
        EXPECT_EQ (e.getHeaderLineBounds().getHeight(), c.lineHeight);
        EXPECT_EQ (e.getDialogArea(), c.content);
        EXPECT_EQ (e.getEditorPage().getBounds(), c.content);
        EXPECT_EQ (e.getSequencerPage().getBounds(), c.content);
        EXPECT_EQ (e.getAlertPopup().getBounds(), c.alert);
        EXPECT_EQ (e.getBrowser().getBounds(), c.panel);
        EXPECT_EQ (e.getPreferences().getBounds(), c.panel);

        // The header row: every control inside the header, left to right in the Part's order.
        auto& info = e.getInfoLabel();
        EXPECT_TRUE (c.header.contains (info.getBounds()));
        EXPECT_LT (button ("Save drumkit").getRight(), info.getX());
        EXPECT_LT (info.getRight(), button ("Sample/drumkit Browser").getX());
        // The + 1 makes this "right <= x": the two buttons may touch but not overlap.
        EXPECT_LT (button ("Sample/drumkit Browser").getRight(), button ("Preferences").getX() + 1);
    }
}

TEST_F (EditorFrameTest, ADragShowsTheOverlayAndRelaysOutOnceTheSizeHolds)
{
    auto& e = openEditor (750);
    EXPECT_EQ (e.getResizeOverlay(), nullptr);

    e.setSize (1800, 1125);                       // as the corner or a host would
    ASSERT_NE (e.getResizeOverlay(), nullptr);
    EXPECT_EQ (e.getResizeOverlay()->getBounds(), e.getLocalBounds());
    EXPECT_EQ ((int) appState()[StateIds::guiSizePercent], 150);
    EXPECT_EQ (e.getEditorPage().getBounds(), juce::Rectangle<int> (1, 44, 1198, 705));   // not yet

    pumpMessages (100);
    e.setSize (2400, 1500);                       // still dragging: the relayout waits again
    EXPECT_EQ (e.getEditorPage().getBounds(), juce::Rectangle<int> (1, 44, 1198, 705));

    ASSERT_TRUE (waitFor ([&] { return e.getResizeOverlay() == nullptr; }, 2000));
    // At 200 % the content starts at 1 + 2 * 43 = 87 and ends at 87 + 1412 = 1499, again one pixel
    // short of the edge.
    EXPECT_EQ (e.getEditorPage().getBounds(), juce::Rectangle<int> (1, 87, 2398, 1412));
}

TEST_F (EditorFrameTest, ASizeFromTheMenuRelaysOutAtOnce)
{
    auto& e = openEditor (750);

    struct MenuSize { int itemId, width, height; };
    // The menu gives 75 % a width of 900, while opening at the stored height 562 gives 899. The
    // editor starts at 100 % and the order changes the size at each step, so no step passes on an
    // unchanged editor.
    for (auto c : { MenuSize { RimbaltoAudioProcessorEditor::size75Id, 900, 562 },
                    MenuSize { RimbaltoAudioProcessorEditor::size150Id, 1800, 1125 },
                    MenuSize { RimbaltoAudioProcessorEditor::size50Id, 600, 375 },
                    MenuSize { RimbaltoAudioProcessorEditor::size100Id, 1200, 750 } })
    {
        e.handleMakerLogoMenuChoice (c.itemId);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.getResizeOverlay(), nullptr);
        EXPECT_EQ (e.getDialogArea().getWidth(), c.width - 2);
    }

    e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::size150Id);
    e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::sizeDefaultId);
    // EXPECT rather than ASSERT, so that after a failure the next line still puts the preference
    // back.
    EXPECT_EQ ((int) prefTree()[StateIds::DefaultHeight], 1125);
    prefTree().setProperty (StateIds::DefaultHeight, 750, nullptr);   // the file outlives this test
    const auto title = linesOf (e.buildMakerLogoMenu())[1].text;
    EXPECT_EQ (title, "Size: 150%");
}

TEST_F (EditorFrameTest, HeaderFollowsTheKitAndTheSequencer)
{
    auto& e = openEditor (750);
    auto& save = button ("Save drumkit");
    EXPECT_FALSE (save.isEnabled());
    appState().setProperty (StateIds::stateKitChanged, true, nullptr);
    EXPECT_TRUE (save.isEnabled());
    appState().setProperty (StateIds::stateKitChanged, false, nullptr);
    EXPECT_FALSE (save.isEnabled());

    auto& sync = button ("Sync to Host");
    EXPECT_TRUE (sync.isVisible());
    auto* bpm = findByInfo (e, "Sequencer BPM");
    ASSERT_NE (bpm, nullptr);
    auto* seqSync = processor->midiManager.getSequencerParameter ("SeqSync");
    ASSERT_NE (seqSync, nullptr);

    // Following the host, the own tempo and play switch are off and the host's tempo shows.
    for (int click = 0; click < 2; ++click)
    {
        const bool wasSynced = seqSync->load() >= 0.5f;
        EXPECT_EQ (bpm->isEnabled(), ! wasSynced);
        sync.triggerClick();
        // triggerClick posts the click as a message, so the parameter cannot change before the
        // loop has run.
        pumpMessages (20);
        const bool synced = seqSync->load() >= 0.5f;
        EXPECT_NE (synced, wasSynced);
        EXPECT_EQ (bpm->isEnabled(), ! synced);
        EXPECT_EQ (button ("Play").isEnabled(), ! synced);
    }
}

TEST_F (EditorFrameTest, TheStandaloneHasNoSyncSwitch)
{
    // Stands before openEditor, so the editor is already built under the pretence.
    PretendStandalone standalone;
    openEditor (750);
    EXPECT_FALSE (button ("Sync to Host").isVisible());
}

TEST_F (EditorFrameTest, VolumeKnobDrivesTheMasterVolume)
{
    auto& e = openEditor (750);
    auto* knob = dynamic_cast<juce::Slider*> (findByInfo (e, "Global Volume"));
    ASSERT_NE (knob, nullptr);
    // The synchronous notification runs the slider's listeners inside this call, so the parameter
    // can be read without pumping messages.
    knob->setValue (-12.0, juce::sendNotificationSync);
    auto* volume = processor->getMainApvts().getParameter ("GlobalVolume");
    EXPECT_NEAR (volume->convertFrom0to1 (volume->getValue()), -12.0f, 0.1f);
    EXPECT_EQ (e.getInfoLabel().getFunctionText(), "Global Volume");
}
