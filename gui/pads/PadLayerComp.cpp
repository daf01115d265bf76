/*
 * Builds the page that edits the active layer of the active pad, lays it out and passes events to
 * its helper members. The binding connects controls to pad and layer, sampleBrowsing handles
 * slices and sample loading, and stripClicks and drops take the mouse and drag events. User edits
 * arrive through onUserEdit, UserButtonClick and the boxes' onChange; some are then copied to
 * selected layers or pads, unless isRebinding is set. Signals from the rest of the program arrive
 * as property changes of appState, and a timer keeps the play and busy indicators current.
 */
#include "gui/pads/PadLayerComp.h"
#include "gui/kit/VisibleInWindow.h"

#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"

namespace
{
// Expands to two constructor arguments, the icon's data and its size: RIMBALTO_ICON (DiceIcon)
// becomes BinaryData::DiceIcon_svg, BinaryData::DiceIcon_svgSize.
#define RIMBALTO_ICON(name) BinaryData::name##_svg, BinaryData::name##_svgSize

}

// The order must match knobs(), because the constructor walks both with one counter; "LP", for
// example, is entry 3 here and lowPassKnob is entry 3 there. A swapped pair would copy the wrong
// parameter to the selected layers.
const PadLayerComp::KnobSpec PadLayerComp::knobSpecs[11] = {
    { "Volume", "Volume", "Volume", 0.0f },            { "Pan", "Pan", "Pan", 0.0f },
    { "Pitch", "Pitch", "Pitch", 0.0f },               { "LP", "LowPass", "Lowpass", 20000.0f },
    { "HP", "HighPass", "Highpass", 20.0f },           { "Offset", "SampleOffset", "Time Offset (Delay)", 0.0f },
    { "S.Pitch", "StretchPitch", "Pitch (Stretch)", 0.0f },
    { "Env P1", "PitchEnvP1", "Pitch Envelope Pitch 1", 0.0f }, { "Env T1", "PitchEnvT1", "Pitch Envelope Time 1", 0.5f },
    { "Env P2", "PitchEnvP2", "Pitch Envelope Pitch 2", 0.0f }, { "Env T2", "PitchEnvT2", "Pitch Envelope Time 2", 0.5f },
};

namespace
{
// The texts are kept as named properties of the component, so buttons, knobs, boxes and number
// fields can all carry them in the same way.
void setInfo (juce::Component& c, const char* object, const juce::String& function)
{
    c.getProperties().set ("controlInfoObject", object);
    c.getProperties().set ("controlInfoFunc", function);
}
}

// Controls and callbacks are made first, then coloured, then bound to the active pad; the timer
// starts after that. Later steps index the button and indicator vectors directly and rely on this
// order.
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
    // A missing property opens the page on pad 0, and the clamp keeps the index within the 64
    // pads.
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
        // The radio group switches the previous button off with a click message of its own, so
        // onClick runs for both buttons. The test lets only the one that is now on show its view.
        button->onClick = [this, k] { if (viewButtons[(size_t) k]->getToggleState()) showView (k); };
        setInfo (*button, "LAYERS", viewNames[k]);
        addAndMakeVisible (*button);
        viewButtons.push_back (std::move (button));
    }
    // Set silently, since the page already starts in this state: the waveform editor is added
    // visible and the other two views hidden.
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
    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);

    setInfo (stretchButton, "LAYER", "Stretching");
    setInfo (velocityRespectButton, "LAYERS", "Respect Velocity Ranges");
    setInfo (reverseButton, "LAYER", "Sample Reverse");
    setInfo (phaseButton, "LAYER", "Phase Invert");
    setInfo (pitchEnvelopeButton, "LAYER", "Pitch Envelope");
    // onClick runs for every change of the attached parameter, whoever made it: it only makes the
    // page show the new state. What follows the user alone hangs on the user's own click.
    stretchButton.onClick = [this] { binding.updateStretchControls(); };
    reverseButton.onClick = [this] { binding.updateSliceButtonEnablement(); };
    pitchEnvelopeButton.onClick = [this] { binding.updatePitchEnvelopeControls(); };
    // These are the switches whose user clicks have further effects or at least update the info
    // line. The pairs tie each button to the parameter key that onToggleClicked receives.
    const std::pair<SvgButton*, const char*> userToggles[] = {
        { &muteButton, ParamKeys::Mute }, { &soloButton, ParamKeys::Solo }, { &pitchEnvelopeButton, "PitchEnvIsOn" },
        { &stretchButton, "StretchIsOn" }, { &reverseButton, "IsReverse" }, { &phaseButton, "IsPhaseInvert" },
        { &velocityRespectButton, ParamKeys::VelPlusMode } };
    // The init-captures copy the pointers, because C++17 does not let a lambda capture structured
    // bindings by name. The key is kept as a pointer, so its text must live as long as the page,
    // as a string literal does.
    for (auto [button, key] : userToggles)
        userClicks.push_back (std::make_unique<UserButtonClick> (*button, [this, button = button, key = key]
                                                                 { onToggleClicked (*button, key); }));
    // Mute and solo are not in this list; they got the same settings above.
    for (auto* b : layerSwitches())
    {
        b->getProperties().set ("hideBackground", false);
        b->setClickingTogglesState (true);
        addAndMakeVisible (*b);
    }

    setInfo (sliceButton, "LAYER", "Make Slice (Start <-> End)");
    sliceButton.onClick = [this] { sampleBrowsing.makeSliceFromMarkers(); };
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
    previousSliceButton.onClick = [this] { sampleBrowsing.stepSlice (false); };
    nextSliceButton.onClick = [this] { sampleBrowsing.stepSlice (true); };
    // The first argument chooses the sample: 0 the previous one, 1 the next, 2 the current one
    // again and 3 a random one.
    loadPreviousButton.onClick = [this] { sampleBrowsing.loadSiblingSample (0, false); };
    loadNextButton.onClick = [this] { sampleBrowsing.loadSiblingSample (1, false); };
    reloadButton.onClick = [this] { sampleBrowsing.loadSiblingSample (2, false); };
    loadRandomButton.onClick = [this] { sampleBrowsing.loadSiblingSample (3, false); };
    for (auto* b : { &previousLayerButton, &nextLayerButton, &previousSliceButton, &nextSliceButton,
                     &loadPreviousButton, &reloadButton, &loadNextButton, &loadRandomButton })
        addAndMakeVisible (*b);

    // Steps through knobSpecs in parallel with knobs(), so both need the same length and order.
    int k = 0;
    for (auto* knob : knobs())
    {
        const auto& spec = knobSpecs[k++];
        setInfo (knob->getKnob(), "LAYER", spec.function);
        auto& slider = knob->getKnob();
        // The lambda below owns a copy of this string, since the local one ends with the loop
        // pass. The slider can be captured by reference because it belongs to a knob of this page.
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
    // The stretch ratio and "Sum Gain" stay with the active layer and pad: a ratio copied to other
    // layers would start a re-stretch on each.
    stretchRatio.onUserEdit = [this] { infoLabel.showInfo (stretchRatio.getControlInfo()); };
    addAndMakeVisible (stretchRatio);
    sumGain.enableOnClick = false;
    sumGain.setSliderStyle (juce::Slider::LinearHorizontal);
    setInfo (sumGain, "LAYERS", "Layers Sum Gain");
    sumGain.onUserEdit = [this] { infoLabel.showInfo (sumGain.getControlInfo()); };
    addAndMakeVisible (sumGain);

    // All sixteen places are made once and start hidden. Index i stands for layer i in all three
    // vectors, while the button shows i + 1. timerCallback and resized use the indices 0..15
    // without checking the sizes, so each vector must keep its sixteen entries.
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

    // As ids start at 1 and the stored value is the index, "Mono" has id 2 and is stored as 1.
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

    // The views, the logo, the drop area and the busy animation share one rectangle, and children
    // added later lie on top. The drop area and the animation therefore come last, to cover
    // whichever view is showing.
    addAndMakeVisible (waveformEditor);
    addChildComponent (velocityEditor);
    addChildComponent (layerMixer);
    addAndMakeVisible (logo);
    // The logo lies over the editors, so it has to let the mouse through to them.
    logo.setInterceptsMouseClicks (false, false);
    dropArea.setFontFactor (1.9f);
    addChildComponent (dropArea);
    addChildComponent (busyAnimation);

    // The call that JUCE made from setLookAndFeel above returned early because the layer buttons
    // did not exist yet, so the skin's colours are applied now.
    lookAndFeelChanged();
    // Has to follow the setup above, since it binds the finished controls to the pad.
    binding.attachToActivePad (true);
    // The interval is in milliseconds, which makes about 33 ticks a second.
    startTimer (30);
}

PadLayerComp::~PadLayerComp()
{
    // The timer goes first, so that no tick can find the page partly taken down.
    stopTimer();
    appState.removeListener (this);
    padTree.removeListener (this);
    layerTree.removeListener (this);
    dataManager.clearOwnedObjectLists();
    // Both attachments are dropped while the slider and the button they refer to still exist.
    sumGainAttachment.reset();
    velocityRespectAttachment.reset();
    // This calls lookAndFeelChanged again. The layer buttons are still there, so it runs in full
    // and uses the binding and the controls, which must not be destroyed before this point.
    setLookAndFeel (nullptr);
}

std::vector<KnobMainComp*> PadLayerComp::knobs()
{
    return { &volumeKnob, &panKnob, &pitchKnob, &lowPassKnob, &highPassKnob, &offsetKnob, &stretchPitchKnob,
             &envP1Knob, &envT1Knob, &envP2Knob, &envT2Knob };
}

// The on/off switches other than mute and solo; velocityRespectButton belongs to the pad, the
// other four to the active layer.
std::vector<SvgButton*> PadLayerComp::layerSwitches()
{
    return { &velocityRespectButton, &pitchEnvelopeButton, &stretchButton, &phaseButton, &reverseButton };
}

// Can return null, so the methods here test the result before they use it.
PadController* PadLayerComp::getPad() const
{
    return pads.getPad (padIndex);
}

// The check for an active layer comes before the index is used, so a pad without layers counts as
// not busy.
bool PadLayerComp::isActiveLayerBusy() const
{
    auto* pad = getPad();
    return pad != nullptr && pad->getActiveLayer() != nullptr && pad->isLayerBusy (pad->activeLayer.load());
}

// Gives seconds, or -1 when there is no pad or no active layer. The waveform editor calls this
// through the function passed to its constructor.
float PadLayerComp::getPlayPosition() const
{
    auto* pad = getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    return layer != nullptr ? (float) layer->getSynth().getPlayPositionSeconds() : -1.0f;
}

// An index the box does not have is ignored and the old selection stays: with four items, -1 and 4
// are both refused. The box is set silently so that onChange does not write the value back.
void PadLayerComp::setComboIndex (ComboBoxNormal& box, int index)
{
    if (juce::isPositiveAndBelow (index, box.getNumItems()))
        box.setSelectedItemIndex (index, juce::dontSendNotification);
}

//==============================================================================
void PadLayerComp::showView (int view)
{
    // Exactly one view is visible for the values 0, 1 and 2. The argument also indexes
    // viewButtons, so no other value may be passed.
    waveformEditor.setVisible (view == 0);
    velocityEditor.setVisible (view == 1);
    layerMixer.setVisible (view == 2);
    // Needed when the caller is not the button itself. It is silent because a notification would
    // run the button's onClick and enter this method again.
    if (! viewButtons[(size_t) view]->getToggleState())
        viewButtons[(size_t) view]->setToggleState (true, juce::dontSendNotification);
}

//==============================================================================
void PadLayerComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree == appState)
    {
        // Either signal makes the page bind again to the active pad; the second one does so even
        // though the pad index is the same.
        if (key == StateIds::guiActivePad || key == StateIds::guiRepaintLayerView)
        {
            binding.attachToActivePad (false);
        }
        else if (key == StateIds::guiUpdateLayersMuteSoloIndicators)
        {
            binding.updateMuteSoloIndicators();
        }
        else if (key == StateIds::guiPadColorChanged)
        {
            binding.applyPadColorToControls (false);
        }
        else if (key == StateIds::stateHostBpm)
        {
            // A tempo change is passed on only when no kit is loading and the active layer has a
            // sound with stretching switched off.
            if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
                if (auto* pad = getPad())
                    if (auto* layer = pad->getActiveLayer())
                        if (layer->getLayerSound() != nullptr && ! LayerPageBinding::isParameterOn (layer, "StretchIsOn"))
                            waveformEditor.onHostTempoChanged (true);
        }
        else if ((int) appState.getProperty (StateIds::guiActiveBottomTab, 0) == 0)
        {
            // Lets other parts of the program press these buttons by sending a property change
            // with the matching name, as long as the bottom tab is 0. triggerClick posts the
            // click, so onClick runs after this callback has returned, and a disabled button
            // ignores it.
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
        // Keeps the box in step when the mode is changed elsewhere. The page's own write in
        // onComboChanged also comes back here and selects the same index again without a
        // notification.
        setComboIndex (layerModeBox, (int) tree.getProperty (key, 0));
    }
    else if (tree == layerTree)
    {
        // Serves changes made outside this page; the direct write to the layer tree in
        // onComboChanged leaves this listener out.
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
    // Nothing is polled while the page cannot be seen; the indicators catch up on the first tick
    // after it appears.
    if (! isVisibleInWindow (*this))
        return;
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    // Places at or beyond this count get a null layer below, which hides an indicator left over
    // from a removed layer.
    const int count = pad->getNumLayers();
    for (int i = 0; i < 16; ++i)
    {
        auto* layer = i < count ? pad->getLayer (i) : nullptr;
        const bool playing = layer != nullptr && layer->getSynth().isSounding();
        // Visibility is touched only when it differs from the playing state, so an unchanged
        // indicator costs nothing more per tick.
        if (playIndicators[(size_t) i]->isVisible() != playing)
            playIndicators[(size_t) i]->setVisible (playing);
    }

    // A layer busy for only a tick or two shows no animation.
    if (auto* layer = pad->getActiveLayer(); layer != nullptr && layer->isBusy())
        busyAnimation.setVisible (busyTicks++ >= 2);
    else
    {
        // Starts the count afresh for the next load. While a layer is busy the ticks compare as 0,
        // 1, 2, so the animation appears on the third one, about 60 ms after the first.
        busyTicks = 0;
        busyAnimation.setVisible (false);
    }
}

//==============================================================================
void PadLayerComp::copyParameterToSelectedLayers (const juce::String& parameterId)
{
    auto* pad = getPad();
    // During a re-bind the controls take over another layer's values, which must not spread to the
    // selection.
    if (pad == nullptr || isRebinding || pad->selectedLayers.isZero())
        return;
    // The active layer's parameter is the source, so it must already hold the new value. It is
    // passed on normalised, from 0 to 1.
    if (auto* layer = pad->getActiveLayer())
        if (auto* parameter = layer->getParameters().getParameter (parameterId))
            pad->setParameterOnSelectedLayers (parameterId, parameter->getValue());
}

void PadLayerComp::onComboChanged (ComboBoxNormal& box, const juce::Identifier& key)
{
    const int v = box.getSelectedItemIndex();
    auto* pad = getPad();
    // An index of -1 means that the box's text is none of its items; nothing is stored then.
    if (v < 0 || pad == nullptr)
        return;

    // The layer mode belongs to the pad, so it is stored in the pad's tree and copied to the
    // selected pads. The other boxes describe a layer.
    if (key == StateIds::LayerMode)
    {
        padTree.setProperty (key, v, nullptr);
        if (! pads.PadSelection.isZero() && ! isRebinding)
            pads.setPropertyOnSelectedPads (padIndex, key, v);
    }
    else if (key == StateIds::StretchMode || pad->selectedLayers.isZero())
    {
        // Reached for the stretch mode whatever is selected, and for the other layer boxes when no
        // layer is selected. Only the active layer is written, and the tree is invalid when there
        // is none. The box already shows the value, so this page is left out of the notification.
        if (layerTree.isValid())
            layerTree.setPropertyExcludingListener (this, key, v, nullptr);
    }
    else if (key == StateIds::NormalizeType)
    {
        // With layers selected the change goes through the pad, which can reach more than the one
        // layer this page is bound to.
        pad->setLayersNormalizeType (v, false);
    }
    else if (key == StateIds::ChannelsMode)
    {
        pad->setLayersChannelsMode (v, false);
    }
    infoLabel.showInfo (box.getControlInfo());
}

void PadLayerComp::onToggleClicked (SvgButton& button, const char* key)
{
    // Called for the user's own clicks only (UserButtonClick). Mute, Solo and the pitch envelope
    // go to the selected layers; stretching, reverse and phase stay with the active layer.
    const juce::String id (key);
    // The keys are compared as strings, so equal text is enough for a match.
    if (id == ParamKeys::Mute || id == ParamKeys::Solo || id == "PitchEnvIsOn")
    {
        copyParameterToSelectedLayers (id);
    }
    else if (key == ParamKeys::VelPlusMode)
    {
        // Switching the mode on also opens the velocity view. The notification is what runs the
        // view button's onClick and with it showView (1); switching the mode off leaves the view
        // as it is.
        if (! isRebinding && button.getToggleState())
            viewButtons[1]->setToggleState (true, juce::sendNotification);
        // This parameter exists once per pad in the processor's main parameters, so it is copied
        // to the selected pads and not to layers.
        if (! pads.PadSelection.isZero() && ! isRebinding)
            if (auto* pad = getPad())
                if (auto* parameter = processor.getMainApvts().getParameter (pad->getParamId (ParamKeys::VelPlusMode)))
                    pads.setParameterOnSelectedPads (padIndex, ParamKeys::VelPlusMode, parameter->getValue());
    }
    infoLabel.showInfo (button.getControlInfo());
}

void PadLayerComp::stepLayer (bool next)
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    const int n = pad->getNumLayers();
    const int a = pad->activeLayer.load();
    // With fewer than two layers there is nowhere to step.
    if (n < 2)
        return;
    // Stepping does not wrap round. With four layers and layer 3 active, the next one would be 4,
    // which fails the range test, so nothing happens; the same holds for -1 at the start.
    const int t = next ? a + 1 : a - 1;
    if (juce::isPositiveAndBelow (t, n))
    {
        // The pad changes its active layer first, so that the page then binds to the new one.
        pad->setActiveLayer (t, true);
        binding.attachToActiveLayer();
    }
}

//==============================================================================
// The strip's mouse and the drops are handled by their own parts of the page.
void PadLayerComp::mouseDown (const juce::MouseEvent& e)                              { stripClicks.mouseDown (e); }
void PadLayerComp::mouseDrag (const juce::MouseEvent& e)                              { stripClicks.mouseDrag (e); }
void PadLayerComp::mouseUp (const juce::MouseEvent& e)                                { stripClicks.mouseUp (e); }
void PadLayerComp::fileDragEnter (const juce::StringArray& files, int x, int y)       { drops.fileDragEnter (files, x, y); }
void PadLayerComp::fileDragMove (const juce::StringArray& files, int x, int y)        { drops.fileDragMove (files, x, y); }
void PadLayerComp::fileDragExit (const juce::StringArray& files)                      { drops.fileDragExit (files); }
void PadLayerComp::filesDropped (const juce::StringArray& files, int x, int y)        { drops.filesDropped (files, x, y); }
bool PadLayerComp::isInterestedInDragSource (const SourceDetails& details)            { return drops.isInterestedInDragSource (details); }
void PadLayerComp::itemDragEnter (const SourceDetails& details)                       { drops.itemDragEnter (details); }
void PadLayerComp::itemDragMove (const SourceDetails& details)                        { drops.itemDragMove (details); }
void PadLayerComp::itemDragExit (const SourceDetails& details)                        { drops.itemDragExit (details); }
void PadLayerComp::itemDropped (const SourceDetails& details)                         { drops.itemDropped (details); }

//==============================================================================
void PadLayerComp::lookAndFeelChanged()
{
    if (layerButtons.size() < 16)   // the constructor sets the look-and-feel before the strip exists
        return;
    const auto& skin = skins.getCurrentSkin();
    // Black on a light theme and white on a dark one; at half opacity it serves as a subdued text
    // colour.
    const auto contrast = skin.lightTheme ? juce::Colours::black : juce::Colours::white;
    folderPosition.setColour (juce::Label::textColourId, contrast.withAlpha (0.5f));
    muteButton.setIconColour (skin.muteColor);
    soloButton.setIconColour (skin.soloColor);
    logo.setBackgroundColour (skin.lcdBackground);
    // Forced, because the skin may have changed while the choice between pad and skin colour
    // stayed the same.
    binding.applyPadColorToControls (true);
}

void PadLayerComp::resized()
{
    const auto r = [] (double v) { return juce::roundToInt (v); };
    const int W = getWidth(), H = getHeight();
    background.setBounds (getLocalBounds());

    // Two strips of an eighth of the height lie above the knob column, which takes a fifth of the
    // width, and the editor block. At 1000 by 400 the strips are 50 high each and the column is
    // 200 wide. The minimums keep the parts within the page despite rounding.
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
    // Item 11 is the empty stretch of weight 38.5 that is kept free for the layer buttons. An item
    // added or removed before it in the list above shifts this index.
    layerStripArea = top.items[11].currentBounds.toNearestInt();
    {
        // The slider is made slimmer than the row by 15% of its height at top and bottom: a height
        // of 32 loses 5 on each side and becomes 22.
        auto b = sumGain.getBounds();
        const int g = r (0.15 * b.getHeight());
        sumGain.setBounds (b.reduced (0, g));
    }

    // Buttons, play indicators and mute/solo indicators are three rows of sixteen equal items with
    // the same left edge and width, so the indicators line up with their buttons.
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
    // The indicators use the margins above and below the buttons. With tA at 50 the margin dA is 9
    // and e is 2: the buttons span 9 to 41, the play row 2 to 7 and the mute row 43 to 48, all
    // inside the strip.
    const int e = r (0.2 * dA);
    playRow.performLayout (juce::Rectangle<int> (layerStripArea.getX(), layerStripArea.getY() - dA + e,
                                                 layerStripArea.getWidth(), juce::jmax (0, dA - 2 * e)));
    muteRow.performLayout (juce::Rectangle<int> (layerStripArea.getX(), layerStripArea.getBottom() + e,
                                                 layerStripArea.getWidth(), juce::jmax (0, dA - 2 * e)));

    // Second strip: two halves.
    const int dB = r (0.175 * tB);
    // The row leaves dB free twice, as the top strip does with dA, but sits lower by 15% of the
    // strip's height, which keeps it away from the indicators above.
    const juce::Rectangle<int> band (0, tA + r (0.15 * tB) + dB, W, juce::jmax (0, tB - 2 * dB));
    auto halves = makeRow();
    // These two spacers hold no component; they are laid out only so that their bounds can be read
    // as the left and right half.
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
    // The sample name has by far the largest weight, so it takes most of any extra width while the
    // small buttons beside it grow little.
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
    // The six items before stretchPitchKnob add up to 7.1, the same as 1.2 + 5.3 + 0.6 in the
    // other columns, and all four columns total 18.6. That keeps its two knobs level with the
    // second and third knob rows; a changed weight has to be balanced within the column.
    c4.items = { spacer (0.8f), item (beatNumber, 1.7f), item (stretchRatio, 1.9f), spacer (0.2f), item (ratioCaption, 1.7f),
                 spacer (0.8f), item (stretchPitchKnob, 5.3f), spacer (0.6f), item (envT2Knob, 5.3f), spacer (0.3f) };
    auto columns = makeRow();
    // A flex item made from a box refers to that box and does not copy it, so c1 to c4 must stay
    // alive until performLayout has run.
    columns.items = { spacer (0.3f), juce::FlexItem (c1).withFlex (3.2f), juce::FlexItem (c2).withFlex (3.2f),
                      juce::FlexItem (c3).withFlex (3.2f), juce::FlexItem (c4).withFlex (3.2f), spacer (0.3f) };
    columns.performLayout (knobArea);

    const juce::Rectangle<int> editorBlock (cL, tA + tB, juce::jmax (0, W - cL), juce::jmax (0, H - tA - tB));
    // The margin follows the height alone and is equal on all sides. At 1000 by 400 it is 11,
    // which leaves 778 by 278 of the 800 by 300 block.
    viewArea = editorBlock.reduced (r (0.028 * H));
    // All six get the same bounds whether visible or not, so showView only has to switch
    // visibility and needs no new layout.
    for (juce::Component* c : { static_cast<juce::Component*> (&waveformEditor), static_cast<juce::Component*> (&velocityEditor),
                                static_cast<juce::Component*> (&layerMixer), static_cast<juce::Component*> (&logo),
                                static_cast<juce::Component*> (&dropArea), static_cast<juce::Component*> (&busyAnimation) })
        c->setBounds (viewArea);

    // Comes last, when the layer buttons and layerStripArea hold their new bounds.
    binding.updateLayerButtons();
}
