// A lane tab of the row editor: a text button that looks like a tab, filled in the on colour
// when chosen, faint (or see-through with "hideBackground") when not. Message thread only.
#pragma once

#include "gui/kit/TextButton.h"

class FakeTabButton final : public TextButton
{
public:
    FakeTabButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const juce::String& text)
        : TextButton (processor, infoLabel, text) {}

    void paintButton (juce::Graphics& g, bool over, bool down) override
    {
        if (isEnabled())
        {
            if (getToggleState())
            {
                if (! (bool) getProperties()["hasOnImage"])
                    g.fillAll (findColour (juce::TextButton::buttonOnColourId));
            }
            else if (! (bool) getProperties()["hideBackground"])
            {
                g.fillAll (findColour (juce::TextButton::buttonColourId).withAlpha (0.6f));
            }
        }
        TextButton::drawButtonText (g, *this, over, down);
    }
};
