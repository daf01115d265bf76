// The transient shaper section of the active pad (pad page) or the active bus (sends page): the
// switch, attack, sustain and gain (bipolar knobs) and the clipper that follows the shaper.
// Message thread only; no timers.
#pragma once

#include <memory>
#include "gui/mixer/SectionBase.h"
#include "gui/kit/SectionBackground.h"

class TransientComp final : public SectionBase
{
public:
    TransientComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int controlType);
    ~TransientComp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override;
    void targetPropertyChanged (const juce::Identifier& property) override;
    void lookAndFeelChanged() override;
    void resized() override;

    std::unique_ptr<SectionBackground> background;
    SectionHeader sectionHeader;
    ComboBoxNormal clipperType;
    KnobMainComp attack, sustain, gain;
};
