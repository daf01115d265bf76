// The kit's sliders and knobs: snapping, typed values (parsing, clamping, target by control
// type, one host gesture each), double-click and CTRL-click reset, the right-click menu per
// control type, the "Time" divisions, learn -> CC -> value -> clear, the enabling click, fine
// ALT steps and the wheel.
#include <gtest/gtest.h>

#include "gui/kit/ControlType.h"
#include "gui/kit/KnobMainComp.h"
#include "gui/kit/MidiLearnMenu.h"
#include "gui/kit/PopupMenuValueEditor.h"
#include "gui/kit/TextSlider.h"
#include "core/NoteDivisions.h"
#include "core/ParamKeys.h"
#include "KitWidgetTestSupport.h"

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

// Each test builds its own widgets on the fixture's processor and calls their mouse, menu and
// typing methods directly, then reads the plain parameter value or the gestures the host was told
// of. The keyboard modifiers are the one thing set outside the fixture's own objects.
class SliderTest : public KitWidgetFixture
{
protected:
    void TearDown() override
    {
        // currentModifiers is static in JUCE, so it outlives the test. An ALT left set by a failed
        // or finished test would turn snapping off in the next one.
        juce::ModifierKeys::currentModifiers = {};
        KitWidgetFixture::TearDown();
    }
};
}

TEST_F (SliderTest, SnappingWhileDragging)
{
    // The knob is bound to no parameter: snapValue is asked directly, with the drag mode passed
    // in, so no mouse events are needed.
    Knob knob (*processor, nullptr, "Ratio", ParamKeys::CompRatio, ControlType::Pad, false);
    struct Case { int mode; double attempted, snapped; };
    // In mode 2 the grid coarsens as the value rises: 1.04 goes to 1.05 and 1.12 to 1.1, but 1.2
    // goes to 1.25, although it is a multiple of 0.05. From there 1.8 gives 1.75, 2.7 gives 2.5,
    // and above 3 whole numbers remain, so 3.4 gives 3. Mode 1 rounds to the nearest whole number,
    // below zero too (-0.6 gives -1), and mode 0 changes nothing.
    const Case cases[] {
        { 2, 1.0, 1.0 }, { 2, 1.02, 1.0 }, { 2, 1.04, 1.05 }, { 2, 1.12, 1.1 }, { 2, 1.2, 1.25 }, { 2, 1.5, 1.5 },
        { 2, 1.8, 1.75 }, { 2, 2.2, 2.0 }, { 2, 2.7, 2.5 }, { 2, 3.0, 3.0 }, { 2, 3.4, 3.0 }, { 2, 3.6, 4.0 },
        { 2, 19.7, 20.0 }, { 1, 2.4, 2.0 }, { 1, 2.6, 3.0 }, { 1, -0.6, -1.0 }, { 0, 1.12, 1.12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + ": " + juce::String (c.attempted));
        knob.snapMode = c.mode;
        EXPECT_DOUBLE_EQ (knob.snapValue (c.attempted, juce::Slider::absoluteDrag), c.snapped);
        EXPECT_DOUBLE_EQ (knob.snapValue (c.attempted, juce::Slider::velocityDrag), c.snapped);
        // No snapping unless dragged, nor with ALT held.
        EXPECT_DOUBLE_EQ (knob.snapValue (c.attempted, juce::Slider::notDragging), c.attempted);
        // snapValue has no modifier argument, so ALT has to be put where JUCE keeps the current
        // state.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        EXPECT_DOUBLE_EQ (knob.snapValue (c.attempted, juce::Slider::absoluteDrag), c.attempted);
        // Cleared inside the loop, or the next case would run with ALT down and not snap.
        juce::ModifierKeys::currentModifiers = {};
    }
}

TEST_F (SliderTest, TypedTextOnTextSliderReadsNumberOrChangesNothing)
{
    TextSlider slider (*processor, nullptr, "Velocity", ControlType::Sequencer, 1.0);
    slider.setRange (0.0, 10.0);
    struct Case { const char* typed; double expected; };
    // A sign, a unit and blanks around the number are tolerated. Text without a number keeps the
    // old value, and numbers outside the range end at its limits: 99 gives 10 and -5 gives 0.
    for (const auto& c : { Case { "+1.5 dB", 1.5 }, Case { " 2.25 ", 2.25 }, Case { "abc", 4.0 }, Case { "", 4.0 },
                           Case { "99", 10.0 }, Case { "-5", 0.0 }, Case { "++ 3", 3.0 } })
    {
        SCOPED_TRACE (c.typed);
        // No number typed below gives 4, so reading 4 afterwards means that the text changed
        // nothing.
        slider.setValue (4.0, juce::dontSendNotification);
        slider.applyTypedValue (c.typed);
        EXPECT_DOUBLE_EQ (slider.getValue(), c.expected);
        // The text box path reads the same way.
        slider.setValue (4.0, juce::dontSendNotification);
        if (juce::String (c.typed).isNotEmpty())
        {
            // The limit is applied here because this path only converts text: it may hand back 99
            // where 10 is expected in the end. For "abc" the expected 4 is the slider's current
            // value, which is why it was set again just before.
            EXPECT_DOUBLE_EQ (juce::jlimit (0.0, 10.0, slider.getValueFromText (c.typed)), c.expected);
        }
    }
}

TEST_F (SliderTest, TypedValueGoesToTheAddressedParameterAsOneGesture)
{
    // Pad controls address the active pad, so the key Volume must lead to Volume2 here.
    processor->getAppState().setProperty (StateIds::guiActivePad, 2, nullptr);
    KnobMainComp volume (*processor, nullptr, "VOLUME", ParamKeys::Volume, ControlType::Pad, false);
    volume.attachToParameter ("Volume2", 0.0f);
    auto& knob = volume.getKnob();

    struct Case { const char* typed; float expected; bool gesture; };
    // The order of the cases matters: "abc" must leave the -6 that the case before it set. "+40"
    // stops at the top of the range, 12, and "-inf dB" goes to -100.
    for (const auto& c : { Case { "-6 dB", -6.0f, true }, Case { "abc", -6.0f, false }, Case { "+40", 12.0f, true },
                           Case { "-inf dB", -100.0f, true }, Case { "-3.5", -3.5f, true } })
    {
        SCOPED_TRACE (c.typed);
        // A new recorder for each case, so that gestures of earlier cases are not counted.
        GestureRecorder gestures (*processor);
        knob.applyTypedValue (c.typed);
        EXPECT_NEAR (plainValue ("Volume2"), c.expected, 0.01f);
        EXPECT_EQ (gestures.oneGestureOn (parameter ("Volume2")), c.gesture);
        // A false oneGestureOn could also mean several gestures, or one on another parameter. The
        // empty list proves that none was begun.
        if (! c.gesture)
        {
            EXPECT_TRUE (gestures.begins.empty());
        }
    }
    // The knob follows the parameter through its attachment and so shows the last case's value.
    EXPECT_NEAR (knob.getValue(), -3.5, 0.01);
    // Pad 0 was not the active pad, so its volume must not have moved.
    EXPECT_NEAR (plainValue ("Volume0"), 0.0f, 1.0e-6f);

    // Through the menu's own field, which writes the shared Value (heard on the message loop).
    const auto menu = knob.buildPopupMenu();
    // The field belongs to its menu item, so the menu is kept in a local for as long as the
    // pointer is used.
    PopupMenuValueEditor* field = nullptr;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* custom = dynamic_cast<PopupMenuValueEditor*> (it.getItem().customComponent.get()))
            field = custom;
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getLabel().getText(), knob.getTextFromValue (knob.getValue()));
    field->getLabel().setText ("-12", juce::sendNotificationSync);
    // The label reports the text at once, but a juce::Value calls its listeners later from the
    // message loop. Without pumping, the parameter would still hold the old value.
    pumpMessages (30);
    EXPECT_NEAR (plainValue ("Volume2"), -12.0f, 0.01f);
    // The same text typed again is applied again.
    setParameter ("Volume2", 0.0f);
    // A label ignores text equal to what it already shows. Putting in -11 silently first makes the
    // second -12 count as a change, and the volume, moved to 0 meanwhile, shows whether it was
    // applied.
    field->getLabel().setText ("-11", juce::dontSendNotification);
    field->getLabel().setText ("-12", juce::sendNotificationSync);
    pumpMessages (30);
    EXPECT_NEAR (plainValue ("Volume2"), -12.0f, 0.01f);

    // A unique control names its parameter; a bus mix slot goes through its bus's map.
    Knob global (*processor, nullptr, "VOL", "GlobalVolume", ControlType::Unique, false);
    // Neither this knob nor the next is attached to a parameter, so the target is worked out from
    // key and control type alone. The unique key is already the whole parameter name, with no pad
    // number added.
    global.applyTypedValue ("-9");
    EXPECT_NEAR (plainValue ("GlobalVolume"), -9.0f, 0.01f);
    // The active pad is still 2, yet Volume must end at VolumeBus2 and not at Volume2.
    Knob bus2 (*processor, nullptr, "VOL", ParamKeys::Volume, ControlType::Bus2MixSlot, false);
    bus2.applyTypedValue ("-2");
    EXPECT_NEAR (plainValue ("VolumeBus2"), -2.0f, 0.01f);
}

TEST_F (SliderTest, DoubleClickAndCtrlClickResetToDefault)
{
    KnobMainComp pitch (*processor, nullptr, "PITCH", ParamKeys::Pitch, ControlType::Pad, false);
    // The knob needs a real size, since the clicks below are aimed at its centre.
    pitch.setBounds (0, 0, 60, 80);
    pitch.attachToParameter ("Pitch0", 0.0f);
    auto& knob = pitch.getKnob();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();

    setParameter ("Pitch0", 5.0f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 5.0);

    // The right button does not reset.
    knob.mouseDoubleClick (mouseEvent (knob, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 2));
    EXPECT_NEAR (plainValue ("Pitch0"), 5.0f, 1.0e-4f);

    // Made after the value was set to 5, so that only the double-click's own gesture is recorded.
    GestureRecorder gestures (*processor);
    knob.mouseDoubleClick (mouseEvent (knob, centre, leftButton, 2));
    EXPECT_NEAR (plainValue ("Pitch0"), 0.0f, 1.0e-4f);
    EXPECT_TRUE (gestures.oneGestureOn (parameter ("Pitch0")));

    // Moved off the default again, since a CTRL-click that did nothing would otherwise pass.
    setParameter ("Pitch0", -7.0f);
    const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    knob.mouseDown (mouseEvent (knob, centre, ctrlLeft));
    knob.mouseUp (mouseEvent (knob, centre, ctrlLeft));
    EXPECT_NEAR (plainValue ("Pitch0"), 0.0f, 1.0e-4f);
}

TEST_F (SliderTest, RightClickMenuPerControlType)
{
    struct Case { const char* key; int type; juce::StringArray texts; };
    // A control with type None or an empty key has no menu at all. Pads, layers and buses offer
    // the value field and MIDI learn, while slots and the sequencer offer the value field alone.
    // The synced delay time has the "Time" submenu in place of the field. "Clear" is missing
    // throughout because no CC has been learnt.
    const Case cases[] {
        { "Volume", ControlType::None, {} },
        { "", ControlType::Pad, {} },
        { "Volume", ControlType::Pad, { "<value>", "MIDI CC: --", "Learn" } },
        { "Volume", ControlType::Layer, { "<value>", "MIDI CC: --", "Learn" } },
        { "FilterCut", ControlType::Bus, { "<value>", "MIDI CC: --", "Learn" } },
        { "Volume", ControlType::PadSlot, { "<value>" } },
        { "Volume", ControlType::LayerSlot, { "<value>" } },
        { "SeqVelocity", ControlType::Sequencer, { "<value>" } },
        { "DelayTimeSync", ControlType::Send1, { "Time", "MIDI CC: --", "Learn" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " " + juce::String (c.type));
        Knob knob (*processor, nullptr, "K", c.key, c.type, false);
        EXPECT_EQ (menuTexts (knob.buildPopupMenu()), c.texts);
    }

    // The divisions with the current one ticked; choosing one sets it as one gesture.
    Knob delay (*processor, nullptr, "TIME", ParamKeys::DelayTimeSync, ControlType::Send1, false);
    // Declared after the knob and so destroyed before it, as the attachment refers to the slider
    // until its own end.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor->getMainApvts(), "DelayTimeSync0", delay);
    setParameter ("DelayTimeSync0", 5.0f);
    const auto menu = delay.buildPopupMenu();
    // Points into the submenu owned by the menu above, which must therefore stay alive until the
    // divisions are read.
    const juce::PopupMenu* time = nullptr;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Time")
            time = it.getItem().subMenu.get();
    ASSERT_NE (time, nullptr);

    const auto divisions = readMenu (*time);
    // Asserted and not just expected, because the loop indexes both lists by the same number.
    ASSERT_EQ (divisions.size(), (size_t) getNoteDivisionNames().size());
    for (size_t i = 0; i < divisions.size(); ++i)
    {
        EXPECT_EQ (divisions[i].text, getNoteDivisionNames()[(int) i]);
        // The parameter's plain value is the index into the divisions, so 5 ticks the sixth entry
        // and no other.
        EXPECT_EQ (divisions[i].ticked, i == 5);
    }

    GestureRecorder gestures (*processor);
    // No popup is opened: the chosen item's id is passed in as the menu would report it. Entry 9
    // must give the plain value 9.
    delay.handlePopupChoice (divisions[9].id);
    EXPECT_NEAR (plainValue ("DelayTimeSync0"), 9.0f, 1.0e-4f);
    EXPECT_TRUE (gestures.oneGestureOn (parameter ("DelayTimeSync0")));
}

TEST_F (SliderTest, LearnThenCcMovesTheKnobThenClearRemovesIt)
{
    KnobMainComp volume (*processor, nullptr, "VOLUME", ParamKeys::Volume, ControlType::Pad, false);
    volume.attachToParameter ("Volume0", 0.0f);
    auto& knob = volume.getKnob();

    knob.handlePopupChoice (MidiLearnMenu::learnItemId);
    // The first CC after "Learn" only binds its number. If its low value 3 were applied as well,
    // the volume would leave 0.
    sendCc (7, 3);
    EXPECT_NEAR (plainValue ("Volume0"), 0.0f, 1.0e-6f);   // learnt, not applied
    EXPECT_EQ (menuTexts (knob.buildPopupMenu()), juce::StringArray ({ "<value>", "MIDI CC: 7", "Learn", "Clear" }));

    // The highest CC value maps to the top of the volume range, 12.
    sendCc (7, 127);
    EXPECT_NEAR (plainValue ("Volume0"), 12.0f, 1.0e-4f);
    EXPECT_NEAR (knob.getValue(), 12.0, 1.0e-4);            // announced, so the knob shows it

    knob.handlePopupChoice (MidiLearnMenu::clearItemId);
    EXPECT_EQ (menuTexts (knob.buildPopupMenu()), juce::StringArray ({ "<value>", "MIDI CC: --", "Learn" }));
    // Two messages cover two failures: a binding that survived would react to the first, and a
    // learn still armed would bind on the first and move the knob on the second.
    sendCc (7, 0);
    sendCc (7, 0);
    EXPECT_NEAR (plainValue ("Volume0"), 12.0f, 1.0e-4f);
}

TEST_F (SliderTest, ClickOnSwitchedOffSectionSwitchesItOn)
{
    processor->getAppState().setProperty (StateIds::guiActivePad, 4, nullptr);
    Knob cut (*processor, nullptr, "CUT", ParamKeys::FilterCut, ControlType::Pad, false);
    cut.setBounds (0, 0, 40, 40);
    // enableKey names the switch that a click turns on. With pad 4 active it must lead to
    // FilterIsOn4.
    cut.enableKey = ParamKeys::FilterIsOn;
    cut.setEnabled (false);
    // The switch has to start off, or the check after the click would prove nothing.
    ASSERT_NEAR (plainValue ("FilterIsOn4"), 0.0f, 1.0e-6f);

    GestureRecorder gestures (*processor);
    cut.mouseDown (mouseEvent (cut, { 20.0f, 20.0f }, leftButton));
    EXPECT_NEAR (plainValue ("FilterIsOn4"), 1.0f, 1.0e-6f);
    EXPECT_TRUE (gestures.oneGestureOn (parameter ("FilterIsOn4")));

    // With enableOnClick off nothing happens.
    setParameter ("FilterIsOn4", 0.0f);
    cut.enableOnClick = false;
    cut.mouseDown (mouseEvent (cut, { 20.0f, 20.0f }, leftButton));
    EXPECT_NEAR (plainValue ("FilterIsOn4"), 0.0f, 1.0e-6f);
}

TEST_F (SliderTest, WholeStepWheelAndFineAltSteps)
{
    KnobMainComp pitch (*processor, nullptr, "PITCH", ParamKeys::Pitch, ControlType::Pad, false);
    pitch.setBounds (0, 0, 60, 80);
    pitch.attachToParameter ("Pitch0", 0.0f);
    auto& knob = pitch.getKnob();
    knob.snapMode = SliderBase::wholeNumbers;
    knob.fineAltStep = true;

    // The two deltas differ in size on purpose: one wheel event is one step whatever its amount,
    // and only the sign gives the direction.
    juce::MouseWheelDetails up {};
    up.deltaY = 0.2f;
    auto down = up;
    down.deltaY = -0.05f;
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    knob.mouseWheelMove (mouseEvent (knob, centre, {}), up);
    knob.mouseWheelMove (mouseEvent (knob, centre, {}), up);
    EXPECT_NEAR (plainValue ("Pitch0"), 2.0f, 1.0e-4f);
    // With ALT one wheel event moves by 0.01 and does not snap back to a whole number: 2.00
    // becomes 1.99.
    knob.mouseWheelMove (mouseEvent (knob, centre, alt), down);
    EXPECT_NEAR (plainValue ("Pitch0"), 1.99f, 1.0e-4f);

    // ALT drags move by 0.01 per step, up or down by the mouse's direction (no snapping then).
    const juce::ModifierKeys altLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // Both the global state and the events carry ALT, since snapping reads the global one.
    juce::ModifierKeys::currentModifiers = altLeft;
    knob.mouseDown (mouseEvent (knob, centre, altLeft));
    // The press alone must not move the value, nor snap 1.99 to 2.
    EXPECT_NEAR (plainValue ("Pitch0"), 1.99f, 1.0e-4f);
    // Each move is compared with the one before, not with the press. -3 and -6 go up, 1.99 to 2.00
    // to 2.01. -4 lies above the press but below -6, so it counts as down and gives 2.00.
    knob.mouseDrag (mouseEvent (knob, centre.translated (0.0f, -3.0f), altLeft));
    knob.mouseDrag (mouseEvent (knob, centre.translated (0.0f, -6.0f), altLeft));
    knob.mouseDrag (mouseEvent (knob, centre.translated (0.0f, -4.0f), altLeft));
    knob.mouseUp (mouseEvent (knob, centre.translated (0.0f, -4.0f), altLeft));
    EXPECT_NEAR (plainValue ("Pitch0"), 2.00f, 1.0e-4f);

    // Without ALT a press already snaps to the whole step (the press starts the drag).
    juce::ModifierKeys::currentModifiers = leftButton;
    setParameter ("Pitch0", 2.3f);
    knob.mouseDown (mouseEvent (knob, centre, leftButton));
    knob.mouseUp (mouseEvent (knob, centre, leftButton));
    EXPECT_NEAR (plainValue ("Pitch0"), 2.0f, 1.0e-4f);
}

TEST_F (SliderTest, BidirectionalArcGrowsFromTheTopEitherWay)
{
    Knob knob (*processor, nullptr, "PAN", ParamKeys::Pan, ControlType::Pad, false);
    knob.setRange (0.0, 1.0);
    knob.setBounds (0, 0, 100, 100);
    knob.setFillColour (juce::Colours::red);
    knob.getProperties().set ("bidirectSlider", true);

    // Points on the arc's radius (0.95 × 50 less half the 28 % thickness) 36 degrees right and
    // left of the top, and at the top.
    const auto isRed = [&] (double value, int x, int y)
    {
        knob.setValue (value, juce::dontSendNotification);
        // A new cleared image for each call, so no arc from an earlier value can remain. The
        // thresholds below leave room for smoothed edges.
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
        const auto pixel = image.getPixelAt (x, y);
        return pixel.getRed() > 200 && pixel.getGreen() < 60 && pixel.getAlpha() > 200;
    };

    // At 0.5, the middle of the range, there is no arc on either side. 0.75 fills only the
    // right-hand point and 0.25 only the left-hand one.
    EXPECT_FALSE (isRed (0.5, 50, 10));
    EXPECT_FALSE (isRed (0.5, 74, 17));
    EXPECT_TRUE (isRed (0.75, 74, 17));
    EXPECT_FALSE (isRed (0.75, 26, 17));
    EXPECT_TRUE (isRed (0.25, 26, 17));
    EXPECT_FALSE (isRed (0.25, 74, 17));

    // Without the property the arc runs from the start of the sweep (bottom left).
    knob.getProperties().set ("bidirectSlider", false);
    // From the bottom left, 0.25 stops short of the left-hand point, while 0.75 passes it and the
    // right-hand one.
    EXPECT_FALSE (isRed (0.25, 26, 17));
    EXPECT_TRUE (isRed (0.75, 26, 17));
    EXPECT_TRUE (isRed (0.75, 74, 17));
}
