/*
 * Lays out sixteen layer columns and a vertical title, and polls the level meters from a timer.
 * The columns start hidden; the page binding shows those that have a layer and gives their meters
 * a source.
 */
#include "gui/pads/LayerMixerComp.h"
#include "gui/kit/FrameInterval.h"

#include "core/RimbaltoAudioProcessor.h"
#include "gui/pads/VelocityRangeEditorComp.h"

LayerMixerComp::LayerMixerComp (RimbaltoAudioProcessor& p, InfoLabel& infoLabel) : processor (p)
{
    setOpaque (true);
    setLookAndFeel (&p.lookAndFeel);
    title.getProperties().set ("fontSizeMod", 1.2);
    title.setJustificationType (juce::Justification::centred);
    title.setText ("MIXER", juce::dontSendNotification);
    addAndMakeVisible (title);
    for (int i = 0; i < 16; ++i)
    {
        slots.push_back (std::make_unique<LayerMixerSlotComp> (p, infoLabel, i));
        addChildComponent (*slots.back());
    }
    startTimer (guiFrameIntervalMs);
}

LayerMixerComp::~LayerMixerComp()
{
    // The timer stops first, so no tick can reach the slots while they are being destroyed.
    stopTimer();
    setLookAndFeel (nullptr);
}

int LayerMixerComp::pollMeters()
{
    int repainted = 0;
    // A meter without a source is skipped and not counted.
    for (auto& slot : slots)
        if (slot->meter.getSource() != nullptr && slot->meter.pollRepaint())
            ++repainted;
    return repainted;
}

void LayerMixerComp::timerCallback()
{
    if (isShowing())
        pollMeters();
}

void LayerMixerComp::paint (juce::Graphics& g)
{
    g.fillAll (processor.skinManager.getCurrentSkin().lcdBackground);
}

void LayerMixerComp::resized()
{
    const auto r = [] (float v) { return juce::roundToInt (v); };
    const float h = (float) getHeight();
    std::vector<juce::Component*> columns;
    for (auto& slot : slots)
        columns.push_back (slot.get());
    auto row = VelocityRangeEditorComp::layerColumns (columns);
    const int margin = r (0.02f * h);
    row.performLayout (juce::Rectangle<int> (0, margin, getWidth(), juce::jmax (0, getHeight() - 2 * margin)));

    // The row's first item supplies the title's space, so its bounds are valid only after
    // performLayout.
    auto column = row.items.getFirst().currentBounds.toNearestInt().reduced (r (0.01f * h));
    column.removeFromTop (juce::jmin (column.getHeight(), r (0.18f * h)));
    const auto centre = column.getCentre().toFloat();
    // The label gets the column's height as its width, then turns a quarter about the shared
    // centre: for a 30 by 200 column it is 200 by 30 and covers the column exactly once turned.
    title.setBounds (juce::Rectangle<int> (column.getHeight(), column.getWidth()).withCentre (column.getCentre()));
    title.setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
}
