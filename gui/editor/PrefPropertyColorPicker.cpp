/*
 * Builds the colour-button row and narrows the button to controlShare of the space right of the
 * label.
 */
#include "gui/editor/PrefPropertyColorPicker.h"
#include "core/RimbaltoAudioProcessor.h"

PrefPropertyColorPicker::PrefPropertyColorPicker (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, float share)
    : PrefPropertyBase (processor, share),
      control (processor, &infoLabel, juce::String())
{
    setLookAndFeel (&processor.lookAndFeel);
    addAndMakeVisible (control);
}

void PrefPropertyColorPicker::layoutControl (juce::Rectangle<int> controlArea)
{
    // An area 100 wide with the default share 0.2 gives a button 20 wide.
    controlArea.setWidth (juce::roundToInt ((float) controlArea.getWidth() * controlShare));
    control.setBounds (controlArea);
}
