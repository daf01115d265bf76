// The kit's combo box for a box narrower than some of its item texts: the closed box shows the
// chosen item's whole text on one line, in the editor's font where it fits and otherwise in a
// smaller one (down to a third of the editor's text height) squeezed sideways (down to JUCE's
// 0.7) just as far as the box needs, never cut short with "...". Message thread only; no timers.
#pragma once

#include "gui/kit/ComboBoxNormal.h"

class FittedTextComboBox final : public ComboBoxNormal
{
public:
    FittedTextComboBox (juce::ValueTree tree, InfoLabel* infoLabel);

    void resized() override;
    void paint (juce::Graphics&) override;

    // The narrowest horizontal scale the text may be squeezed to (JUCE's own default).
    static constexpr float minimumHorizontalScale = 0.7f;
    // The smallest font, as a share of the editor's text height.
    static constexpr float smallestFontFactor = 1.0f / 3.0f;

private:
    juce::Label* findLabel() const;
    void fitFontToText (juce::Label&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FittedTextComboBox)
};
