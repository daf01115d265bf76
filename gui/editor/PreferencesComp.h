// The preferences panel that docks over the right quarter of the page area in place of the
// browser. Until its tabs arrive it shows its name. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class PreferencesComp final : public PlaceholderComp
{
public:
    PreferencesComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

private:
    InfoLabel& infoLabel;
};
