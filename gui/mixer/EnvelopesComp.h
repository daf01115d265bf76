// The envelope panel of the pad page: a dual header ("VOLUME ENV" / "FILTER ENV", each with its
// envelope's switch) choosing which of two envelope panels shows ("guiVisibleEnvAF": 0 volume,
// 1 filter), both bound to the active pad; re-binds on "guiActivePad" (also to the same number)
// and "guiReconnectToPadControllers". Message thread only; no timers.
#pragma once

#include "gui/mixer/SectionHeaderDual.h"
#include "gui/mixer/PadEnvComp.h"
#include "gui/kit/SectionBackground.h"
#include "gui/kit/UserButtonClick.h"
#include "core/ParamKeys.h"

class EnvelopesComp final : public juce::Component,
                            private juce::ValueTree::Listener,
                            private juce::Button::Listener
{
public:
    EnvelopesComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~EnvelopesComp() override;

    void attachToActivePad();
    void applyPadColorToControls (bool force);
    void showVisibleEnvelope();

    void lookAndFeelChanged() override;
    void resized() override;

    SectionBackground background;
    SectionHeaderDual header;
    PadEnvComp volumeEnvelope, filterEnvelope;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void buttonClicked (juce::Button* button) override;
    void copySwitchToSelection (const char* key);

    Settings& settings;
    SkinManager& skins;
    PadsManager& pads;
    juce::AudioProcessorValueTreeState& mainParameters;
    juce::ValueTree appState;
    int activePad = 0;
    bool skinColourApplied = false;
    // The user's own clicks and Return key on the envelope switches reach the selected pads.
    UserButtonClick volumeSwitchClicks { header.leftSwitch, [this] { copySwitchToSelection (ParamKeys::AmpEnvIsOn); } };
    UserButtonClick filterSwitchClicks { header.rightSwitch, [this] { copySwitchToSelection (ParamKeys::FilterEnvIsOn); } };
};
