// How strongly the played velocity moves the active pad's volume, pitch (whole semitones, 0.01
// steps with ALT) and filter cutoff. Free-standing beside the humanize panel in the 16-pad
// layouts, or inside the velocity / humanize container in the 32-pad layouts, where its own
// label and background give way to the container's header. Message thread only; no timers.
#pragma once

#include "gui/mixer/SectionBase.h"
#include "gui/kit/SectionBackground.h"

class VelocityComp final : public SectionBase
{
public:
    VelocityComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, bool contained);
    ~VelocityComp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override {}
    bool isNarrowLayout() const;

    void lookAndFeelChanged() override;
    void resized() override;

    SectionBackground background;
    juce::Label title;
    KnobMainComp volume, pitch, filterCut;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void updateLayoutVisibility();

    const bool contained;
};
