// Audio files dropped onto a pad, from the desktop or the internal browser, wherever the pad is
// shown (the pad grid, a sequencer row): "DragAndDropDefault" against Alt decides between every
// file a new layer of the pad and one file per pad from it on, over at most padSpan pads.
// A drop while any pad is still loading is refused. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;

namespace PadFileDrop
{
    // Returns false, loading nothing, for an empty drop or while a pad is busy.
    bool load (RimbaltoAudioProcessor& processor, int pad, int padSpan, const juce::StringArray& files, bool altHeld);
}
