/*
 * Sets up a two-thumb slider over the unit range and draws that range as a bar. The base class
 * supplies the slider, and the thumb positions arrive in the draw call already converted to
 * pixels. The thumb values are turned into MIDI numbers only for the info text.
 */
#include "gui/pads/VelocityRangeSlider.h"

#include "gui/kit/ControlType.h"

VelocityRangeSlider::VelocityRangeSlider (RimbaltoAudioProcessor& p, InfoLabel* infoLabel)
    : SliderBase (p, infoLabel, "VelocityMinMax", ControlType::Layer)
{
    setSliderStyle (juce::Slider::TwoValueVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setMinAndMaxValues (0.0, 1.0, juce::dontSendNotification);
    getProperties().set ("noThumbSlider", true);
    getProperties().set ("controlInfoObject", "LAYERS");
    getProperties().set ("controlInfoFunc", "Layer Velocity Range");
}

void VelocityRangeSlider::mouseDown (const juce::MouseEvent& e)
{
    // Marks the whole press as the user's own; the flag gets its earlier value back on every
    // return, including the early one for a right press.
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    if (e.mods.isRightButtonDown())
        return;
    juce::Slider::mouseDown (e);
}

void VelocityRangeSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&)
{
    const auto colour = findColour (juce::Slider::rotarySliderFillColourId);
    g.setColour (colour.withMultipliedAlpha (0.3f));
    g.fillRoundedRectangle ((float) x + 1.0f, (float) y, (float) width - 2.0f, (float) height, 0.02f * (float) width);

    // Pixel y grows downwards, so the maximum thumb is the top edge. Equal thumbs at y 40 would
    // give an empty bar, so top becomes 39 and one pixel stays visible.
    float top = maxSliderPos, bottom = minSliderPos;
    if (bottom - top < 1.0f)
        top = bottom - 1.0f;
    g.setColour (colour);
    g.fillRect ((float) x + 1.0f, top, juce::jmax (0.0f, (float) width - 2.0f), bottom - top);
}

juce::String VelocityRangeSlider::rangeText (double minimum, double maximum)
{
    // Fractions 0.25 and 1.0 give 31.75 and 127, shown as "32 - 127".
    return juce::String (juce::roundToInt (minimum * 127.0)) + " - " + juce::String (juce::roundToInt (maximum * 127.0));
}

ControlInfo& VelocityRangeSlider::getControlInfo()
{
    auto& result = SliderBase::getControlInfo();
    result.value = rangeText (getMinValue(), getMaxValue());
    return result;
}

void VelocityRangeSlider::setFillColour (juce::Colour colour)
{
    setColour (juce::Slider::rotarySliderFillColourId, colour);
    repaint();
}
