// What every button of the kit adds to its JUCE button (a second base of SvgButton and
// TextButton): the info-line feed, the right-click MIDI-learn menu and the binding to a host
// parameter (a button attachment, whose clicks reach the host as begin, set, end gestures).
// It also holds the background painting both button classes share. Message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "gui/kit/ControlInfo.h"

class RimbaltoAudioProcessor;
class SkinManager;
class MidiManager;
class InfoLabel;

// The alphas of a button outline (on the text colour): idle, pressed, disabled.
struct ButtonOutlineAlphas { float normal = 0.5f, pressed = 0.3f, disabled = 0.3f; };

class ButtonExtra
{
public:
    ButtonExtra (juce::Button& owner, RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, int controlType);
    virtual ~ButtonExtra();

    // Object and function from the owner's properties; "ON"/"OFF" for a toggling button. A button
    // once found disabled or not toggling never shows a value again.
    virtual ControlInfo& getControlInfo();

    // The learn menu: empty when the button is not learnable (no name or a type without group).
    juce::PopupMenu buildMidiLearnMenu() const;
    void handleMidiLearnChoice (int itemId);
    // Shows the learn menu asynchronously inside the processor's editor.
    void showMidiLearnMenu();

    // Replaces the binding with one to the parameter of that id (nothing when the tree lacks it).
    void attachToParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId);
    // The same for a parameter of no value tree (nothing when it is nullptr).
    void attachToParameter (juce::RangedAudioParameter* parameter);
    void detachFromParameter() { attachment.reset(); }
    bool isAttached() const noexcept { return attachment != nullptr; }

    int getControlType() const noexcept { return controlType; }

    // The background of both button classes: fill and outline by toggle, press and enablement,
    // square corners on connected edges, no outline (and no idle fill) when "hideBackground".
    // The outline is the text colour at these alphas (a few buttons draw it fainter).
    static void paintButtonBackground (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool isButtonDown,
                                       ButtonOutlineAlphas alphas = {});

protected:
    // The mouse handling both button classes share.
    void showInfoOnMouseMove();
    // Right-click on an enabled button opens the learn menu; true when the JUCE button should get
    // the event (left button only).
    bool routeMouseDown (const juce::MouseEvent& e);
    static bool routeMouseUp (const juce::MouseEvent& e) { return e.mods.isLeftButtonDown(); }

    RimbaltoAudioProcessor& processor;
    SkinManager& skinManager;
    MidiManager& midiManager;
    juce::Button& owner;
    InfoLabel* infoLabel = nullptr;
    bool showValue = true;
    ControlInfo info;
    int controlType = 0;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE (ButtonExtra)
};
