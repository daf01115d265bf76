// The small meter of the editor's pages: one vertical bar per channel on a 0 to -70 dB scale with
// a peak-hold line and a clip lamp (Levels), or one bar hanging from the top for 0 to 10 dB of a
// compressor's gain reduction (GainReduction). It reads a tavi::LevelMeterSource that the audio
// thread fills, through a weak reference and without locks. It runs no timer of its own: the
// owner calls pollRepaint() from its own timer while it is showing, so a meter repaints only
// while its source reports audio (and for the source's fall-off count after it), and then only
// when what it draws has moved. With an opaque background colour it is opaque, so its repaints
// never redraw the panel behind it. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "pads/LevelMeterSource.h"

#include <array>

namespace tavi
{

class LevelMeter : public juce::Component
{
public:
    enum Style { Levels = 0, GainReduction = 1 };

    enum ColourIds
    {
        backgroundColourId = 0x2200001,
        barColourId        = 0x2200002,
        clipColourId       = 0x2200003,
        reductionColourId  = 0x2200004
    };

    LevelMeter();
    ~LevelMeter() override;

    // Set once by the owner, right after construction.
    void setStyle (Style newStyle) noexcept       { style = newStyle; }
    Style getStyle() const noexcept               { return style; }

    // The source to show (null: background only); the previous one is let go.
    void setSource (LevelMeterSource* newSource);
    LevelMeterSource* getSource() const noexcept  { return source.get(); }

    // One repaint step: counts the source's repaint counter down and, while it was positive,
    // repaints if a bar, peak line or lamp moved since the last repaint. Returns whether it
    // repainted.
    bool pollRepaint();

    void paint (juce::Graphics&) override;
    void colourChanged() override;
    void mouseDown (const juce::MouseEvent&) override;

    // Geometry the bars use, in the meter's own coordinates (tests check them against the
    // worked examples): the filled bar of a level, the peak line, the lamp, the reduction bar.
    static juce::Rectangle<float> levelBarArea (juce::Rectangle<float> channel, float level);
    static juce::Rectangle<float> peakLineArea (juce::Rectangle<float> channel, float peakHold);  // empty: none
    static juce::Rectangle<float> clipLampArea (juce::Rectangle<float> meter, int channel, int numChannels);
    static juce::Rectangle<float> reductionBarArea (juce::Rectangle<float> area, float reduction);

protected:
    virtual void paintMeter (juce::Graphics& g, juce::Rectangle<float> area);
    virtual void paintChannel (juce::Graphics& g, juce::Rectangle<float> area, float level, float peakHold);

private:
    // What the bars, lines and lamps look like now, as numbers: equal arrays draw the same.
    using Shown = std::array<float, 3 * LevelMeterSource::maxChannels + 2>;
    Shown currentlyShown() const;

    juce::WeakReference<LevelMeterSource> source;
    Style style = Levels;
    Shown lastShown {};   // as last painted or asked to be painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

} // namespace tavi
