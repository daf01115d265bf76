// The sample and kit browser panel that docks over the right quarter of the page area. Until its
// tabs arrive it shows its name. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class BrowserComp final : public PlaceholderComp
{
public:
    BrowserComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

private:
    InfoLabel& infoLabel;
};
