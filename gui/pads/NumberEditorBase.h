// A small number field of the editor pages: shows a juce::Value (which its owner binds with
// referTo) with two decimals, lets the user type a number, tells its listeners every change of
// the value and gives the info line its texts. Derived fields decide what a typed number does.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/ControlInfo.h"

class RimbaltoAudioProcessor;
class SkinManager;
class InfoLabel;

class NumberEditorBase : public juce::Component,
                         public juce::Value::Listener,
                         public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void numberEditorValueChanged (double newValue) = 0;
    };

    NumberEditorBase (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~NumberEditorBase() override;

    ControlInfo* getControlInfo();
    void addListener (Listener* listener)       { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener)    { listeners.removeAllInstancesOf (listener); }

    void valueChanged (juce::Value&) override;
    void enablementChanged() override;

    juce::String getText() const                { return label.getText(); }
    juce::Label& getLabel() noexcept            { return label; }
    // The colour a typed number shows in. The label's editor takes the label's editing colour
    // over its own text colour, and the look-and-feel gives every label one, so both are set.
    void setTypingColour (juce::Colour colour);

    juce::Value value;

protected:
    // The label's text editor opened and closed; onTextTyped runs only when the text changed.
    void setUpEditing (std::function<void (const juce::String& typed)> onTextTyped);
    void showValueText();

    InfoLabel& infoLabel;
    SkinManager& skinManager;
    juce::Label label;
    juce::String editStartText;
    // The source the value referred to when the editor opened (compared only, never read).
    const juce::Value::ValueSource* editedSource = nullptr;
    ControlInfo controlInfo;
    juce::Array<Listener*> listeners;
};
