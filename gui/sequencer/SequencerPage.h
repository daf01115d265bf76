// The sequencer page, shown when "guiActivePage" is 1. Until its grid arrives it shows its name
// and answers the editor's arrow keys. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class SequencerPage final : public PlaceholderComp
{
public:
    SequencerPage (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

    // Up selects the next pad (up to 63), Down the previous one (down to 0); other keys and
    // the ends change nothing: the rows run from the first pad at the bottom.
    void handleArrowKey (const juce::KeyPress& key);

private:
    InfoLabel& infoLabel;
};
