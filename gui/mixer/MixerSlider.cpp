/*
 * Sets up a fader without a text box and paints it in layers: track, zero mark, value path, then
 * the three-part thumb. Later layers cover earlier ones, so the order of the drawing steps
 * matters. The same code serves both directions by swapping the axes, and a disabled fader loses
 * its value path and the thumb's coloured middle.
 */
#include "gui/mixer/MixerSlider.h"
#include "core/RimbaltoAudioProcessor.h"

MixerSlider::MixerSlider (RimbaltoAudioProcessor& p, InfoLabel* info, const juce::String& name,
                          const char* key, int type)
    : SliderBase (p, info, key, type), displayName (name)
{
    // Dragging keeps the distance between the pointer and the thumb, so grabbing the thumb off its
    // centre does not make the value jump.
    dragMode = keepGrabOffset;
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setTooltip ("Double-click or CTRL + Left-click to reset, hold SHIFT to fine tune, Right - click to view menu");
    getProperties().set (StateIds::mixerSlider, true);
}

void MixerSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const bool vertical = ! slider.isHorizontal();
    const bool light = skinManager.getCurrentSkin().lightTheme;
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto track = slider.findColour (juce::Slider::backgroundColourId);
    const auto thumb = slider.findColour (juce::Slider::thumbColourId);
    // The shorter side of the whole slider, not of the track area passed in. The thumb's measures
    // are all fractions of it, so the thumb keeps its proportions at any fader length.
    const float E = (float) juce::jmin (slider.getWidth(), slider.getHeight());

    // The start is the low end of the range: the bottom when vertical, the left when horizontal.
    const juce::Point<float> start = vertical ? juce::Point<float> ((float) x + (float) width * 0.5f, (float) (y + height))
                                              : juce::Point<float> ((float) x, (float) y + (float) height * 0.5f);
    const juce::Point<float> end = vertical ? juce::Point<float> ((float) x + (float) width * 0.5f, (float) y)
                                            : juce::Point<float> ((float) (x + width), (float) y + (float) height * 0.5f);
    // A straight stroke with butt ends is a rectangle: filling it costs a fraction of stroking.
    const float cross = (vertical ? (float) width : (float) height) * 0.5f;
    // Takes the two ends in either order and returns a band half as wide as the track area,
    // centred on it. With a width of 20 it reaches 5 pixels to each side of the middle.
    auto trackBand = [&] (juce::Point<float> from, juce::Point<float> to)
    {
        return vertical ? juce::Rectangle<float> (from.x - cross * 0.5f, juce::jmin (from.y, to.y), cross, std::abs (to.y - from.y))
                        : juce::Rectangle<float> (juce::jmin (from.x, to.x), from.y - cross * 0.5f, std::abs (to.x - from.x), cross);
    };
    g.setColour (track);
    g.fillRect (trackBand (start, end));

    // Cut to a whole pixel so the mark does not shift by fractions. The mark spans 80% of the
    // track area's width and the band only 50%, so its ends stay visible when the value path runs
    // over it.
    const auto zero = (float) (int) slider.getPositionOfValue (0.0);
    g.setColour (thumb.darker (0.4f));
    if (vertical)
        g.drawLine ((float) x + 0.1f * (float) width, zero, (float) x + 0.9f * (float) width, zero);
    else
        g.drawLine (zero, (float) y + 0.1f * (float) height, zero, (float) y + 0.9f * (float) height);

    if (slider.isEnabled())
    {
        g.setColour (fill);
        g.fillRect (trackBand (start, vertical ? juce::Point<float> (start.x, sliderPos) : juce::Point<float> (sliderPos, start.y)));
    }

    static const juce::Identifier thumbOffsetId { "sliderThumbOffset" };
    // Stored on the slider at each paint, so it follows a resize. With E at 30 it is 18, a little
    // more than the thumb's half length of 15.
    slider.getProperties().set (thumbOffsetId, juce::roundToInt (0.6f * E));

    juce::Rectangle<float> band, blockA, blockB;
    if (vertical)
    {
        const float cx = start.x;
        // The three parts join without gaps and together are E long, centred on sliderPos. With E
        // at 30 and the position at 100, the upper block covers 85 to 97, the band 97 to 103 and
        // the lower block 103 to 115, all 22.5 wide.
        band = { cx - 0.375f * E, sliderPos - 0.1f * E, 0.75f * E, 0.2f * E };
        blockA = { cx - 0.375f * E, sliderPos + 0.1f * E, 0.75f * E, 0.4f * E };
        blockB = { cx - 0.375f * E, sliderPos - 0.5f * E, 0.75f * E, 0.4f * E };
    }
    else
    {
        const float cy = start.y;
        band = { sliderPos - 0.1f * E, cy - 0.375f * E, 0.2f * E, 0.75f * E };
        blockA = { sliderPos - 0.5f * E, cy - 0.375f * E, 0.4f * E, 0.75f * E };
        blockB = { sliderPos + 0.1f * E, cy - 0.375f * E, 0.4f * E, 0.75f * E };
    }
    // When disabled the middle stays unpainted, so the track shows through between the blocks.
    if (slider.isEnabled())
    {
        g.setColour (fill);
        g.fillRect (band);
    }
    for (auto block : { blockA, blockB })
    {
        // Light themes darken the outline colour and dark themes brighten it. The body is shifted
        // further than the rim, which keeps the edge distinguishable.
        g.setColour (light ? outline.darker (0.5f) : outline.brighter (1.0f));
        g.fillRoundedRectangle (block, 1.0f);
        g.setColour (light ? outline.darker (0.1f) : outline.brighter (0.2f));
        g.drawRoundedRectangle (block, 1.0f, 1.0f);
    }
}
