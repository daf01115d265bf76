// One favourite folder above a browser tab's file list. It holds its "Fav" entry itself (not a
// position), so removing another favourite never makes it edit the wrong one. A favourite
// whose folder is missing right now is shown disabled and kept. It has no click action of its
// own: the tab handles its mouse (open, remove, menu). Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

class BrowserFavButton final : public TextButton
{
public:
    BrowserFavButton (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, juce::ValueTree favourite);

    juce::ValueTree favourite;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
