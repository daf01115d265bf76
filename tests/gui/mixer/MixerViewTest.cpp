// The mixer tab as a musician uses it: strip clicks choose and select pads, the user's own edits
// on a selected strip move every selected pad (automation never does), the output boxes write
// and show every "Output" value, the scroll position survives layout changes and resizes, the
// view follows the pad grid's group, and the meters poll only while the tab shows and only for
// strips in view, from the first frame of sound after any time of silence.
#include <gtest/gtest.h>

#include "gui/mixer/MasterSendsComp.h"
#include "gui/mixer/MixerViewComp.h"
#include "core/ParamKeys.h"
#include "support/GuiDriver.h"
#include "gui/kit/FrameInterval.h"
#include "support/ManualTickerClock.h"
#include "support/ProcessorFixture.h"

namespace
{
// Fixture that opens the real editor on the mixer tab. SetUp fixes the state first and then builds
// the GUI, so each test starts in the wide layout with no bus section and sync off, and changes
// only what it is about.
class MixerViewTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // These values go in before GuiDriver is built, so the editor starts from them instead of
        // having to react to them. The bottom tab is set afterwards, and the pump lets the editor
        // act on that change before the mixer is looked up.
        processor->getPrefTree().setProperty (StateIds::guiMixerViewBuses, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::guiMixerSyncPadsView, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::HideCursorOnKnobs, false, nullptr);
        processor->getAppState().setProperty (StateIds::guiActiveMixerLayout, 0, nullptr);
        processor->getAppState().setProperty (StateIds::guiActivePage, 0, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 2, nullptr);
        gui->pump();
        mixer = gui->findByClass<MixerViewComp>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use mixer
        // without a null check of their own.
        ASSERT_NE (mixer, nullptr);
        ASSERT_TRUE (mixer->isShowing());
    }

    void TearDown() override
    {
        // The driver was built on *processor, so it has to go before the base class takes the
        // processor down.
        gui.reset();
        ProcessorFixture::TearDown();
    }

    // Pads count from 0, and each pad forms its own parameter ID from the key. The parameter tree
    // returns null for an unknown ID, and callers use the result unchecked, so the key must be one
    // that pads have.
    juce::RangedAudioParameter* padParameter (const char* key, int pad)
    {
        return processor->getMainApvts().getParameter (processor->padsManager.getPad (pad)->getParamId (key));
    }
    PadMixerSlotComp& strip (int pad) { return mixer->getPadsMixer().getStrip (pad); }
    // Returned by reference so that a test can assign a selection directly; bit n stands for pad
    // n.
    juce::BigInteger& selection() { return processor->padsManager.PadSelection; }
    int activePad() { return (int) processor->getAppState().getProperty (StateIds::guiActivePad, 0); }
    // A click on the strip's own surface (between the number and the pan knob).
    void clickStrip (int pad, juce::ModifierKeys mods = {})
    {
        auto& s = strip (pad);
        gui->click (s, mods, juce::Point<int> (s.getWidth() / 2, 2));
    }

    std::unique_ptr<GuiDriver> gui;
    // Points into the component tree that gui keeps alive, so it is valid only until TearDown
    // resets gui.
    MixerViewComp* mixer = nullptr;
};

// Sets one bit for each pad: { 2, 6 } gives 4 + 64 = 68. An empty list gives zero, which equals a
// cleared selection.
juce::BigInteger padsOf (std::initializer_list<int> pads)
{
    juce::BigInteger bits;
    for (int pad : pads)
        bits.setBit (pad);
    return bits;
}
}

TEST_F (MixerViewTest, StripClicksChooseTheActivePadAndToggleTheSelection)
{
    struct Case { const char* name; std::initializer_list<int> selectedBefore; int activeBefore, strip; bool ctrl;
                  std::initializer_list<int> selectedAfter; int activeAfter; };
    // A plain click moves the active pad and clears the selection, while a ctrl click leaves the
    // active pad alone. With nothing selected, the first ctrl click also brings in the active pad:
    // active 2 and ctrl on 6 give { 2, 6 }. Ctrl on the active strip itself must therefore end
    // with { 2 } and not toggle it straight back out.
    for (auto c : { Case { "click clears the selection", { 1, 4 }, 0, 6, false, {}, 6 },
                    Case { "ctrl with nothing selected adds the active pad", {}, 2, 6, true, { 2, 6 }, 2 },
                    Case { "ctrl on the active strip selects only it", {}, 2, 2, true, { 2 }, 2 },
                    Case { "ctrl on a selected strip removes it", { 2, 6, 9 }, 2, 6, true, { 2, 9 }, 2 },
                    Case { "plain click with nothing selected", {}, 3, 12, false, {}, 12 } })
    {
        SCOPED_TRACE (c.name);
        // The cases share one editor, so both the selection and the active pad are set anew before
        // each click.
        selection() = padsOf (c.selectedBefore);
        processor->getAppState().setProperty (StateIds::guiActivePad, c.activeBefore, nullptr);
        gui->pump();
        clickStrip (c.strip, c.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys());
        EXPECT_EQ (selection(), padsOf (c.selectedAfter));
        EXPECT_EQ (activePad(), c.activeAfter);
    }
}

TEST_F (MixerViewTest, UserEditsOnASelectedStripMoveTheSelectionOnly)
{
    struct Case { const char* name; int strip; std::initializer_list<int> moved, unmoved; };
    // The selection holds only pads 5 and 9 and the active pad is 1. Pad 1 still moves with them,
    // from its own strip or from strip 5, because the active pad counts as part of the group
    // without having its bit set. Strip 3 is outside the group and moves alone.
    for (auto c : { Case { "selected strip that is not active", 5, { 1, 5, 9 }, { 3 } },
                    Case { "the active pad's strip", 1, { 1, 5, 9 }, { 3 } },
                    Case { "an unselected strip", 3, { 3 }, { 1, 5, 9 } } })
    {
        SCOPED_TRACE (c.name);
        // The pads go back to their default first, since the unmoved ones are compared with that
        // default after the drag.
        for (int pad : { 1, 3, 5, 9 })
            padParameter (ParamKeys::Volume, pad)->setValueNotifyingHost (padParameter (ParamKeys::Volume, pad)->getDefaultValue());
        processor->getAppState().setProperty (StateIds::guiActivePad, 1, nullptr);
        selection() = padsOf ({ 5, 9 });
        gui->pump();

        gui->drag (strip (c.strip).getFader(), { 0, 40 });
        const float moved = padParameter (ParamKeys::Volume, c.strip)->getValue();
        // Proves that the drag did something. If it had not, all four pads would still be at the
        // default and the equality checks below could pass for nothing.
        EXPECT_LT (moved, padParameter (ParamKeys::Volume, c.strip)->getDefaultValue());
        for (int pad : c.moved)
            EXPECT_FLOAT_EQ (padParameter (ParamKeys::Volume, pad)->getValue(), moved) << "pad " << pad;
        for (int pad : c.unmoved)
            EXPECT_FLOAT_EQ (padParameter (ParamKeys::Volume, pad)->getValue(), padParameter (ParamKeys::Volume, pad)->getDefaultValue()) << "pad " << pad;
    }

    // Mute on a selected strip: a click copies; the host muting a pad copies nothing.
    for (int pad : { 1, 5, 9 })
        padParameter (ParamKeys::Mute, pad)->setValueNotifyingHost (0.0f);
    // The loop's last pass left pads 5 and 9 selected and pad 1 active, so this one click has to
    // mute all three.
    gui->click (strip (5).getMuteButton());
    for (int pad : { 1, 5, 9 })
        EXPECT_EQ (padParameter (ParamKeys::Mute, pad)->getValue(), 1.0f) << "pad " << pad;
    // Written to the parameter as automation does, not through the strip. The strip's button
    // follows after the pump, and that change of its toggle state must not be taken for a user
    // edit and copied to pads 1 and 9.
    padParameter (ParamKeys::Solo, 5)->setValueNotifyingHost (1.0f);
    gui->pump();
    EXPECT_TRUE (strip (5).getSoloButton().getToggleState());
    for (int pad : { 1, 9 })
        EXPECT_EQ (padParameter (ParamKeys::Solo, pad)->getValue(), 0.0f) << "pad " << pad;

    // A double-click on the fader resets it to 0 dB.
    gui->doubleClick (strip (3).getFader());
    // Pad 3 was dragged down in the last case above and has not been reset since, so the
    // double-click has a real offset to undo. The stored value runs from 0 to 1 and is converted
    // to decibels before the comparison.
    EXPECT_NEAR (processor->getMainApvts().getParameter (processor->padsManager.getPad (3)->getParamId (ParamKeys::Volume))
                     ->convertFrom0to1 (padParameter (ParamKeys::Volume, 3)->getValue()), 0.0f, 0.01f);
}

TEST_F (MixerViewTest, PadOutputBoxesWriteAndShowEveryRouting)
{
    auto& box = strip (4).getOutputBox();
    auto padTree = processor->padsManager.getPad (4)->getPadTree();
    // Item 0 is the master, 1 to 4 are the buses and 5 to 20 the sixteen direct outputs, which
    // makes 1 + 4 + 16 = 21. The item index is the stored "Output" value, so direct output n is
    // stored as n + 4.
    ASSERT_EQ (box.getNumItems(), 21);
    EXPECT_EQ (box.getItemText (0), "Master");
    EXPECT_EQ (box.getItemText (5), "Out 1");     // host output 1 is not the master bus
    EXPECT_EQ (box.getItemText (20), "Out 16");
    for (int output = 0; output <= 20; ++output)
    {
        SCOPED_TRACE (output);
        padTree.setProperty (StateIds::Output, output, nullptr);
        // Checked without a pump: ValueTree calls its listeners inside setProperty, so the box
        // must already have followed.
        EXPECT_EQ (box.getSelectedItemIndex(), output);
        // Moves the tree, and the box with it, to some other value first. A combo box sends no
        // notification when its current item is chosen again, so without this step the write below
        // would not be tested.
        padTree.setProperty (StateIds::Output, output == 0 ? 1 : 0, nullptr);
        box.setSelectedItemIndex (output, juce::sendNotificationSync);
        EXPECT_EQ ((int) padTree.getProperty (StateIds::Output), output);
    }

    // The grouped menu uses the same ids; "Direct Out" is enabled in a plug-in.
    juce::PopupMenu::MenuItemIterator items (box.getPopupMenu());
    // The iterator does not enter submenus, so the 21 choices show up as three top-level entries.
    // A disabled entry gets a suffix and would fail the comparison.
    juce::StringArray texts;
    while (items.next())
        texts.add (items.getItem().text + (items.getItem().isEnabled ? "" : " (disabled)"));
    EXPECT_EQ (texts, juce::StringArray ({ "Master", "Buses", "Direct Out" }));

    // A choice on an unselected strip goes to every selected pad too.
    selection() = padsOf ({ 7, 8 });
    box.setSelectedItemIndex (2, juce::sendNotificationSync);
    // Unlike the fader, where an unselected strip moves alone, an output choice on strip 4 reaches
    // pad 4 and the selected pads 7 and 8. Pad 6 is the control that must stay out of it.
    for (int pad : { 4, 7, 8 })
        EXPECT_EQ ((int) processor->padsManager.getPad (pad)->getPadTree().getProperty (StateIds::Output), 2) << "pad " << pad;
    EXPECT_NE ((int) processor->padsManager.getPad (6)->getPadTree().getProperty (StateIds::Output, 0), 2);
}

TEST_F (MixerViewTest, BusOutputBoxesWriteAndShowEveryRouting)
{
    processor->getPrefTree().setProperty (StateIds::guiMixerViewBuses, true, nullptr);
    gui->pump();
    auto& buses = mixer->getBusesMixer();
    EXPECT_EQ (buses.getStrip (0).getOutputBox().getNumItems(), 0);   // the master has no routing
    for (int bus = 1; bus <= 4; ++bus)
    {
        auto& box = buses.getStrip (bus).getOutputBox();
        auto tree = processor->masterSendsManager.getBus (bus).getBusTree();
        // Buses cannot feed other buses, so the list is the master plus sixteen direct outputs.
        // The same stored number therefore means different things in the two trees: 1 is "D1" for
        // a bus but the first bus for a pad.
        ASSERT_EQ (box.getNumItems(), 17);
        EXPECT_EQ (box.getItemText (0), "M");
        EXPECT_EQ (box.getItemText (1), "D1");
        for (int output = 0; output <= 16; ++output)
        {
            SCOPED_TRACE (juce::String (bus) + "/" + juce::String (output));
            tree.setProperty (StateIds::Output, output, nullptr);
            EXPECT_EQ (box.getSelectedItemIndex(), output);
            tree.setProperty (StateIds::Output, output == 0 ? 1 : 0, nullptr);
            box.setSelectedItemIndex (output, juce::sendNotificationSync);
            EXPECT_EQ ((int) tree.getProperty (StateIds::Output), output);
        }
    }
    // Changing one bus never changes another.
    processor->masterSendsManager.getBus (1).getBusTree().setProperty (StateIds::Output, 0, nullptr);
    // The loop left both buses at 16. Bus 1 is now at 0, so a 5 that leaked into it would show.
    buses.getStrip (2).getOutputBox().setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ ((int) processor->masterSendsManager.getBus (1).getBusTree().getProperty (StateIds::Output), 0);

    // In the mixer the bus strips only mix: a click does not choose the active bus.
    processor->getAppState().setProperty (StateIds::guiActiveBus, 0, nullptr);
    // On the sends page a click on a bus fader does choose the active bus, so both the strip and
    // its fader are tried here.
    gui->click (buses.getStrip (3));
    gui->click (buses.getStrip (3).getFader());
    EXPECT_EQ ((int) processor->getAppState().getProperty (StateIds::guiActiveBus), 0);
}

TEST_F (MixerViewTest, ScrollPositionSurvivesLayoutChangesBusTogglesAndResizes)
{
    auto& app = processor->getAppState();
    auto& viewport = mixer->getViewport();
    struct Case { int scrolled, storedNarrow, backInWide; };
    // The narrow row is half as wide, so the position is halved on the way in and doubled on the
    // way back. The halving drops the remainder: 451 becomes 225 and returns as 450, one pixel
    // short.
    for (auto c : { Case { 900, 450, 900 }, Case { 451, 225, 450 }, Case { 0, 0, 0 } })
    {
        SCOPED_TRACE (c.scrolled);
        viewport.setViewPosition (c.scrolled, 0);
        app.setProperty (StateIds::guiActiveMixerLayout, 1, nullptr);
        EXPECT_EQ (mixer->getStoredViewPosition(), c.storedNarrow);
        EXPECT_EQ (viewport.getViewPositionX(), c.storedNarrow);
        app.setProperty (StateIds::guiActiveMixerLayout, 0, nullptr);
        EXPECT_EQ (viewport.getViewPositionX(), c.backInWide);
    }

    // Choosing Wide again changes nothing.
    viewport.setViewPosition (700, 0);
    // Setting the property to the value it already has would notify nobody, so the message is sent
    // by hand to make the view handle the layout again.
    app.sendPropertyChangeMessage (StateIds::guiActiveMixerLayout);
    EXPECT_EQ (viewport.getViewPositionX(), 700);

    // The row is 4 view widths wide (16 strips per view); the bus section takes a quarter of
    // the view's width and keeps the scroll position.
    const int rowWidth = mixer->getPadsMixer().getWidth();
    EXPECT_NEAR (rowWidth, 4 * viewport.getWidth(), 2);
    processor->getPrefTree().setProperty (StateIds::guiMixerViewBuses, true, nullptr);
    EXPECT_EQ (viewport.getViewPositionX(), 700);
    // Only the viewport gives up room to the bus section. The row keeps its width, so the strips
    // keep theirs and position 700 still shows the same pads at the left.
    EXPECT_EQ (mixer->getPadsMixer().getWidth(), rowWidth);
    EXPECT_NEAR (mixer->getBusesMixer().getWidth(), 0.25 * mixer->getWidth(), 1.0);

    // A hand scroll lasts until the next resize, which returns to the stored position.
    viewport.setViewPosition (1500, 0);
    // The scroll to 1500 is not stored, so the resize goes back to 700, the position held through
    // the layout message and the bus toggle.
    mixer->setSize (mixer->getWidth() - 40, mixer->getHeight());
    EXPECT_EQ (viewport.getViewPositionX(), 700);
}

TEST_F (MixerViewTest, SyncFollowsThePadGroup)
{
    auto& app = processor->getAppState();
    auto& prefs = processor->getPrefTree();
    auto& viewport = mixer->getViewport();
    // The furthest scroll position. It is worked out on each call because the layout changes the
    // row's width and the bus section changes the view's.
    auto range = [&] { return mixer->getPadsMixer().getWidth() - viewport.getViewWidth(); };

    struct Case { int group, layout; bool buses; double proportion; };
    prefs.setProperty (StateIds::guiMixerSyncPadsView, true, nullptr);
    // In the wide layout the row is 4 views and the range 3, so group 1 starts one view in, at
    // 1/3, and group 3 at the end. In the narrow layout the row is 2 views, so group 1 is still in
    // the first and group 2 in the second. The bus section narrows the view but not the row, so
    // the range grows and the same pads lie at a smaller fraction: about 2 / 3.25 for group 2.
    for (auto c : { Case { 1, 0, false, 1.0 / 3.0 }, Case { 3, 0, false, 1.0 }, Case { 2, 0, true, 0.614 },
                    Case { 1, 1, false, 0.0 }, Case { 2, 1, false, 1.0 }, Case { 5, 1, true, 0.795 },
                    Case { 4, 0, false, 0.0 }, Case { 9, 0, false, 0.0 } })
    {
        SCOPED_TRACE (juce::String (c.group) + " " + juce::String (c.layout) + " " + juce::String ((int) c.buses));
        prefs.setProperty (StateIds::guiMixerViewBuses, c.buses, nullptr);
        app.setProperty (StateIds::guiActiveMixerLayout, c.layout, nullptr);
        // Passing through -1 makes the next write a real change even if the group was already set.
        // It comes after the layout and bus changes, so the view scrolls within the final range.
        app.setProperty (StateIds::guiActivePadsLayout, -1, nullptr);
        app.setProperty (StateIds::guiActivePadsLayout, c.group, nullptr);
        EXPECT_NEAR (viewport.getViewPositionX(), c.proportion * range(), 2.0);
    }

    // In a wide, bus-less view group 1 puts pad 17's strip at the left edge.
    prefs.setProperty (StateIds::guiMixerViewBuses, false, nullptr);
    app.setProperty (StateIds::guiActiveMixerLayout, 0, nullptr);
    app.setProperty (StateIds::guiActivePadsLayout, 1, nullptr);
    EXPECT_NEAR (strip (16).getX(), viewport.getViewPositionX(), 2.0);

    // Sync off: the group no longer scrolls; turning it on scrolls at once.
    prefs.setProperty (StateIds::guiMixerSyncPadsView, false, nullptr);
    app.setProperty (StateIds::guiActivePadsLayout, 3, nullptr);
    // The group is stored as 3 while the view stays at group 1's place. The click on the sync
    // button must then pick up that stored group without another change to it.
    EXPECT_NEAR (viewport.getViewPositionX(), range() / 3.0, 2.0);
    gui->click (mixer->getControls().getSyncButton());
    EXPECT_TRUE ((bool) prefs.getProperty (StateIds::guiMixerSyncPadsView));
    EXPECT_EQ (viewport.getViewPositionX(), range());
}

TEST_F (MixerViewTest, BarButtonsWriteTheLayoutAndThePreferences)
{
    auto& controls = mixer->getControls();
    gui->click (controls.getNarrowButton());
    EXPECT_EQ ((int) processor->getAppState().getProperty (StateIds::guiActiveMixerLayout), 1);
    EXPECT_EQ (mixer->getLayoutMode(), 1);
    EXPECT_FALSE (strip (0).getOutputBox().isVisible());
    EXPECT_FALSE (strip (0).getNameLabel().isVisible());
    // Two views hold the whole row in this layout, against four in the wide one, and the narrower
    // strips drop the output box and the name.
    EXPECT_NEAR (mixer->getPadsMixer().getWidth(), 2 * mixer->getViewport().getWidth(), 2);
    gui->click (controls.getWideButton());
    EXPECT_EQ ((int) processor->getAppState().getProperty (StateIds::guiActiveMixerLayout), 0);
    EXPECT_TRUE (strip (0).getOutputBox().isVisible());

    gui->click (controls.getBusesButton());
    EXPECT_TRUE ((bool) processor->getPrefTree().getProperty (StateIds::guiMixerViewBuses));
    EXPECT_TRUE (mixer->getBusesMixer().isVisible());
    // Written to the preference, not through the button, so the button and the bus section both
    // have to follow the tree.
    processor->getPrefTree().setProperty (StateIds::guiMixerViewBuses, false, nullptr);
    EXPECT_FALSE (controls.getBusesButton().getToggleState());
    EXPECT_FALSE (mixer->getBusesMixer().isVisible());
}

TEST_F (MixerViewTest, MetersPollOnlyWhileTheTabShows)
{
    EXPECT_TRUE (mixer->getPadsMixer().isPolling());
    EXPECT_FALSE (mixer->getBusesMixer().isPolling());   // bus section hidden
    processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 4, nullptr);
    gui->pump();
    auto* sends = gui->findByClass<MasterSendsComp>();
    ASSERT_NE (sends, nullptr);
    // The sends page has a bus mixer of its own, separate from the one in the mixer view. Each
    // polls by its own visibility, and on tab 0 neither does.
    EXPECT_TRUE (sends->getBusesMixer().isPolling());
    EXPECT_FALSE (mixer->isShowing());
    EXPECT_FALSE (mixer->getPadsMixer().isPolling());
    processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 0, nullptr);
    gui->pump();
    EXPECT_FALSE (sends->getBusesMixer().isPolling());
    EXPECT_FALSE (mixer->getPadsMixer().isPolling());
    processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 2, nullptr);
    gui->pump();
    EXPECT_TRUE (mixer->getPadsMixer().isPolling());

    // A pad that measured a sounding block repaints its meter on the next poll; the silent ones
    // do not, though preparing asked them to.
    EXPECT_EQ (mixer->getPadsMixer().pollMeters(), 0);
    juce::AudioBuffer<float> block (2, 64);
    // A new AudioBuffer holds undefined samples, so it is cleared before the single 0.5 peak goes
    // into each channel.
    block.clear();
    block.setSample (0, 10, 0.5f);
    block.setSample (1, 10, 0.5f);
    processor->padsManager.getPad (3)->getMeter().measureBlock (block, false, false);
    // pollMeters returns how many strips it repainted, so 1 means pad 3 alone.
    EXPECT_EQ (mixer->getPadsMixer().pollMeters(), 1);

    // A strip scrolled out of view is not polled; scrolled in, its sounding meter repaints.
    auto& last = processor->padsManager.getPad (63)->getMeter();
    // The off-screen checks prove nothing unless the last strip really starts outside the view.
    ASSERT_FALSE (strip (63).getBoundsInParent().intersects (mixer->getViewport().getViewArea()));
    last.measureBlock (block, false, false);
    const int asked = last.getRepaintCounter();
    EXPECT_EQ (mixer->getPadsMixer().pollMeters(), 0);
    // The unchanged counter shows that the request for repaints is kept while the strip is out of
    // view, not used up. Pad 3 is in view but has measured nothing new, so it adds nothing to the
    // count either.
    EXPECT_EQ (last.getRepaintCounter(), asked);
    // The strip's right edge lies beyond the furthest scroll position; the viewport limits it to
    // the end of the row, which brings the last strip into view.
    mixer->getViewport().setViewPosition (strip (63).getRight(), 0);
    EXPECT_EQ (mixer->getPadsMixer().pollMeters(), 1);
    EXPECT_LT (last.getRepaintCounter(), asked);
}

TEST_F (MixerViewTest, AfterSilenceAMeterMovesOnTheFirstFrameOfSound)
{
    ManualTickerClock clock;
    auto& source = processor->padsManager.getPad (3)->getMeter();
    // Runs well past the number of idle ticks after which the shared ticker slows down, so the
    // sound below arrives while it is slowed.
    for (int i = 0; i < 4 * SharedTicker::idleTicksBeforeSlowing; ++i)   // two seconds of silent frames
        clock.frameAfter (guiFrameIntervalMs);

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (0, 10, 0.5f);
    block.setSample (1, 10, 0.5f);
    source.measureBlock (block, false, false);
    const int asked = source.getRepaintCounter();
    // The counter can only be seen to fall if the block has raised it above zero.
    ASSERT_GT (asked, 0);

    // Exactly one frame, driven by the ticker and not by a direct call to pollMeters. If the
    // slowed ticker let this frame pass, the counter would stay where it was and the check would
    // fail.
    clock.frameAfter (guiFrameIntervalMs);
    EXPECT_LT (source.getRepaintCounter(), asked);
}
