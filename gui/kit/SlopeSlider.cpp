/*
 * Draws its value as a curve that is worked out anew at each paint, one point per pixel column.
 * The constructor fixes the range and the drag behaviour; after that JUCE's slider code changes
 * the value, and the two mouse handlers only mark the event as the user's and let the left button
 * through.
 */
#include "gui/kit/SlopeSlider.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "core/VelocityLookupTable.h"

SlopeSlider::SlopeSlider (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const char* key, int type,
                          VelocityLookupTable* curveToDraw, double sensitivity)
    : SliderBase (p, infoLine, key, type), curve (curveToDraw)
{
    dragMode = slopeSliderDrag;
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setVelocityBasedMode (true);
    // The threshold is 1 pixel and the offset 0.05; the false stops a modifier key from switching
    // velocity mode off in mid-drag.
    setVelocityModeParameters (sensitivity, 1, 0.05, false, juce::ModifierKeys::shiftModifier);
    setRange (-1.0, 1.0, 0.001);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    // Like every control with a reset value, it says how to reach it.
    setTooltip ("Double-click or " + StateIds::ctrlKeyName + " + Left-click to reset, hold SHIFT to fine tune");
}

void SlopeSlider::drawSlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float, juce::Slider&)
{
    const auto& skin = skinManager.getCurrentSkin();
    const juce::Rectangle<int> area (x, y, width, height);
    g.setColour (skin.extremeText.withAlpha (0.1f));
    g.fillRect (area);

    if (isEnabled() && curve != nullptr)
    {
        // The step 1 / w below needs a width above zero.
        if (width <= 0 || height <= 0)
            return;

        const float w = (float) width, h = (float) height;
        const auto setting = (float) getValue();
        juce::Path path;
        path.startNewSubPath ((float) x, (float) y + h);
        float v = 0.0f;
        // Runs up to i == width, so a field 200 wide gets 201 points with v moving by 0.005 from 0
        // to 1; the jmin catches rounding that would pass 1.
        for (int i = 0; i <= width; ++i)
        {
            const float c = VelocityLookupTable::getCurveValueFor (setting, v);
            path.lineTo ((float) (x + i), (float) y + h - c * h);
            v = juce::jmin (1.0f, v + 1.0f / w);
        }

        g.setColour (findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        return;
    }

    g.setColour (skin.mainText.withAlpha (0.5f));
    g.setFont (getLookAndFeel().getPopupMenuFont());
    g.drawFittedText ("Using Global Velocity Curve", area.reduced (juce::roundToInt (0.1f * (float) width), 0),
                      juce::Justification::centred, 2, 1.0f);
}

void SlopeSlider::mouseDown (const juce::MouseEvent& e)
{
    // The call below goes straight to juce::Slider, past SliderBase::mouseDown, so a right click
    // opens no menu and starts no drag.
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    if (e.mods.isLeftButtonDown())
        juce::Slider::mouseDown (e);
}

void SlopeSlider::mouseDrag (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<bool> userEvent (inUserEvent, true);
    if (! e.mods.isLeftButtonDown())
        return;

    juce::Slider::mouseDrag (e);
    if (isEnabled())
        showInfo();
}
