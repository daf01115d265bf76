// The velocity / humanize container of the pad page. In the 16-pad layouts it shows only its
// humanize panel (with that panel's own header; the page shows a free-standing velocity panel
// beside it). In the 32-pad layouts ("guiActivePadsLayout" 4 or 5) a dual header ("HUMANIZE"
// with the humanize switch, "VELOCITY") chooses which of its two panels shows ("guiVisibleVH":
// 1 humanize, 0 velocity). Message thread only; no timers.
#pragma once

#include "gui/mixer/SectionHeaderDual.h"
#include "gui/mixer/VelocityComp.h"
#include "gui/mixer/HumanizeComp.h"
#include "gui/kit/SectionBackground.h"
#include "gui/kit/UserButtonClick.h"

class VelocityHumanizeComp final : public juce::Component,
                                   private juce::ValueTree::Listener,
                                   private juce::Button::Listener
{
public:
    VelocityHumanizeComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~VelocityHumanizeComp() override;

    void attachToActivePad();
    void applyPadColorToControls (bool force);
    void updateVisiblePanel();

    void lookAndFeelChanged() override;
    void resized() override;

    SectionBackground background;
    SectionHeaderDual header;
    VelocityComp velocity;
    HumanizeComp humanize;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void buttonClicked (juce::Button* button) override;
    void copyHumanizeSwitchToSelection();
    bool isNarrow() const;

    Settings& settings;
    SkinManager& skins;
    PadsManager& pads;
    juce::AudioProcessorValueTreeState& mainParameters;
    juce::ValueTree appState;
    int activePad = 0;
    bool skinColourApplied = false;
    // The user's own clicks and Return key on the humanize switch reach the selected pads.
    UserButtonClick humanizeSwitchClicks { header.leftSwitch, [this] { copyHumanizeSwitchToSelection(); } };
};
