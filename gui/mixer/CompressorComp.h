// The compressor section of the active pad (pad page) or the active bus (sends page): the
// switch, threshold, ratio (snapping to ratio steps while dragged, free with ALT), attack,
// release, makeup and a live gain-reduction meter of that pad's or bus's compressor. Its 20 ms
// timer runs only while the panel is showing and repaints the meter only while the compressor
// reports audio. Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <memory>
#include "gui/mixer/SectionBase.h"
#include "gui/mixer/LevelMeter.h"
#include "gui/kit/ShowingWatcher.h"
#include "gui/kit/SectionBackground.h"

class CompressorComp final : public SectionBase,
                             private TickTimer
{
public:
    CompressorComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int controlType);
    ~CompressorComp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override;
    void lookAndFeelChanged() override;
    void resized() override;

    std::unique_ptr<SectionBackground> background;
    SectionHeader sectionHeader;
    KnobMainComp threshold, ratio, attack, release, makeup;
    tavi::LevelMeter gainReduction;

private:
    void timerCallback() override;
    void setMeterColours();

    ShowingWatcher showingWatcher;
};
