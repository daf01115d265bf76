// How the editor follows "AppState": dialogs opened and closed by their toggles and by the rules
// that close them, pages and panels, the pad group that follows the active pad, alerts, and the
// keyboard shortcuts.
#include "gui/editor/EditorTestSupport.h"
#include "gui/editor/AboutDialogComp.h"
#include "gui/editor/SaveAsDialogComp.h"
#include "gui/editor/LoadKitDialogComp.h"
#include "gui/editor/ConfirmationBox.h"

// Drives a whole editor through the app state, the preferences, its buttons and its key handler,
// and checks which components exist, are visible or changed the state. Property writes are checked
// straight after the call, because the editor's listeners run inside it; button clicks are posted
// and need pumpMessages first, and sample loading, paste and the play switch are awaited with
// waitFor. Handled or not, a key starts a short lock, so tests wait for isKeyLocked to clear
// before sending the next key they want judged. References to an editor or its parts end when the
// editor is reset or reopened.
class EditorStateTest : public EditorFixture {};

TEST_F (EditorStateTest, DialogsOpenAndCloseByTheirToggles)
{
    auto& e = openEditor (750);

    e.showAboutDialog (true);
    ASSERT_NE (e.getAboutDialog(), nullptr);
    EXPECT_EQ (e.getAboutDialog()->getBounds(), e.getDialogArea());
    EXPECT_EQ (e.getAboutDialog()->getParentComponent(), &e);

    // The close button writes the request; the editor deletes the dialog and resets the key.
    ASSERT_NE (e.getAboutDialog()->getCloseButton(), nullptr);
    e.getAboutDialog()->getCloseButton()->triggerClick();
    // The click is delivered as a message, so the request is written, and the dialog deleted, only
    // while messages are pumped.
    pumpMessages (20);
    EXPECT_EQ (e.getAboutDialog(), nullptr);
    EXPECT_FALSE ((bool) appState()[StateIds::guiAboutPageToggle]);

    // The dialog is fetched through a function on each check, because the editor deletes it in
    // between and a stored pointer would dangle.
    struct ToggleCase { juce::Identifier key; std::function<void()> open; std::function<juce::Component*()> dialog; };
    // The casts give both lambdas the same return type, juce::Component*, although the dialog
    // classes differ.
    const ToggleCase cases[] {
        { StateIds::guiAboutPageToggle, [&] { e.showAboutDialog (true); }, [&] { return (juce::Component*) e.getAboutDialog(); } },
        { StateIds::guiSaveAsDialogToggle, [&] { e.showSaveAsDialog (true); }, [&] { return (juce::Component*) e.getSaveAsDialog(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key.toString());
        c.open();
        ASSERT_NE (c.dialog(), nullptr);
        // Writing true asks for the open dialog to be closed, not opened. The editor must put the
        // key back to false, because a ValueTree does not notify its listeners when a property is
        // set to the value it already has, and the next request would go unheard.
        appState().setProperty (c.key, true, nullptr);
        EXPECT_EQ (c.dialog(), nullptr);
        EXPECT_FALSE ((bool) appState()[c.key]);
        appState().setProperty (c.key, true, nullptr);     // a request with nothing open
        EXPECT_FALSE ((bool) appState()[c.key]);
    }

    // The kit-loading dialog is a state, not a request.
    appState().setProperty (StateIds::guiLoadkitDialogToggle, true, nullptr);
    ASSERT_NE (e.getLoadKitDialog(), nullptr);
    EXPECT_EQ (e.getLoadKitDialog()->getBounds(), e.getDialogArea());
    appState().setProperty (StateIds::guiLoadkitDialogToggle, false, nullptr);
    EXPECT_EQ (e.getLoadKitDialog(), nullptr);

    // A devices request in a plug-in opens nothing.
    e.showDevicesDialog (true);
    EXPECT_EQ (e.getDevicesDialog(), nullptr);
}

TEST_F (EditorStateTest, WhatClosesWhichDialog)
{
    auto& e = openEditor (750);
    // Opened once and left open through the whole test: none of the steps below may close it,
    // which the last check of each round confirms.
    appState().setProperty (StateIds::guiLoadkitDialogToggle, true, nullptr);

    struct CloseCase { const char* name; std::function<void()> step; };
    // Evaluated when a step runs, not when the table is built. Page 0 gives 1 and page 1 gives 0,
    // so each call is a real change and reaches the listeners.
    const auto otherPage = [&] { return 1 - (int) appState()[StateIds::guiActivePage]; };
    // Each step runs twice per round, once against save-as and once against about, so it has to
    // work from either starting state: the browser button, for example, is clicked twice in a row.
    // The menu steps dismiss their popup at once so that it does not stay open into the next step.
    const CloseCase steps[] {
        { "page switch",      [&] { appState().setProperty (StateIds::guiActivePage, otherPage(), nullptr); } },
        { "page signal",      [&] { appState().sendPropertyChangeMessage (otherPage() == 0 ? StateIds::PadPage : StateIds::SeqPage); } },
        { "browser button",   [&] { button ("Sample/drumkit Browser").triggerClick(); pumpMessages (20); } },
        { "preferences",      [&] { button ("Preferences").triggerClick(); pumpMessages (20); } },
        { "skin change",      [&] { processor->skinManager.setBuiltInSkin (true); } },
        { "main menu",        [&] { e.menuButtonClicked(); juce::PopupMenu::dismissAllActiveMenus(); } },
        { "maker-logo menu",  [&] { e.tavimoraLogoButtonClicked(); juce::PopupMenu::dismissAllActiveMenus(); } },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        e.showSaveAsDialog (true);
        ASSERT_NE (e.getSaveAsDialog(), nullptr);
        s.step();
        EXPECT_EQ (e.getSaveAsDialog(), nullptr);

        e.showAboutDialog (true);
        ASSERT_NE (e.getAboutDialog(), nullptr);
        s.step();
        EXPECT_EQ (e.getAboutDialog(), nullptr);

        EXPECT_NE (e.getLoadKitDialog(), nullptr);
    }

    // Opening one dialog closes the other.
    e.showAboutDialog (true);
    e.showSaveAsDialog (true);
    EXPECT_EQ (e.getAboutDialog(), nullptr);
    EXPECT_NE (e.getSaveAsDialog(), nullptr);
    e.showAboutDialog (true);
    EXPECT_EQ (e.getSaveAsDialog(), nullptr);
    EXPECT_NE (e.getLoadKitDialog(), nullptr);
}

TEST_F (EditorStateTest, PanelsAndPages)
{
    auto& e = openEditor (750);
    auto& browserButton = button ("Sample/drumkit Browser");
    auto& preferencesButton = button ("Preferences");

    browserButton.triggerClick();
    pumpMessages (20);
    EXPECT_TRUE ((bool) appState()[StateIds::guiBrowserActive]);
    EXPECT_TRUE (e.getBrowser().isVisible());

    // Browser and preferences exclude each other. Opening one must hide the other and also release
    // its button, or the button would still look pressed for a panel that is gone.
    preferencesButton.triggerClick();
    pumpMessages (20);
    EXPECT_TRUE (e.getPreferences().isVisible());
    EXPECT_FALSE (e.getBrowser().isVisible());
    EXPECT_FALSE (browserButton.getToggleState());

    browserButton.triggerClick();
    pumpMessages (20);
    EXPECT_TRUE (e.getBrowser().isVisible());
    EXPECT_FALSE (e.getPreferences().isVisible());
    EXPECT_FALSE (preferencesButton.getToggleState());

    // Save-as leaves the browser; about hides it.
    e.showSaveAsDialog (true);
    EXPECT_TRUE (e.getBrowser().isVisible());
    e.showAboutDialog (true);
    EXPECT_FALSE (e.getBrowser().isVisible());
    // Hiding the browser must also clear its key, since a later editor opens from the state and
    // would bring the browser back.
    EXPECT_FALSE ((bool) appState()[StateIds::guiBrowserActive]);

    // Pages by button, by value and by the learnable signals.
    button ("Sequencer Page").triggerClick();
    pumpMessages (20);
    EXPECT_EQ ((int) appState()[StateIds::guiActivePage], 1);
    EXPECT_TRUE (e.getSequencerPage().isVisible());
    EXPECT_FALSE (e.getEditorPage().isVisible());
    // sendPropertyChangeMessage notifies listeners without changing a value, so PadPage and
    // SeqPage act as pure signals; the page number itself is kept in guiActivePage.
    appState().sendPropertyChangeMessage (StateIds::PadPage);
    EXPECT_EQ ((int) appState()[StateIds::guiActivePage], 0);
    EXPECT_TRUE (e.getEditorPage().isVisible());
    EXPECT_TRUE (button ("Pads Page").getToggleState());
    EXPECT_FALSE (button ("Sequencer Page").getToggleState());
    appState().sendPropertyChangeMessage (StateIds::SeqPage);
    EXPECT_TRUE (e.getSequencerPage().isVisible());

    // A new editor shows what the state says.
    appState().setProperty (StateIds::guiBrowserActive, true, nullptr);
    auto& reopened = openEditor (750);
    EXPECT_TRUE (reopened.getSequencerPage().isVisible());
    EXPECT_TRUE (reopened.getBrowser().isVisible());
}

TEST_F (EditorStateTest, TheGridFollowsTheActivePad)
{
    openEditor (750);
    // The layout keeps its grid width and only the group changes. With 16 pads the group is pad /
    // 16, so pad 40 gives 2 and pad 63 gives 3. With 32 pads it is 4 + pad / 32, so pad 40 gives 5
    // and pads 3 and 31 give 4.
    struct PadCase { int layout, pad, expected; };
    for (auto c : { PadCase { 0, 40, 2 }, PadCase { 4, 40, 5 }, PadCase { 5, 3, 4 }, PadCase { 2, 63, 3 },
                    PadCase { 3, 0, 0 }, PadCase { 1, 16, 1 }, PadCase { 4, 31, 4 } })
    {
        SCOPED_TRACE (juce::String (c.layout) + " " + juce::String (c.pad));
        appState().setProperty (StateIds::guiActivePadsLayout, c.layout, nullptr);
        // The second case activates pad 40 again after the first, so the group must follow even
        // when the pad number is the same as before.
        processor->settings.setActivePad (c.pad);
        EXPECT_EQ ((int) appState()[StateIds::guiActivePadsLayout], c.expected);
    }
}

TEST_F (EditorStateTest, AlertsShowAndARepeatedTextShowsAgain)
{
    auto& e = openEditor (750);
    auto& popup = e.getAlertPopup();
    EXPECT_FALSE (popup.isVisible());

    processor->settings.showAlert ("Invalid kit file!");
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getText(), "Invalid kit file!");
    // The editor empties the key after taking the text. Without that, showing the same text again
    // would be no change of value and the popup would stay hidden.
    EXPECT_EQ (appState()[StateIds::guiAlertPopupText].toString(), "");

    popup.setVisible (false);
    processor->settings.showAlert ("Invalid kit file!");
    EXPECT_TRUE (popup.isVisible());

    // An alert pending when the editor opens shows in the new editor.
    editor.reset();
    processor->settings.showAlert ("Saving drumkit file failed!");
    auto& reopened = openEditor (750);
    EXPECT_TRUE (reopened.getAlertPopup().isVisible());
    EXPECT_EQ (reopened.getAlertPopup().getText(), "Saving drumkit file failed!");
}

TEST_F (EditorStateTest, KeyboardShortcuts)
{
    auto& e = openEditor (750);
    auto& pads = processor->padsManager;
    // The 2000 ms limit is far above the lock time, so slow machines do not fail here. An ASSERT
    // inside a lambda leaves only the lambda; the test itself runs on after a failure.
    const auto waitForKeyUnlock = [&] { ASSERT_TRUE (waitFor ([&] { return ! e.isKeyLocked(); }, 2000)); };

    // Arrows are not used without the preference, nor with a modifier.
    prefTree().setProperty (StateIds::SelectPadWithArrowKeys, false, nullptr);
    processor->settings.setActivePad (5);
    // The return value tells whether the key was used: false hands it on, for example to the host.
    // An unused key still starts the lock, hence the wait after it.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ ((int) appState()[StateIds::guiActivePad], 5);
    waitForKeyUnlock();

    prefTree().setProperty (StateIds::SelectPadWithArrowKeys, true, nullptr);
    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    waitForKeyUnlock();

    struct ArrowCase { int page, key, from, to; };
    // Page 1 is the sequencer, where up adds one and down subtracts one, held within 0 to 63: 5
    // goes to 6 or 4, while 63 and 0 stay. Left does not move the pad but still counts as used, as
    // do the arrows at the ends.
    for (auto c : { ArrowCase { 1, juce::KeyPress::upKey, 5, 6 }, ArrowCase { 1, juce::KeyPress::downKey, 5, 4 },
                    ArrowCase { 1, juce::KeyPress::upKey, 63, 63 }, ArrowCase { 1, juce::KeyPress::downKey, 0, 0 },
                    ArrowCase { 1, juce::KeyPress::leftKey, 9, 9 } })
    {
        SCOPED_TRACE (juce::String (c.key) + " from " + juce::String (c.from));
        appState().setProperty (StateIds::guiActivePage, c.page, nullptr);
        processor->settings.setActivePad (c.from);
        EXPECT_TRUE (e.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ ((int) appState()[StateIds::guiActivePad], c.to);
        waitForKeyUnlock();
    }

    // On the pad page the arrow goes to the pad grid, which decides the neighbour.
    appState().setProperty (StateIds::guiActivePage, 0, nullptr);
    // Only the use of the key is checked, not which pad becomes active.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    waitForKeyUnlock();

    // Space belongs to the host in a plug-in.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    waitForKeyUnlock();

    // Ctrl with letters other than X, C and V is not used.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 'q')));
    waitForKeyUnlock();

    // Within 100 ms of a key every further key is swallowed, used or not.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('a')));
    // Delete returns true here although nothing is reset: the lock is still running from the 'a'
    // just before.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    waitForKeyUnlock();

    // Delete resets the active pad when none is selected: its volume goes back to 0 dB.
    setParameter ("Volume7", -20.0f);
    processor->settings.setActivePad (7);
    // With an empty selection Delete falls back to the active pad, so both are set up before the
    // key is sent.
    pads.deselectAllPads();
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    auto* volume7 = processor->getMainApvts().getParameter ("Volume7");
    // getValue is normalised to 0..1, so it is converted back to dB before comparing.
    EXPECT_NEAR (volume7->convertFrom0to1 (volume7->getValue()), 0.0f, 0.01f);
    // … and a second Delete within the lock does nothing at all.
    setParameter ("Volume7", -20.0f);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_NEAR (volume7->convertFrom0to1 (volume7->getValue()), -20.0f, 0.01f);
    waitForKeyUnlock();
}

TEST_F (EditorStateTest, CtrlCopyAndPasteMovePadsThroughTheClipboard)
{
    KitTestFolderForEditor temp;
    auto& e = openEditor (750);
    auto& pads = processor->padsManager;
    const auto sample = writeTestWav (temp.folder.getChildFile ("kick.wav"), { makeSine (100.0, 44100.0, 2000) });
    processor->loadSaveManager.addLayersToPad (2, juce::Array<juce::File> { sample });
    // Layers are added in the background; cutting before the layer has arrived would find an empty
    // pad.
    ASSERT_TRUE (waitFor ([&] { return pads.getPad (2)->getNumLayers() == 1; }));

    processor->settings.setActivePad (2);
    pads.deselectAllPads();
    pads.PadSelection.setBit (2);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 'x')));
    ASSERT_TRUE (waitFor ([&] { return ! e.isKeyLocked(); }, 2000));

    // The cut pad moves when it is pasted: onto the active pad, and gone from its source.
    processor->settings.setActivePad (9);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 'v')));
    // Both conditions are awaited together, because the paste is complete only when the layer is
    // on pad 9 and gone from pad 2.
    EXPECT_TRUE (waitFor ([&] { return pads.getPad (9)->getNumLayers() == 1 && pads.getPad (2)->getNumLayers() == 0; }));
    ASSERT_TRUE (waitFor ([&] { return ! e.isKeyLocked(); }, 2000));

    // A copy keeps its source.
    pads.deselectAllPads();
    processor->settings.setActivePad (9);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 'c')));
    ASSERT_TRUE (waitFor ([&] { return ! e.isKeyLocked(); }, 2000));
    processor->settings.setActivePad (20);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 'v')));
    EXPECT_TRUE (waitFor ([&] { return pads.getPad (20)->getNumLayers() == 1 && pads.getPad (9)->getNumLayers() == 1; }));
}

namespace
{
    // Counts how often one key is announced on a tree, including signals sent without a change of
    // value. JUCE ties listeners to the ValueTree object they were added to, not to the shared
    // data, so the counter registers on its own member; a temporary handle would take the
    // registration with it.
    struct SignalCounter final : public juce::ValueTree::Listener
    {
        SignalCounter (juce::ValueTree t, juce::Identifier k) : tree (t), key (k) { tree.addListener (this); }
        ~SignalCounter() override { tree.removeListener (this); }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override { count += (changed == key); }
        juce::ValueTree tree;
        juce::Identifier key;
        int count = 0;
    };
}

TEST_F (EditorStateTest, TipsSkinRefreshAndSliceDrags)
{
    // Set before the editor opens, so the first check covers the value read at construction and
    // the later ones cover live changes.
    prefTree().setProperty (StateIds::ShowTips, false, nullptr);
    auto& e = openEditor (750);
    TooltipBox* tips = nullptr;
    // The box is searched for by type among the editor's direct children.
    for (auto* child : e.getChildren())
        if (auto* box = dynamic_cast<TooltipBox*> (child))
            tips = box;
    ASSERT_NE (tips, nullptr);
    EXPECT_FALSE (tips->areTipsEnabled());
    prefTree().setProperty (StateIds::ShowTips, true, nullptr);
    EXPECT_TRUE (tips->areTipsEnabled());
    prefTree().setProperty (StateIds::ShowTips, false, nullptr);
    EXPECT_FALSE (tips->areTipsEnabled());

    // After a skin switch the panels re-apply the active pad's colour.
    SignalCounter padColour (prefTree(), StateIds::ApplyPadColorToControls);
    processor->skinManager.setBuiltInSkin (true);
    // Exactly one signal is expected per skin switch, sent before setBuiltInSkin returns.
    EXPECT_EQ (padColour.count, 1);

    // The end of a slice drag repaints the slicer's waveform; other drags do not.
    SignalCounter slicerRepaint (appState(), StateIds::guiRepaintSlicerWaveform);
    juce::DragAndDropTarget::SourceDetails slices ("Sli", nullptr, {});
    juce::DragAndDropTarget::SourceDetails padDrag ("Pad", nullptr, {});
    // The end of a drag is reported by hand, with no source component; the description alone
    // separates "Sli" from "Pad".
    e.dragOperationEnded (padDrag);
    EXPECT_EQ (slicerRepaint.count, 0);
    e.dragOperationEnded (slices);
    EXPECT_EQ (slicerRepaint.count, 1);
}

TEST_F (EditorStateTest, SpacePlaysTheSequencerInTheStandalone)
{
    // Created before the editor and kept to the end of the test, so that both opening and key
    // handling see a standalone. In a plug-in the same Space key is refused.
    PretendStandalone standalone;
    auto& e = openEditor (750);
    auto* play = processor->midiManager.getSequencerParameter ("SeqPlayManual");
    ASSERT_NE (play, nullptr);
    // The parameter is a float used as a switch, on from 0.5 up. Its starting state is remembered
    // because Space toggles it, so the test works from either state.
    const bool wasPlaying = play->load() >= 0.5f;

    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // The switch may flip some time after the key is handled, so it is polled for up to a second.
    EXPECT_TRUE (waitFor ([&] { return (play->load() >= 0.5f) != wasPlaying; }, 1000));
    ASSERT_TRUE (waitFor ([&] { return ! e.isKeyLocked(); }, 2000));

    // With a modifier Space is not the play key.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    // Still the opposite of the starting state: the shifted Space has not toggled it back.
    EXPECT_NE (play->load() >= 0.5f, wasPlaying);
}
