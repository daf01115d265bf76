// One row of the preferences window: a right-aligned label and one control bound to one
// property through a juce::Value. The user's changes go into the tree at once; changes made
// elsewhere come back through the value and are shown (refreshFromValue). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class SkinManager;

class PrefPropertyBase : public juce::Component,
                         public juce::SettableTooltipClient,
                         private juce::Value::Listener
{
public:
    PrefPropertyBase (RimbaltoAudioProcessor& processor, float labelShare);
    ~PrefPropertyBase() override;

    // Binds the row: the label text, the value referring to the property, the control showing it.
    void bind (juce::Value source, const juce::String& labelText);

    // Shows the current content of the value in the control.
    virtual void refreshFromValue() = 0;

    void resized() override;

    juce::Value value;
    juce::Label label;
    float controlShare = 0.2f;

protected:
    // Lays the control into the area right of the label (the kinds differ in how).
    virtual void layoutControl (juce::Rectangle<int> controlArea) = 0;

    SkinManager& skins;
    const float labelShare;
    juce::Rectangle<int> area;

private:
    void valueChanged (juce::Value&) override { refreshFromValue(); }
};
