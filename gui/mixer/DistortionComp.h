// The distortion section of the active pad (pad page) or the active bus (sends page): the switch,
// the bit crusher's bits and rate, the wave shaper's type and drive, the ring modulator's
// frequency and depth. Message thread only; no timers.
#pragma once

#include <memory>
#include "gui/mixer/SectionBase.h"
#include "gui/kit/SectionBackground.h"

class DistortionComp final : public SectionBase
{
public:
    DistortionComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int controlType);
    ~DistortionComp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override;
    void targetPropertyChanged (const juce::Identifier& property) override;
    void lookAndFeelChanged() override;
    void resized() override;

    std::unique_ptr<SectionBackground> background;
    SectionHeader sectionHeader;
    ComboBoxNormal shaperType;
    KnobMainComp bits, rate, drive, ringFreq, ringDepth;
};
