// The kit's widgets inside the real editor, driven by mouse events as a musician sends them:
// drags that snap (and do not with ALT), double-click and CTRL-click resets, right-click menus
// that open or not, disabled buttons, the hidden cursor while dragging and the info line.
#include <gtest/gtest.h>

#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "gui/kit/KnobMainComp.h"
#include "gui/kit/TextButton.h"
#include "core/ParamKeys.h"
#include "KitWidgetTestSupport.h"
#include "support/GuiDriver.h"

namespace
{
// Drives single widgets with synthetic mouse events while they sit in a real editor. A test builds
// its widgets, lays them over the editor with place, usually binds them to a parameter with
// attachToParameter, and then sends gestures through GuiDriver. Results are read from the
// parameter's plain value or from the widget's own state. Menus and part of the other effects
// arrive through the message loop, so gui->pump() comes between such a gesture and its check.
class WidgetsInEditorTest : public KitWidgetFixture
{
protected:
    void SetUp() override
    {
        KitWidgetFixture::SetUp();
        gui = std::make_unique<GuiDriver> (*processor);
        processor->getAppState().setProperty (StateIds::guiKnobsBlockDiv, 5.0, nullptr);
    }

    void TearDown() override
    {
        // A menu left open by a test that failed halfway would otherwise still be up in the next
        // one.
        juce::PopupMenu::dismissAllActiveMenus();
        for (auto* widget : placed)
            gui->editor().removeChildComponent (widget);
        // The driver and its editor go before the base TearDown, because they were built on the
        // processor.
        gui.reset();
        // JUCE keeps the current modifiers in a static shared by the whole process, so an ALT or
        // CTRL left over would change the gestures of later tests.
        juce::ModifierKeys::currentModifiers = {};
        KitWidgetFixture::TearDown();
    }

    // Puts a widget on top of the editor.
    void place (juce::Component& widget, juce::Rectangle<int> bounds)
    {
        gui->editor().addAndMakeVisible (widget);
        widget.setBounds (bounds);
        // Raised above the editor's own controls, so that events at this spot reach the widget.
        // False leaves the keyboard focus where it is.
        widget.toFront (false);
        placed.push_back (&widget);
    }

    // dismissAllActiveMenus returns whether a menu was open and closes it too. Asking therefore
    // changes the state: a second call in a row would say false, and each check starts with no
    // menu left.
    static bool menuWasOpen() { return juce::PopupMenu::dismissAllActiveMenus(); }

    std::unique_ptr<GuiDriver> gui;
    std::vector<juce::Component*> placed;
};

const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
}

TEST_F (WidgetsInEditorTest, DraggedKnobsSnapUnlessAltIsHeld)
{
    KnobMainComp ratio (*processor, nullptr, "RATIO", ParamKeys::CompRatio, ControlType::Pad, false);
    // Same range as ratio but no snap mode, and bound to a parameter of its own. It shows where
    // the same drag would end without snapping.
    KnobMainComp free (*processor, nullptr, "FREE", ParamKeys::CompRatio, ControlType::Pad, false);
    ratio.getKnob().snapMode = SliderBase::ratioSteps;
    place (ratio, { 100, 100, 60, 90 });
    place (free, { 200, 100, 60, 90 });
    ratio.attachToParameter ("CompRatio0", 1.0f);
    free.attachToParameter ("CompRatio1", 1.0f);

    const juce::Array<double> steps { 1.0, 1.05, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5 };
    // Negative is upwards, which raises the value. The distances run from a few pixels to a long
    // drag so that both the fine steps and the whole numbers can be reached.
    for (const int dy : { -4, -9, -17, -30, -60 })
    {
        SCOPED_TRACE (dy);
        // Both knobs start from 1.0 again in each round, otherwise the drags would add up and the
        // two results could not be compared.
        setParameter ("CompRatio0", 1.0f);
        setParameter ("CompRatio1", 1.0f);
        gui->drag (ratio.getKnob(), { 0, dy });
        gui->drag (free.getKnob(), { 0, dy });
        const double snapped = plainValue ("CompRatio0");
        const double unsnapped = plainValue ("CompRatio1");
        const auto onStep = std::any_of (steps.begin(), steps.end(), [&] (double step) { return std::abs (step - snapped) < 1.0e-5; });
        // The plain knob's result decides which rule applies. Below 3 the snapped value must be
        // one of the listed steps, such as 1.25; from 3 on any whole number passes.
        if (unsnapped < 3.0)
            EXPECT_TRUE (onStep) << snapped;
        else
            EXPECT_NEAR (snapped, std::round (snapped), 1.0e-5);

        // With ALT the same drag lands where the plain knob does.
        setParameter ("CompRatio0", 1.0f);
        // The drag is repeated from 1.0 on the snapping knob itself, so ALT is the only difference
        // from the first drag.
        gui->drag (ratio.getKnob(), { 0, dy }, alt);
        EXPECT_NEAR (plainValue ("CompRatio0"), unsnapped, 1.0e-4);
    }

    KnobMainComp pitch (*processor, nullptr, "PITCH", ParamKeys::Pitch, ControlType::Pad, false);
    pitch.getKnob().snapMode = SliderBase::wholeNumbers;
    place (pitch, { 300, 100, 60, 90 });
    pitch.attachToParameter ("Pitch0", 0.0f);
    gui->drag (pitch.getKnob(), { 0, -23 });
    const float whole = plainValue ("Pitch0");
    // Zero is a whole number too, so this makes sure that the drag moved the value at all.
    EXPECT_GT (whole, 0.0f);
    EXPECT_FLOAT_EQ (whole, std::round (whole));
}

TEST_F (WidgetsInEditorTest, DoubleClickAndCtrlClickReset)
{
    KnobMainComp volume (*processor, nullptr, "VOLUME", ParamKeys::Volume, ControlType::Pad, false);
    place (volume, { 100, 100, 60, 90 });
    volume.attachToParameter ("Volume0", 0.0f);

    // Set away from 0, the value a reset returns to, so that a reset shows.
    setParameter ("Volume0", -20.0f);
    // Created after the parameter was set by the test, so it records only what the double-click
    // causes.
    GestureRecorder gestures (*processor);
    gui->doubleClick (volume.getKnob());
    EXPECT_NEAR (plainValue ("Volume0"), 0.0f, 1.0e-4f);
    EXPECT_FALSE (gestures.begins.empty());
    // Each gesture begun must also be ended, or a host would believe the knob is still being held.
    EXPECT_EQ (gestures.begins.size(), gestures.ends.size());

    setParameter ("Volume0", -20.0f);
    gui->click (volume.getKnob(), juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (plainValue ("Volume0"), 0.0f, 1.0e-4f);

    // A plain click changes nothing.
    setParameter ("Volume0", -20.0f);
    // The counterpart to the two resets: the value must stay where it was, which shows that CTRL
    // or the second click is what resets.
    gui->click (volume.getKnob());
    EXPECT_NEAR (plainValue ("Volume0"), -20.0f, 1.0e-3f);
}

TEST_F (WidgetsInEditorTest, RightClickOpensTheMenuOnlyWhereThereIsOne)
{
    Knob learnable (*processor, nullptr, "VOL", ParamKeys::Volume, ControlType::Pad, false);
    // Differs from learnable only in its control type: None leaves it without a menu.
    Knob plain (*processor, nullptr, "VOL", ParamKeys::Volume, ControlType::None, false);
    Knob unnamed (*processor, nullptr, "VOL", "", ControlType::Pad, false);
    place (learnable, { 100, 100, 50, 50 });
    place (plain, { 200, 100, 50, 50 });
    place (unnamed, { 300, 100, 50, 50 });

    gui->rightClick (learnable);
    // The menu opens through the message loop, so without this an open menu could be missed and a
    // check for no menu would prove nothing.
    gui->pump();
    EXPECT_TRUE (menuWasOpen());
    gui->rightClick (plain);
    gui->pump();
    EXPECT_FALSE (menuWasOpen());
    gui->rightClick (unnamed);
    gui->pump();
    EXPECT_FALSE (menuWasOpen());

    // Buttons: a learnable one opens its menu, a disabled one neither opens it nor toggles.
    TextButton mute (*processor, nullptr, ParamKeys::Mute, ControlType::Pad, "M");
    // Without this a left click would not toggle the button either, and the checks on the toggle
    // state would be empty.
    mute.setClickingTogglesState (true);
    place (mute, { 400, 100, 40, 20 });
    gui->rightClick (mute);
    gui->pump();
    EXPECT_TRUE (menuWasOpen());
    EXPECT_FALSE (mute.getToggleState());   // the right button never toggles

    mute.setEnabled (false);
    gui->rightClick (mute);
    gui->pump();
    EXPECT_FALSE (menuWasOpen());
    gui->click (mute);
    EXPECT_FALSE (mute.getToggleState());
    // The same click on the enabled button does toggle it, which shows that the earlier one failed
    // because the button was disabled and not because it missed.
    mute.setEnabled (true);
    gui->click (mute);
    EXPECT_TRUE (mute.getToggleState());
}

TEST_F (WidgetsInEditorTest, CursorHiddenWhileDraggingWhenAsked)
{
    KnobMainComp pan (*processor, nullptr, "PAN", ParamKeys::Pan, ControlType::Pad, false);
    place (pan, { 100, 100, 60, 90 });
    pan.attachToParameter ("Pan0", 0.0f);
    auto& knob = pan.getKnob();
    const auto centre = knob.getLocalBounds().getCentre();

    for (const bool hide : { false, true })
    {
        SCOPED_TRACE (hide);
        // Set before the press, so the whole drag runs under the preference being tried.
        processor->getPrefTree().setProperty (StateIds::HideCursorOnKnobs, hide, nullptr);
        gui->mouseDown (knob, centre);
        gui->mouseDragTo (knob, centre.translated (0, -6));
        gui->mouseDragTo (knob, centre.translated (0, -12));
        // Checked while the button is still down. Comparing with hide covers both cases: hidden
        // when asked, visible when not.
        EXPECT_EQ (knob.getMouseCursor() == juce::MouseCursor::NoCursor, hide);
        gui->mouseUp (knob, centre.translated (0, -12));
        // After the release the normal cursor must be back in both rounds, or a hidden one would
        // stay lost over the knob.
        EXPECT_EQ (knob.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }
}

TEST_F (WidgetsInEditorTest, HoverFeedsTheEditorsInfoLine)
{
    // This is the editor's own info line, handed to the widgets below in place of the null used by
    // the other tests.
    auto* infoLine = gui->findByClass<InfoLabel>();
    ASSERT_NE (infoLine, nullptr);

    KnobMainComp volume (*processor, infoLine, "VOLUME", ParamKeys::Volume, ControlType::Pad, false);
    place (volume, { 100, 100, 60, 90 });
    volume.attachToParameter ("Volume0", 0.0f);
    setControlInfo (volume.getKnob(), "PAD", "Volume");
    setParameter ("Volume0", -6.0f);

    gui->moveTo (volume.getKnob());
    EXPECT_EQ (infoLine->getObjectText(), "PAD");
    EXPECT_EQ (infoLine->getFunctionText(), "Volume");
    // The expected text comes from the knob's own formatting, so the test checks that -6 is shown
    // without fixing how it is written.
    EXPECT_EQ (infoLine->getValueText(), volume.getKnob().getTextFromValue (-6.0));

    TextButton mute (*processor, infoLine, ParamKeys::Mute, ControlType::Pad, "M");
    mute.setClickingTogglesState (true);
    setControlInfo (mute, "PAD", "Mute");
    place (mute, { 200, 100, 40, 20 });
    // Moving straight from the knob to the button must replace the knob's text. The button is not
    // toggled, so its value reads OFF.
    gui->moveTo (mute);
    EXPECT_EQ (infoLine->getFunctionText(), "Mute");
    EXPECT_EQ (infoLine->getValueText(), "OFF");
}

TEST_F (WidgetsInEditorTest, UserEditsAreReportedAutomationAndCcAreNot)
{
    KnobMainComp volume (*processor, nullptr, "VOLUME", ParamKeys::Volume, ControlType::Pad, false);
    place (volume, { 100, 100, 60, 90 });
    volume.attachToParameter ("Volume0", 0.0f);
    auto& knob = volume.getKnob();
    int edits = 0;
    knob.onUserEdit = [&] { ++edits; };

    struct Step { const char* what; std::function<void()> act; int expected; };
    // The steps run in order on one knob, so each starts from the value the previous one left. A
    // double-click counts as one edit although it is two clicks, and text that is no number counts
    // as none.
    const Step steps[] {
        { "drag", [&] { gui->drag (knob, { 0, -20 }, {}, 8); }, 8 },   // one per step of the drag
        { "wheel", [&] { gui->wheel (knob, 0.2f); }, 1 },
        { "double-click", [&] { gui->doubleClick (knob); }, 1 },
        { "typed", [&] { knob.applyTypedValue ("-3"); }, 1 },
        { "typed nonsense", [&] { knob.applyTypedValue ("abc"); }, 0 },
        { "automation", [&] { setParameter ("Volume0", -9.0f); }, 0 },
        { "controller", [&] { processor->midiManager.startCcLearn ("Volume", ControlType::Pad);
                               sendCc (9, 0); sendCc (9, 100); }, 0 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // The steps share one counter, so it restarts for each.
        edits = 0;
        step.act();
        // Changes that arrive late through the message loop are let in before counting. Without
        // this an expected 0 could pass only because the report had not come yet.
        gui->pump();
        EXPECT_EQ (edits, step.expected);
    }
}
