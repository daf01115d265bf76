// The preferences' "AUDIO" tab: output reset on pad reset, the layer start and end smoothing
// (stored in seconds, shown and typed in milliseconds) and the default layer mode.
// Message thread only; no timers.
#pragma once

#include "gui/editor/PreferencesTabBase.h"
#include "gui/editor/PrefPropertyChoice.h"
#include "gui/editor/PrefPropertyToggle.h"
#include "gui/editor/PrefPropertyTextSlider.h"

class InfoLabel;

class PreferencesAudioTab final : public PreferencesTabBase
{
public:
    PreferencesAudioTab (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

    void resized() override;

    PrefPropertyToggle clearPadResetOutput;
    PrefPropertyTextSlider layerStartSmoothing, layerEndSmoothing;
    PrefPropertyChoice defaultLayerMode;
};
