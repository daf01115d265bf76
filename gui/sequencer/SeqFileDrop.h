// Files dropped on a sequencer view (the page's grid or the PAD SEQ tab's row): a MIDI file is
// imported into the active pattern, a ".pulsepat" loads into it, a ".pulsebank" loads all 16.
// Extensions match whatever their case. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class InfoLabel;

namespace SeqFileDrop
{
    bool accepts (const juce::StringArray& files);
    // The drop areas hold the texts "IMPORT MIDI" (0) and "LOAD PATTERN" (1): the one for the first file.
    int textIndexFor (const juce::StringArray& files);
    // Loads the first file; a MIDI file that cannot be read says so on the info line.
    void load (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, const juce::File& file);
}
