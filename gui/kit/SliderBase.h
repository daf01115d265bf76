// The base of every slider of the editor: a JUCE slider that knows its parameter key (also its
// component name and MIDI-learn key) and its ControlType. It adds the right-click menu (a field
// to type a value, the "Time" divisions of the synchronised delay, the MIDI-learn items), fine
// steps with ALT, snapping to whole numbers or ratio steps, SHIFT for fine (velocity) dragging,
// an optional hidden cursor while dragging, an enabling click on a switched-off section and the
// info-line feed. The look-and-feel's rotary and linear slider drawing call drawSlider and
// drawLinearSlider of the slider being drawn.
//
// Every value change it makes itself reaches the host as one gesture (begin, set, end): drags,
// wheel steps, menu choices and typed values. Each step of such a gesture is reported to the owner
// at once (onUserEdit), so copies to the selection move along with a drag; a value the host or a
// controller sets while the user merely holds the control is shown, never reported. A reset value is
// reached by a double-click or a CTRL-click on every slider; ALT stays fine steps. Keys edit no
// slider: JUCE's sliders take no keyboard focus, and the only keys that reach one (those a text
// slider's open text field leaves unused) are none that juce::Slider acts on.
// Message thread only; no timers.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/kit/ControlInfo.h"
#include "pads/IDCarrier.h"

class RimbaltoAudioProcessor;
class Settings;
class SkinManager;
class MasterSendsManager;
class PadsManager;
class MidiManager;
class InfoLabel;

class SliderBase : public juce::Slider,
                   private juce::Value::Listener,
                   private juce::Slider::Listener
{
public:
    enum SnapMode { noSnap = 0, wholeNumbers = 1, ratioSteps = 2 };
    enum DragMode { normalDrag = 0, keepGrabOffset = 1, textSliderDrag = 2, slopeSliderDrag = 3 };

    // Ids of the right-click menu (the learn items use MidiLearnMenu's ids 1 to 3).
    static constexpr int valueEditorItemId = 10;
    static constexpr int firstTimeDivisionItemId = 100;

    SliderBase (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* paramKey, int controlType);
    ~SliderBase() override;

    using juce::Slider::valueChanged;

    // The reset value, reached by a double-click or a CTRL-click. JUCE's own version makes ALT
    // the single-click modifier unless told otherwise, which would reset at the start of every
    // ALT fine-step drag; here the click modifier is CTRL whatever a caller passes (the argument
    // is only there so that calls written for juce::Slider keep compiling).
    void setDoubleClickReturnValue (bool isEnabled, double valueToSetOnDoubleClick,
                                    juce::ModifierKeys singleClickModifiers = juce::ModifierKeys::ctrlModifier);

    // Drawing hooks of the look-and-feel: nothing here; concrete sliders draw themselves.
    virtual void drawSlider (juce::Graphics&, int /*x*/, int /*y*/, int /*width*/, int /*height*/, float /*sliderPos*/,
                             float /*rotaryStartAngle*/, float /*rotaryEndAngle*/, juce::Slider&) {}
    virtual void drawLinearSlider (juce::Graphics&, int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                                   float /*sliderPos*/, float /*minSliderPos*/, float /*maxSliderPos*/,
                                   juce::Slider::SliderStyle, juce::Slider&) {}

    // Object and function from the properties, the value as the slider's text.
    virtual ControlInfo& getControlInfo();
    // Tints the value arc (text sliders: the text).
    virtual void setFillColour (juce::Colour colour);

    // The parameter-id map of what the control addresses (the active pad, bus, a send, the pad
    // of "sliderIndex"), or nullptr.
    const ParamIdMap* getParameterIdMap() const;
    // The parameter a typed value goes to: by key through the map, by name for Unique, the
    // layer's own parameter for LayerSlot; nullptr for the types that edit through an attachment.
    juce::RangedAudioParameter* findTargetParameter() const;

    // The right-click menu (empty when the control has none) and the handling of its choice.
    juce::PopupMenu buildPopupMenu();
    void handlePopupChoice (int itemId);

    // A text typed into the menu's field (what the Value listener runs): a text that does not read
    // as a value changes nothing; the value is limited to the parameter's range.
    void applyTypedValue (const juce::String& text);
    juce::Value& getPopupValue() noexcept { return popupValue; }

    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // Called at each step of an edit the user makes with this control (every drag step, the
    // click that starts a drag, each wheel step, a reset, a typed value or a menu choice) once
    // its value is set and its attachment has told the parameter; never for automation, a MIDI
    // CC or a re-bind. Panels copy the edit to the other selected pads or layers here, so the
    // selection moves along with a drag.
    std::function<void()> onUserEdit;

    const char* getParamKey() const noexcept { return paramKey; }
    int getControlType() const noexcept { return controlType; }

    // Set by owners after construction.
    const char* enableKey = nullptr;   // the section's on/off key: a click on the disabled slider switches it on
    bool fineAltStep = false;          // ALT drags and wheel steps move by 0.01
    bool forwardMouseDown = false;     // the parent gets mouse-downs too
    bool enableOnClick = true;
    int snapMode = noSnap;
    int dragMode = normalDrag;
    float wheelFactor = 0.1f;          // wheel scale with SHIFT

protected:
    // Sets the value from the GUI as one host gesture.
    void setValueAsGesture (double newValue);
    void showInfo();
    static bool isAltHeld();
    // True when a typed text read as this value: it holds a digit, or it is one of the words the
    // slider's own value texts use ("-inf dB", "OFF", "Center").
    bool typedTextReads (const juce::String& text, double value);

    RimbaltoAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& mainParameters;
    Settings& settings;
    juce::ValueTree appState;
    SkinManager& skinManager;
    MasterSendsManager& mixer;
    PadsManager& pads;
    MidiManager& midiManager;
    InfoLabel* infoLabel = nullptr;
    juce::Value popupValue;
    const char* paramKey = "";
    ControlInfo info;
    bool cursorShown = true;
    int thumbOffset = 0;
    int lastDragScreenY = 0;
    juce::Point<float> mouseDownScreenPosition;
    int controlType = 0;
    int dragDepth = 0;                 // drag notifications nest (a reset inside a press)
    // Set while one of the slider's own input events runs (a mouse event, a value set as a
    // gesture); a derived slider's own event handlers set it too. While the mouse holds the control,
    // only changes made in there are the user's steps.
    bool inUserEvent = false;

private:
    void valueChanged (juce::Value&) override;
    void valueChanged() override;
    void sliderValueChanged (juce::Slider*) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void reportUserEdit();
    bool typedValueGoesToParameter() const noexcept;
    void switchSectionOn();
    void showPopupMenu();
    juce::MouseEvent withThumbOffset (const juce::MouseEvent& e) const;

    bool userStepPending = false;      // a change inside a gesture waits for the listeners to hear it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderBase)
};
