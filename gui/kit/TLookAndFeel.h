// The one look-and-feel of the editor, owned by the processor and built right after the skin
// manager, so it outlives every editor and component. It takes about 70 JUCE colour ids from the
// current skin (the others keep LookAndFeel_V4's dark scheme) and offers the font that follows
// the editor's height ("guiFontHight" in "AppState", read on every call). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/SkinManager.h"

class TLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Registers with the skin manager and applies its current skin (nobody listens yet).
    TLookAndFeel (juce::ValueTree appState, SkinManager& skinManager);
    ~TLookAndFeel() override;

    // Copies the current skin's colours into the colour ids, then tells every skin listener.
    // Run at construction and by the skin manager after each switch.
    void applySkin();

    // The font of every text: plain, factor × "guiFontHight" high (0 before the editor sets it).
    juce::Font getCustomFont (float heightFactor) const;

private:
    juce::ValueTree appState;
    SkinManager& skinManager;
};
