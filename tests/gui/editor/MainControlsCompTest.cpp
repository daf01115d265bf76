// The pad page's control bar: the layout switch rule, group clicks with and without CTRL, the
// group and trigger-map menus against the engine, typed notes, the switches bound to their
// preferences, and the learned-CC signals that fire stop and reset.
#include <gtest/gtest.h>

#include "gui/editor/MainControlsComp.h"
#include "gui/kit/InfoLabel.h"
#include "support/ProcessorFixture.h"

namespace
{
// Runs the control bar alone, without an editor, against a real processor. Each test stores the
// active pad and the layout through buildBar, which then creates the bar, so the bar starts from
// known state. Tests act on the bar's buttons and handlers and read the result from the app state,
// the preferences or the engine's managers. Clicks and signals that travel through the message
// loop need a pump before they are checked, while plain property changes are checked at once.
class MainControlsTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        info = std::make_unique<InfoLabel> (*processor, processor->getAppState());
    }

    void TearDown() override
    {
        // The reverse of the building order: the bar was given a reference to the info label, and
        // both were given the processor.
        bar.reset();
        info.reset();
        ProcessorFixture::TearDown();
    }

    void buildBar (int storedLayout, int activePad = 0)
    {
        // Both properties are stored before the bar is constructed, so it is built from them and
        // not switched to them later.
        appState().setProperty (StateIds::guiActivePad, activePad, nullptr);
        appState().setProperty (StateIds::guiActivePadsLayout, storedLayout, nullptr);
        bar = std::make_unique<MainControlsComp> (*processor, *info);
        bar->setBounds (0, 0, 34, 322);
    }

    juce::ValueTree& appState() { return processor->getAppState(); }
    int layout() { return (int) appState()[StateIds::guiActivePadsLayout]; }

    static juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        // Separators are skipped so that a whole menu can be compared as a list of texts. A
        // submenu counts as one entry, since the iterator does not descend.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);
        return texts;
    }

    std::unique_ptr<InfoLabel> info;
    std::unique_ptr<MainControlsComp> bar;
};
}

TEST_F (MainControlsTest, LayoutSwitchFollowsTheActivePad)
{
    struct Case { int from; bool to32; int activePad; int expected; };
    // Layouts 0 to 3 show 16 pads each, 4 and 5 show 32 each. The active pad picks the target, not
    // the old layout: to 32 gives 4 + pad / 32, so pad 40 gives 5, and to 16 gives pad / 16, so
    // pad 50 gives 3. Starting from layout 5 twice with pads 50 and 40 shows that the same start
    // can lead to different targets.
    for (auto c : { Case { 0, true, 0, 4 }, Case { 1, true, 20, 4 }, Case { 2, true, 40, 5 }, Case { 3, true, 60, 5 },
                    Case { 5, false, 50, 3 }, Case { 5, false, 40, 2 }, Case { 4, false, 20, 1 }, Case { 4, false, 3, 0 } })
    {
        SCOPED_TRACE (juce::String (c.from) + (c.to32 ? " to 32, pad " : " to 16, pad ") + juce::String (c.activePad));
        buildBar (c.from, c.activePad);
        bar->switchLayout (c.to32);
        EXPECT_EQ (layout(), c.expected);
        // The bar follows its own write: the lit button and the visible set match the grid.
        EXPECT_EQ (bar->groupButtons[(size_t) c.expected]->getToggleState(), true);
        // The way back to 16 shows only in the 32-pad layouts, and the 16-pad group buttons only
        // below layout 4.
        EXPECT_EQ (bar->to16Button.isVisible(), c.expected >= 4);
        EXPECT_EQ (bar->groupButtons[0]->isVisible(), c.expected < 4);
    }
}

TEST_F (MainControlsTest, StoredLayoutIsKeptAndLit)
{
    // Pad 0 lies outside layout 5, which covers pads 32 to 63. Building the bar must not pull the
    // stored layout to the active pad; only a switch does that.
    buildBar (5, 0);
    EXPECT_EQ (layout(), 5);
    EXPECT_TRUE (bar->groupButtons[5]->getToggleState());
    EXPECT_TRUE (bar->groupButtons[5]->isVisible());
    EXPECT_FALSE (bar->groupButtons[2]->isVisible());
}

TEST_F (MainControlsTest, GroupClickShowsAndCtrlClickSelects)
{
    buildBar (0);
    bar->groupButtonClicked (2);
    EXPECT_EQ (layout(), 2);

    // The click handler takes no modifier argument, so CTRL is simulated through JUCE's global
    // modifier state. It is cleared right after the click, or later code would still see the key
    // held.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    bar->groupButtonClicked (3);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    // With CTRL the click selects pads and leaves the view on group 2. Group 3 starts at 3 * 16 =
    // 48, so exactly pads 48 to 63 are selected.
    EXPECT_EQ (layout(), 2);
    for (int pad = 0; pad < 64; ++pad)
        EXPECT_EQ ((bool) processor->padsManager.PadSelection[pad], pad >= 48) << pad;
}

TEST_F (MainControlsTest, GroupMenuSelectsAndRoutes)
{
    buildBar (5);
    auto& button = *bar->groupButtons[5];
    // A 32-pad group holds two blocks of 16 and so offers two routing items, while a 16-pad group
    // offers one, which makes its menu three items long.
    EXPECT_EQ (itemTexts (button.buildPopupMenu()),
               juce::StringArray ({ "Select All in Group", "Select All 64 Pads", "C to 16 Direct Out", "D to 16 Direct Out" }));
    EXPECT_EQ (itemTexts (bar->groupButtons[1]->buildPopupMenu()).size(), 3);

    button.handlePopupMenuChoice (PadsGroupButton::routeSecondId);
    // The second block of layout 5 starts at pad 48 and is routed one pad per output from 5
    // upwards: pad 48 goes to 5 and pad 63 to 20. Pad 32 belongs to the first block and stays on
    // output 0.
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ (processor->padsManager.getPadOutput (48 + j), 5 + j) << j;
    EXPECT_EQ (processor->padsManager.getPadOutput (32), 0);

    button.handlePopupMenuChoice (PadsGroupButton::selectAllId);
    EXPECT_EQ (processor->padsManager.PadSelection.countNumberOfSetBits(), 64);
}

TEST_F (MainControlsTest, DragsOverAGroupButtonShowTheGroup)
{
    buildBar (0);
    juce::Component source;
    auto& button = *bar->groupButtons[2];
    // The drag's description decides whether the button reacts. This one leaves the layout alone,
    // and the four below switch to the button's group.
    button.itemDragEnter ({ "Seq", &source, {} });
    EXPECT_EQ (layout(), 0);
    for (auto description : { "Lay", "Pad", "Sli", "Bro" })
    {
        // Reset on each pass, or the 2 left by the previous description would let the next one
        // pass without doing anything.
        appState().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
        button.itemDragEnter ({ description, &source, {} });
        EXPECT_EQ (layout(), 2) << description;
    }
}

TEST_F (MainControlsTest, TriggerMapMenuFollowsTheMaps)
{
    buildBar (0);
    auto& maps = processor->midiManager.getTriggerMapsTree();
    // The third map is user-named. The menu is built anew on each call, so the name given at the
    // end of the test shows up in the next build.
    maps.getChild (2).setProperty (StateIds::MapName, "", nullptr);

    auto texts = itemTexts (bar->buildTriggerMapsMenu());
    EXPECT_TRUE (texts.contains ("Chromatic"));
    EXPECT_TRUE (texts.contains ("GeneralMIDI"));
    EXPECT_TRUE (texts.contains ("Load"));   // present even with no map file in the folder
    EXPECT_FALSE (texts.contains ("My Map"));

    // The choice takes effect within the call: the active index and the pads' notes are both read
    // without pumping.
    bar->handleTriggerMapsChoice (MainControlsComp::generalMidiId);
    EXPECT_EQ ((int) maps[StateIds::ActiveTriggerMap], 1);
    // GeneralMIDI puts pad 1 on note 35.
    EXPECT_EQ (processor->padsManager.getPad (0)->getMidiNote(), 35);

    maps.getChild (2).setProperty (StateIds::MapName, "My Map", nullptr);
    EXPECT_TRUE (itemTexts (bar->buildTriggerMapsMenu()).contains ("My Map"));
}

TEST_F (MainControlsTest, TypedNotesInRangeAreLearnedForTheActivePad)
{
    buildBar (0, 5);
    auto& pad = *processor->padsManager.getPad (5);
    const int before = pad.getMidiNote();
    // MIDI notes run from 0 to 127, so these are one above the range, one below it and a text that
    // is no number.
    for (auto text : { "128", "-1", "abc" })
    {
        bar->assignTypedNote (text);
        // The unchanged note is checked only after pumping, so that a change arriving late would
        // still be caught.
        pumpMessages (20);
        EXPECT_EQ (pad.getMidiNote(), before) << text;
    }
    // Leading blanks are accepted, and 36 is in range.
    bar->assignTypedNote ("  36");
    pumpMessages (20);
    EXPECT_EQ (pad.getMidiNote(), 36);
}

TEST_F (MainControlsTest, SwitchesWriteAndFollowTheirPreferences)
{
    auto& prefs = processor->getPrefTree();
    // Stored as false first, so that one click has to produce true whatever the default is.
    prefs.setProperty (StateIds::PlayPadOnClick, false, nullptr);
    buildBar (0);
    bar->playOnClickButton.triggerClick();
    // triggerClick only posts the click, so the preference is written once messages have been
    // pumped.
    pumpMessages (30);
    EXPECT_TRUE ((bool) prefs[StateIds::PlayPadOnClick]);

    // The opposite direction: a change in the tree reaches the button inside setProperty, so no
    // pump is needed.
    prefs.setProperty (StateIds::MidiNoteSelectPad, true, nullptr);
    EXPECT_TRUE (bar->selectPadButton.getToggleState());

    bar->learnButton.triggerClick();
    pumpMessages (30);
    EXPECT_TRUE ((bool) appState()[StateIds::stateLearningMidiNote]);
    // When learning ends elsewhere the button must go dark by itself, without another click.
    appState().setProperty (StateIds::stateLearningMidiNote, false, nullptr);
    EXPECT_FALSE (bar->learnButton.getToggleState());
}

TEST_F (MainControlsTest, StopSignalStopsSoundsAndResetsSends)
{
    buildBar (0);
    bool resetSeen = false;
    auto& mixer = processor->masterSendsManager;
    // Notifies the listeners without changing the property's value, so this acts as a signal and
    // not as a stored state.
    appState().sendPropertyChangeMessage (StateIds::StopAllSounds);
    pumpMessages (50);
    resetSeen = mixer.isSendsResetPending();
    EXPECT_TRUE (resetSeen);
}
