#include "gui/sequencer/SeqStepsSlider.h"

SeqStepsSlider::SeqStepsSlider (RimbaltoAudioProcessor& p, InfoLabel* info)
    : TextSlider (p, info, "", 0, 1.0)
{
    // The number field's own help (TextSlider's) stays: a CTRL-click resets the row's length.
    getProperties().set ("controlInfoObject", "SEQUENCER");
    getProperties().set ("controlInfoFunc", "Row Num Steps");
    wheelFactor = 0.158f;
}

double SeqStepsSlider::getValueFromText (const juce::String& text)
{
    const auto digits = text.retainCharacters ("0123456789");
    return digits.isEmpty() ? getValue() : (double) digits.getIntValue();
}
