// The layer page's length of the active layer's sample in beats: typing a number stretches the
// sample to that many beats at the host tempo; the arrows at its sides round to the whole beat
// below or above. Enabled by its page only while the layer is stretched.
// Message thread only; no timers.
#pragma once

#include <optional>
#include "gui/pads/NumberEditorBase.h"

class LayerProcessor;

class BeatNumber final : public NumberEditorBase
{
public:
    BeatNumber (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // 1 left arrow, 2 middle, 3 right arrow, 0 elsewhere.
    int zoneAt (juce::Point<int> position) const;
    // The whole beat count an arrow click asks for: zone 1 the beat below, 3 the beat above.
    static double roundedBeats (double shownValue, int zone);
    // A typed text as beats; text that is no number changes nothing (nullopt).
    static std::optional<double> parseBeats (const juce::String& typed);

    void setLayer (LayerProcessor* newLayer) noexcept   { layer = newLayer; }
    int getHoverZone() const noexcept                  { return hoverZone; }

private:
    LayerProcessor* layer = nullptr;
    juce::Rectangle<int> leftArrowArea, middleArea, rightArrowArea;
    int hoverZone = 0;
};
