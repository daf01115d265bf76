/*
 * Links a component to a shared visible range and draws thumbnail channels over it. A range change
 * only requests a repaint; the drawing helper reads the range from the model when it runs. Faint
 * centre lines go down first, so the waveform covers them and silence still shows a line.
 */
#include "gui/pads/WaveformComp.h"

#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/SkinColours.h"

WaveformComp::WaveformComp (RimbaltoAudioProcessor& p, juce::ValueTree groupTree)
    : processor (p), skinManager (p.skinManager), model (std::move (groupTree))
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    setLookAndFeel (&p.lookAndFeel);
    model.addListener (this);
}

WaveformComp::~WaveformComp()
{
    // The model member outlives this body, so it is still there to unregister from; the
    // look-and-feel must be detached before the component goes.
    model.removeListener (this);
    setLookAndFeel (nullptr);
}

void WaveformComp::visibleRangeChanged (juce::Range<double>)
{
    repaint();
}

void WaveformComp::drawWaveform (juce::Graphics& g, juce::Rectangle<int> bounds, juce::AudioThumbnailBase& waveform,
                                 juce::Colour colour, int channelsMode)
{
    const auto visible = model.getVisibleRange();
    if (! tavi::VisibleRangeDataModel::isUsable (visible))
        return;

    // Five percent is trimmed at top and bottom, rounded down: height 100 leaves 90, while height
    // 10 has no margin.
    const int margin = (int) (0.05 * bounds.getHeight());
    auto area = bounds.withTrimmedTop (margin).withTrimmedBottom (margin);
    area.setHeight (juce::jmax (0, area.getHeight()));

    auto centreLine = [&] (int y) { g.fillRect (area.getX(), y, area.getWidth(), 1); };
    g.setColour (getContrastColour (skinManager.getCurrentSkin()).withAlpha (0.1f));

    const double start = visible.getStart(), end = visible.getEnd();

    if (channelsMode >= 1 && channelsMode <= 3)
    {
        centreLine (area.getY() + (area.getHeight() - 1) / 2);
        g.setColour (colour);
        const int channels = waveform.getNumChannels();
        auto drawOne = [&] (int channel)
        {
            // A one-channel sample in mode 3 shows just the centre line, and in mode 1 just its
            // channel 0.
            if (channel < channels)
                waveform.drawChannel (g, area, start, end, channel, 1.0f);
        };

        // Mode 1 overlays the channels rather than adding their levels; channel 0 is drawn last
        // and lies on top.
        if (channelsMode == 1)      { drawOne (1); drawOne (0); }
        else if (channelsMode == 2) { drawOne (0); }
        else                        { drawOne (1); }
        return;
    }

    if (waveform.getNumChannels() >= 2)
    {
        // The lower half takes the odd pixel: height 91 splits into 45 and 46, with lines at
        // offsets 22 and 67.
        const int upper = area.getHeight() / 2;
        centreLine (area.getY() + (upper - 1) / 2);
        centreLine (area.getY() + upper + (area.getHeight() - upper - 1) / 2);
    }
    else
    {
        centreLine (area.getY() + (area.getHeight() - 1) / 2);
    }

    g.setColour (colour);
    waveform.drawChannels (g, area, start, end, 1.0f);
}

void WaveformComp::drawCentredText (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text, float fontHeight)
{
    g.setColour (skinManager.getCurrentSkin().altText);
    // The floor of 1 keeps the font height positive when a caller derives it from collapsed
    // bounds.
    g.setFont (processor.lookAndFeel.getPopupMenuFont().withHeight (juce::jmax (1.0f, fontHeight)));
    g.drawText (text, bounds, juce::Justification::centred, true);
}
