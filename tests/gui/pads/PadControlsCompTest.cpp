// The pad strip in the real editor: knobs and boxes edit the active pad and copy the user's edits
// to the selected pads (never a re-bind), the routing and trigger boxes' items, the colour, and
// the drag-out render's file name, folder, bit depth and length.
#include <gtest/gtest.h>

#include "gui/pads/PadControlsComp.h"
#include "gui/kit/CallOutPopup.h"
#include "gui/kit/ColorSelector.h"
#include "gui/kit/ExternalFileDrag.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
// Drives the pad strip in an open editor and checks where its edits land. The app state's active
// pad decides which pad the strip shows, and the pads manager's selection which other pads take a
// copy. Results are read from the pad trees for voice mode, output, trigger, cut group and colour,
// and from the parameters for volume, pan, mute and solo. The drag recorder and the popup's
// foreground check are static hooks that outlive a test, so they are emptied again after use.
class PadControlsTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // Labels pads by their number, which the trigger menu's expected texts rely on.
        processor->getPrefTree().setProperty (StateIds::ShowOnPad, 3, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        strip = gui->findByClass<PadControlsComp>();
        ASSERT_NE (strip, nullptr);
    }

    void TearDown() override
    {
        // The recorder captures a test's local variable by reference, so it must not stay
        // installed once that test has returned.
        ExternalFileDrag::setRecorderForTesting ({});
        gui.reset();
        ProcessorFixture::TearDown();
    }

    // Gives the normalised value from 0 to 1. The id ends in the pad number, as in "Volume2".
    float parameter (const juce::String& id) { return processor->getMainApvts().getParameter (id)->getValue(); }
    // A ValueTree is a handle to shared data, so setting a property on the returned copy edits the
    // pad itself.
    juce::ValueTree padTree (int pad) { return processor->padsManager.getPad (pad)->getPadTree(); }
    void makeActive (int pad) { processor->getAppState().setProperty (StateIds::guiActivePad, pad, nullptr); }
    // Adds to the selection without clearing what was selected before.
    void select (std::initializer_list<int> padList)
    {
        for (int pad : padList)
            processor->padsManager.PadSelection.setBit (pad);
    }

    std::unique_ptr<GuiDriver> gui;
    PadControlsComp* strip = nullptr;
};
}

TEST_F (PadControlsTest, UserEditsReachTheActivePadAndTheSelection)
{
    makeActive (1);
    select ({ 1, 2, 5 });

    // A voice-mode choice reaches pads 1, 2 and 5.
    strip->voiceModeBox.setSelectedId (2, juce::sendNotificationSync);
    // Item ids are the stored value plus one, because a JUCE combo box keeps id 0 for "nothing
    // selected": id 2 is stored as 1.
    for (int pad : { 1, 2, 5 })
        EXPECT_EQ ((int) padTree (pad)[StateIds::VoiceMode], 1) << pad;
    EXPECT_EQ ((int) padTree (3)[StateIds::VoiceMode], 0);

    // A drag on the volume knob reaches the selection too.
    const float before = parameter ("Volume2");
    gui->drag (strip->volume, { 0, -40 });
    EXPECT_NE (parameter ("Volume1"), before);
    EXPECT_EQ (parameter ("Volume2"), parameter ("Volume1"));
    EXPECT_EQ (parameter ("Volume5"), parameter ("Volume1"));

    // A click on mute mutes the selection, Return on the focused solo solos it.
    gui->click (strip->mute);
    EXPECT_EQ (parameter ("Mute1"), 1.0f);
    EXPECT_EQ (parameter ("Mute5"), 1.0f);
    EXPECT_TRUE (gui->pressKeyOn (strip->solo, juce::KeyPress (juce::KeyPress::returnKey)));
    gui->pump (20);
    EXPECT_EQ (parameter ("Solo1"), 1.0f);
    EXPECT_EQ (parameter ("Solo2"), 1.0f);
    EXPECT_EQ (parameter ("Solo5"), 1.0f);
    EXPECT_EQ (parameter ("Solo3"), 0.0f);
}

TEST_F (PadControlsTest, ARebindOrAHostChangeCopiesNothing)
{
    select ({ 2, 5 });
    // Pad 7 gets a value of its own before it becomes active, so the re-bind really moves the
    // knob. It is not in the selection, and neither selected pad may pick up the 0.2.
    processor->getMainApvts().getParameter ("Volume7")->setValueNotifyingHost (0.2f);
    makeActive (7);
    gui->pump();
    EXPECT_NE (parameter ("Volume2"), 0.2f);

    // The host moves the active pad's pan: shown, never copied.
    processor->getMainApvts().getParameter ("Pan7")->setValueNotifyingHost (0.9f);
    gui->pump (50);
    // The knob works in the parameter's own units, so the host's 0.9 is converted before the two
    // are compared.
    EXPECT_NEAR (strip->pan.getValue(), processor->getMainApvts().getParameter ("Pan7")->convertFrom0to1 (0.9f), 1e-4);
    EXPECT_NE (parameter ("Pan2"), 0.9f);
}

TEST_F (PadControlsTest, BoxesFollowThePadAndNeverWriteMinusOne)
{
    makeActive (0);
    padTree (0).setProperty (StateIds::Output, 5, nullptr);
    EXPECT_EQ (strip->outputBox.getText(), "Direct Out 1");
    padTree (0).setProperty (StateIds::Output, 0, nullptr);
    EXPECT_EQ (strip->outputBox.getText(), "Master");
    EXPECT_EQ (strip->outputBox.getNumItems(), 21);
    // One entry for each of the 64 pads and one for no trigger.
    EXPECT_EQ (strip->triggerBox.getNumItems(), 65);

    // Entry 3 of "Trigger B" is pad 19.
    strip->triggerBox.setSelectedId (2 + 18, juce::sendNotificationSync);
    // Id 20 is stored as 19, again one less. 19 is 16 + 3, hence "B3".
    EXPECT_EQ ((int) padTree (0)[StateIds::Trigger], 19);
    EXPECT_EQ (strip->triggerBox.getText(), "Trigger B3");

    // A text that matches no item leaves the box without a selection; taking one from its id of 0
    // would store -1.
    strip->cutBox.setText ("no such group", juce::sendNotificationSync);
    EXPECT_GE ((int) padTree (0)[StateIds::Cut], 0);

    // The trigger menu's entries carry the pad labels.
    const auto& menu = strip->triggerBox.getPopupMenu();
    juce::StringArray texts;
    // The second argument makes the iterator enter submenus, where the pad entries are.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        texts.add (it.getItem().text);
    // The 3 is the place within the group, the 19 in brackets the pad's label.
    EXPECT_TRUE (texts.contains ("3 (19)"));
}

// Opening the selector stores the shown colour on the active pad only: the selected pads
// take a colour the user picks.
TEST_F (PadControlsTest, OpeningLeavesTheSelectedPadsAndAPickedColourReachesThemOpaque)
{
    // The alpha of 80 is half transparent. Opening the selector has to store the colour as
    // ff3d8eff, and that change is also the sign that it has opened.
    padTree (4).setProperty (StateIds::PadColor, "803d8eff", nullptr);
    padTree (6).setProperty (StateIds::PadColor, "ff112233", nullptr);
    makeActive (4);
    select ({ 4, 6 });
    // Makes the popup's foreground check answer yes, whichever window the desktop has in front.
    CallOutPopupCallback::setForegroundCheckForTesting ([] { return true; });
    gui->click (strip->colourButton);
    ASSERT_TRUE (gui->pumpUntil ([&] { return padTree (4)[StateIds::PadColor].toString() == "ff3d8eff"; }));
    // Gives a stray copy to pad 6 time to arrive before its colour is checked.
    gui->pump (50);
    EXPECT_EQ (padTree (6)[StateIds::PadColor].toString(), "ff112233");
    auto* selector = gui->findByClass<ColorSelector>();
    ASSERT_NE (selector, nullptr);
    // The alpha is 0 here, yet both pads have to end up with ff.
    selector->setCurrentColour (juce::Colour (0x00ff0000), juce::sendNotificationSync);
    EXPECT_EQ (padTree (4)[StateIds::PadColor].toString(), "ffff0000");
    EXPECT_EQ (padTree (6)[StateIds::PadColor].toString(), "ffff0000");
    // The popup is modal and has to close while the editor it belongs to still exists.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    gui->pump (50);
    CallOutPopupCallback::setForegroundCheckForTesting ({});
}

TEST_F (PadControlsTest, DragOutRendersAStampedWavIntoTheRenderFolder)
{
    // juce::Time counts months from 0, so 2 is March and prints as 03.
    EXPECT_EQ (PadControlsComp::dragOutFileName ("Kick", juce::Time (2024, 2, 5, 9, 7, 3)), "Kick-2024-03-05-090703.wav");
    // Both kinds of slash are dropped, since either could split the name into folders.
    EXPECT_EQ (PadControlsComp::dragOutFileName ("a/b\\c", juce::Time (2024, 0, 1, 0, 0, 0)), "abc-2024-01-01-000000.wav");

    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("DragRenders");
    // Starts from an empty folder, without renders from an earlier run.
    folder.deleteRecursively();
    folder.createDirectory();
    processor->getPrefTree().setProperty (StateIds::DragDropRenderDir, folder.getFullPathName(), nullptr);
    processor->getAppState().setProperty (StateIds::ProjectDir, "", nullptr);

    // The source lies beside the render folder, not in it. It is 4410 frames at 16 bits, so the 24
    // bits checked below cannot simply come from a copy of it.
    auto sample = writeTestWav (folder.getSiblingFile ("dragsource.wav"), { std::vector<float> (4410, 0.5f) }, 44100.0, 16);
    processor->loadSaveManager.addLayersToPad (3, juce::Array<juce::File> { sample });
    ASSERT_TRUE (gui->pumpUntil ([&] { return processor->padsManager.getPad (3)->getNumLayers() == 1
                                              && ! processor->padsManager.getPad (3)->isBusy (false); }, 5000));
    processor->padsManager.getPad (3)->setPadName ("Snare/Top");
    makeActive (3);

    juce::StringArray dragged;
    // Stands in for the desktop's drag and keeps the file list the strip hands over.
    ExternalFileDrag::setRecorderForTesting ([&] (const juce::StringArray& files, bool) { dragged = files; });
    gui->mouseDown (strip->dragHandle, strip->dragHandle.getLocalBounds().getCentre());
    gui->mouseUp (strip->dragHandle, strip->dragHandle.getLocalBounds().getCentre());

    // The first entry is read next, so the test stops here if there is none.
    ASSERT_EQ (dragged.size(), 1);
    const juce::File rendered (dragged[0]);
    EXPECT_EQ (rendered.getParentDirectory(), folder);
    EXPECT_TRUE (rendered.getFileName().startsWith ("SnareTop-"));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor passes ownership to the caller, and it finds a reader just for formats
    // registered beforehand.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (rendered));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    // A lower bound, as the render may run on past the end of the sample.
    EXPECT_GE (reader->lengthInSamples, 4410);

    // An empty pad renders nothing and drags nothing.
    dragged.clear();
    // Pad 9 has no layers, and the list was emptied first so that the earlier drag cannot be
    // mistaken for a new one.
    makeActive (9);
    gui->mouseDown (strip->dragHandle, strip->dragHandle.getLocalBounds().getCentre());
    EXPECT_TRUE (dragged.isEmpty());
}
