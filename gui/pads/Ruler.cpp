/*
 * Turns a visible time range into ticks and labels, and mouse drags into a new range. The range
 * lives in the model: drawing reads it there, gestures write it there, and the change notification
 * causes the repaint. A press records the range and the time under the pointer, and each drag step
 * is computed from these, not from the previous step.
 */
#include "gui/pads/Ruler.h"

#include "core/RimbaltoAudioProcessor.h"

#include <cmath>
#include <cstdio>

Ruler::Ruler (RimbaltoAudioProcessor& p, juce::ValueTree groupTree)
    : processor (p), skinManager (p.skinManager), model (std::move (groupTree))
{
    setLookAndFeel (&p.lookAndFeel);
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    model.addListener (this);
}

Ruler::~Ruler()
{
    model.removeListener (this);
    setLookAndFeel (nullptr);
}

juce::String Ruler::formatTickLabel (double seconds, int significantDigits)
{
    // printf's %g is exactly the general notation wanted: trailing zeros dropped, exponent form
    // only for tiny values or values with more digits than asked for.
    char text[64];
    std::snprintf (text, sizeof (text), "%.*g", juce::jlimit (1, 17, significantDigits), seconds);
    return juce::String (text);
}

Ruler::Ticks Ruler::computeTicks (juce::Range<double> visible)
{
    Ticks ticks;
    if (! tavi::VisibleRangeDataModel::isUsable (visible))
        return ticks;

    const double length = visible.getLength();
    // The smallest power of ten that gives at most about 20 steps. A range of 1.5 s gives log10
    // (0.075) = -1.12, rounded up to -1, so a step of 0.1 s; 3 s gives -0.82, rounded up to 0, so
    // a step of 1 s.
    ticks.exponent = (int) std::ceil (std::log10 (length / 20.0));
    ticks.step = std::pow (10.0, ticks.exponent);
    const int digits = std::abs (ticks.exponent) + 3;

    // Limited by the step, so at most about 20 ticks; the guard only protects against a step
    // that rounding made too small for the span.
    for (auto k = std::ceil (visible.getStart() / ticks.step); ticks.times.size() < 1000; k += 1.0)
    {
        // Multiplying a whole k avoids the error that repeated adding of the step would build up.
        const double t = k * ticks.step;
        if (t >= visible.getEnd())
            break;
        ticks.times.push_back (t);
        ticks.labels.add (formatTickLabel (t, digits));
    }

    return ticks;
}

void Ruler::paint (juce::Graphics& g)
{
    const auto visible = model.getVisibleRange();
    const auto ticks = computeTicks (visible);
    if (ticks.times.empty())
        return;

    const auto& skin = skinManager.getCurrentSkin();
    g.setColour (skin.altText.withAlpha (0.7f));
    auto font = processor.lookAndFeel.getPopupMenuFont();
    g.setFont (font.withHeight (font.getHeight() * 0.95f));

    const double width = getWidth(), length = visible.getLength();
    for (size_t i = 0; i < ticks.times.size(); ++i)
    {
        const double x = (ticks.times[i] - visible.getStart()) * width / length;
        const int left = juce::roundToInt (x) + 3;
        // On a ruler 1000 wide, a tick at 100 has its label between 103 and 150.
        const int right = juce::roundToInt (x + 0.05 * width);
        g.drawText (ticks.labels[(int) i], left, 0, juce::jmax (0, right - left), getHeight(),
                    juce::Justification::centredLeft, false);
        g.drawVerticalLine (juce::roundToInt (x), 2.0f, (float) getHeight());
    }
}

void Ruler::mouseDown (const juce::MouseEvent& e)
{
    rangeAtPress = model.getVisibleRange();
    // The width is a divisor here and in mouseDrag.
    pressUsable = tavi::VisibleRangeDataModel::isUsable (rangeAtPress) && getWidth() > 0;
    if (pressUsable)
        anchorTime = rangeAtPress.getStart() + e.position.x * rangeAtPress.getLength() / getWidth();
}

void Ruler::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressUsable)
        return;

    const double dy = e.position.y - e.mouseDownPosition.y;
    // Every 100 pixels down halve the length: 4 s at the press become 2 s, and 8 s after 100
    // pixels up.
    const double factor = std::pow (2.0, dy / 100.0);
    const double newLength = juce::jmax (rangeAtPress.getLength() / factor, minVisibleLength);
    // Keeps the pressed time under the pointer's present x, so moving sideways scrolls.
    const double start = anchorTime - e.position.x * newLength / getWidth();
    model.setVisibleRange ({ start, start + newLength });
}

void Ruler::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        if (auto* parent = getParentComponent())
            parent->mouseDoubleClick (e.getEventRelativeTo (parent));
        return;
    }

    if (tavi::VisibleRangeDataModel::isUsable (model.getTotalRange()))
        model.setVisibleRange (model.getTotalRange());
}

void Ruler::visibleRangeChanged (juce::Range<double>)
{
    repaint();
}
