// One send strip of the sends page: "SEND n", the on/off switch ("SendIsOn"), the type box
// ("Delay", "Reverb", "Output": the send's "SendType") and the one panel of that type. While
// the send is off the panels are greyed, not hidden. Message thread only; no timers.
#pragma once

#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/TextButton.h"
#include "gui/mixer/DelayComp.h"
#include "gui/mixer/ReverbComp.h"
#include "gui/mixer/SendOutputComp.h"

class SendComp final : public juce::Component,
                       private juce::ValueTree::Listener
{
public:
    SendComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int sendIndex);
    ~SendComp() override;

    void sendTypeChanged (juce::ComboBox& box, int index);
    void sendStateClicked();

    TextButton& getOnOffButton() noexcept          { return onOff; }
    ComboBoxNormal& getTypeBox() noexcept          { return typeBox; }
    DelayComp& getDelayPanel() noexcept            { return delay; }
    ReverbComp& getReverbPanel() noexcept          { return reverb; }
    SendOutputComp& getOutputPanel() noexcept      { return output; }

    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void showPanelOfType (int type);

    InfoLabel& infoLabel;
    juce::ValueTree sendTree;
    juce::Label label;
    TextButton onOff;
    ComboBoxNormal typeBox;
    SendOutputComp output;
    DelayComp delay;
    ReverbComp reverb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendComp)
};
