/*
 * Sets up four preference rows, binds them to prefTree and stacks them in one column. The two
 * smoothing fields hold seconds and convert only their text, so what is stored stays in seconds.
 * Ranges are set before binding, because binding shows the stored number and a slider limits it to
 * the range it has then.
 */
#include "gui/editor/PreferencesAudioTab.h"
#include "core/RimbaltoAudioProcessor.h"

namespace
{
constexpr float labelShare = 0.6f;

// Seconds in the tree, milliseconds on screen: "0.25" typed means 0.25 ms. A text without a
// number changes nothing.
void showAsMilliseconds (TextSlider& slider, double maximumSeconds)
{
    slider.setRange (0.0, maximumSeconds, 0.0);
    slider.textFromValueFunction = [] (double seconds) { return juce::String (seconds * 1000.0, 2); };
    slider.valueFromTextFunction = [&slider, maximumSeconds] (const juce::String& text)
    {
        // Without a digit, getDoubleValue would give 0 and set the smoothing to zero.
        if (! text.containsAnyOf ("0123456789"))
            return slider.getValue();
        // With a maximum of 0.01, "5 ms" becomes "5" and then 0.005, while "20" gives 0.02 and is
        // cut to 0.01.
        return juce::jlimit (0.0, maximumSeconds, text.retainCharacters ("0123456789.-+eE").getDoubleValue() * 0.001);
    };
    // Renews the shown text, which was made before the new conversion was set.
    slider.updateText();
}
}

PreferencesAudioTab::PreferencesAudioTab (RimbaltoAudioProcessor& p, InfoLabel& info)
    : PreferencesTabBase (p),
      clearPadResetOutput (p, info, labelShare),
      layerStartSmoothing (p, info, labelShare),
      layerEndSmoothing (p, info, labelShare),
      defaultLayerMode (p, { "Single", "Round Robin", "Random", "Random Exc", "All Tight" }, info, labelShare)
{
    layerStartSmoothing.controlShare = 0.5f;
    layerEndSmoothing.controlShare = 0.5f;
    showAsMilliseconds (layerStartSmoothing.control, 0.0005);
    showAsMilliseconds (layerEndSmoothing.control, 0.01);

    bindRow (clearPadResetOutput, prefTree, StateIds::ClearPadResetOutput, "Reset Output on Pad Reset: ");
    bindRow (layerStartSmoothing, prefTree, StateIds::LayerStartSmoothing, "Layer Start Smoothing (ms): ");
    bindRow (layerEndSmoothing, prefTree, StateIds::LayerEndSmoothing, "Layer End Smoothing (ms): ");
    bindRow (defaultLayerMode, prefTree, StateIds::DefaultLayerMode, "Default Layers Play Mode: ");
}

void PreferencesAudioTab::resized()
{
    layoutColumn ({ &clearPadResetOutput, &layerStartSmoothing, &layerEndSmoothing, &defaultLayerMode });
}
