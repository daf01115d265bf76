// The random variation every trigger of the active pad gets: velocity, pitch, time, pan and
// sample start, under the "HumanizeIsOn" switch. Lives inside the velocity / humanize container,
// whose dual header replaces this panel's own header in the 32-pad layouts.
// Message thread only; no timers.
#pragma once

#include "gui/mixer/SectionBase.h"

class HumanizeComp final : public SectionBase
{
public:
    HumanizeComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, bool contained);
    ~HumanizeComp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override;
    void updateHeaderVisibility();

    void lookAndFeelChanged() override;
    void resized() override;

    SectionHeader sectionHeader;
    KnobMainComp velocity, pitch, time, pan, sampleStart;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    const bool contained;
};
