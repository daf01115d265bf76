/*
 * Connects the layer page's controls to the active pad and layer and brings their enablement,
 * visibility, texts and colours up to date. A pad change moves the pad listener and then runs the
 * layer binding, which drops the old attachments, creates new ones and refreshes the controls in a
 * fixed order. Later refresh steps narrow what earlier ones switched on, so their order matters.
 * All state lives in the page; the attachments are held by the page or its data manager.
 */
#include "gui/pads/LayerPageBinding.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/pads/PadLayerComp.h"

void LayerPageBinding::attachToActivePad (bool force)
{
    // Force passes this check only; attachToActiveLayer tests the loading flag for itself.
    if ((bool) page.appState.getProperty (StateIds::stateKitLoading, false) && ! force)
        return;
    page.padIndex = juce::jlimit (0, 63, (int) page.appState.getProperty (StateIds::guiActivePad, 0));
    // The listener comes off before the tree is replaced, because assigning to a ValueTree that
    // has listeners calls valueTreeRedirected on them. If there is no pad, the old tree stays and
    // gets its listener back.
    page.padTree.removeListener (&page);
    if (auto* pad = page.getPad())
        page.padTree = pad->getPadTree();
    page.padTree.addListener (&page);
    attachToActiveLayer();
    page.velocityEditor.setPad (page.padIndex);
}

void LayerPageBinding::attachToActiveLayer()
{
    if ((bool) page.appState.getProperty (StateIds::stateKitLoading, false))
        return;
    page.busyTicks = 3;
    // Marks the control changes made below as binding, and puts the earlier value back on every
    // way out.
    const juce::ScopedValueSetter<bool> guard (page.isRebinding, true);
    // The page binds anew whenever a layer's waveform has loaded (after each stretch too), so the
    // beat count stays bound while the layer is the same one: a field bound again would close
    // the editor the user may have just clicked open, and drop what was typed.
    auto* pad = page.getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    if (layer == nullptr || ! page.beatNumber.value.refersToSameSourceAs (layer->numBeats))
        page.beatNumber.value.referTo (juce::Value());
    // The old attachments must go before new ones are made, or the controls would stay tied to the
    // previous layer as well. The mixer slots add theirs to the same lists further down.
    page.dataManager.clearOwnedObjectLists();
    page.waveformEditor.attachToActiveLayer();
    if (pad != nullptr)
        page.beatNumber.setLayer (layer);
    attachLayerParameters();
    // Has to run before the colour step: it shows the slice arrows for any sound, and
    // updateSliceButton, called from there, then hides them if the layer has too few slice points.
    updateControlsForSound();
    applyPadColorToControls (false);
    updatePitchEnvelopeControls();
    updateStretchControls();
    updateSliceButtonEnablement();
    updateSampleInfo();
    updateLayerButtons();
    page.repaint();
}

// Pad-wide settings come from the main parameter tree, under names ending in the pad's suffix, and
// the rest from the active layer's own parameters. Controls without a layer stay unattached.
void LayerPageBinding::attachLayerParameters()
{
    auto* pad = page.getPad();
    if (pad == nullptr)
        return;
    auto& main = page.processor.getMainApvts();
    page.setComboIndex (page.layerModeBox, (int) page.padTree.getProperty (StateIds::LayerMode, 0));

    // Reset first, since the new attachment is built before the assignment frees the old one, and
    // for that moment both would listen to the button.
    page.velocityRespectAttachment.reset();
    page.velocityRespectAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        main, juce::String ("VelPlusMode") + pad->getIdSuffix(), page.velocityRespectButton);
    page.sumGainAttachment.reset();
    // If the main tree has no such parameter, the control is left unattached.
    if (main.getParameter (juce::String ("LayersSumGain") + pad->getIdSuffix()) != nullptr)
        page.sumGainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            main, juce::String ("LayersSumGain") + pad->getIdSuffix(), page.sumGain);
    page.sumGain.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);

    page.layerTree.removeListener (&page);
    // Emptied first, so a pad without an active layer leaves the page listening to no layer.
    page.layerTree = {};
    if (auto* layer = pad->getActiveLayer())
    {
        page.layerTree = layer->getStateTree (false);
        page.layerTree.addListener (&page);
        page.setComboIndex (page.normalizeBox, (int) page.layerTree.getProperty (StateIds::NormalizeType, 0));
        page.setComboIndex (page.channelsModeBox, (int) page.layerTree.getProperty (StateIds::ChannelsMode, 0));
        page.setComboIndex (page.stretchModeBox, (int) page.layerTree.getProperty (StateIds::StretchMode, 0));

        auto& parameters = layer->getParameters();
        int k = 0;
        for (auto* knob : page.knobs())
        {
            // Knobs and specs are paired by position alone: the order of knobs() must match that
            // of knobSpecs, or a knob would drive another parameter.
            const auto& spec = PadLayerComp::knobSpecs[k++];
            page.dataManager.sliderAttachments.push_back (std::make_unique<OwnedSliderAttachment> (parameters, spec.key, knob->getKnob()));
            knob->getKnob().setDoubleClickReturnValue (true, spec.reset, juce::ModifierKeys::ctrlModifier);
        }
        page.dataManager.sliderAttachments.push_back (std::make_unique<OwnedSliderAttachment> (parameters, "StretchRatio", page.stretchRatio));
        // Referring to the source it already has changes nothing, so an open beat field survives
        // binding the same layer again.
        page.beatNumber.value.referTo (layer->numBeats);
        page.stretchRatio.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::ctrlModifier);
        const std::pair<juce::Button*, const char*> buttons[] = {
            { &page.muteButton, "Mute" }, { &page.soloButton, "Solo" }, { &page.pitchEnvelopeButton, "PitchEnvIsOn" },
            { &page.stretchButton, "StretchIsOn" }, { &page.phaseButton, "IsPhaseInvert" }, { &page.reverseButton, "IsReverse" } };
        for (auto [button, key] : buttons)
            page.dataManager.buttonAttachments.push_back (
                std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, key, *button));
    }

    page.layerMixer.setPadIndex (page.padIndex);
    for (int i = 0; i < 16; ++i)
    {
        // Every slot is visited, so columns left over from a pad with more layers are hidden.
        auto* layer = pad->getLayer (i);
        if (layer != nullptr)
            page.layerMixer.getSlot (i).attachToLayer (layer);
        page.layerMixer.getSlot (i).setVisible (layer != nullptr);
    }
    page.velocityEditor.attachToLayers (page.padIndex);
}

void LayerPageBinding::updateControlsForSound()
{
    auto* pad = page.getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr;
    // A layer that has no sound yet is treated like no layer at all.
    const bool has = sound != nullptr;

    page.logo.setVisible (! has);
    for (juce::Component* c : { static_cast<juce::Component*> (&page.sampleName), static_cast<juce::Component*> (&page.sliceButton),
                                static_cast<juce::Component*> (&page.folderPosition),
                                static_cast<juce::Component*> (&page.loadPreviousButton), static_cast<juce::Component*> (&page.loadNextButton),
                                static_cast<juce::Component*> (&page.reloadButton), static_cast<juce::Component*> (&page.loadRandomButton),
                                static_cast<juce::Component*> (&page.previousSliceButton), static_cast<juce::Component*> (&page.nextSliceButton) })
        c->setVisible (has);

    page.layerModeBox.setEnabled (has);
    page.normalizeBox.setEnabled (has);
    if (has)
    {
        // A one-channel sample forces channel mode index 1 and locks the box; otherwise the box
        // keeps the layer's stored mode and can be changed.
        const bool mono = sound->getLoadedSound() != nullptr && sound->getLoadedSound()->numChannels == 1;
        if (mono)
            page.setComboIndex (page.channelsModeBox, 1);
        page.channelsModeBox.setEnabled (! mono);
    }
    else
    {
        page.setComboIndex (page.stretchModeBox, 0);
        page.setComboIndex (page.normalizeBox, 0);
        page.setComboIndex (page.channelsModeBox, 0);
        page.channelsModeBox.setEnabled (false);
    }

    for (juce::Component* c : { static_cast<juce::Component*> (&page.sumGain), static_cast<juce::Component*> (&page.muteButton),
                                static_cast<juce::Component*> (&page.soloButton), static_cast<juce::Component*> (&page.stretchButton),
                                static_cast<juce::Component*> (&page.velocityRespectButton), static_cast<juce::Component*> (&page.phaseButton),
                                static_cast<juce::Component*> (&page.reverseButton), static_cast<juce::Component*> (&page.pitchEnvelopeButton) })
        c->setEnabled (has);
    // The four envelope knobs are switched on here with the others and may be switched off again
    // just below, so updatePitchEnvelopeControls has to come after this loop.
    for (auto* knob : { &page.volumeKnob, &page.panKnob, &page.pitchKnob, &page.lowPassKnob, &page.highPassKnob, &page.offsetKnob,
                        &page.envP1Knob, &page.envT1Knob, &page.envP2Knob, &page.envT2Knob })
        knob->setEnabled (has);

    updatePitchEnvelopeControls();
    updateStretchControls();
    updateSliceButtonEnablement();
    page.repaint();
}

void LayerPageBinding::updatePitchEnvelopeControls()
{
    // The toggle alone is not enough: without a sound the button is disabled but can still be on,
    // and the knobs must then stay off.
    const bool on = page.pitchEnvelopeButton.isEnabled() && page.pitchEnvelopeButton.getToggleState();
    for (auto* knob : { &page.envP1Knob, &page.envT1Knob, &page.envP2Knob, &page.envT2Knob })
        knob->setEnabled (on);
}

void LayerPageBinding::updateStretchControls()
{
    const bool on = page.stretchButton.isEnabled() && page.stretchButton.getToggleState();
    page.stretchModeBox.setEnabled (on);
    page.stretchRatio.setEnabled (on);
    page.stretchPitchKnob.setEnabled (on);
    page.ratioCaption.setEnabled (on);
    page.beatNumber.setEnabled (on);
    // The stretch switch also decides whether slicing is possible, so the slice button follows at
    // once.
    updateSliceButtonEnablement();
}

void LayerPageBinding::updateSliceButtonEnablement()
{
    // Slicing is offered only while the layer is neither reversed nor stretched. A switch that is
    // on but disabled does not count.
    page.sliceButton.setEnabled (! (page.reverseButton.isEnabled() && page.reverseButton.getToggleState())
                            && ! (page.stretchButton.isEnabled() && page.stretchButton.getToggleState()));
}

void LayerPageBinding::updateSampleInfo()
{
    auto* pad = page.getPad();
    if (pad == nullptr)
        return;
    auto* layer = pad->getActiveLayer();
    auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr;
    // Without a loaded record the old texts stay; when there is no sound at all,
    // updateControlsForSound has hidden them.
    if (sound != nullptr && sound->getLoadedSound() != nullptr)
    {
        const auto& record = *sound->getLoadedSound();
        page.sampleName.setSample (record.fileName, record.formatText, record.file.getFullPathName());
        // The stored index counts from 0, so index 4 in a folder of 20 files reads "5/20".
        page.folderPosition.setText (juce::String (record.folderList.currentIndex + 1) + "/" + juce::String (record.folderList.files.size()),
                                juce::dontSendNotification);
    }
    pad->repaintRequested.store (true);
}

void LayerPageBinding::updateLayerButtons()
{
    auto* pad = page.getPad();
    if (pad == nullptr)
        return;
    const int active = pad->activeLayer.load();
    // A negative active index means no layer, and a count of 0 then hides every button and both
    // arrows.
    const int count = active < 0 ? 0 : pad->getNumLayers();
    for (int i = 0; i < 16; ++i)
    {
        auto& button = *page.layerButtons[(size_t) i];
        button.setEnabled (i < count);
        button.setVisible (i < count);
        button.setToggleState (i == active, juce::dontSendNotification);
        // Selection is kept apart from the toggle state, which marks only the active layer.
        // Setting a property does not redraw the button, hence the repaint.
        button.getProperties().set (StateIds::layerButtonIsInMultiselection, pad->selectedLayers[i]);
        button.repaint();
    }
    updateMuteSoloIndicators();
    page.previousLayerButton.setVisible (count > 1);
    page.nextLayerButton.setVisible (count > 1);
    // With at least two layers, count - 1 is a valid button. The next arrow takes the previous
    // arrow's height and size and sits one pixel past the last button: if that ends at x 120, the
    // arrow starts at 121.
    if (count >= 2)
    {
        const auto last = page.layerButtons[(size_t) (count - 1)]->getBounds();
        page.nextLayerButton.setBounds (page.previousLayerButton.getBounds().withX (last.getRight() + 1));
    }
}

void LayerPageBinding::updateMuteSoloIndicators()
{
    auto* pad = page.getPad();
    if (pad == nullptr)
        return;
    const auto& skin = page.skins.getCurrentSkin();
    for (int i = 0; i < 16; ++i)
    {
        auto& indicator = *page.muteSoloIndicators[(size_t) i];
        auto* layer = i < pad->getNumLayers() ? pad->getLayer (i) : nullptr;
        if (layer == nullptr)
        {
            indicator.setVisible (false);
            continue;
        }
        auto* sound = layer->getLayerSound();
        // The layer's own solo wins over everything, even its own mute. A layer that is not soloed
        // shows the mute colour if it is muted or its sound's solo flag is set: with layer 0
        // soloed and that flag set for layer 1, layer 1 looks muted.
        if (isParameterOn (layer, "Solo"))
            indicator.colour = skin.soloColor;
        else if ((sound != nullptr && sound->anyLayerSoloed.load()) || isParameterOn (layer, "Mute"))
            indicator.colour = skin.muteColor;
        else
        {
            indicator.setVisible (false);
            continue;
        }
        indicator.setVisible (true);
        indicator.repaint();
    }
}

juce::Colour LayerPageBinding::accentColour() const
{
    // Falls back to the skin's main colour when the preference is on but there is no pad.
    if ((bool) page.prefTree.getProperty (StateIds::ApplyPadColorToControls, false))
        if (auto* pad = page.getPad())
            return pad->getColour();
    return page.skins.getCurrentSkin().mainColor;
}

void LayerPageBinding::applyPadColorToControls (bool force)
{
    // Pad colours differ between pads, so with the preference on every call recolours everything.
    // The skin colour is applied once and remembered. Switching the preference off therefore
    // causes one full pass, as the flag is still false, and later calls stop early unless forced,
    // which a caller needs after a skin change.
    const auto colour = accentColour();
    if ((bool) page.prefTree.getProperty (StateIds::ApplyPadColorToControls, false))
    {
        page.skinColourApplied = false;
    }
    else if (page.skinColourApplied && ! force)
    {
        // The slice button is refreshed even on the short way, because its look and the arrows
        // depend on the layer as well as the colour.
        updateSliceButton (colour, false);
        return;
    }
    else
    {
        page.skinColourApplied = true;
    }

    for (int i = 0; i < 16; ++i)
    {
        page.velocityEditor.getRangeSlider (i).setFillColour (colour);
        page.layerMixer.getSlot (i).fader.setFillColour (colour);
        page.layerMixer.getSlot (i).meter.setColour (tavi::LevelMeter::barColourId, colour);
        page.layerMixer.getSlot (i).meter.repaint();
        page.layerButtons[(size_t) i]->setColour (juce::TextButton::buttonOnColourId, colour);
        page.playIndicators[(size_t) i]->colour = colour;
        page.playIndicators[(size_t) i]->repaint();
    }
    page.velocityEditor.curveButton.setColour (juce::TextButton::buttonOnColourId, colour);
    page.velocityEditor.curveSlider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    page.sampleName.label.setColour (juce::Label::textColourId, colour);
    page.busyAnimation.dotColour = colour;
    for (auto* b : page.layerSwitches())
        b->setIconColour (colour);
    page.stretchRatio.setFillColour (colour);
    page.beatNumber.setTypingColour (colour);
    for (auto* knob : page.knobs())
        knob->getKnob().setFillColour (colour);
    page.sumGain.setFillColour (colour);
    page.waveformEditor.repaint();
    updateSliceButton (colour, false);
}

void LayerPageBinding::updateSliceButton (juce::Colour colour, bool force)
{
    auto* pad = page.getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    // Without a layer the button and the arrows keep their state.
    if (layer == nullptr)
        return;
    page.sliceButton.getProperties().set ("IsSlice", force || layer->hasSliceRange());
    page.sliceButton.setAccentColour (colour);
    page.sliceButton.repaint();
    // Three slice points are the least that bring up the arrows; two or fewer hide them.
    const bool slices = layer->slicePoints.size() > 2;
    page.previousSliceButton.setVisible (slices && layer->getLayerSound() != nullptr);
    page.nextSliceButton.setVisible (slices && layer->getLayerSound() != nullptr);
}

bool LayerPageBinding::isParameterOn (LayerProcessor* layer, const char* key)
{
    auto* parameter = layer != nullptr ? layer->getParameters().getParameter (key) : nullptr;
    // The value is normalised, so it is rounded to decide between off and on: 0.7 counts as on,
    // 0.3 as off. A missing layer or parameter counts as off.
    return parameter != nullptr && juce::roundToInt (parameter->getValue()) == 1;
}
