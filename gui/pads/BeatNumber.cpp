/*
 * Lets the user set a sample's length in beats by typing or by clicking an arrow. Typed text
 * passes through parseBeats and an arrow click through roundedBeats, and both end in the layer's
 * setStretchRatioForBeats. The layer pointer is set from outside and may be null, so both paths
 * check it first. Mouse movement only updates the hover zone, which paint uses to fill the arrow
 * under the pointer.
 */
#include "gui/pads/BeatNumber.h"

#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"
#include "gui/kit/SkinColours.h"
#include "layers/LayerProcessor.h"

#include <cmath>

BeatNumber::BeatNumber (RimbaltoAudioProcessor& p, InfoLabel& info)
    : NumberEditorBase (p, info)
{
    setTooltip ("Left-click to enter value, move to the left/right side and Left-click on the arrow to round "
                "the value to the whole beats");
    setUpEditing ([this] (const juce::String& typed)
    {
        if (layer == nullptr)
            return;
        if (auto beats = parseBeats (typed))
            layer->setStretchRatioForBeats (*beats, false);
    });
}

std::optional<double> BeatNumber::parseBeats (const juce::String& typed)
{
    const auto text = typed.trim();
    // The character check lets through text such as "e" or "+-", so at least one digit is required
    // too.
    if (text.isEmpty() || ! text.containsOnly ("0123456789.+-eE") || ! text.containsAnyOf ("0123456789"))
        return std::nullopt;
    const double beats = text.getDoubleValue();
    // "1e2" gives 100 beats, while "0" and "-3" pass the character checks and are turned down
    // here.
    if (! std::isfinite (beats) || beats <= 0.0)
        return std::nullopt;
    return beats;
}

double BeatNumber::roundedBeats (double shown, int zone)
{
    const double whole = std::trunc (shown);
    const double fraction = std::abs (shown - whole);

    // A value within 0.01 above a whole beat counts as being on it, so the click moves a full beat
    // on: 4.6 gives 4, but 4.005 gives 3.
    if (zone == 1)
        return fraction < 0.01 ? whole - 1.0 : whole;
    // The same tolerance upwards: 4.6 gives 5, but 4.995 counts as 5 already and gives 6.
    if (zone == 3)
        return fraction > 0.99 ? whole + 2.0 : whole + 1.0;
    return whole;
}

void BeatNumber::resized()
{
    label.setBounds (getLocalBounds());
    // At width 100 the arrows take 20 pixels each and the middle the 60 between them.
    const int w = getWidth(), h = getHeight(), d = juce::roundToInt (0.2 * w);
    leftArrowArea = { 0, 0, d, h };
    rightArrowArea = { w - d, 0, d, h };
    middleArea = { (w - 3 * d) / 2, 0, 3 * d, h };
}

int BeatNumber::zoneAt (juce::Point<int> position) const
{
    if (leftArrowArea.contains (position))  return 1;
    if (middleArea.contains (position))     return 2;
    if (rightArrowArea.contains (position)) return 3;
    return 0;
}

void BeatNumber::mouseMove (const juce::MouseEvent& e)
{
    // Stored even while disabled, so the right arrow is filled if the component is enabled under a
    // resting pointer.
    hoverZone = zoneAt (e.getPosition());
    if (isEnabled())
        infoLabel.showInfo (*getControlInfo());
    repaint();
}

void BeatNumber::mouseExit (const juce::MouseEvent&)
{
    hoverZone = 0;
    repaint();
}

void BeatNumber::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || layer == nullptr || ! e.mods.isLeftButtonDown())
        return;

    const auto position = e.getPosition();
    if (middleArea.contains (position))
    {
        label.showEditor();
        return;
    }

    const int zone = leftArrowArea.contains (position) ? 1 : rightArrowArea.contains (position) ? 3 : 0;
    const double beats = roundedBeats ((double) value.getValue(), zone);
    // Below one beat the layer's ratio limit decides (the shortest stretch it allows).
    layer->setStretchRatioForBeats (beats, true);
}

void BeatNumber::paint (juce::Graphics& g)
{
    if (! isEnabled())
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (getContrastColour (skinManager.getCurrentSkin()));

    auto drawArrow = [&] (bool left, bool filled)
    {
        juce::Path arrow;
        const float tip = left ? 0.0f : w, base = left ? 0.125f * w : w - 0.125f * w;
        arrow.addTriangle (base, 0.0f, tip, 0.5f * h, base, h);
        // Scaling about the tip keeps it on the component's edge: at width 100 the left arrow's
        // base moves from 12.5 to 8.75.
        arrow.applyTransform (juce::AffineTransform::scale (0.7f, 0.7f, tip, 0.5f * h));
        g.strokePath (arrow, juce::PathStrokeType (0.5f));
        if (filled)
            g.fillPath (arrow);
    };
    drawArrow (true, hoverZone == 1);
    drawArrow (false, hoverZone == 3);
}
