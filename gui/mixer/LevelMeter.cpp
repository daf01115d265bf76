/*
 * Draws a level or gain-reduction meter from a source it holds weakly. The owner's timer drives
 * pollRepaint(), which boils the source's state down to an array through currentlyShown() and asks
 * for a repaint only when that array differs from lastShown. paint() then fills the background and
 * hands over to paintMeter() and paintChannel(), whose rectangles come from the static geometry
 * functions. setSource(), paint() and mouseDown() refresh lastShown too, so the next poll compares
 * against what was last drawn or requested.
 */
#include "gui/mixer/LevelMeter.h"

namespace tavi
{

namespace
{
    constexpr float floorDb = -70.0f;
    constexpr float maxReductionDb = -10.0f;
}

LevelMeter::LevelMeter()
{
    setOpaque (false);
    setColour (backgroundColourId, juce::Colours::black);
    setColour (barColourId, juce::Colours::limegreen);
    setColour (clipColourId, juce::Colours::red);
    setColour (reductionColourId, juce::Colours::red);
    colourChanged();
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::setSource (LevelMeterSource* newSource)
{
    source = newSource;
    lastShown = currentlyShown();
    repaint();
}

void LevelMeter::colourChanged()
{
    // An opaque component must cover all its pixels itself. paint() fills the whole bounds with
    // this colour, so the flag can follow the colour's alpha.
    setOpaque (findColour (backgroundColourId).isOpaque());
}

LevelMeter::Shown LevelMeter::currentlyShown() const
{
    // The values the bars are drawn from, with everything below what the scale shows taken as
    // nothing, so a meter fallen silent reads the same from tick to tick. No logarithms: this
    // runs for every meter on every tick.
    static const float lowestLevel = juce::Decibels::decibelsToGain (floorDb);
    // One dB above the floor, because peakLineArea() draws no line at or below -69 dB. The two
    // thresholds must change together.
    static const float lowestPeak = juce::Decibels::decibelsToGain (floorDb + 1.0f);
    static const float deepestReduction = juce::Decibels::decibelsToGain (maxReductionDb);

    Shown shown {};
    auto* s = source.get();
    if (s == nullptr)
        return shown;

    const int n = juce::jlimit (0, LevelMeterSource::maxChannels, s->getNumChannels());
    // Slot 0 holds the channel count, so a changed count forces a repaint even in silence. Slot 1
    // is the reduction, and channel i uses the three slots from 2 + 3 * i: channel 1 has 5, 6 and
    // 7.
    shown[0] = (float) n;
    if (style == GainReduction)
    {
        // Reduction beyond 10 dB draws the same full bar, so it is clamped here and further
        // movement down there causes no repaint.
        shown[1] = n > 0 ? juce::jmax (deepestReduction, s->getChannel (0).getReduction()) : 0.0f;
        return shown;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto& record = s->getChannel (i);
        const float level = record.getLevel(), peak = record.getPeakHold();
        shown[(size_t) (2 + 3 * i)] = level > lowestLevel ? level : 0.0f;
        shown[(size_t) (3 + 3 * i)] = peak > lowestPeak ? peak : 0.0f;
        shown[(size_t) (4 + 3 * i)] = record.getClip() ? 1.0f : 0.0f;
    }
    return shown;
}

bool LevelMeter::pollRepaint()
{
    auto* s = source.get();
    // The null test comes first, and the tick is taken before any comparison, so the source's
    // countdown advances even when the frame is then skipped.
    if (s == nullptr || ! s->takeRepaintTick())
        return false;

    // A source keeps asking for a while after its last sound (and after being prepared, even
    // with no widget looking): frames that would draw the same pixels are skipped.
    const auto shown = currentlyShown();
    if (shown == lastShown)
        return false;
    lastShown = shown;
    repaint();
    return true;
}

void LevelMeter::paint (juce::Graphics& g)
{
    // Repaints also come from outside the poll, such as a resize. Recording the values here keeps
    // the next poll from repeating a frame just drawn.
    lastShown = currentlyShown();
    const auto area = getLocalBounds().toFloat();
    g.setColour (findColour (backgroundColourId));
    g.fillRect (area);
    // A disabled meter shows its background only.
    if (isEnabled())
        paintMeter (g, area);
}

void LevelMeter::paintMeter (juce::Graphics& g, juce::Rectangle<float> area)
{
    auto* s = source.get();
    if (s == nullptr)
        return;

    const int n = s->getNumChannels();
    if (style == GainReduction)
    {
        // A source never prepared has no record yet: nothing has been reduced, so nothing shows.
        if (n > 0)
            paintChannel (g, area, s->getChannel (0).getReduction(), 0.0f);
        return;
    }
    if (n <= 0)
        return;

    const float w = area.getWidth() / (float) n;
    for (int i = 0; i < n; ++i)
    {
        const auto& record = s->getChannel (i);
        paintChannel (g, { area.getX() + (float) i * w, area.getY(), juce::jmax (w, 0.0f), area.getHeight() },
                      record.getLevel(), record.getPeakHold());
        // The lamp is worked out from the whole meter and drawn after the channel's bar, so it
        // lies over the bar's top end.
        const auto lamp = clipLampArea (area, i, n);
        if (! lamp.isEmpty() && record.getClip())
        {
            g.setColour (findColour (clipColourId));
            g.fillRect (lamp);
        }
    }
}

void LevelMeter::paintChannel (juce::Graphics& g, juce::Rectangle<float> area, float level, float peakHold)
{
    if (style == GainReduction)
    {
        g.setColour (findColour (reductionColourId));
        g.fillRect (reductionBarArea (area, level));
        return;
    }
    g.setColour (findColour (barColourId));
    g.fillRect (levelBarArea (area, level));
    const auto peak = peakLineArea (area, peakHold);
    if (! peak.isEmpty())
        g.fillRect (peak);
}

// Leaves a one-pixel margin and measures down from the top, 0 dB at the top and -70 dB at the
// bottom. In an area 102 high at y 0, a level of 0.1 is -20 dB, so the bar starts at 1 + 20 * 100
// / 70 = 29.6 and is 71.4 high. Zero is taken as the floor, which gives height 0.
juce::Rectangle<float> LevelMeter::levelBarArea (juce::Rectangle<float> area, float level)
{
    const float db = level > 0.0f ? juce::jmax (floorDb, juce::Decibels::gainToDecibels (level, -1000.0f)) : floorDb;
    const float x = area.getX() + 1.0f, y = area.getY() + 1.0f;
    const float w = area.getWidth() - 2.0f, h = area.getHeight() - 2.0f;
    const float top = y + db * h / floorDb;
    return { x, top, juce::jmax (w, 0.0f), juce::jmax (y + h - top, 0.0f) };
}

juce::Rectangle<float> LevelMeter::peakLineArea (juce::Rectangle<float> area, float peakHold)
{
    const float db = peakHold > 0.0f ? juce::Decibels::gainToDecibels (peakHold, -1000.0f) : floorDb;
    if (! (db > floorDb + 1.0f))
        return {};
    const float x = area.getX() + 1.0f, y = area.getY() + 1.0f;
    const float w = area.getWidth() - 2.0f, h = area.getHeight() - 2.0f;
    // Rounded to a whole pixel so the two-pixel line stays sharp; peaks above 0 dB stay at the
    // top. A peak of 0.5 (-6 dB) in an area 102 high at y 0 gives 9.6, drawn at 10.
    return { x, (float) juce::roundToInt (y + juce::jmax (0.0f, db * h / floorDb)), juce::jmax (w, 0.0f), 2.0f };
}

juce::Rectangle<float> LevelMeter::clipLampArea (juce::Rectangle<float> meter, int channel, int numChannels)
{
    if (numChannels <= 0)
        return {};
    const float w = meter.getWidth() / (float) numChannels;
    const float cw = juce::jmax (w, 0.0f);
    if (0.9f * cw <= 0.0f || 0.45f * cw <= 0.0f)
        return {};
    // A meter 40 wide with two channels has columns of 20, so channel 1's lamp starts at x 21 and
    // measures 18 by 9. Both sizes follow the column's width, not the meter's height.
    return { meter.getX() + (float) channel * w + 0.05f * cw, meter.getY() + 0.05f * cw, 0.9f * cw, 0.45f * cw };
}

juce::Rectangle<float> LevelMeter::reductionBarArea (juce::Rectangle<float> area, float reduction)
{
    const float db = reduction > 0.0f ? juce::jmax (maxReductionDb, juce::Decibels::gainToDecibels (reduction, -1000.0f))
                                      : maxReductionDb;
    // Edges are rounded inwards to whole pixels, leaving a margin of at least one. In an area 102
    // high at y 0, a gain of 0.5 (-6 dB) hangs about 60 of the 100 available pixels down.
    const float x0 = std::ceil (area.getX()) + 1.0f, y0 = std::ceil (area.getY()) + 1.0f;
    const float w0 = std::floor (area.getRight()) - std::ceil (area.getX() + 2.0f);
    const float h0 = std::floor (area.getBottom()) - (std::ceil (area.getY()) + 2.0f);
    return { x0, y0, juce::jmax (w0, 0.0f), juce::jmax (h0 * db / maxReductionDb, 0.0f) };
}

void LevelMeter::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    // One click clears the clip flag of every channel, whichever column was hit.
    if (auto* s = source.get())
        for (int i = 0; i < s->getNumChannels(); ++i)
            s->getChannel (i).clearClip();
    lastShown = currentlyShown();
    repaint();
}

} // namespace tavi
