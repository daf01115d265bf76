#include "gui/kit/TLookAndFeel.h"

TLookAndFeel::TLookAndFeel (juce::ValueTree state, SkinManager& skins)
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme()), appState (state), skinManager (skins)
{
    skinManager.addListener (this);
}

TLookAndFeel::~TLookAndFeel()
{
    skinManager.removeListener (this);
}

void TLookAndFeel::skinChanged()
{
    setColourScheme (skinManager.getSkinName() == "Light" ? juce::LookAndFeel_V4::getLightColourScheme()
                                                          : juce::LookAndFeel_V4::getDarkColourScheme());
}
