/*
 * Ties one fader and one meter to a layer and spreads the user's fader moves over the layer
 * selection. Binding creates the fader's attachment, which moves the fader, so the shared updating
 * flag marks such changes as not the user's. A user edit goes from the fader to onUserVolumeEdit,
 * which reads the layer's parameter and writes it to the other layers.
 */
#include "gui/pads/LayerMixerSlotComp.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"

LayerMixerSlotComp::LayerMixerSlotComp (RimbaltoAudioProcessor& p, InfoLabel& info, int slotIndex)
    : fader (p, &info, "Volume", "Volume", ControlType::LayerSlot),
      processor (p), infoLabel (info), appState (p.getAppState()), index (slotIndex)
{
    setLookAndFeel (&p.lookAndFeel);
    fader.getProperties().set ("controlInfoObject", "LAYER");
    fader.getProperties().set ("controlInfoFunc", "Volume");
    fader.getProperties().set ("sliderIndex", slotIndex);
    fader.onUserEdit = [this] { onUserVolumeEdit(); };
    // The info text follows the fader only while the mouse holds it, so automation and binding
    // leave the label alone.
    fader.onValueChange = [this] { if (! updating && fader.isMouseButtonDown()) infoLabel.showInfo (fader.getControlInfo()); };
    addAndMakeVisible (fader);
    addAndMakeVisible (meter);
}

LayerMixerSlotComp::~LayerMixerSlotComp()
{
    setLookAndFeel (nullptr);
}

void LayerMixerSlotComp::attachToLayer (LayerProcessor* layer)
{
    // Without a layer the old binding is left untouched; the page binding hides the slot instead.
    if (layer == nullptr)
        return;
    const juce::ScopedValueSetter<bool> guard (updating, true);
    // The attachment lives in the data manager's list, which the page binding clears before it
    // binds again, so the slot must not rely on it staying alive.
    processor.dataManager.sliderAttachments.push_back (std::make_unique<OwnedSliderAttachment> (layer->getParameters(), "Volume", fader));
    fader.setDoubleClickReturnValue (true, 0.0);
    meter.setSource (&layer->getMeterSource());
    meter.repaint();
}

void LayerMixerSlotComp::onUserVolumeEdit()
{
    const int padIndex = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    auto* pad = processor.padsManager.getPad (padIndex);
    if (pad != nullptr && ! updating && ! pad->selectedLayers.isZero())
    {
        const int active = pad->activeLayer.load();
        auto* layer = pad->getLayer (index);
        // Moving a layer outside the selection changes that layer alone, unless it is the active
        // one.
        if (layer != nullptr && (index == active || pad->selectedLayers[index]))
        {
            const juce::ScopedValueSetter<bool> guard (updating, true);
            // This is the normalised value from 0 to 1, the same form setValueNotifyingHost takes
            // below.
            const float value = layer->getParameters().getParameter ("Volume")->getValue();
            pad->setParameterOnSelectedLayers ("Volume", value);
            // The active layer is written separately when another column was moved: with layer 1
            // active and the fader of selected layer 3 dragged, layer 1 gets the value here.
            if (index != active)
                if (auto* activeLayer = pad->getActiveLayer())
                    activeLayer->getParameters().getParameter ("Volume")->setValueNotifyingHost (value);
        }
    }
    infoLabel.showInfo (fader.getControlInfo());
}

void LayerMixerSlotComp::lookAndFeelChanged()
{
    const auto& skin = processor.skinManager.getCurrentSkin();
    meter.setColour (tavi::LevelMeter::backgroundColourId, skin.lcdBackground);
    meter.setColour (tavi::LevelMeter::barColourId, skin.mainColor);
    meter.setColour (tavi::LevelMeter::clipColourId, skin.muteColor);
    meter.setColour (tavi::LevelMeter::reductionColourId, skin.muteColor);
    meter.repaint();
}

void LayerMixerSlotComp::paint (juce::Graphics& g)
{
    const bool light = processor.skinManager.getCurrentSkin().lightTheme;
    g.fillAll ((light ? juce::Colours::white : juce::Colours::black).withAlpha (0.2f));
}

void LayerMixerSlotComp::resized()
{
    const auto r = [] (float v) { return juce::roundToInt (v); };
    const float w = (float) getWidth();
    // At 200 by 400 the margin is 20 and the gap 10, leaving 160 across: 90 for the fader's part
    // and 70 for the meter's. The fader then spans x 100 to 170 and the meter x 30 to 80. The
    // meter's larger vertical inset, 35, makes it shorter than the fader: 290 against 340.
    const int c = r (0.1f * w), g = r (0.05f * w);
    const int innerWidth = juce::jmax (0, getWidth() - 2 * c), innerHeight = juce::jmax (0, getHeight() - 2 * c);
    const int f = juce::jmin (innerWidth, r (0.45f * w));
    const int rest = innerWidth - f;
    fader.setBounds (c + g + rest, c + g, juce::jmax (0, f - 2 * g), juce::jmax (0, innerHeight - 2 * g));
    meter.setBounds (c + g, c + r (0.175f * w), juce::jmax (0, rest - 2 * g), juce::jmax (0, innerHeight - 2 * r (0.175f * w)));
}
