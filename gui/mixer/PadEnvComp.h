// One envelope of the active pad as a row of knobs: attack, hold, decay, release, and for the
// filter envelope its amount. The knobs grey out while the envelope is off, and release also for
// a "One Shot" pad (its note-offs are ignored). Its own header stays hidden: the envelopes
// panel's dual header carries the switch. Message thread only; no timers.
#pragma once

#include "gui/mixer/SectionBase.h"

class PadEnvComp final : public SectionBase
{
public:
    PadEnvComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, bool contained, const char* sectionKey);
    ~PadEnvComp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override;
    void targetPropertyChanged (const juce::Identifier& property) override;

    void lookAndFeelChanged() override;
    void resized() override;

    bool isVolumeEnvelope() const noexcept { return volume; }

    const bool volume;
    SectionHeader sectionHeader;
    KnobMainComp attack, hold, decay, release, amount;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    std::vector<KnobMainComp*> shownKnobs();
};
