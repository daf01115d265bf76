// The source of a browser drag ("Bro"): the full paths of the dragged files (at most 64). The
// browser fills it when a drag starts; pads, the layer page and the slicer read the paths.
// Message thread only; it paints nothing (the drag shows its own label).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BrowserDragComp : public juce::Component
{
public:
    static constexpr int maxFiles = 64;

    BrowserDragComp() { setInterceptsMouseClicks (false, false); }

    juce::StringArray files;
};
