// The look-and-feel every component of the editor uses; follows the skin manager's skin.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/SkinManager.h"

class TLookAndFeel : public juce::LookAndFeel_V4,
                     private SkinManager::Listener
{
public:
    TLookAndFeel (juce::ValueTree appState, SkinManager& skinManager);
    ~TLookAndFeel() override;

private:
    void skinChanged() override;

    juce::ValueTree appState;
    SkinManager& skinManager;
};
