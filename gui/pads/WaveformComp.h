// The base of every zoomable waveform picture: it follows its group's visible range (repainting
// when it changes) and offers two drawing helpers, the level cache of one sample drawn over the
// visible range and one centred line of text. Subclasses paint. It takes no clicks, so presses
// reach the editor behind it, and is buffered to an image. Message thread only; no timers.
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include "gui/pads/VisibleRangeDataModel.h"

class RimbaltoAudioProcessor;
class SkinManager;

class WaveformComp : public juce::Component,
                     public tavi::VisibleRangeDataModel::Listener
{
public:
    WaveformComp (RimbaltoAudioProcessor& processor, juce::ValueTree groupTree);
    ~WaveformComp() override;

    void visibleRangeChanged (juce::Range<double>) override;

    // The level cache over the visible range. channelsMode: 0 stereo (channels stacked), 1 mono
    // sum (both channels over the whole area), 2 left, 3 right. Nothing with an unusable range.
    void drawWaveform (juce::Graphics& g, juce::Rectangle<int> bounds, juce::AudioThumbnailBase& waveform,
                       juce::Colour colour, int channelsMode);
    // One line in "altText", centred both ways, shortened with an ellipsis.
    void drawCentredText (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text, float fontHeight);

    tavi::VisibleRangeDataModel& getModel() noexcept   { return model; }

protected:
    RimbaltoAudioProcessor& processor;
    SkinManager& skinManager;
    tavi::VisibleRangeDataModel model;
};
