/*
 * Draws a rotary slider in one of two ways: as a flat ring with a value arc, or as an image with
 * the needle and arc the skin asks for on top. The image is resampled into a cache when the drawn
 * size changes or setSkinImages() marks it dirty, so a mere change of value reuses it. A disabled
 * knob shows neither needle nor value arc.
 */
#include "gui/kit/Knob.h"
#include "files/ImageResampler.h"
#include "core/RimbaltoAudioProcessor.h"

Knob::Knob (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const juce::String& name, const char* key, int type,
            bool withImage)
    : SliderBase (p, infoLine, key, type), displayName (name), useImage (withImage)
{
    getProperties().set ("controlInfoObject", "PAD");
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTooltip ("Double-click or CTRL + Left-click to reset, hold SHIFT to fine tune, hold ALT to ignore snapping "
                "(Pitch, Ratio, ...), Right-click to view menu");
    sourceImage = skinManager.getCurrentSkin().knobMainImage;
}

void Knob::setSkinImages (const juce::Image& image)
{
    // A knob drawn without an image has nothing to replace, so it is not repainted either.
    if (! useImage)
        return;

    sourceImage = image.isValid() ? image : skinManager.getCurrentSkin().knobMainImage;
    // drawSlider() otherwise compares just the width, and would keep the old picture at an
    // unchanged size.
    imageDirty = true;
    repaint();
}

void Knob::drawValueArc (juce::Graphics& g, float cx, float cy, float arcRadius, float thickness,
                         float sliderPos, float startAngle, float endAngle)
{
    // A bidirectional arc starts at angle 0, which JUCE puts at the top. With a range of 5
    // radians, position 0.75 gives an arc from 0 to 1.25 and position 0.25 one from 0 to -1.25.
    // Its end meets the needle as long as the middle of the range points straight up.
    const bool bidirectional = static_cast<bool> (getProperties().getWithDefault ("bidirectSlider", false));
    const float from = bidirectional ? 0.0f : startAngle;
    const float to = bidirectional ? (sliderPos - 0.5f) * (endAngle - startAngle)
                                   : startAngle + sliderPos * (endAngle - startAngle);
    // Nothing to draw for a bidirectional knob at exactly 0.5, or a plain one at its start.
    if (from == to)
        return;

    juce::Path arc;
    arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, from, to, true);
    g.setColour (findColour (juce::Slider::rotarySliderFillColourId));
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void Knob::drawSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const float size = (float) juce::jmin (width, height);
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    const float radius = size / 2.0f;
    if (size <= 0.0f)
        return;

    if (! useImage)
    {
        // A stroke is centred on its path, so the path lies half a thickness inside the outer
        // edge: a radius of 50 gives an edge at 47.5, a thickness of 13.3 and a path at 40.85.
        const float outer = 0.95f * radius;
        const float thickness = 0.28f * outer;
        const float arcRadius = outer - thickness / 2.0f;

        juce::Path track;
        track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
        g.setColour (skinManager.getCurrentSkin().mainText.withAlpha (0.08f));
        g.strokePath (track, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

        if (isEnabled())
            drawValueArc (g, cx, cy, arcRadius, thickness, sliderPos, rotaryStartAngle, rotaryEndAngle);
        return;
    }

    const int side = (int) size;
    if (! scaledImage.isValid() || scaledImage.getWidth() != side || imageDirty)
    {
        scaledImage = sourceImage.isValid() ? ImageResampler (sourceImage, side, side) : juce::Image();
        imageDirty = false;
    }

    if (scaledImage.isValid())
        g.drawImageAt (scaledImage, juce::roundToInt (cx - radius), juce::roundToInt (cy - radius));

    if (! isEnabled())
        return;

    const auto& skin = skinManager.getCurrentSkin();
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (skin.knobNeedle)
    {
        juce::Path needle;
        // Built pointing straight up from the origin, between 0.24 and 0.48 of the radius. It is
        // rotated first and moved to the centre afterwards; the other way round it would swing
        // about the drawing origin.
        needle.addRectangle (-0.01f * size, -0.48f * radius, 0.02f * size, 0.24f * radius);
        needle.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
        g.setColour (findColour (juce::Slider::thumbColourId));
        g.strokePath (needle, juce::PathStrokeType (0.02f * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (skin.knobArc)
    {
        const float outer = 0.95f * radius;
        const float thickness = 0.2f * outer;
        drawValueArc (g, cx, cy, outer - thickness / 2.0f, thickness, sliderPos, rotaryStartAngle, rotaryEndAngle);
    }
}

bool Knob::hitTest (int x, int y)
{
    const float diameter = (float) juce::jmin (getWidth(), getHeight());
    const auto centre = getLocalBounds().toFloat().getCentre();
    // A circle takes the mouse instead of the whole rectangle, with one pixel to spare at the rim:
    // a 40 by 60 knob reacts within 21 pixels of its centre.
    return centre.getDistanceFrom ({ (float) x, (float) y }) <= diameter / 2.0f + 1.0f;
}
