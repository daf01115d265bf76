/*
 * Turns a juce::Slider into an editor control that finds its own parameter, shows its value in an
 * info label, offers a right-click menu and tells the user's edits apart from values that merely
 * arrive. The control type, key and component name decide where a value goes: through the slider
 * and its attachment, or straight to a parameter looked up at the moment of the edit. Text typed
 * in the menu arrives through popupValue and is checked before it is used. User edits end in
 * onUserEdit, for which dragDepth, inUserEvent and userStepPending must be kept in step by the
 * mouse handlers, the drag callbacks and the two value callbacks.
 */
#include "gui/kit/SliderBase.h"
#include "gui/kit/InfoLabel.h"
#include "gui/kit/MidiLearnMenu.h"
#include "gui/kit/PopupMenuValueEditor.h"
#include "gui/kit/ControlType.h"
#include "core/NoteDivisions.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "layers/LayerProcessor.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// The id of a key: by the constant's address, else by its characters (owners may pass a copy).
const juce::String* findParamId (const ParamIdMap& map, const char* key)
{
    // std::strcmp must not be given a null pointer, so a missing key ends here as "not found".
    if (key == nullptr)
        return nullptr;
    if (auto found = map.find (key); found != map.end())
        return &found->second;
    for (const auto& [mapKey, id] : map)
        if (std::strcmp (mapKey, key) == 0)
            return &id;
    return nullptr;
}

// Takes a plain value, not a normalised one. convertTo0to1 snaps it to the parameter's legal range
// first, so callers need not limit it.
void setAsGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    // The begin and end calls bracket the change so that a host recording automation takes it as
    // one complete touch of the control.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    parameter.endChangeGesture();
}

// The ratio steps below 3: a value snaps to the step of the band it falls in.
struct RatioStep { double below, step; };
constexpr RatioStep ratioBands[] = { { 1.03, 1.0 }, { 1.1, 1.05 }, { 1.15, 1.1 }, { 1.35, 1.25 },
                                     { 1.65, 1.5 }, { 2.0, 1.75 }, { 2.5, 2.0 }, { 3.0, 2.5 } };
}

SliderBase::SliderBase (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const char* key, int type)
    : processor (p), mainParameters (p.getMainApvts()), settings (p.settings), appState (p.getAppState()),
      skinManager (p.skinManager), mixer (p.masterSendsManager), pads (p.padsManager), midiManager (p.midiManager),
      infoLabel (infoLine), paramKey (key != nullptr ? key : ""), controlType (type)
{
    setVelocityModeParameters (0.15, 1, 0.05, true, juce::ModifierKeys::shiftModifier);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setLookAndFeel (&processor.lookAndFeel);
    // The name starts out as the key. For Unique controls it is later used as the parameter id
    // itself, and an empty name means no popup menu.
    setName (juce::String (paramKey));
    popupValue.addListener (this);
    // The first listener is told last (JUCE calls listeners newest first), so by the time it
    // hears a change every attachment added later has already handed it to its parameter.
    addListener (this);
}

SliderBase::~SliderBase()
{
    removeListener (this);
    popupValue.removeListener (this);
    // JUCE expects a look-and-feel to have no users left when it is destroyed, so the link to the
    // processor's one is cut here.
    setLookAndFeel (nullptr);
}

// Refills the member `info` and returns a reference to it, so the next call overwrites what an
// earlier caller still holds. The value text comes from the slider's current value, not from
// readControlInfo.
ControlInfo& SliderBase::getControlInfo()
{
    const auto texts = readControlInfo (*this);
    info.object = texts.object;
    info.function = texts.function;
    info.value = getTextFromValue (getValue());
    return info;
}

void SliderBase::setFillColour (juce::Colour colour)
{
    setColour (juce::Slider::rotarySliderFillColourId, colour);
}

// Picks the key-to-id map for the control's type. Pad and Bus follow the active pad or bus in the
// app state, so the result can differ from one call to the next and should not be cached. Null
// means that the index is out of range or that the type has no such map.
const ParamIdMap* SliderBase::getParameterIdMap() const
{
    const auto busMap = [this] (int bus) -> const ParamIdMap*
    {
        return juce::isPositiveAndBelow (bus, MasterSendsManager::numBusBuffers) ? &mixer.getBus (bus).paramIdMap : nullptr;
    };
    const auto padMap = [this] (int pad) -> const ParamIdMap*
    {
        auto* controller = pads.getPad (pad);
        return controller != nullptr ? &controller->paramIdMap : nullptr;
    };

    // The subtractions below rely on the order of the ControlType values: Bus1MixSlot to
    // Bus4MixSlot must follow MasterMixSlot directly to give buses 1 to 4, and Send2 must follow
    // Send1 to give send 1.
    switch (controlType)
    {
        case ControlType::Pad:           return padMap ((int) appState.getProperty (StateIds::guiActivePad, 0));
        case ControlType::Bus:           return busMap ((int) appState.getProperty (StateIds::guiActiveBus, 0));
        case ControlType::MasterMixSlot: return busMap (0);
        case ControlType::Bus1MixSlot:
        case ControlType::Bus2MixSlot:
        case ControlType::Bus3MixSlot:
        case ControlType::Bus4MixSlot:   return busMap (controlType - ControlType::MasterMixSlot);
        case ControlType::Send1:
        case ControlType::Send2:         return &mixer.getSend (controlType - ControlType::Send1).paramIdMap;
        case ControlType::PadSlot:       return padMap ((int) getProperties().getWithDefault ("sliderIndex", -1));
        default:                         return nullptr;
    }
}

bool SliderBase::typedValueGoesToParameter() const noexcept
{
    // The layer of the active pad (Layer) and the types without a parameter set edit through the
    // slider's own value and its attachment instead.
    switch (controlType)
    {
        case ControlType::None:
        case ControlType::Layer:
        case ControlType::Sequencer:
        case ControlType::Special:
            return false;
        default:
            return true;
    }
}

// Finds the parameter in one of three ways: Unique by component name, LayerSlot by key in the
// parameters of one layer of the active pad, the remaining types by translating the key through
// the id map. Null is a normal result, and callers must check for it.
juce::RangedAudioParameter* SliderBase::findTargetParameter() const
{
    if (! typedValueGoesToParameter())
        return nullptr;

    if (controlType == ControlType::Unique)
        return getName().isNotEmpty() ? mainParameters.getParameter (getName()) : nullptr;

    if (controlType == ControlType::LayerSlot)
    {
        // The pad comes from the app state but the layer from this component's "sliderIndex"
        // property, so a row of slots follows the active pad without being rebuilt.
        auto* pad = pads.getPad ((int) appState.getProperty (StateIds::guiActivePad, 0));
        auto* layer = pad != nullptr ? pad->getLayer ((int) getProperties().getWithDefault ("sliderIndex", -1)) : nullptr;
        return layer != nullptr ? layer->getParameters().getParameter (juce::String (paramKey)) : nullptr;
    }

    const auto* map = getParameterIdMap();
    const auto* id = map != nullptr ? findParamId (*map, paramKey) : nullptr;
    return id != nullptr ? mainParameters.getParameter (*id) : nullptr;
}

//==============================================================================
juce::PopupMenu SliderBase::buildPopupMenu()
{
    // An empty menu is the signal for "nothing to show"; showPopupMenu tests the item count before
    // opening it.
    juce::PopupMenu menu;
    if (controlType == ControlType::None || getName().isEmpty())
        return menu;

    menu.setLookAndFeel (&processor.lookAndFeel);

    if (getName() == ParamKeys::DelayTimeSync)
    {
        juce::PopupMenu time;
        const auto& names = getNoteDivisionNames();
        // The slider's value is mapped to a list index so that the current division gets the tick.
        const int current = getNoteDivisionIndex ((float) getValue());
        for (int i = 0; i < names.size(); ++i)
            time.addItem (firstTimeDivisionItemId + i, names[i], true, i == current);
        menu.addSubMenu ("Time", time);
    }
    else
    {
        // The editor receives popupValue, and this class listens to it: typed text comes back
        // through valueChanged (juce::Value&), not through handlePopupChoice.
        menu.addCustomItem (valueEditorItemId,
                            std::make_unique<PopupMenuValueEditor> (getTextFromValue (getValue()), popupValue, appState,
                                                                    processor.lookAndFeel));
    }

    if (isLearnable (controlType, getName()))
    {
        menu.addSeparator();
        MidiLearnMenu::addItems (menu, midiManager, getName(), controlType);
    }

    return menu;
}

// MIDI learn gets the first look at the id. What it does not handle is taken as a note division:
// the id minus firstTimeDivisionItemId is the list index and also the new slider value, so the
// third entry sets 2.
void SliderBase::handlePopupChoice (int itemId)
{
    if (isLearnable (controlType, getName()) && MidiLearnMenu::handleChoice (itemId, midiManager, getName(), controlType))
        return;

    const int division = itemId - firstTimeDivisionItemId;
    if (getName() == ParamKeys::DelayTimeSync && juce::isPositiveAndBelow (division, getNoteDivisionNames().size()))
        setValueAsGesture ((double) division);
}

void SliderBase::showPopupMenu()
{
    auto menu = buildPopupMenu();
    if (menu.getNumItems() == 0)
        return;

    // The menu is asynchronous, so the slider may be deleted while it is open; the safe pointer
    // then reads null and the choice is dropped.
    juce::Component::SafePointer<SliderBase> alive (this);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (processor.getActiveEditor())
                            .withTargetComponent (this),
                        [alive] (int itemId)
                        {
                            if (alive != nullptr)
                                alive->handlePopupChoice (itemId);
                        });
}

// Decides whether typed text really meant the value it was parsed to. Text with a digit is
// accepted; text without one must match the display text of the parsed value, so a stray word that
// parses to 0 does not set the control to 0. The text must already be trimmed, as applyTypedValue
// does.
bool SliderBase::typedTextReads (const juce::String& text, double value)
{
    if (! std::isfinite (value))
        return false;
    if (text.containsAnyOf ("0123456789"))
        return true;
    // Words the value texts use themselves ("-inf dB", "OFF", "Center") read back to their text.
    return getTextFromValue (value).trim().equalsIgnoreCase (text);
}

void SliderBase::applyTypedValue (const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return;

    const double value = getValueFromText (text);
    if (! typedTextReads (text, value))
        return;

    // The slider route limits the value to the slider's own range and is reported by the gesture.
    // The parameter route opens no drag notification on the slider, so valueChanged would not
    // count it as an edit and reportUserEdit has to be called by hand.
    if (! typedValueGoesToParameter())
        setValueAsGesture (juce::jlimit (getMinimum(), getMaximum(), value));
    else if (auto* parameter = findTargetParameter())   // none: a missing pad, layer or key changes nothing
    {
        setAsGesture (*parameter, (float) value);
        reportUserEdit();
    }
}

void SliderBase::setDoubleClickReturnValue (bool isEnabled, double valueToSetOnDoubleClick, juce::ModifierKeys)
{
    // The caller's modifier is ignored: CTRL is passed on whatever was asked for, so the reset
    // click is the same on every control of this class.
    juce::Slider::setDoubleClickReturnValue (isEnabled, valueToSetOnDoubleClick, juce::ModifierKeys::ctrlModifier);
}

void SliderBase::startedDragging()
{
    // A counter rather than a flag, because notifications can nest: setValueAsGesture may run
    // while a mouse press still holds one open, and its end must not close the outer one.
    ++dragDepth;
}

void SliderBase::stoppedDragging()
{
    dragDepth = juce::jmax (0, dragDepth - 1);
}

// Every edit through the slider itself runs inside JUCE's drag notification: mouse drags from the
// press to the release, wheel steps, double-click and CTRL-click resets, the text box and
// setValueAsGesture. A value that changes in there is a step of the user's own gesture; one that
// changes outside it (automation, a MIDI CC, a re-bind) is only shown. The notification of a press
// stays open while the mouse merely holds the control, so then only a change made inside one of the
// slider's own input events is the user's: a host or controller value arriving in between is shown,
// not reported.
void SliderBase::valueChanged()
{
    if (dragDepth == 0)
        return;
    // Testing inUserEvent alone would lose text box edits, which come from none of the handlers
    // that set it; with no button held, the open notification is proof enough.
    if (! inUserEvent && isMouseButtonDown (true))
        return;

    // JUCE tells the listeners of a two-value slider's thumbs later, after the mouse may have
    // let go; such a step is reported now, while the thumb being dragged is still known.
    if (isTwoValue() || isThreeValue())
        reportUserEdit();
    else
        userStepPending = true;
}

void SliderBase::sliderValueChanged (juce::Slider*)
{
    // JUCE calls valueChanged before the listeners, so the flag set there is consumed here, after
    // the attachments have run. It is cleared before the callback, so a value that onUserEdit
    // itself changes does not count as the same step again.
    if (std::exchange (userStepPending, false))
        reportUserEdit();
}

void SliderBase::reportUserEdit()
{
    if (onUserEdit != nullptr)
        onUserEdit();
}

void SliderBase::valueChanged (juce::Value& value)
{
    const auto text = value.toString();
    // Emptying the value at the end of this method notifies the listener once more; that second
    // call stops here.
    if (text.isEmpty())
        return;

    applyTypedValue (text);
    // Emptied, so that typing the same text again is news to the listener.
    value.setValue (juce::String());
}

// For edits made by code on the user's behalf, such as a menu choice. The flag makes the step
// count even while a button is held, and the notification raises dragDepth. The synchronous set
// lets the listeners run before both are undone on return.
void SliderBase::setValueAsGesture (double newValue)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    juce::Slider::ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

// Sets the parameter behind enableKey to 1. Nothing happens when the type has no map or the key is
// not in it.
void SliderBase::switchSectionOn()
{
    const auto* map = getParameterIdMap();
    const auto* id = map != nullptr ? findParamId (*map, enableKey) : nullptr;
    if (auto* parameter = id != nullptr ? mainParameters.getParameter (*id) : nullptr)
        setAsGesture (*parameter, 1.0f);
}

//==============================================================================
bool SliderBase::isAltHeld()
{
    return juce::ModifierKeys::currentModifiers.isAltDown();
}

double SliderBase::snapValue (double x, juce::Slider::DragMode mode)
{
    if (mode == juce::Slider::notDragging || isAltHeld())
        return x;

    if (snapMode == wholeNumbers)
        return std::round (x);

    if (snapMode == ratioSteps)
    {
        if (x >= 3.0)
            return std::round (x);
        for (const auto& band : ratioBands)
            if (x < band.below)
                return band.step;
    }

    return x;
}

void SliderBase::showInfo()
{
    if (infoLabel != nullptr && isEnabled())
        infoLabel->showInfo (getControlInfo());
}

// Moves the event back by the distance between pointer and thumb at the press. With the thumb at
// 50 and a press at 57 the offset is 7 and JUCE sees 50, so the value does not jump. Press and
// drag must both be shifted, or the first drag step would jump instead.
juce::MouseEvent SliderBase::withThumbOffset (const juce::MouseEvent& e) const
{
    const auto offset = isHorizontal() ? juce::Point<float> ((float) thumbOffset, 0.0f)
                                       : juce::Point<float> (0.0f, (float) thumbOffset);
    return e.withNewPosition (e.position - offset);
}

void SliderBase::mouseMove (const juce::MouseEvent& e)
{
    juce::Slider::mouseMove (e);
    showInfo();
}

void SliderBase::mouseDown (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    // Comes before the button tests, so either button can switch the section on, and before the
    // press is handed to JUCE.
    if (! isEnabled() && enableOnClick && enableKey != nullptr)
        switchSectionOn();

    if (e.mods.isRightButtonDown())
    {
        if (isEnabled() && controlType != ControlType::None)
        {
            if (getName().isEmpty())
                return;
            showPopupMenu();
        }
    }
    else if (e.mods.isLeftButtonDown())
    {
        // Two starting points for the drag: the height against which ALT steps find their
        // direction, and the place to which mouseUp returns a hidden pointer.
        lastDragScreenY = e.getScreenY();
        mouseDownScreenPosition = e.getScreenPosition().toFloat();

        if (dragMode == keepGrabOffset)
        {
            const auto along = isHorizontal() ? e.position.x : e.position.y;
            thumbOffset = juce::roundToInt (along - getPositionOfValue (getValue()));
            // A press farther from the thumb than the allowed distance (10 pixels unless the
            // property says otherwise) is not a grab: the offset is dropped and the thumb goes to
            // the pointer.
            if (std::abs (thumbOffset) > (int) getProperties().getWithDefault ("sliderThumbOffset", 10))
                thumbOffset = 0;
            juce::Slider::mouseDown (withThumbOffset (e));
        }
        else
        {
            juce::Slider::mouseDown (e);
        }
    }

    if (forwardMouseDown)
        if (auto* parent = getParentComponent())
            parent->mouseDown (e.getEventRelativeTo (parent));
}

void SliderBase::mouseDrag (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;

    // Hidden on the first drag step rather than on the press, so a plain click leaves the pointer
    // visible. cursorShown makes this happen once per drag and tells mouseUp to undo it.
    if (cursorShown && getBoolProperty (processor.getPrefTree(), StateIds::HideCursorOnKnobs))
    {
        setMouseCursor (juce::MouseCursor::NoCursor);
        cursorShown = false;
    }

    if (fineAltStep && e.mods.isAltDown())
    {
        // Steps of 0.01 by the direction of the move (a purely sideways move changes nothing).
        const int y = e.getScreenY();
        // Screen y grows downwards, so a smaller y is an upward move and adds 0.01. The step is
        // the same however far the mouse moved, and JUCE's own drag handling is skipped so that it
        // cannot overwrite the value.
        if (y != lastDragScreenY)
            setValue (getValue() + (y < lastDragScreenY ? 0.01 : -0.01), juce::sendNotificationSync);
        lastDragScreenY = y;
        return;
    }

    // Kept current during normal dragging too, so that pressing ALT midway compares with the
    // latest position and not with the press.
    lastDragScreenY = e.getScreenY();
    juce::Slider::mouseDrag (dragMode == keepGrabOffset ? withThumbOffset (e) : e);
}

void SliderBase::mouseUp (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    juce::Slider::mouseUp (e);

    // Not tied to isEnabled, so the pointer comes back even if the control was disabled during the
    // drag. With keepGrabOffset it stays where it is, since there it has been moving along with
    // the thumb.
    if (! cursorShown)
    {
        if (dragMode != keepGrabOffset)
            juce::Desktop::setMousePosition (mouseDownScreenPosition.roundToInt());
        setMouseCursor (juce::MouseCursor::NormalCursor);
        cursorShown = true;
    }
}

void SliderBase::mouseDoubleClick (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    // Limits the double-click reset to the left button.
    if (e.mods.isLeftButtonDown())
        juce::Slider::mouseDoubleClick (e);
}

void SliderBase::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    if (snapMode == wholeNumbers)
    {
        // Only the sign of the movement counts: one wheel event is one step, so 5 becomes 6 for a
        // delta of 0.1 as well as 0.8. Sideways movement is used when there is no vertical one.
        const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
        if (! isEnabled() || delta == 0.0f)
            return;
        const double step = (fineAltStep && e.mods.isAltDown()) ? 0.01 : 1.0;
        setValueAsGesture (getValue() + (delta > 0.0f ? step : -step));
        return;
    }

    if (e.mods.isShiftDown())
    {
        // The details arrive as const, so a copy is scaled. Both axes are scaled because the
        // movement may be on either one.
        auto scaled = wheel;
        scaled.deltaX *= wheelFactor;
        scaled.deltaY *= wheelFactor;
        juce::Slider::mouseWheelMove (e, scaled);
        return;
    }

    juce::Slider::mouseWheelMove (e, wheel);
}
