// The GUI test driver itself: the events it sends reach a component of the real editor as a
// real mouse and keyboard would deliver them, and its seams answer choosers and record launches.
#include <gtest/gtest.h>

#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"
#include "support/RealPointer.h"
#include "core/Launcher.h"

namespace
{
struct EventRecorder final : public juce::Component
{
    EventRecorder() : juce::Component ("Recorder")
    {
        setWantsKeyboardFocus (true);
        getProperties().set ("controlInfoFunc", "Record Events");
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        events.add (juce::String ("down") + (e.mods.isRightButtonDown() ? " right" : "") + (e.mods.isCtrlDown() ? " ctrl" : "")
                    + (e.mods.isShiftDown() ? " shift" : "") + (e.mods.isAltDown() ? " alt" : ""));
        downAt = e.getPosition();
    }
    void mouseUp (const juce::MouseEvent&) override               { events.add ("up"); }
    void mouseDoubleClick (const juce::MouseEvent&) override      { events.add ("double"); }
    void mouseDrag (const juce::MouseEvent& e) override           { dragDistance = e.getOffsetFromDragStart(); }
    void mouseEnter (const juce::MouseEvent&) override            { events.add ("enter"); }
    void mouseExit (const juce::MouseEvent&) override             { events.add ("exit"); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { wheelDelta += w.deltaY; }
    bool keyPressed (const juce::KeyPress& key) override          { keys.add (key.getTextDescription()); return true; }

    juce::StringArray events, keys;
    juce::Point<int> downAt, dragDistance;
    float wheelDelta = 0.0f;
};
} // namespace

class GuiDriverTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        gui = std::make_unique<GuiDriver> (*processor);
        gui->editor().addAndMakeVisible (recorder);
        recorder.setBounds (100, 100, 200, 100);
    }

    void TearDown() override
    {
        gui->editor().removeChildComponent (&recorder);
        gui.reset();
        ProcessorFixture::TearDown();
    }

    EventRecorder recorder;
    std::unique_ptr<GuiDriver> gui;
};

TEST_F (GuiDriverTest, OpensTheRealEditorAtTheAskedSize)
{
    EXPECT_EQ (processor->getActiveEditor(), &gui->editor());
    EXPECT_EQ (gui->editor().getWidth(), 1200);
    EXPECT_EQ (gui->editor().getHeight(), 750);
    gui->setEditorSize (600, 375);
    EXPECT_EQ (gui->editor().getBounds().getWidth(), 600);
    EXPECT_EQ (gui->findByName ("Recorder"), &recorder);
    EXPECT_EQ (gui->findByInfoFunc ("Record Events"), &recorder);
    EXPECT_EQ (gui->findByClass<EventRecorder>(), &recorder);
    EXPECT_EQ (gui->findByName ("No Such Control"), nullptr);
}

TEST_F (GuiDriverTest, ClicksCarryButtonsAndModifiersAndNeverMergeIntoDoubleClicks)
{
    gui->click (recorder, {}, juce::Point<int> { 10, 20 });
    EXPECT_EQ (recorder.downAt, juce::Point<int> (10, 20));
    gui->click (recorder, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    gui->rightClick (recorder, juce::ModifierKeys::altModifier);
    gui->doubleClick (recorder);

    const juce::StringArray expected { "enter", "down", "up", "down ctrl shift", "up", "down right alt", "up",
                                       "down", "up", "down", "up", "double" };
    EXPECT_EQ (recorder.events, expected) << recorder.events.joinIntoString (", ").toStdString();
}

TEST_F (GuiDriverTest, DragsWheelsHoverAndKeys)
{
    gui->drag (recorder, { 60, -30 });
    EXPECT_EQ (recorder.dragDistance, juce::Point<int> (60, -30));

    gui->wheel (recorder, 0.25f);
    gui->wheel (recorder, -0.5f);
    EXPECT_FLOAT_EQ (recorder.wheelDelta, -0.25f);

    recorder.events.clear();
    gui->moveAway();
    gui->moveTo (recorder);
    EXPECT_EQ (recorder.events, juce::StringArray ({ "exit", "enter" }));
    EXPECT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &recorder);

    EXPECT_TRUE (gui->pressKeyOn (recorder, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z')));
    EXPECT_EQ (recorder.keys, juce::StringArray ({ "ctrl + Z" }));
}

TEST_F (GuiDriverTest, ChoosersAreAnsweredLaterAndLaunchesRecorded)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kit.pulsekit");
    gui->answerChoosersWith ({ file });

    juce::Array<juce::File> got;
    bool called = false;
    Settings::FileChooserRequest request;
    request.title = "Load Kit";
    request.initialFileOrDirectory = juce::File::getSpecialLocation (juce::File::tempDirectory);
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    processor->settings.launchFileChooser (request, [&] (const juce::Array<juce::File>& chosen) { got = chosen; called = true; });

    EXPECT_FALSE (called);   // never inside the call, as with a real dialog
    ASSERT_TRUE (gui->pumpUntil ([&] { return called; }));
    EXPECT_EQ (got, juce::Array<juce::File> { file });
    ASSERT_EQ (gui->chooserRequests().size(), 1u);
    EXPECT_EQ (gui->chooserRequests()[0].title, "Load Kit");

    EXPECT_TRUE (Launcher::openWebPage ("https://example.org/guide"));
    ASSERT_EQ (gui->launchedPrograms().size(), 1u);
    EXPECT_EQ (gui->launchedPrograms()[0], juce::StringArray ({ "xdg-open", "https://example.org/guide" }));
}

// A click that deletes what it clicked (a dialog's close button): the rest of the gesture goes
// on at the same place in the window, as a real mouse's does, and reaches what lies below.
TEST_F (GuiDriverTest, AGestureWhoseTargetIsDeletedGoesOnWhereItWas)
{
    struct SelfDeleting final : public juce::Component
    {
        explicit SelfDeleting (std::unique_ptr<SelfDeleting>& ownerToUse) : owner (ownerToUse) {}
        void mouseUp (const juce::MouseEvent&) override   { owner.reset(); }
        std::unique_ptr<SelfDeleting>& owner;
    };

    for (int gesture = 0; gesture < 2; ++gesture)
    {
        recorder.events.clear();
        std::unique_ptr<SelfDeleting> closer;
        closer = std::make_unique<SelfDeleting> (closer);
        recorder.addAndMakeVisible (*closer);
        closer->setBounds (50, 20, 40, 40);

        if (gesture == 0)
            gui->doubleClick (*closer);
        else
            gui->dragTo (*closer, { 20, 20 }, { 60, 30 });

        EXPECT_EQ (closer, nullptr);
        if (gesture == 0)
            EXPECT_TRUE (recorder.events.contains ("down")) << "the second click reaches what lay below";
    }
}

// Tests share one X server, and other tests move its pointer (a knob that hid the cursor puts it
// back where its drag began) and grab it (menus) right where every editor window lies: the
// display's own pointer never reaches the driver's window, before a gesture or in the middle of
// one, so what a test shows and holds stays as its own events left it.
TEST_F (GuiDriverTest, TheDisplaysOwnPointerNeverReachesTheWindow)
{
    const auto centre = recorder.getLocalBounds().getCentre();
    const auto onScreen = recorder.localPointToGlobal (centre);
    const auto warpAround = [&]
    {
        for (const auto& to : { onScreen, onScreen + juce::Point<int> (30, 10), juce::Point<int> (1500, 950), onScreen })
        {
            RealPointer::warpTo (to.x, to.y);
            gui->pump (50);
        }
    };

    gui->moveAway();
    recorder.events.clear();
    warpAround();
    EXPECT_EQ (recorder.events, juce::StringArray()) << recorder.events.joinIntoString (", ").toStdString();

    gui->mouseDown (recorder, centre);
    warpAround();
    EXPECT_EQ (recorder.events, juce::StringArray ({ "enter", "down" })) << recorder.events.joinIntoString (", ").toStdString();
    EXPECT_TRUE (recorder.isMouseButtonDown());

    gui->mouseUp (recorder, centre);
    EXPECT_EQ (recorder.events, juce::StringArray ({ "enter", "down", "up" }));
}
