/*
 * Draws one list row as a tick box followed by a name, and fades the name when the row is not
 * enabled.
 */
#include "gui/editor/AudioDeviceSetupDetails.h"

void paintDeviceListRow (juce::Graphics& g, juce::ListBox& list, const juce::String& name, bool enabled,
                         int width, int height, const juce::Font& font)
{
    const int tickX = list.getRowHeight();
    // A row 20 high gets a 15-pixel tick from x 5 to 20, and the name starts at 25.
    const float tick = (float) height * 0.75f;
    list.getLookAndFeel().drawTickBox (g, list, (float) tickX - tick, ((float) height - tick) * 0.5f, tick, tick,
                                       enabled, true, true, false);

    g.setColour (list.findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.setFont (font);
    g.drawText (name, tickX + 5, 0, width - tickX - 5, height, juce::Justification::centredLeft, false);
}
