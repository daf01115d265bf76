/*
 * Filters presses, drags and wheel moves before the slider base acts on them, and turns typed text
 * into a value. While a press or a wheel move is handled, inUserEvent is true; the scoped setter
 * restores it on every return.
 */
#include "gui/kit/TextSlider.h"

TextSlider::TextSlider (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const char* key, int type, double sensitivity)
    : SliderBase (p, infoLine, key, type)
{
    dragMode = textSliderDrag;
    setSliderStyle (juce::Slider::LinearBarVertical);
    setTextBoxStyle (juce::Slider::TextBoxBelow, true, 80, 20);
    setVelocityBasedMode (true);
    // The false keeps the modifier key from swapping the slider out of velocity mode.
    setVelocityModeParameters (sensitivity, 1, 0.05, false, juce::ModifierKeys::shiftModifier);
    setTooltip ("Drag up/down to change value, Left-click to enter value, CTRL + Left-click to reset");
}

void TextSlider::mouseDown (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    if (! e.mods.isLeftButtonDown())
        return;

    // A plain click edits the text; CTRL-click resets instead.
    setTextBoxIsEditable (! e.mods.isCtrlDown());
    juce::Slider::mouseDown (e);
}

void TextSlider::mouseDrag (const juce::MouseEvent& e)
{
    // mouseDown drops presses without the left button, so the slider has no drag under way for
    // them.
    if (e.mods.isLeftButtonDown())
        SliderBase::mouseDrag (e);
}

void TextSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    auto scaled = wheel;
    // SHIFT cuts the step to a tenth: a deltaY of 0.5 becomes 0.05 times wheelFactor.
    const float factor = wheelFactor * (e.mods.isShiftDown() ? 0.1f : 1.0f);
    scaled.deltaX *= factor;
    scaled.deltaY *= factor;
    juce::Slider::mouseWheelMove (e, scaled);
}

double TextSlider::getValueFromText (const juce::String& typed)
{
    auto text = typed.trim();
    const auto suffix = getTextValueSuffix();
    // The suffix goes first, so valueFromTextFunction gets the bare value.
    if (suffix.isNotEmpty() && text.endsWith (suffix))
        text = text.dropLastCharacters (suffix.length()).trim();

    double value = 0.0;
    if (valueFromTextFunction != nullptr)
    {
        value = valueFromTextFunction (text);
    }
    else
    {
        auto number = text;
        while (number.startsWithChar ('+'))
            number = number.substring (1).trim();
        // Units and words fall away here: "-6 dB" is read as -6.
        value = number.retainCharacters ("0123456789.,-").getDoubleValue();
    }

    return typedTextReads (text, value) ? value : getValue();
}

void TextSlider::setFillColour (juce::Colour colour)
{
    setColour (juce::Slider::textBoxTextColourId, colour);
}
