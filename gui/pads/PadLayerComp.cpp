#include "gui/pads/PadLayerComp.h"
#include "files/SampleFormats.h"
#include "gui/kit/VisibleInWindow.h"

#include "BinaryData.h"
#include "core/Launcher.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/browser/BrowserDragComp.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"

namespace
{
#define RIMBALTO_ICON(name) BinaryData::name##_svg, BinaryData::name##_svgSize

// Layer parameters that the knobs edit, with the value a double-click or CTRL-click restores.
struct KnobSpec { const char* caption; const char* key; const char* function; float reset; };
const KnobSpec knobSpecs[] = {
    { "Volume", "Volume", "Volume", 0.0f },            { "Pan", "Pan", "Pan", 0.0f },
    { "Pitch", "Pitch", "Pitch", 0.0f },               { "LP", "LowPass", "Lowpass", 20000.0f },
    { "HP", "HighPass", "Highpass", 20.0f },           { "Offset", "SampleOffset", "Time Offset (Delay)", 0.0f },
    { "S.Pitch", "StretchPitch", "Pitch (Stretch)", 0.0f },
    { "Env P1", "PitchEnvP1", "Pitch Envelope Pitch 1", 0.0f }, { "Env T1", "PitchEnvT1", "Pitch Envelope Time 1", 0.5f },
    { "Env P2", "PitchEnvP2", "Pitch Envelope Pitch 2", 0.0f }, { "Env T2", "PitchEnvT2", "Pitch Envelope Time 2", 0.5f },
};

void setInfo (juce::Component& c, const char* object, const juce::String& function)
{
    c.getProperties().set ("controlInfoObject", object);
    c.getProperties().set ("controlInfoFunc", function);
}

bool parameterIsOn (LayerProcessor* layer, const char* key)
{
    auto* parameter = layer != nullptr ? layer->getParameters().getParameter (key) : nullptr;
    return parameter != nullptr && juce::roundToInt (parameter->getValue()) == 1;
}
}

PadLayerComp::PadLayerComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : volumeKnob (p, &info, "Volume", "Volume", ControlType::Layer, true),
      panKnob (p, &info, "Pan", "Pan", ControlType::Layer, true),
      pitchKnob (p, &info, "Pitch", "Pitch", ControlType::Layer, true),
      lowPassKnob (p, &info, "LP", "LowPass", ControlType::Layer, true),
      highPassKnob (p, &info, "HP", "HighPass", ControlType::Layer, true),
      offsetKnob (p, &info, "Offset", "SampleOffset", ControlType::Layer, true),
      stretchPitchKnob (p, &info, "S.Pitch", "StretchPitch", ControlType::Layer, true),
      envP1Knob (p, &info, "Env P1", "PitchEnvP1", ControlType::Layer, true),
      envT1Knob (p, &info, "Env T1", "PitchEnvT1", ControlType::Layer, true),
      envP2Knob (p, &info, "Env P2", "PitchEnvP2", ControlType::Layer, true),
      envT2Knob (p, &info, "Env T2", "PitchEnvT2", ControlType::Layer, true),
      ratioCaption (p, "Ratio"),
      sumGain (p, &info, "Sum Gain", "LayersSumGain", ControlType::Pad),
      stretchRatio (p, &info, "StretchRatio", ControlType::Layer, 0.1),
      muteButton (p, &info, "Mute", ControlType::Layer, MuteSoloButton::muteKind),
      soloButton (p, &info, "Solo", ControlType::Layer, MuteSoloButton::soloKind),
      velocityRespectButton (p, &info, "VelPlusMode", ControlType::Pad, RIMBALTO_ICON (VelocityRespectIcon)),
      previousLayerButton (p, &info, "PrevLayer", ControlType::Special, RIMBALTO_ICON (ArrowPrevIcon)),
      nextLayerButton (p, &info, "NextLayer", ControlType::Special, RIMBALTO_ICON (ArrowNextIcon)),
      pitchEnvelopeButton (p, &info, "PitchEnvIsOn", ControlType::Layer, RIMBALTO_ICON (TestIcon)),
      stretchButton (p, &info, "StretchIsOn", ControlType::Layer, RIMBALTO_ICON (StretchIcon)),
      phaseButton (p, &info, "IsPhaseInvert", ControlType::Layer, RIMBALTO_ICON (PhaseIcon)),
      reverseButton (p, &info, "IsReverse", ControlType::Layer, RIMBALTO_ICON (ReverseIcon)),
      previousSliceButton (p, &info, "PrevSlice", ControlType::Special, RIMBALTO_ICON (ArrowPrevIcon)),
      nextSliceButton (p, &info, "NextSlice", ControlType::Special, RIMBALTO_ICON (ArrowNextIcon)),
      loadPreviousButton (p, &info, "LoadPrevSample", ControlType::Special, RIMBALTO_ICON (ArrowPrevIcon)),
      reloadButton (p, &info, "ReloadSample", ControlType::Special, RIMBALTO_ICON (ReloadIcon)),
      loadNextButton (p, &info, "LoadNextSample", ControlType::Special, RIMBALTO_ICON (ArrowNextIcon)),
      loadRandomButton (p, &info, "LoadRandomSample", ControlType::Special, RIMBALTO_ICON (DiceIcon)),
      sliceButton (p, &info),
      layerModeBox (p.getAppState(), &info), stretchModeBox (p.getAppState(), &info),
      channelsModeBox (p.getAppState(), &info), normalizeBox (p.getAppState(), &info),
      sampleName (p.getAppState()), beatNumber (p, info),
      waveformEditor (p, info, [this] { return getPlayPosition(); }),
      velocityEditor (p, info),
      layerMixer (p, info),
      logo (p, 0.1f),
      dropArea (p, "ADD SAMPLE", "REPLACE SAMPLE"),
      processor (p), settings (p.settings), skins (p.skinManager),
      appState (p.getAppState()), prefTree (p.getPrefTree()), dataManager (p.dataManager),
      pads (p.padsManager), infoLabel (info),
      background (p, false)
{
    padIndex = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    if (auto* pad = getPad())
        padTree = pad->getPadTree();
    setLookAndFeel (&p.lookAndFeel);
    appState.addListener (this);
    addAndMakeVisible (background);

    const char* viewIcons[] = { BinaryData::WaveViewIcon_svg, BinaryData::VelocityViewIcon_svg, BinaryData::MixerViewIcon_svg };
    const int viewIconSizes[] = { BinaryData::WaveViewIcon_svgSize, BinaryData::VelocityViewIcon_svgSize, BinaryData::MixerViewIcon_svgSize };
    const char* viewNames[] = { "Waveform View", "Velocity View", "Mixer View" };
    for (int k = 0; k < 3; ++k)
    {
        auto button = std::make_unique<SvgButton> (p, &info, "", ControlType::None, viewIcons[k], viewIconSizes[k]);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1003);
        button->onClick = [this, k] { if (viewButtons[(size_t) k]->getToggleState()) showView (k); };
        setInfo (*button, "LAYERS", viewNames[k]);
        addAndMakeVisible (*button);
        viewButtons.push_back (std::move (button));
    }
    viewButtons[0]->setToggleState (true, juce::dontSendNotification);

    folderPosition.setBorderSize ({});
    folderPosition.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (folderPosition);
    addAndMakeVisible (sampleName);

    for (auto* b : { static_cast<SvgButton*> (&muteButton), static_cast<SvgButton*> (&soloButton) })
    {
        b->getProperties().set ("hideBackground", false);
        b->setClickingTogglesState (true);
    }
    setInfo (muteButton, "LAYER", "Mute");
    setInfo (soloButton, "LAYER", "Solo");
    muteButton.onClick = [this] { onToggleClicked (muteButton, "Mute"); };
    soloButton.onClick = [this] { onToggleClicked (soloButton, "Solo"); };
    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);

    setInfo (stretchButton, "LAYER", "Stretching");
    setInfo (velocityRespectButton, "LAYERS", "Respect Velocity Ranges");
    setInfo (reverseButton, "LAYER", "Sample Reverse");
    setInfo (phaseButton, "LAYER", "Phase Invert");
    setInfo (pitchEnvelopeButton, "LAYER", "Pitch Envelope");
    stretchButton.onClick = [this] { updateStretchControls(); copyParameterToSelectedLayers ("StretchIsOn"); infoLabel.showInfo (stretchButton.getControlInfo()); };
    velocityRespectButton.onClick = [this] { onToggleClicked (velocityRespectButton, "VelPlusMode"); };
    reverseButton.onClick = [this] { updateSliceButtonEnablement(); copyParameterToSelectedLayers ("IsReverse"); infoLabel.showInfo (reverseButton.getControlInfo()); };
    phaseButton.onClick = [this] { copyParameterToSelectedLayers ("IsPhaseInvert"); infoLabel.showInfo (phaseButton.getControlInfo()); };
    pitchEnvelopeButton.onClick = [this] { updatePitchEnvelopeControls(); infoLabel.showInfo (pitchEnvelopeButton.getControlInfo()); };
    for (auto* b : layerSwitches())
    {
        b->getProperties().set ("hideBackground", false);
        b->setClickingTogglesState (true);
        addAndMakeVisible (*b);
    }

    setInfo (sliceButton, "LAYER", "Make Slice (Start <-> End)");
    sliceButton.onClick = [this] { makeSliceFromMarkers(); };
    addAndMakeVisible (sliceButton);

    setInfo (previousLayerButton, "LAYER", "Previous Layer");
    setInfo (nextLayerButton, "LAYER", "Next Layer");
    setInfo (previousSliceButton, "LAYER", "Previous Slice");
    setInfo (nextSliceButton, "LAYER", "Next Slice");
    setInfo (loadPreviousButton, "LAYER", "Load Previous Sample");
    setInfo (reloadButton, "LAYER", "Reload Current Sample");
    setInfo (loadNextButton, "LAYER", "Load Next Sample");
    setInfo (loadRandomButton, "LAYER", "Load Random Sample");
    previousLayerButton.onClick = [this] { stepLayer (false); };
    nextLayerButton.onClick = [this] { stepLayer (true); };
    previousSliceButton.onClick = [this] { stepSlice (false); };
    nextSliceButton.onClick = [this] { stepSlice (true); };
    loadPreviousButton.onClick = [this] { loadSiblingSample (0, false); };
    loadNextButton.onClick = [this] { loadSiblingSample (1, false); };
    reloadButton.onClick = [this] { loadSiblingSample (2, false); };
    loadRandomButton.onClick = [this] { loadSiblingSample (3, false); };
    for (auto* b : { &previousLayerButton, &nextLayerButton, &previousSliceButton, &nextSliceButton,
                     &loadPreviousButton, &reloadButton, &loadNextButton, &loadRandomButton })
        addAndMakeVisible (*b);

    int k = 0;
    for (auto* knob : knobs())
    {
        const auto& spec = knobSpecs[k++];
        setInfo (knob->getKnob(), "LAYER", spec.function);
        auto& slider = knob->getKnob();
        const juce::String key (spec.key);
        slider.onUserEdit = [this, key, &slider]
        {
            // The stretch pitch belongs to the layer's own stretch job; it is never copied.
            if (key != "StretchPitch")
                copyParameterToSelectedLayers (key);
            infoLabel.showInfo (slider.getControlInfo());
        };
        knob->setKnobSizeFactor (0.9f);
        addAndMakeVisible (*knob);
    }
    for (auto* knob : { &panKnob, &pitchKnob, &stretchPitchKnob, &envP1Knob, &envP2Knob })
        knob->getKnob().getProperties().set ("bidirectSlider", true);
    for (auto* knob : { &pitchKnob, &stretchPitchKnob, &envP1Knob, &envP2Knob })
    {
        knob->getKnob().snapMode = SliderBase::wholeNumbers;
        knob->getKnob().fineAltStep = true;
    }

    addAndMakeVisible (ratioCaption);
    setInfo (beatNumber, "LAYER", "Sample length in Beats");
    addAndMakeVisible (beatNumber);
    stretchRatio.setNumDecimalPlacesToDisplay (3);
    stretchRatio.wheelFactor = 0.755f;
    setInfo (stretchRatio, "LAYER", "Stretch Ratio");
    stretchRatio.onUserEdit = [this] { copyParameterToSelectedLayers ("StretchRatio"); infoLabel.showInfo (stretchRatio.getControlInfo()); };
    addAndMakeVisible (stretchRatio);
    sumGain.enableOnClick = false;
    sumGain.setSliderStyle (juce::Slider::LinearHorizontal);
    setInfo (sumGain, "LAYERS", "Layers Sum Gain");
    sumGain.onUserEdit = [this]
    {
        if (! pads.PadSelection.isZero() && ! isRebinding)
            if (auto* parameter = sumGain.findTargetParameter())
                pads.setParameterOnSelectedPads (padIndex, "LayersSumGain", parameter->getValue());
        infoLabel.showInfo (sumGain.getControlInfo());
    };
    addAndMakeVisible (sumGain);

    for (int i = 0; i < 16; ++i)
    {
        auto button = std::make_unique<LayerToggleButton> (p, info, juce::String (i + 1));
        setInfo (*button, "LAYER", juce::String (i + 1));
        button->hideValueInInfo();
        button->setLayerIndex (i);
        button->setEnabled (false);
        addChildComponent (*button);
        layerButtons.push_back (std::move (button));
        muteSoloIndicators.push_back (std::make_unique<MuteSoloIndicator>());
        addChildComponent (*muteSoloIndicators.back());
        playIndicators.push_back (std::make_unique<LayerPlayIndicator>());
        addChildComponent (*playIndicators.back());
    }

    layerModeBox.addItemList ({ "Single", "Round Robin", "Random", "Random Exc", "All Tight" }, 1);
    stretchModeBox.addItemList ({ "Normal", "Smooth", "Crisp" }, 1);
    channelsModeBox.addItemList ({ "Stereo", "Mono", "Left Ch", "Right Ch" }, 1);
    normalizeBox.addItemList ({ "Norm: --", "Norm: 0dB", "Norm: -3dB", "Norm: -6dB" }, 1);
    setInfo (layerModeBox, "LAYERS", "Layers Play Mode");
    setInfo (stretchModeBox, "LAYER", "Stretch Mode");
    setInfo (channelsModeBox, "LAYER", "Channels Mode");
    setInfo (normalizeBox, "LAYER", "Sound Normalization");
    layerModeBox.onChange = [this] { onComboChanged (layerModeBox, StateIds::LayerMode); };
    stretchModeBox.onChange = [this] { onComboChanged (stretchModeBox, StateIds::StretchMode); };
    channelsModeBox.onChange = [this] { onComboChanged (channelsModeBox, StateIds::ChannelsMode); };
    normalizeBox.onChange = [this] { onComboChanged (normalizeBox, StateIds::NormalizeType); };
    for (auto* box : { &layerModeBox, &stretchModeBox, &channelsModeBox, &normalizeBox })
        addAndMakeVisible (*box);

    addAndMakeVisible (waveformEditor);
    addChildComponent (velocityEditor);
    addChildComponent (layerMixer);
    addAndMakeVisible (logo);
    logo.setInterceptsMouseClicks (false, false);
    dropArea.setFontFactor (1.9f);
    addChildComponent (dropArea);
    addChildComponent (busyAnimation);

    lookAndFeelChanged();
    attachToActivePad (true);
    startTimer (30);
}

PadLayerComp::~PadLayerComp()
{
    stopTimer();
    appState.removeListener (this);
    padTree.removeListener (this);
    layerTree.removeListener (this);
    dataManager.clearOwnedObjectLists();
    sumGainAttachment.reset();
    velocityRespectAttachment.reset();
    setLookAndFeel (nullptr);
}

std::vector<KnobMainComp*> PadLayerComp::knobs()
{
    return { &volumeKnob, &panKnob, &pitchKnob, &lowPassKnob, &highPassKnob, &offsetKnob, &stretchPitchKnob,
             &envP1Knob, &envT1Knob, &envP2Knob, &envT2Knob };
}

std::vector<SvgButton*> PadLayerComp::layerSwitches()
{
    return { &velocityRespectButton, &pitchEnvelopeButton, &stretchButton, &phaseButton, &reverseButton };
}

PadController* PadLayerComp::getPad() const
{
    return pads.getPad (padIndex);
}

bool PadLayerComp::isActiveLayerBusy() const
{
    auto* pad = getPad();
    return pad != nullptr && pad->getActiveLayer() != nullptr && pad->isLayerBusy (pad->activeLayer.load());
}

float PadLayerComp::getPlayPosition() const
{
    auto* pad = getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    return layer != nullptr ? (float) layer->getSynth().getPlayPositionSeconds() : -1.0f;
}

void PadLayerComp::setComboIndex (ComboBoxNormal& box, int index)
{
    if (juce::isPositiveAndBelow (index, box.getNumItems()))
        box.setSelectedItemIndex (index, juce::dontSendNotification);
}

//==============================================================================
void PadLayerComp::showView (int view)
{
    waveformEditor.setVisible (view == 0);
    velocityEditor.setVisible (view == 1);
    layerMixer.setVisible (view == 2);
    if (! viewButtons[(size_t) view]->getToggleState())
        viewButtons[(size_t) view]->setToggleState (true, juce::dontSendNotification);
}

void PadLayerComp::attachToActivePad (bool force)
{
    if ((bool) appState.getProperty (StateIds::stateKitLoading, false) && ! force)
        return;
    padIndex = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    padTree.removeListener (this);
    if (auto* pad = getPad())
        padTree = pad->getPadTree();
    padTree.addListener (this);
    attachToActiveLayer();
    velocityEditor.setPad (padIndex);
}

void PadLayerComp::attachToActiveLayer()
{
    if ((bool) appState.getProperty (StateIds::stateKitLoading, false))
        return;
    busyTicks = 3;
    const juce::ScopedValueSetter<bool> guard (isRebinding, true);
    beatNumber.value.referTo (juce::Value());
    dataManager.clearOwnedObjectLists();
    waveformEditor.attachToActiveLayer();
    if (auto* pad = getPad())
        beatNumber.setLayer (pad->getActiveLayer());
    attachLayerParameters();
    updateControlsForSound();
    applyPadColorToControls (false);
    updatePitchEnvelopeControls();
    updateStretchControls();
    updateSliceButtonEnablement();
    updateSampleInfo();
    updateLayerButtons();
    repaint();
}

void PadLayerComp::attachLayerParameters()
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    auto& main = processor.getMainApvts();
    setComboIndex (layerModeBox, (int) padTree.getProperty (StateIds::LayerMode, 0));

    velocityRespectAttachment.reset();
    velocityRespectAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        main, juce::String ("VelPlusMode") + pad->getIdSuffix(), velocityRespectButton);
    sumGainAttachment.reset();
    if (main.getParameter (juce::String ("LayersSumGain") + pad->getIdSuffix()) != nullptr)
        sumGainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            main, juce::String ("LayersSumGain") + pad->getIdSuffix(), sumGain);
    sumGain.setDoubleClickReturnValue (true, 0.0);

    layerTree.removeListener (this);
    layerTree = {};
    if (auto* layer = pad->getActiveLayer())
    {
        layerTree = layer->getStateTree (false);
        layerTree.addListener (this);
        setComboIndex (normalizeBox, (int) layerTree.getProperty (StateIds::NormalizeType, 0));
        setComboIndex (channelsModeBox, (int) layerTree.getProperty (StateIds::ChannelsMode, 0));
        setComboIndex (stretchModeBox, (int) layerTree.getProperty (StateIds::StretchMode, 0));

        auto& parameters = layer->getParameters();
        int k = 0;
        for (auto* knob : knobs())
        {
            const auto& spec = knobSpecs[k++];
            dataManager.sliderAttachments.push_back (std::make_unique<OwnedSliderAttachment> (parameters, spec.key, knob->getKnob()));
            knob->getKnob().setDoubleClickReturnValue (true, spec.reset);
        }
        dataManager.sliderAttachments.push_back (std::make_unique<OwnedSliderAttachment> (parameters, "StretchRatio", stretchRatio));
        beatNumber.value.referTo (layer->numBeats);
        stretchRatio.setDoubleClickReturnValue (true, 1.0);
        const std::pair<juce::Button*, const char*> buttons[] = {
            { &muteButton, "Mute" }, { &soloButton, "Solo" }, { &pitchEnvelopeButton, "PitchEnvIsOn" },
            { &stretchButton, "StretchIsOn" }, { &phaseButton, "IsPhaseInvert" }, { &reverseButton, "IsReverse" } };
        for (auto [button, key] : buttons)
            dataManager.buttonAttachments.push_back (
                std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, key, *button));
    }

    layerMixer.setPadIndex (padIndex);
    for (int i = 0; i < 16; ++i)
    {
        auto* layer = pad->getLayer (i);
        if (layer != nullptr)
            layerMixer.getSlot (i).attachToLayer (layer);
        layerMixer.getSlot (i).setVisible (layer != nullptr);
    }
}

void PadLayerComp::updateControlsForSound()
{
    auto* pad = getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr;
    const bool has = sound != nullptr;

    logo.setVisible (! has);
    for (juce::Component* c : { static_cast<juce::Component*> (&sampleName), static_cast<juce::Component*> (&sliceButton),
                                static_cast<juce::Component*> (&folderPosition),
                                static_cast<juce::Component*> (&loadPreviousButton), static_cast<juce::Component*> (&loadNextButton),
                                static_cast<juce::Component*> (&reloadButton), static_cast<juce::Component*> (&loadRandomButton),
                                static_cast<juce::Component*> (&previousSliceButton), static_cast<juce::Component*> (&nextSliceButton) })
        c->setVisible (has);

    layerModeBox.setEnabled (has);
    normalizeBox.setEnabled (has);
    if (has)
    {
        const bool mono = sound->getLoadedSound() != nullptr && sound->getLoadedSound()->numChannels == 1;
        if (mono)
            setComboIndex (channelsModeBox, 1);
        channelsModeBox.setEnabled (! mono);
    }
    else
    {
        setComboIndex (stretchModeBox, 0);
        setComboIndex (normalizeBox, 0);
        setComboIndex (channelsModeBox, 0);
        channelsModeBox.setEnabled (false);
    }

    for (juce::Component* c : { static_cast<juce::Component*> (&sumGain), static_cast<juce::Component*> (&muteButton),
                                static_cast<juce::Component*> (&soloButton), static_cast<juce::Component*> (&stretchButton),
                                static_cast<juce::Component*> (&velocityRespectButton), static_cast<juce::Component*> (&phaseButton),
                                static_cast<juce::Component*> (&reverseButton), static_cast<juce::Component*> (&pitchEnvelopeButton) })
        c->setEnabled (has);
    for (auto* knob : { &volumeKnob, &panKnob, &pitchKnob, &lowPassKnob, &highPassKnob, &offsetKnob,
                        &envP1Knob, &envT1Knob, &envP2Knob, &envT2Knob })
        knob->setEnabled (has);

    updatePitchEnvelopeControls();
    updateStretchControls();
    updateSliceButtonEnablement();
    repaint();
}

void PadLayerComp::updatePitchEnvelopeControls()
{
    const bool on = pitchEnvelopeButton.isEnabled() && pitchEnvelopeButton.getToggleState();
    for (auto* knob : { &envP1Knob, &envT1Knob, &envP2Knob, &envT2Knob })
        knob->setEnabled (on);
    copyParameterToSelectedLayers ("PitchEnvIsOn");
}

void PadLayerComp::updateStretchControls()
{
    const bool on = stretchButton.isEnabled() && stretchButton.getToggleState();
    stretchModeBox.setEnabled (on);
    stretchRatio.setEnabled (on);
    stretchPitchKnob.setEnabled (on);
    ratioCaption.setEnabled (on);
    beatNumber.setEnabled (on);
    updateSliceButtonEnablement();
}

void PadLayerComp::updateSliceButtonEnablement()
{
    sliceButton.setEnabled (! (reverseButton.isEnabled() && reverseButton.getToggleState())
                            && ! (stretchButton.isEnabled() && stretchButton.getToggleState()));
}

void PadLayerComp::updateSampleInfo()
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    auto* layer = pad->getActiveLayer();
    auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr;
    if (sound != nullptr && sound->getLoadedSound() != nullptr)
    {
        const auto& record = *sound->getLoadedSound();
        sampleName.setSample (record.fileName, record.formatText, record.file.getFullPathName());
        folderPosition.setText (juce::String (record.folderList.currentIndex + 1) + "/" + juce::String (record.folderList.files.size()),
                                juce::dontSendNotification);
    }
    pad->repaintRequested.store (true);
}

void PadLayerComp::updateLayerButtons()
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    const int active = pad->activeLayer.load();
    const int count = active < 0 ? 0 : pad->getNumLayers();
    for (int i = 0; i < 16; ++i)
    {
        auto& button = *layerButtons[(size_t) i];
        button.setEnabled (i < count);
        button.setVisible (i < count);
        button.setToggleState (i == active, juce::dontSendNotification);
        button.getProperties().set (StateIds::layerButtonIsInMultiselection, pad->selectedLayers[i]);
        button.repaint();
    }
    updateMuteSoloIndicators();
    previousLayerButton.setVisible (count > 1);
    nextLayerButton.setVisible (count > 1);
    if (count >= 2)
    {
        const auto last = layerButtons[(size_t) (count - 1)]->getBounds();
        nextLayerButton.setBounds (previousLayerButton.getBounds().withX (last.getRight() + 1));
    }
}

void PadLayerComp::updateMuteSoloIndicators()
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    const auto& skin = skins.getCurrentSkin();
    for (int i = 0; i < 16; ++i)
    {
        auto& indicator = *muteSoloIndicators[(size_t) i];
        auto* layer = i < pad->getNumLayers() ? pad->getLayer (i) : nullptr;
        if (layer == nullptr)
        {
            indicator.setVisible (false);
            continue;
        }
        auto* sound = layer->getLayerSound();
        if (parameterIsOn (layer, "Solo"))
            indicator.colour = skin.soloColor;
        else if ((sound != nullptr && sound->anyLayerSoloed.load()) || parameterIsOn (layer, "Mute"))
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

juce::Colour PadLayerComp::accentColour() const
{
    if ((bool) prefTree.getProperty (StateIds::ApplyPadColorToControls, false))
        if (auto* pad = getPad())
            return pad->getColour();
    return skins.getCurrentSkin().mainColor;
}

void PadLayerComp::applyPadColorToControls (bool force)
{
    const auto colour = accentColour();
    if ((bool) prefTree.getProperty (StateIds::ApplyPadColorToControls, false))
    {
        skinColourApplied = false;
    }
    else if (skinColourApplied && ! force)
    {
        updateSliceButton (colour, false);
        return;
    }
    else
    {
        skinColourApplied = true;
    }

    for (int i = 0; i < 16; ++i)
    {
        velocityEditor.getRangeSlider (i).setFillColour (colour);
        layerMixer.getSlot (i).fader.setFillColour (colour);
        layerMixer.getSlot (i).meter.setColour (tavi::LevelMeter::barColourId, colour);
        layerMixer.getSlot (i).meter.repaint();
        layerButtons[(size_t) i]->setColour (juce::TextButton::buttonOnColourId, colour);
        playIndicators[(size_t) i]->colour = colour;
        playIndicators[(size_t) i]->repaint();
    }
    velocityEditor.curveButton.setColour (juce::TextButton::buttonOnColourId, colour);
    velocityEditor.curveSlider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    sampleName.label.setColour (juce::Label::textColourId, colour);
    busyAnimation.dotColour = colour;
    for (auto* b : layerSwitches())
        b->setIconColour (colour);
    stretchRatio.setFillColour (colour);
    for (auto* knob : knobs())
        knob->getKnob().setFillColour (colour);
    sumGain.setFillColour (colour);
    waveformEditor.repaint();
    updateSliceButton (colour, false);
}

void PadLayerComp::updateSliceButton (juce::Colour colour, bool force)
{
    auto* pad = getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    if (layer == nullptr)
        return;
    sliceButton.getProperties().set ("IsSlice", force || layer->hasSliceRange());
    sliceButton.setAccentColour (colour);
    sliceButton.repaint();
    const bool slices = layer->slicePoints.size() > 2;
    previousSliceButton.setVisible (slices && layer->getLayerSound() != nullptr);
    nextSliceButton.setVisible (slices && layer->getLayerSound() != nullptr);
}

//==============================================================================
void PadLayerComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree == appState)
    {
        if (key == StateIds::guiActivePad || key == StateIds::guiRepaintLayerView)
        {
            attachToActivePad (false);
        }
        else if (key == StateIds::guiUpdateLayersMuteSoloIndicators)
        {
            updateMuteSoloIndicators();
        }
        else if (key == StateIds::guiPadColorChanged)
        {
            applyPadColorToControls (false);
        }
        else if (key == StateIds::stateHostBpm)
        {
            if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
                if (auto* pad = getPad())
                    if (auto* layer = pad->getActiveLayer())
                        if (layer->getLayerSound() != nullptr && ! parameterIsOn (layer, "StretchIsOn"))
                            waveformEditor.onHostTempoChanged (true);
        }
        else if ((int) appState.getProperty (StateIds::guiActiveBottomTab, 0) == 0)
        {
            const std::pair<const char*, juce::Button*> signals[] = {
                { "IsSlice", &sliceButton }, { "PrevLayer", &previousLayerButton }, { "NextLayer", &nextLayerButton },
                { "PrevSlice", &previousSliceButton }, { "NextSlice", &nextSliceButton },
                { "LoadPrevSample", &loadPreviousButton }, { "LoadNextSample", &loadNextButton },
                { "ReloadSample", &reloadButton }, { "LoadRandomSample", &loadRandomButton } };
            for (auto [name, button] : signals)
                if (key.toString() == name)
                    button->triggerClick();
        }
    }
    else if (tree == padTree && key == StateIds::LayerMode)
    {
        setComboIndex (layerModeBox, (int) tree.getProperty (key, 0));
    }
    else if (tree == layerTree)
    {
        if (key == StateIds::NormalizeType)
            setComboIndex (normalizeBox, (int) tree.getProperty (key, 0));
        else if (key == StateIds::ChannelsMode)
            setComboIndex (channelsModeBox, (int) tree.getProperty (key, 0));
        else if (key == StateIds::StretchMode)
            setComboIndex (stretchModeBox, (int) tree.getProperty (key, 0));
    }
}

void PadLayerComp::timerCallback()
{
    if (! isVisibleInWindow (*this))
        return;
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    const int count = pad->getNumLayers();
    for (int i = 0; i < 16; ++i)
    {
        auto* layer = i < count ? pad->getLayer (i) : nullptr;
        const bool playing = layer != nullptr && layer->getSynth().isSounding();
        if (playIndicators[(size_t) i]->isVisible() != playing)
            playIndicators[(size_t) i]->setVisible (playing);
    }

    // A layer busy for only a tick or two shows no animation.
    if (auto* layer = pad->getActiveLayer(); layer != nullptr && layer->isBusy())
        busyAnimation.setVisible (busyTicks++ >= 2);
    else
    {
        busyTicks = 0;
        busyAnimation.setVisible (false);
    }
}

//==============================================================================
void PadLayerComp::copyParameterToSelectedLayers (const juce::String& parameterId)
{
    auto* pad = getPad();
    if (pad == nullptr || isRebinding || pad->selectedLayers.isZero())
        return;
    if (auto* layer = pad->getActiveLayer())
        if (auto* parameter = layer->getParameters().getParameter (parameterId))
            pad->setParameterOnSelectedLayers (parameterId, parameter->getValue());
}

void PadLayerComp::onComboChanged (ComboBoxNormal& box, const juce::Identifier& key)
{
    const int v = box.getSelectedItemIndex();
    auto* pad = getPad();
    if (v < 0 || pad == nullptr)
        return;

    if (key == StateIds::LayerMode)
    {
        padTree.setProperty (key, v, nullptr);
        if (! pads.PadSelection.isZero() && ! isRebinding)
            pads.setPropertyOnSelectedPads (padIndex, key, v);
    }
    else if (key == StateIds::StretchMode || pad->selectedLayers.isZero())
    {
        if (layerTree.isValid())
            layerTree.setPropertyExcludingListener (this, key, v, nullptr);
    }
    else if (key == StateIds::NormalizeType)
    {
        pad->setLayersNormalizeType (v, false);
    }
    else if (key == StateIds::ChannelsMode)
    {
        pad->setLayersChannelsMode (v, false);
    }
    infoLabel.showInfo (box.getControlInfo());
}

void PadLayerComp::onToggleClicked (juce::Button& button, const char* key)
{
    const juce::String id (key);
    if (id == "Mute" || id == "Solo")
    {
        copyParameterToSelectedLayers (id);
    }
    else if (id == "VelPlusMode")
    {
        if (! isRebinding && button.getToggleState())
            showView (1);
        if (! pads.PadSelection.isZero() && ! isRebinding)
            if (auto* pad = getPad())
                if (auto* parameter = processor.getMainApvts().getParameter (id + pad->getIdSuffix()))
                    pads.setParameterOnSelectedPads (padIndex, key, parameter->getValue());
    }
    if (auto* extra = dynamic_cast<ButtonExtra*> (&button))
        infoLabel.showInfo (extra->getControlInfo());
}

void PadLayerComp::stepLayer (bool next)
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    const int n = pad->getNumLayers();
    const int a = pad->activeLayer.load();
    if (n < 2)
        return;
    const int t = next ? a + 1 : a - 1;
    if (juce::isPositiveAndBelow (t, n))
    {
        pad->setActiveLayer (t, true);
        attachToActiveLayer();
    }
}

//==============================================================================
void PadLayerComp::mouseDown (const juce::MouseEvent& e)
{
    appState.setProperty (StateIds::isDragAlreadyStarted, false, nullptr);
    appState.setProperty (StateIds::isSwap, false, nullptr);
    if (layerStripArea.contains (e.getEventRelativeTo (this).getPosition()))
        handleLayerButtonClick (e);
}

void PadLayerComp::handleLayerButtonClick (const juce::MouseEvent& e)
{
    // One-shot flags are read once and cleared on every press, whatever it does.
    const bool multiToggle = (bool) appState.getProperty (StateIds::layerButtonMultiSelectToggle, false);
    const bool selectAll = (bool) appState.getProperty (StateIds::layerButtonSelectAll, false);
    const bool deleteLayer = (bool) appState.getProperty (StateIds::layerButtonDelete, false);
    appState.setProperty (StateIds::layerButtonMultiSelectToggle, false, nullptr);
    appState.setProperty (StateIds::layerButtonSelectAll, false, nullptr);
    appState.setProperty (StateIds::layerButtonDelete, false, nullptr);

    auto* pad = getPad();
    const int c = (int) appState.getProperty (StateIds::layerButtonClicked, 0);
    const auto finish = [this] { appState.setProperty (StateIds::layerButtonClicked, -1, nullptr); };
    if (pad == nullptr || c < 0 || pad->getLayer (c) == nullptr)
        return finish();

    const int active = pad->activeLayer.load();
    const bool busy = pad->isLayerBusy (c);
    const bool middle = e.mods.isMiddleButtonDown();

    if (! multiToggle && ! e.mods.isShiftDown() && ! e.mods.isRightButtonDown())
        deselectOnMouseUp = true;

    if (e.mods.isShiftDown() && ! middle && (e.mods.isLeftButtonDown() || e.mods.isRightButtonDown()))
    {
        const char* key = e.mods.isLeftButtonDown() ? "Mute" : "Solo";
        if (c != active)
        {
            pad->setActiveLayer (c, false);
            attachToActiveLayer();
        }
        if (auto* parameter = pad->getLayer (c)->getParameters().getParameter (key))
            parameter->setValueNotifyingHost (juce::roundToInt (parameter->getValue()) == 1 ? 0.0f : 1.0f);
        copyParameterToSelectedLayers (key);
        updateMuteSoloIndicators();
        return finish();
    }

    if (deleteLayer || middle)
    {
        // The middle button never falls through to the preview, also on a busy layer.
        if (! busy && deleteLayer)
        {
            if (c != active)
                pad->setActiveLayer (c, false);
            if (pad->getNumLayers() > 0)
                pad->removeSelectedLayers();
        }
        return finish();
    }

    if (multiToggle)
    {
        if (pad->selectedLayers.isZero() && juce::isPositiveAndBelow (active, 16))
            layerButtons[(size_t) active]->getProperties().set (StateIds::layerButtonIsInMultiselection, true);
        pad->selectedLayers.clear();
        int counted = 0;
        for (int i = 0; i < pad->getNumLayers(); ++i)
        {
            if ((bool) layerButtons[(size_t) i]->getProperties()[StateIds::layerButtonIsInMultiselection])
            {
                pad->selectedLayers.setBit (i);
                ++counted;
            }
            layerButtons[(size_t) i]->repaint();
        }
        if (counted == 1)
        {
            pad->selectedLayers.clear();
            for (auto& button : layerButtons)
            {
                button->getProperties().set (StateIds::layerButtonIsInMultiselection, false);
                button->repaint();
            }
        }
        return finish();
    }

    if (selectAll)
    {
        for (int i = 0; i < pad->getNumLayers(); ++i)
        {
            layerButtons[(size_t) i]->getProperties().set (StateIds::layerButtonIsInMultiselection, true);
            pad->selectedLayers.setBit (i);
            layerButtons[(size_t) i]->repaint();
        }
        return finish();
    }

    if (e.mods.isRightButtonDown())
    {
        clearLayerMultiSelection (true);
        if (c != active)
        {
            pad->setActiveLayer (c, false);
            attachToActiveLayer();
        }
        onLayerButtonPopupMenu (c);
        return finish();
    }

    const bool preview = ! busy && (bool) prefTree.getProperty (StateIds::PreviewLayerOnClick, false);
    if (c != active)
    {
        pad->setActiveLayer (c, false);
        if (preview)
            pad->playLayer (c, -0.5f);
        attachToActiveLayer();
    }
    else if (preview)
    {
        pad->playLayer (c, -0.5f);
    }
    finish();
}

void PadLayerComp::clearLayerMultiSelection (bool force)
{
    auto* pad = getPad();
    if (pad == nullptr || (! force && pad->selectedLayers.isZero()))
        return;
    pad->selectedLayers.clear();
    for (auto& button : layerButtons)
    {
        button->getProperties().set (StateIds::layerButtonIsInMultiselection, false);
        button->repaint();
    }
}

void PadLayerComp::mouseUp (const juce::MouseEvent&)
{
    if (auto* pad = getPad())
        for (int i = 0; i < pad->getNumLayers() && i < 16; ++i)
        {
            layerButtons[(size_t) i]->getProperties().set (StateIds::layerButtonMouseOverDragging, false);
            layerButtons[(size_t) i]->repaint();
        }
    if (deselectOnMouseUp && ! (bool) appState.getProperty (StateIds::isDragAlreadyStarted, false))
    {
        deselectOnMouseUp = false;
        clearLayerMultiSelection (false);
    }
}

void PadLayerComp::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    auto* pad = getPad();
    dragOverLayer = -1;
    const auto event = e.getEventRelativeTo (this);
    for (int i = 0; i < 16; ++i)
    {
        auto& button = *layerButtons[(size_t) i];
        if (! button.getBounds().contains (event.getPosition()))
        {
            button.getProperties().set (StateIds::layerButtonMouseOverDragging, false);
            button.repaint();
            continue;
        }
        dragOverLayer = i;
        button.getProperties().set (StateIds::layerButtonMouseOverDragging, true);
        button.repaint();
        appState.setProperty (StateIds::isSwap, ! e.mods.isAltDown(), nullptr);
        if ((bool) appState.getProperty (StateIds::isDragAlreadyStarted, false) || e.getDistanceFromDragStart() <= 4)
            continue;

        appState.setProperty (StateIds::isDragAlreadyStarted, true, nullptr);
        // The dragged layer is the pressed one, wherever the pointer is when the drag starts.
        const int pressed = layerStripArea.contains (event.getMouseDownPosition())
                                ? [&] { for (int j = 0; j < 16; ++j)
                                            if (layerButtons[(size_t) j]->getBounds().contains (event.getMouseDownPosition()))
                                                return j;
                                        return -1; }()
                                : -1;
        dragSourceLayer = pad != nullptr && pad->getLayer (pressed) != nullptr ? pressed : -1;
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
        if (container != nullptr && dragSourceLayer >= 0 && ! container->isDragAndDropActive())
        {
            if (dragSourceLayer != pad->activeLayer.load() && pad->selectedLayers.isZero())
                pad->setActiveLayer (dragSourceLayer, false);
            container->startDragging ("Lay", layerButtons[(size_t) dragSourceLayer].get(), juce::ScaledImage(), false);
            pad->copyLayersToSliceInfos (true);
            setMouseCursor (e.mods.isAltDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
        }
    }
}

//==============================================================================
void PadLayerComp::showDropText()
{
    dropArea.setShownText (sampleName.isVisible() ? 1 : 0);
}

void PadLayerComp::revealSlots()
{
    for (auto& button : layerButtons)
        button->setVisible (true);
}

void PadLayerComp::hideFreeSlots()
{
    for (auto& button : layerButtons)
        if (! button->isEnabled())
            button->setVisible (false);
}

void PadLayerComp::fileDragEnter (const juce::StringArray&, int x, int y)
{
    if (isActiveLayerBusy())
        return;
    if (viewArea.contains (x, y))
    {
        showDropText();
        dropArea.setVisible (true);
    }
    else if (layerStripArea.contains (x, y))
    {
        revealSlots();
    }
}

void PadLayerComp::fileDragMove (const juce::StringArray&, int x, int y)
{
    showDropText();
    if (isActiveLayerBusy())
    {
        dropArea.setVisible (false);
        hideFreeSlots();
    }
    else if (viewArea.contains (x, y))
    {
        hideFreeSlots();
        dropArea.setVisible (true);
    }
    else if (layerStripArea.contains (x, y))
    {
        dropArea.setVisible (false);
        revealSlots();
    }
    else
    {
        hideFreeSlots();
        dropArea.setVisible (false);
    }
}

void PadLayerComp::fileDragExit (const juce::StringArray&)
{
    showDropText();
    dropArea.setVisible (false);
    hideFreeSlots();
}

void PadLayerComp::filesDropped (const juce::StringArray& files, int x, int y)
{
    hideFreeSlots();
    showDropText();
    dropArea.setVisible (false);
    if (! isActiveLayerBusy())
    {
        dropFilesAt ({ x, y }, files);
        repaint();
    }
}

bool PadLayerComp::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description == "Lay" || details.description == "Bro";
}

void PadLayerComp::itemDragEnter (const SourceDetails& details)
{
    showDropText();
    if (isActiveLayerBusy())
    {
        dropArea.setVisible (false);
        hideFreeSlots();
    }
    else if (viewArea.contains (details.localPosition))
    {
        dropArea.setVisible (true);
    }
    else if (layerStripArea.contains (details.localPosition) && details.description != "Lay")
    {
        revealSlots();
    }
}

void PadLayerComp::itemDragMove (const SourceDetails& details)
{
    if (viewArea.contains (details.localPosition))
    {
        showDropText();
        dropArea.setVisible (details.description == "Bro");
    }
    else if (layerStripArea.contains (details.localPosition))
    {
        if (details.description == "Bro")
            revealSlots();
        else
            hideFreeSlots();
    }
    else
    {
        showDropText();
        dropArea.setVisible (false);
        hideFreeSlots();
    }
}

void PadLayerComp::itemDragExit (const SourceDetails&)
{
    showDropText();
    dropArea.setVisible (false);
    hideFreeSlots();
}

void PadLayerComp::itemDropped (const SourceDetails& details)
{
    showDropText();
    dropArea.setVisible (false);
    hideFreeSlots();
    if (isActiveLayerBusy())
        return;

    auto* pad = getPad();
    if (details.description == "Lay" && pad != nullptr)
    {
        appState.setProperty (StateIds::isDragAlreadyStarted, false, nullptr);
        const bool differ = dragOverLayer != dragSourceLayer;
        if (juce::isPositiveAndBelow (dragOverLayer, pad->getNumLayers()) && dragSourceLayer >= 0 && differ)
        {
            pad->moveOrDuplicateLayer ((bool) appState.getProperty (StateIds::isSwap, false), dragSourceLayer, dragOverLayer);
            appState.setProperty (StateIds::layerButtonClicked, dragOverLayer, nullptr);
        }
        appState.setProperty (StateIds::isSwap, false, nullptr);
        if (differ)
            clearLayerMultiSelection (false);
    }
    else if (details.description == "Bro")
    {
        if (auto* browserDrag = dynamic_cast<BrowserDragComp*> (details.sourceComponent.get()))
            dropFilesAt (details.localPosition, browserDrag->files);
        appState.setProperty (StateIds::dragingFromInternalBrowser, false, nullptr);
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void PadLayerComp::dropFilesAt (juce::Point<int> position, const juce::StringArray& files)
{
    if (files.isEmpty())
        return;
    if (viewArea.contains (position))
    {
        processor.loadSaveManager.loadFileOnPad (padIndex, juce::File (files[0]), false);
    }
    else if (layerStripArea.contains (position))
    {
        clearLayerMultiSelection (false);
        processor.loadSaveManager.addLayersToPad (padIndex, files);
    }
}

//==============================================================================
juce::PopupMenu PadLayerComp::buildLayerMenu() const
{
    auto* pad = getPad();
    const bool hasLayer = pad != nullptr && pad->getActiveLayer() != nullptr;
    const juce::File editor (prefTree.getProperty (StateIds::ExternalEditor, "").toString());
    juce::PopupMenu menu;
    menu.addItem (deleteId, "Delete", hasLayer);
    menu.addItem (duplicateId, "Duplicate", hasLayer);
    menu.addSeparator();
    const auto& clipboard = pads.layerClipboard;
    menu.addItem (copyId, "Copy", hasLayer);
    menu.addItem (pasteReplaceId, "Paste (Replace)", hasLayer && clipboard.canReplaceLayer());
    menu.addItem (pasteNewId, clipboard.size() > 1 ? "Paste as New Layers" : "Paste as New Layer",
                  pad != nullptr && ! clipboard.isEmpty() && pad->getNumLayers() < PadController::maxLayers);
    menu.addSeparator();
    menu.addItem (renderId, "Render...", hasLayer);
    menu.addItem (renderReplaceId, "Render (Replace)...", hasLayer);
    menu.addSeparator();
    menu.addItem (toSlicerId, "Load file in Slicer", hasLayer);
    menu.addItem (showFileId, "Show file...", hasLayer);
    const auto editorPath = prefTree.getProperty (StateIds::ExternalEditor, "").toString();
    menu.addItem (editWithId, "Edit with " + editor.getFileNameWithoutExtension(), hasLayer && editorPath.isNotEmpty());
    return menu;
}

void PadLayerComp::handleLayerMenuChoice (int itemId)
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    switch (itemId)
    {
        case deleteId:        if (pad->getNumLayers() > 0) pad->removeSelectedLayers(); break;
        case duplicateId:     if (pad->getNumLayers() > 0) pad->moveOrDuplicateLayer (false, pad->activeLayer.load(), -1); break;
        case copyId:          pads.layerClipboard.copyLayers (padIndex); break;
        case pasteReplaceId:  pasteLayers (pad->activeLayer.load()); break;
        case pasteNewId:      pasteLayers (-1); break;
        case renderId:        exportRenderToFile (false); break;
        case renderReplaceId: exportRenderToFile (true); break;
        case toSlicerId:      loadActiveLayerInSlicer(); break;
        case showFileId:      showActiveLayerFile(); break;
        case editWithId:      editActiveLayerExternally(); break;
        default: break;
    }
}

void PadLayerComp::pasteLayers (int targetLayer)
{
    // The pad re-binds the page itself (its layer-view signal); the pasted layer is active.
    if (pads.layerClipboard.pasteLayers (padIndex, targetLayer))
        clearLayerMultiSelection (false);
}

void PadLayerComp::onLayerButtonPopupMenu (int layer)
{
    if (getPad() == nullptr || ! juce::isPositiveAndBelow (layer, 16))
        return;
    juce::Component::SafePointer<PadLayerComp> safe (this);
    buildLayerMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (layerButtons[(size_t) layer].get())
                                                                .withParentComponent (this),
                                    [safe] (int result)
                                    {
                                        if (safe != nullptr && result != 0)
                                            safe->handleLayerMenuChoice (result);
                                    });
}

void PadLayerComp::exportRenderToFile (bool replace)
{
    auto* pad = getPad();
    if (pad == nullptr || pad->getActiveLayer() == nullptr)
        return;
    const int layer = pad->activeLayer.load();
    if (pad->isLayerBusy (layer))
        return;

    Settings::FileChooserRequest request;
    request.title = "Render to file";
    request.initialFileOrDirectory = settings.getLastUsedDirectory (true);
    request.filePatterns = "*.wav";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;
    // The extension is added before the overwrite question; the renderer writes a temporary file
    // and moves it into place only on success, so a failed render leaves the old file as it was.
    request.extensionToAdd = ".wav";
    juce::Component::SafePointer<PadLayerComp> safe (this);
    const int shownPad = padIndex;
    settings.launchFileChooser (request, [safe, layer, replace, shownPad] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty() || chosen[0].getFullPathName().isEmpty())
            return;
        auto target = chosen[0];
        if (! target.hasFileExtension ("wav"))
            target = target.withFileExtension ("wav");
        safe->settings.setLastUsedDirectory (target.getParentDirectory(), true);
        if (target.getParentDirectory().hasWriteAccess())
            safe->pads.renderToFile (target, shownPad, layer, replace);
        else
            safe->settings.showAlert ("Problem saving to selected file!", true, 0);
    });
}

static juce::File activeLayerSample (PadController* pad)
{
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    if (layer == nullptr)
        return {};
    const auto path = layer->getStateTree (false).getProperty (StateIds::SampleFileAbsolute, "").toString();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    const juce::File file (path);
    return file.existsAsFile() ? file : juce::File();
}

void PadLayerComp::loadActiveLayerInSlicer()
{
    const auto sample = activeLayerSample (getPad());
    if (sample == juce::File())
        return;
    processor.slicerProcessor.loadFile (sample.getFullPathName(), false);
    appState.setProperty (StateIds::guiActiveBottomTab, 3, nullptr);
}

void PadLayerComp::showActiveLayerFile()
{
    const auto sample = activeLayerSample (getPad());
    if (sample != juce::File())
        Launcher::openInSystem (sample.getParentDirectory());
}

void PadLayerComp::editActiveLayerExternally()
{
    const auto sample = activeLayerSample (getPad());
    const auto editorPath = prefTree.getProperty (StateIds::ExternalEditor, "").toString();
    if (sample == juce::File() || editorPath.isEmpty() || ! juce::File::isAbsolutePath (editorPath))
        return;
    // Started detached with an argument list; an editor already running is left alone.
    Launcher::startExternalEditor (juce::File (editorPath), sample);
}

int PadLayerComp::siblingIndex (int kind, int current, int count, juce::Random& rng)
{
    if (count <= 1)
        return -1;
    switch (kind)
    {
        case 0: return (current > 0 ? current : count) - 1;
        case 1: return current + 1 < count ? current + 1 : 0;
        case 2: return current;
        case 3:
        {
            const int drawn = rng.nextInt (count - 1);
            return drawn >= current ? drawn + 1 : drawn;
        }
        default: return -1;
    }
}

void PadLayerComp::loadSiblingSample (int kind, bool retry)
{
    if (! retry)
        browseRetries = 0;
    auto* pad = getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr;
    if (sound == nullptr || sound->getLoadedSound() == nullptr || pad->isBusy (false))
        return;

    auto& list = sound->getLoadedSound()->folderList;
    const int count = list.files.size();
    // With no file or only its own file in the folder there is nothing to browse to.
    if (count <= 1 && kind != 2)
        return;
    const int index = kind == 2 ? list.currentIndex : siblingIndex (kind, list.currentIndex, count, random);
    if (! juce::isPositiveAndBelow (index, count))
        return;
    if (kind == 0 || kind == 1)
        list.currentIndex = index;

    const auto file = juce::File (list.folder).getChildFile (list.files[index]);
    auto reader = SampleFormats::openReader (processor.formatManager, file);
    if (reader != nullptr)
    {
        reader.reset();
        if (kind == 2 && layer->hasSliceRange())
        {
            const auto bounds = sound->getSliceBoundsSeconds();
            layer->setReplaceMarkers (false, bounds.first, bounds.second);
        }
        processor.loadSaveManager.loadFileOnPad (padIndex, file, true);
    }
    else if (browseRetries <= 9)
    {
        ++browseRetries;
        loadSiblingSample (kind, true);
    }
}

void PadLayerComp::stepSlice (bool next)
{
    auto* pad = getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr;
    if (sound == nullptr || pad->isBusy (false) || ! layer->hasSliceRange())
        return;
    const int m = (int) layer->slicePoints.size();
    if (m <= 2)
        return;
    int d = layer->currentSlice;
    if (next)
    {
        if (d >= m - 2)
            return;
        ++d;
    }
    else
    {
        if (d <= 0)
            return;
        --d;
    }
    layer->currentSlice = d;
    const auto [s, e] = layer->getSliceRangeSamples (d);
    if (s != e && sound->getLoadedSound() != nullptr)
    {
        layer->setReplaceMarkers (true, 0.0, 0.0);
        processor.loadSaveManager.loadFileOnPad (padIndex, sound->getLoadedSound()->file, true, s, e);
    }
}

void PadLayerComp::makeSliceFromMarkers()
{
    auto* pad = getPad();
    if (pad == nullptr || pad->getNumLayers() < 1 || pad->getActiveLayer() == nullptr)
        return;
    const bool started = pad->getActiveLayer()->cropToMarkers();
    updateSliceButton (accentColour(), started);
}

//==============================================================================
void PadLayerComp::lookAndFeelChanged()
{
    if (layerButtons.size() < 16)   // the constructor sets the look-and-feel before the strip exists
        return;
    const auto& skin = skins.getCurrentSkin();
    const auto contrast = skin.lightTheme ? juce::Colours::black : juce::Colours::white;
    folderPosition.setColour (juce::Label::textColourId, contrast.withAlpha (0.5f));
    muteButton.setIconColour (skin.muteColor);
    soloButton.setIconColour (skin.soloColor);
    logo.setBackgroundColour (skin.lcdBackground);
    applyPadColorToControls (true);
}

void PadLayerComp::resized()
{
    const auto r = [] (double v) { return juce::roundToInt (v); };
    const int W = getWidth(), H = getHeight();
    background.setBounds (getLocalBounds());

    const int tA = juce::jmin (r (0.125 * H), H);
    const int tB = juce::jmin (r (0.125 * H), H - tA);
    const int cL = juce::jmin (r (0.2 * W), W);

    const auto spacer = [] (float f) { return juce::FlexItem().withFlex (f); };
    const auto item = [] (juce::Component& c, float f) { return juce::FlexItem (c).withFlex (f); };
    const auto makeRow = [] { juce::FlexBox b; b.flexDirection = juce::FlexBox::Direction::row;
                              b.flexWrap = juce::FlexBox::Wrap::noWrap; b.alignItems = juce::FlexBox::AlignItems::stretch; return b; };

    // Top strip.
    const int dA = r (0.175 * tA);
    auto top = makeRow();
    top.items = { spacer (0.5f), item (*viewButtons[0], 1.65f), item (*viewButtons[1], 1.65f), item (*viewButtons[2], 1.65f),
                  spacer (1.4f), spacer (0.5f), item (layerModeBox, 4.75f), spacer (0.25f), item (velocityRespectButton, 1.55f),
                  spacer (1.1f), item (previousLayerButton, 1.3f), spacer (38.5f), spacer (1.3f), spacer (1.4f),
                  item (sumGain, 8.0f), spacer (0.5f) };
    top.performLayout (juce::Rectangle<int> (0, dA, W, juce::jmax (0, tA - 2 * dA)));
    layerStripArea = top.items[11].currentBounds.toNearestInt();
    {
        auto b = sumGain.getBounds();
        const int g = r (0.15 * b.getHeight());
        sumGain.setBounds (b.reduced (0, g));
    }

    auto strip = makeRow();
    auto playRow = makeRow();
    auto muteRow = makeRow();
    for (int i = 0; i < 16; ++i)
    {
        strip.items.add (item (*layerButtons[(size_t) i], 1.0f));
        playRow.items.add (item (*playIndicators[(size_t) i], 1.0f));
        muteRow.items.add (item (*muteSoloIndicators[(size_t) i], 1.0f));
    }
    strip.performLayout (layerStripArea);
    const int e = r (0.2 * dA);
    playRow.performLayout (juce::Rectangle<int> (layerStripArea.getX(), layerStripArea.getY() - dA + e,
                                                 layerStripArea.getWidth(), juce::jmax (0, dA - 2 * e)));
    muteRow.performLayout (juce::Rectangle<int> (layerStripArea.getX(), layerStripArea.getBottom() + e,
                                                 layerStripArea.getWidth(), juce::jmax (0, dA - 2 * e)));

    // Second strip: two halves.
    const int dB = r (0.175 * tB);
    const juce::Rectangle<int> band (0, tA + r (0.15 * tB) + dB, W, juce::jmax (0, tB - 2 * dB));
    auto halves = makeRow();
    halves.items = { spacer (1.0f), spacer (1.0f) };
    halves.performLayout (band);
    auto left = makeRow();
    left.items = { spacer (0.75f), item (muteButton, 1.55f), spacer (0.25f), item (soloButton, 1.55f), spacer (1.8f),
                   item (pitchEnvelopeButton, 1.55f), spacer (1.0f), item (stretchButton, 1.55f), spacer (0.25f),
                   item (stretchModeBox, 3.2f), spacer (0.8f), item (reverseButton, 1.55f), spacer (0.5f),
                   item (phaseButton, 1.55f), spacer (0.5f), item (channelsModeBox, 3.2f), spacer (0.5f),
                   item (normalizeBox, 4.0f), spacer (1.9f), item (previousSliceButton, 1.3f), spacer (0.05f),
                   item (sliceButton, 2.5f), spacer (0.05f), item (nextSliceButton, 1.3f), spacer (1.6f) };
    left.performLayout (halves.items[0].currentBounds);
    auto right = makeRow();
    right.items = { item (sampleName, 25.5f), item (loadPreviousButton, 1.25f), item (reloadButton, 1.25f),
                    item (loadNextButton, 1.25f), item (loadRandomButton, 1.25f), item (folderPosition, 3.0f), spacer (0.75f) };
    right.performLayout (halves.items[1].currentBounds);

    // Knob column: three aligned rows of knobs; the fourth column's first place holds the stretch fields.
    const juce::Rectangle<int> knobArea (0, tA + tB, cL, juce::jmax (0, H - tA - tB));
    const auto makeColumn = [] { juce::FlexBox b; b.flexDirection = juce::FlexBox::Direction::column;
                                 b.flexWrap = juce::FlexBox::Wrap::noWrap; b.alignItems = juce::FlexBox::AlignItems::stretch;
                                 b.justifyContent = juce::FlexBox::JustifyContent::flexStart; return b; };
    juce::FlexBox c1 = makeColumn(), c2 = makeColumn(), c3 = makeColumn(), c4 = makeColumn();
    c1.items = { spacer (1.2f), item (volumeKnob, 5.3f), spacer (0.6f), item (offsetKnob, 5.3f), spacer (0.6f), item (envP1Knob, 5.3f), spacer (0.3f) };
    c2.items = { spacer (1.2f), item (panKnob, 5.3f), spacer (0.6f), item (lowPassKnob, 5.3f), spacer (0.6f), item (envT1Knob, 5.3f), spacer (0.3f) };
    c3.items = { spacer (1.2f), item (pitchKnob, 5.3f), spacer (0.6f), item (highPassKnob, 5.3f), spacer (0.6f), item (envP2Knob, 5.3f), spacer (0.3f) };
    c4.items = { spacer (0.8f), item (beatNumber, 1.7f), item (stretchRatio, 1.9f), spacer (0.2f), item (ratioCaption, 1.7f),
                 spacer (0.8f), item (stretchPitchKnob, 5.3f), spacer (0.6f), item (envT2Knob, 5.3f), spacer (0.3f) };
    auto columns = makeRow();
    columns.items = { spacer (0.3f), juce::FlexItem (c1).withFlex (3.2f), juce::FlexItem (c2).withFlex (3.2f),
                      juce::FlexItem (c3).withFlex (3.2f), juce::FlexItem (c4).withFlex (3.2f), spacer (0.3f) };
    columns.performLayout (knobArea);

    const juce::Rectangle<int> editorBlock (cL, tA + tB, juce::jmax (0, W - cL), juce::jmax (0, H - tA - tB));
    viewArea = editorBlock.reduced (r (0.028 * H));
    for (juce::Component* c : { static_cast<juce::Component*> (&waveformEditor), static_cast<juce::Component*> (&velocityEditor),
                                static_cast<juce::Component*> (&layerMixer), static_cast<juce::Component*> (&logo),
                                static_cast<juce::Component*> (&dropArea), static_cast<juce::Component*> (&busyAnimation) })
        c->setBounds (viewArea);

    updateLayerButtons();
}
