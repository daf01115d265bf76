/*
 * Connects a page of controls to the slicer engine. The boxes write to the slice tree or the
 * preferences, and the sliders with attachments write to the slicer's parameters; a listener on
 * the slice tree brings changes back to the boxes. Loading is a request whose result is picked up
 * later: the timer polls resultReady, refreshes the page, and clears the flag last, and until then
 * canLoad refuses further loads. The constructor fills the boxes and links the tempo value before
 * it attaches the controls, because attaching reads both.
 */
#include "gui/pads/SlicerComp.h"
#include "files/SampleFormats.h"

#include "BinaryData.h"
#include "core/Launcher.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/browser/BrowserDragComp.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "gui/kit/SkinColours.h"

namespace
{
    constexpr const char* slicerObject = "SLICER";

    // Item ids start at 1 because JUCE keeps 0 for "nothing selected". The rest of the page works
    // with item indices, which start at 0.
    void setChoiceItems (ComboBoxNormal& box, const juce::StringArray& items)
    {
        box.clear (juce::dontSendNotification);
        box.addItemList (items, 1);
    }
}

SlicerComp::SlicerComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : processor (p), infoLabel (info), settings (p.settings), slicer (p.slicerProcessor),
      appState (p.getAppState()), prefTree (p.getPrefTree()), sliceTree (p.slicerProcessor.sliceTree),
      background (p, false),
      menuButton (p, nullptr, nullptr, ControlType::None, BinaryData::MenuIcon_svg, BinaryData::MenuIcon_svgSize),
      loopName (appState),
      sliceEditor (p, info, [this] { return getPlayPosition(); }),
      threshold (p, &info, SlicerProcessor::hfThresholdId, ControlType::None, 0.1),
      minLength (p, &info, SlicerProcessor::minLengthId, ControlType::None, 0.1),
      slicingTempo (p, &info, SlicerProcessor::bpmId, ControlType::None, 0.1),
      stretchRatio (p, &info, SlicerProcessor::stretchRatioId, ControlType::None, 0.1),
      attack (p, &info, SlicerProcessor::attackId, ControlType::None, 0.1),
      decay (p, &info, SlicerProcessor::decayId, ControlType::None, 0.1),
      volume (p, &info, "Volume", "Volume", ControlType::None, false),
      slicerMode (sliceTree, &info), bpmSync (sliceTree, &info), beatLength (sliceTree, &info),
      stretchMode (sliceTree, &info), fillPadsWay (prefTree, &info), output (prefTree, &info),
      tempoNumber (p, info),
      stretchButton (p, &info, "StretchIsOn", ControlType::None, BinaryData::StretchIcon_svg, BinaryData::StretchIcon_svgSize),
      slicesToPadsButton (p, &info, nullptr, ControlType::None, BinaryData::SlicerToPadsIcon_svg, BinaryData::SlicerToPadsIcon_svgSize),
      thruModeButton (p, &info, nullptr, ControlType::None, BinaryData::SlicerThruModeIcon_svg, BinaryData::SlicerThruModeIcon_svgSize),
      previousLoopButton (p, &info, "LoadPrevSample", ControlType::Special, BinaryData::ArrowPrevIcon_svg, BinaryData::ArrowPrevIcon_svgSize),
      nextLoopButton (p, &info, "LoadNextSample", ControlType::Special, BinaryData::ArrowNextIcon_svg, BinaryData::ArrowNextIcon_svgSize),
      playButton (p, &info, nullptr, ControlType::None, BinaryData::PlayIcon_svg, BinaryData::PlayIcon_svgSize),
      stopButton (p, &info, nullptr, ControlType::None, BinaryData::StopIcon_svg, BinaryData::StopIcon_svgSize),
      autoplayButton (p, &info, nullptr, ControlType::None, BinaryData::AutoplayIcon_svg, BinaryData::AutoplayIcon_svgSize),
      logo (p, 0.1f),
      dropArea (p, "ADD LOOP", "REPLACE LOOP")
{
    setName ("SLICER");
    setLookAndFeel (&p.lookAndFeel);

    addAndMakeVisible (background);
    menuButton.onClick = [this] { onMenuButtonClick(); };
    addAndMakeVisible (menuButton);
    addAndMakeVisible (loopName);
    folderPosition.setBorderSize ({});
    folderPosition.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (folderPosition);

    const std::pair<juce::Label*, const char*> captions[] = {
        { &thresholdCaption, "Threshold" }, { &minLengthCaption, "Min.Len" }, { &ratioCaption, "Ratio" },
        { &bpmCaption, "BPM" }, { &attackCaption, "Attack" }, { &decayCaption, "Decay" } };
    for (auto& [label, text] : captions)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (*label);
    }

    addAndMakeVisible (sliceEditor);

    struct SliderSetUp { TextSlider* slider; const char* function; float wheel; bool typedInMs; };
    for (auto s : { SliderSetUp { &threshold, "Detection Threshold", 2.9f, false },
                    SliderSetUp { &minLength, "Minimal Slice length", 0.6f, true },
                    SliderSetUp { &slicingTempo, "Slicing at BPM", 0.158f, false },
                    SliderSetUp { &stretchRatio, "Stretch Ratio", 0.755f, false },
                    SliderSetUp { &attack, "Attack (All Slices)", 0.6f, true },
                    SliderSetUp { &decay, "Decay (All Slices)", 0.6f, true } })
    {
        setControlInfo (*s.slider, slicerObject, s.function);
        s.slider->wheelFactor = s.wheel;
        // Read back in attachControls, which gives the marked sliders their own text parser.
        s.slider->getProperties().set ("typedInMs", s.typedInMs);
        auto* slider = s.slider;
        slider->onValueChange = [this, slider]
        {
            infoLabel.showInfo (slider->getControlInfo());
            // Remembers a tempo only while the sync is Free. Host and stretch tempos arrive
            // through the same slider and must not replace it, since updateBpmSyncChoice puts
            // freeTempo back when Free is chosen again.
            if (slider == &slicingTempo && bpmSync.getSelectedItemIndex() == 0)
                freeTempo = slicingTempo.getValue();
        };
        addAndMakeVisible (*slider);
    }

    setControlInfo (volume, slicerObject, "Volume");
    volume.setRange (0.0, 1.0, 0.01);
    // A value of 0.5 is shown as 50%.
    volume.textFromValueFunction = [] (double v) { return juce::String (v * 100.0) + "%"; };
    // A double-click, or a single click with Ctrl held, returns the level to 0.9. This is not the
    // level used when no preference is stored.
    volume.setDoubleClickReturnValue (true, 0.9, juce::ModifierKeys::ctrlModifier);
    // Absent, the preference means the engine's full level: showing 0 would silence the slicer.
    volume.setValue ((double) prefTree.getProperty (StateIds::SlicerVolume, 1.0), juce::dontSendNotification);
    volume.onValueChange = [this] { volumeChanged(); };
    addAndMakeVisible (volume);

    // The position of an item is the value that gets stored, so reordering a list changes the
    // meaning of settings already saved. The code also tests for positions, such as 1 for "BPM"
    // here and 2 for "Stretch" in the next list.
    setChoiceItems (slicerMode, { "Transients", "BPM" });
    setChoiceItems (bpmSync, { "Free", "Host", "Stretch" });
    setChoiceItems (beatLength, { "2/1 Beat", "1/1 Beat", "1/2 Beat", "1/4 Beat", "1/8 Beat" });
    setChoiceItems (stretchMode, { "Normal", "Smooth", "Crisp" });
    setChoiceItems (fillPadsWay, { "From Active Pad", "To Selected Pads", "To Empty Pads", "To Pad Layers" });
    juce::StringArray outputs { "Master" };
    // Index 0 is "Master" and index 1 is "Direct Out 2", so the number in the name is the index
    // plus one.
    for (int i = 2; i <= 16; ++i)
        outputs.add ("Direct Out " + juce::String (i));
    setChoiceItems (output, outputs);

    const std::pair<ComboBoxNormal*, const char*> choices[] = {
        { &slicerMode, "Slicer Mode" }, { &bpmSync, "Slicing Bpm Sync To" }, { &beatLength, "Beat Length Modificator" },
        { &stretchMode, "Stretch Mode" }, { &fillPadsWay, "Way to fill Pads" }, { &output, "Output" } };
    for (auto& [box, function] : choices)
    {
        setControlInfo (*box, slicerObject, function);
        box->setLookAndFeel (&p.lookAndFeel);
        // The lambda needs its own copy of the pointer, because box names an element of a local
        // array that is gone once the constructor returns.
        auto* target = box;
        box->onChange = [this, target] { choiceChanged (*target); };
        addAndMakeVisible (*box);
    }
    // A stored index outside the list is held to its ends, so 9 selects the last item, "To Pad
    // Layers". Without a notification, choiceChanged does not run and the preference stays as it
    // was stored.
    fillPadsWay.setSelectedItemIndex (juce::jlimit (0, 3, (int) prefTree.getProperty (StateIds::SlicerFillPadsWay, 0)),
                                      juce::dontSendNotification);
    output.setSelectedItemIndex (juce::jlimit (0, 15, (int) prefTree.getProperty (StateIds::SlicerOutput, 0)),
                                 juce::dontSendNotification);
    // In a standalone run the box still shows the stored choice but can't be changed.
    output.setEnabled (! RimbaltoAudioProcessor::isStandalone());

    struct ButtonSetUp { SvgButton* button; const char* function; bool toggle; };
    for (auto b : { ButtonSetUp { &stretchButton, "Stretching", true },
                    ButtonSetUp { &slicesToPadsButton, "Slices to Pads", false },
                    ButtonSetUp { &thruModeButton, "Slice Thru Mode", true },
                    ButtonSetUp { &previousLoopButton, "Load previous Loop", false },
                    ButtonSetUp { &nextLoopButton, "Load next Loop", false },
                    ButtonSetUp { &playButton, "Play all Slices", false },
                    ButtonSetUp { &stopButton, "Stop playing", false },
                    ButtonSetUp { &autoplayButton, "Autoplay", true } })
    {
        setControlInfo (*b.button, slicerObject, b.function);
        // JUCE flips a toggling button before it calls onClick, so the handlers below read the new
        // state and store that.
        b.button->setClickingTogglesState (b.toggle);
        addAndMakeVisible (*b.button);
    }
    stretchButton.getProperties().set ("hideBackground", false);
    // The attachment made in attachControls writes the parameter; this handler only has to enable
    // or disable the controls that depend on the button.
    stretchButton.onClick = [this] { updateStretchControls(); };
    slicesToPadsButton.onClick = [this] { slicer.slicesToPads(); };
    thruModeButton.setToggleState ((bool) prefTree.getProperty (StateIds::SlicerThruMode, false), juce::dontSendNotification);
    thruModeButton.onClick = [this] { prefTree.setProperty (StateIds::SlicerThruMode, thruModeButton.getToggleState(), nullptr); };
    // Each click starts with a fresh allowance of retries, because loadNeighbourLoop counts up but
    // does not reset the count itself.
    previousLoopButton.onClick = [this] { neighbourRetries = 0; loadNeighbourLoop (0); };
    nextLoopButton.onClick = [this] { neighbourRetries = 0; loadNeighbourLoop (1); };
    playButton.onClick = [this] { slicer.playWholeSample(); };
    stopButton.onClick = [this] { slicer.stopPlayback (true); };
    autoplayButton.setToggleState ((bool) prefTree.getProperty (StateIds::SlicerAutoplay, false), juce::dontSendNotification);
    autoplayButton.onClick = [this] { prefTree.setProperty (StateIds::SlicerAutoplay, autoplayButton.getToggleState(), nullptr); };

    // The logo, the drop area and the busy animation share the bounds of the slice editor. They
    // are added after it and therefore lie on top of it.
    addAndMakeVisible (logo);
    dropArea.setFontFactor (1.9f);
    addChildComponent (dropArea);
    addChildComponent (busyAnimation);

    // Makes the number share the slicer's value instead of copying it. This has to come before
    // attachControls, which reads the value when the sync is set to Stretch.
    tempoNumber.value.referTo (slicer.loopBpmValue);
    setControlInfo (tempoNumber, {}, "Stretch to BPM");
    addAndMakeVisible (tempoNumber);
    tempoNumber.addListener (this);

    // A listener belongs to the ValueTree object it was added to, not to the shared data behind
    // it, so the trees are kept as members and the destructor removes the listener from the same
    // objects.
    appState.addListener (this);
    sliceTree.addListener (this);

    // The boxes must have their items by now, since selecting an index in an empty box has no
    // effect.
    attachControls();
    refreshPage();
    lookAndFeelChanged();
    startTimer (30);
}

SlicerComp::~SlicerComp()
{
    stopTimer();
    // Dropping the attachments by hand unbinds them while the sliders and the button still exist,
    // whatever the order in which the members are declared.
    sliderAttachments.clear();
    stretchAttachment.reset();
    tempoNumber.removeListener (this);
    appState.removeListener (this);
    sliceTree.removeListener (this);
    for (auto* box : { &slicerMode, &bpmSync, &beatLength, &stretchMode, &fillPadsWay, &output })
        box->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================================
void SlicerComp::attachControls()
{
    updateStretchModeChoice();
    updateSlicerModeChoice();
    updateBpmSyncChoice();
    updateBeatLengthChoice();

    // Old attachments go first, so that a repeated call does not bind a slider twice.
    sliderAttachments.clear();
    struct Binding { TextSlider* slider; const char* id; double reset; };
    for (auto b : { Binding { &threshold, SlicerProcessor::hfThresholdId, 1.0 },
                    Binding { &slicingTempo, SlicerProcessor::bpmId, 120.0 },
                    Binding { &minLength, SlicerProcessor::minLengthId, 0.06 },
                    Binding { &stretchRatio, SlicerProcessor::stretchRatioId, 1.0 },
                    Binding { &attack, SlicerProcessor::attackId, 0.0 },
                    Binding { &decay, SlicerProcessor::decayId, 0.0 } })
    {
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            slicer.parameters, b.id, *b.slider));
        // As with the volume, a double-click or a single click with Ctrl resets the slider, here
        // to the value from the table.
        b.slider->setDoubleClickReturnValue (true, b.reset, juce::ModifierKeys::ctrlModifier);

        // Must follow the creation of the attachment, whose constructor installs a text parser of
        // its own and would overwrite this one.
        if ((bool) b.slider->getProperties().getWithDefault ("typedInMs", false))
        {
            // Short times are typed in milliseconds; the parameter keeps seconds.
            b.slider->valueFromTextFunction = [] (const juce::String& text)
            {
                // Letters and spaces are dropped and a comma counts as a decimal point: "60 ms"
                // gives 0.06 and "12,5" gives 0.0125.
                return text.retainCharacters ("0123456789.,-").replaceCharacter (',', '.').getDoubleValue() * 0.001;
            };
        }
    }
    stretchAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        slicer.parameters, SlicerProcessor::stretchIsOnId, stretchButton);
}

bool SlicerComp::isLoopLoaded() const
{
    return slicer.getSlicerSound() != nullptr;
}

bool SlicerComp::canLoad() const
{
    // The engine refuses a load while it works or while its last result still waits for us.
    return ! slicer.isBusy() && ! slicer.resultReady.load();
}

void SlicerComp::showBusyInfo()
{
    busyInfo = { slicerObject, "Slicer is busy, loop not loaded", {} };
    infoLabel.showInfo (busyInfo);
}

// A result of true means only that the engine was asked to load. The outcome shows later, when
// timerCallback finds resultReady set.
bool SlicerComp::loadLoop (const juce::File& file)
{
    if (! canLoad())
    {
        showBusyInfo();
        return false;
    }
    slicer.loadFile (file.getFullPathName(), false);
    return true;
}

void SlicerComp::updateLoopInfo()
{
    auto* sound = slicer.getSlicerSound();
    logo.setVisible (sound == nullptr);

    if (sound != nullptr)
    {
        const auto& loop = sound->getLoop();
        loopName.setSample (loop.fileName, loop.formatText, loop.file.getFullPathName());
        const auto& list = loop.folderList;
        // The index counts from 0 and the display from 1: index 2 in a list of 12 files is shown
        // as "3/12".
        folderPosition.setText (list.files.isEmpty() ? juce::String()
                                                     : juce::String (list.currentIndex + 1) + "/" + juce::String (list.files.size()),
                                juce::dontSendNotification);
    }
    else
    {
        loopName.setSample ({}, {}, {});
        folderPosition.setText ({}, juce::dontSendNotification);
    }

    sliceEditor.refresh();
}

// Derives what is visible and enabled from two facts, whether a loop is loaded and which slicer
// mode is set. It reads the slice tree and not the boxes, so it gives the same result whichever of
// them changed first.
void SlicerComp::updateModeControls()
{
    const bool loaded = isLoopLoaded();
    logo.setVisible (! loaded);
    for (auto* c : std::initializer_list<juce::Component*> { &loopName, &folderPosition, &previousLoopButton,
                                                              &nextLoopButton, &playButton, &stopButton })
        c->setVisible (loaded);

    // The tempo controls and the threshold controls are laid out over the same part of the top
    // row, so one set has to be hidden whenever the other shows.
    const bool tempoGrid = getIntProperty (sliceTree, StateIds::SlicerMode) == 1;
    for (auto* c : std::initializer_list<juce::Component*> { &slicingTempo, &bpmSync, &beatLength })
        c->setVisible (tempoGrid);
    // The tempo can be edited by hand in Free only. In the other settings it is supplied by
    // updateBpmSyncChoice and the tempo listeners, which can still set the value of a disabled
    // slider.
    slicingTempo.setEnabled (getIntProperty (sliceTree, StateIds::SlicerBpmSync) == 0);
    for (auto* c : std::initializer_list<juce::Component*> { &thresholdCaption, &threshold, &minLengthCaption, &minLength })
        c->setVisible (! tempoGrid);

    for (auto* c : std::initializer_list<juce::Component*> { &attackCaption, &attack, &decayCaption, &decay, &stretchButton })
        c->setEnabled (loaded);

    // Has to come after the loop above, because it asks whether stretchButton is enabled.
    updateStretchControls();
}

// The stretch controls need both a loaded loop, which is what enables the button, and the button
// switched on.
void SlicerComp::updateStretchControls()
{
    const bool on = stretchButton.isEnabled() && stretchButton.getToggleState();
    for (auto* c : std::initializer_list<juce::Component*> { &stretchMode, &ratioCaption, &stretchRatio, &bpmCaption, &tempoNumber })
        c->setEnabled (on);
}

// Like the three methods below, this copies a value from the slice tree into its box. It sends no
// notification, as choiceChanged would otherwise write the value to the tree again.
void SlicerComp::updateStretchModeChoice()
{
    stretchMode.setSelectedItemIndex (juce::jlimit (0, 2, getIntProperty (sliceTree, StateIds::StretchMode)), juce::dontSendNotification);
}

void SlicerComp::updateBeatLengthChoice()
{
    beatLength.setSelectedItemIndex (juce::jlimit (0, 4, getIntProperty (sliceTree, StateIds::SlicerBeatLengthMod)), juce::dontSendNotification);
}

// The mode also decides which controls show and what the editor draws, so more than the box has to
// follow.
void SlicerComp::updateSlicerModeChoice()
{
    slicerMode.setSelectedItemIndex (juce::jlimit (0, 1, getIntProperty (sliceTree, StateIds::SlicerMode)), juce::dontSendNotification);
    updateModeControls();
    sliceEditor.refresh();
}

void SlicerComp::updateBpmSyncChoice()
{
    const int sync = getIntProperty (sliceTree, StateIds::SlicerBpmSync);
    // The box is set before the tempo because the slider's onValueChange looks at the box to
    // decide whether the new value is a free tempo worth remembering.
    bpmSync.setSelectedItemIndex (juce::jlimit (0, 2, sync), juce::dontSendNotification);
    updateModeControls();

    // The slider takes the value at once, while its listeners, the parameter attachment among
    // them, hear of it in a later message, after the present tree notification has returned.
    if (sync == 0)
        slicingTempo.setValue (freeTempo, juce::sendNotificationAsync);
    else if (sync == 1)
        slicingTempo.setValue ((double) appState.getProperty (StateIds::stateHostBpm, 0.0), juce::sendNotificationAsync);
    else if (sync == 2)
        slicingTempo.setValue ((double) tempoNumber.value.getValue(), juce::sendNotificationAsync);
}

// One handler serves all six boxes and tells them apart by address. A new box needs its own entry
// in the chain below, or its index would be stored as the output.
void SlicerComp::choiceChanged (ComboBoxNormal& choice)
{
    const int index = choice.getSelectedItemIndex();
    if (index < 0)
        return;   // never write "no item"

    const juce::Identifier key = &choice == &slicerMode ? StateIds::SlicerMode
                               : &choice == &bpmSync ? StateIds::SlicerBpmSync
                               : &choice == &beatLength ? StateIds::SlicerBeatLengthMod
                               : &choice == &stretchMode ? StateIds::StretchMode
                               : &choice == &fillPadsWay ? StateIds::SlicerFillPadsWay
                               : StateIds::SlicerOutput;
    // Copying a ValueTree copies a handle, so the write below reaches the shared tree.
    auto tree = (&choice == &fillPadsWay || &choice == &output) ? prefTree : sliceTree;
    // If the value differs, a write to the slice tree calls valueTreePropertyChanged before it
    // returns, and that updates the dependent controls. This page does not listen to the
    // preferences tree.
    tree.setProperty (key, index, nullptr);
    infoLabel.showInfo (choice.getControlInfo());
}

void SlicerComp::volumeChanged()
{
    prefTree.setProperty (StateIds::SlicerVolume, volume.getValue(), nullptr);
    infoLabel.showInfo (volume.getControlInfo());
}

// With the sync on Stretch, the slicing tempo follows the stretch tempo as it is edited.
void SlicerComp::numberEditorValueChanged (double newValue)
{
    if (bpmSync.getSelectedItemIndex() == 2)
        slicingTempo.setValue (newValue, juce::sendNotificationAsync);
}

// Returns false and leaves the page as it is while the engine works or a kit loads. The timer then
// keeps the result flag set and tries again on its next call.
bool SlicerComp::refreshPage()
{
    if (slicer.isBusy() || (bool) appState.getProperty (StateIds::stateKitLoading, false))
        return false;

    updateLoopInfo();
    updateModeControls();
    repaint();
    return true;
}

void SlicerComp::timerCallback()
{
    if (slicer.resultReady.load() && refreshPage())
    {
        sliceEditor.repaintWaveform();
        sliceEditor.updateMarkers();

        // With autoplay on, a new result plays at once, unless the browser's autoload preference
        // is also on; then, as with autoplay off, the current slice is selected instead.
        if ((bool) prefTree.getProperty (StateIds::SlicerAutoplay, false)
            && ! (bool) prefTree.getProperty (StateIds::BrowserAutoload, false))
            slicer.playWholeSample();
        else
            sliceEditor.selectCurrentSlice();

        // Cleared last, because canLoad refuses a new load while the flag is set. The result thus
        // stays in place until the page has read it.
        slicer.resultReady = false;
    }

    const bool loaded = isLoopLoaded();
    if (loaded && slicer.isBusy())
    {
        // The test is false on the first two busy ticks and true from the third, so a short job
        // does not make the animation flash. The count returns to 0 as soon as the engine is idle.
        busyAnimation.setVisible (busyTicks++ > 1);
    }
    else
    {
        busyTicks = 0;
        busyAnimation.setVisible (false);
    }
}

float SlicerComp::getPlayPosition() const
{
    auto* sound = slicer.getSlicerSound();
    if (sound == nullptr)
        return -1.0f;

    // No lock: the audio thread renders under the synthesiser's lock and must never wait for the
    // page. Voices live as long as the synthesiser and their position is an atomic.
    auto* voice = slicer.synth.getCurrentVoice();
    if (voice == nullptr || ! voice->isVoiceActive())
        return -1.0f;

    const int position = voice->playPosition.load();
    if (position < 0)
        return -1.0f;

    // The position is a count of samples: 22050 at 44100 Hz gives 0.5 s. A loop without a rate
    // borrows the synthesiser's, and if that is missing too the result is 0, which avoids a
    // division by zero.
    double rate = sound->getLoop().sampleRate;
    if (rate <= 0.0)
        rate = slicer.synth.getSampleRate();
    return rate > 0.0 ? (float) (position / rate) : 0.0f;
}

//==============================================================================================
void SlicerComp::loadNeighbourLoop (int direction)
{
    auto* sound = slicer.getSlicerSound();
    if (sound == nullptr)
        return;
    if (! canLoad())
    {
        showBusyInfo();
        return;
    }

    // A reference and not a copy: the index moved below belongs to the loaded loop, so a retry or
    // a later click goes on from there.
    auto& list = sound->getLoop().folderList;
    const int count = list.files.size();
    if (count == 0)
        return;

    for (;;)
    {
        // Both directions wrap round. With 5 files, next goes from 4 to 0 and previous from 0 to
        // 4. Adding count keeps the dividend from going negative, since the remainder in C++ takes
        // its sign.
        list.currentIndex = direction == 1 ? (list.currentIndex + 1) % count
                                           : (list.currentIndex - 1 + count) % count;
        const auto candidate = juce::File (list.folder).getChildFile (list.files[list.currentIndex]);

        // The reader is opened just to find out whether the file can be read, and it is released
        // before the engine is given the path.
        if (auto reader = SampleFormats::openReader (processor.formatManager, candidate))
        {
            reader.reset();
            slicer.loadFile (candidate.getFullPathName(), false);
            // Called directly because refreshPage would do nothing if the engine is already busy
            // with this load.
            updateLoopInfo();
            return;
        }

        // One click skips at most 10 unreadable files.
        if (neighbourRetries >= 10)
            return;
        // The count is also what ends the loop in a folder without a readable file, where the
        // index would otherwise go round for good. Starting from 0, the eleventh failure finds it
        // at 10 and gives up, leaving the index at that file.
        ++neighbourRetries;
    }
}

void SlicerComp::loadSample()
{
    Settings::FileChooserRequest request;
    request.title = "Select the sample you want to load...";
    request.initialFileOrDirectory = settings.getLastUsedDirectory (false);
    request.filePatterns = LoadedSound::audioFileWildcard;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The chooser answers later, when the page may have been deleted, so the callback holds a safe
    // pointer and checks it before anything else. A cancelled dialog gives no file and changes
    // nothing.
    settings.launchFileChooser (request, [safe = juce::Component::SafePointer<SlicerComp> (this)] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty() || chosen[0] == juce::File())
            return;
        // Stored before the load is tried, so the directory is remembered even if the engine turns
        // out to be busy.
        safe->settings.setLastUsedDirectory (chosen[0].getParentDirectory(), false);
        safe->loadLoop (chosen[0]);
    });
}

juce::PopupMenu SlicerComp::buildPageMenu() const
{
    // Without a loop, loading is the one choice left enabled.
    const bool loaded = isLoopLoaded();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&processor.lookAndFeel);
    menu.addItem (loadLoopItem, "Load loop...");
    menu.addItem (removeAllSlicesItem, "Remove all slices", loaded);
    menu.addItem (showFileItem, "Show file...", loaded);
    menu.addItem (clearSlicerItem, "Clear Slicer", loaded);
    return menu;
}

// A menu closed without a choice reports 0, which ends in the default branch.
void SlicerComp::handlePageMenuChoice (int itemId)
{
    switch (itemId)
    {
        case loadLoopItem:
            loadSample();
            break;
        case removeAllSlicesItem:
            slicer.removeAllSlices();
            sliceEditor.updateMarkers();
            break;
        case showFileItem:
            // The file may have been moved or deleted since it was loaded, so it is checked first.
            // What opens is the folder that holds it.
            if (auto* sound = slicer.getSlicerSound(); sound != nullptr && sound->getLoop().file.existsAsFile())
                Launcher::openInSystem (sound->getLoop().file.getParentDirectory());
            break;
        case clearSlicerItem:
            slicer.clearSlicer();
            refreshPage();
            break;
        default:
            break;
    }
}

void SlicerComp::onMenuButtonClick()
{
    // With a parent component the menu is drawn inside the page and not in a window of its own. It
    // closes some time after this method has returned, hence the safe pointer.
    buildPageMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton).withParentComponent (this),
                                   [safe = juce::Component::SafePointer<SlicerComp> (this)] (int result)
                                   {
                                       if (safe != nullptr)
                                           safe->handlePageMenuChoice (result);
                                   });
}

//==============================================================================================
void SlicerComp::showDropArea (juce::Point<int> position)
{
    if (! editorArea.contains (position))
        return;
    // updateModeControls shows loopName only while a loop is loaded, so its visibility tells
    // whether a drop would replace a loop or add one.
    dropArea.setShownText (loopName.isVisible() ? 1 : 0);
    dropArea.setVisible (true);
}

void SlicerComp::fileDragEnter (const juce::StringArray&, int x, int y)  { showDropArea ({ x, y }); }
void SlicerComp::fileDragMove (const juce::StringArray&, int x, int y)   { showDropArea ({ x, y }); }
void SlicerComp::fileDragExit (const juce::StringArray&)                 { dropArea.setVisible (false); }

void SlicerComp::filesDropped (const juce::StringArray& files, int x, int y)
{
    dropArea.setVisible (false);
    // Of several files dropped together only the first is loaded, because the slicer holds one
    // loop.
    if (editorArea.contains (x, y) && ! files.isEmpty())
        loadLoop (juce::File (files[0]));
}

bool SlicerComp::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == "Bro";
}

void SlicerComp::itemDragEnter (const SourceDetails& details)   { showDropArea (details.localPosition); }
void SlicerComp::itemDragMove (const SourceDetails& details)    { showDropArea (details.localPosition); }
void SlicerComp::itemDragExit (const SourceDetails&)            { dropArea.setVisible (false); }

void SlicerComp::itemDropped (const SourceDetails& details)
{
    if (details.description.toString() == "Bro")
    {
        // The drag holds its source weakly, so the source may be gone by now. The cast then gives
        // null, nothing is loaded, and just the drop area and the cursor are put back.
        if (auto* source = dynamic_cast<BrowserDragComp*> (details.sourceComponent.get()))
        {
            if (editorArea.contains (details.localPosition) && ! source->files.isEmpty())
                loadLoop (juce::File (source->files[0]));
            // Reset wherever on the page the drop landed, even when no loop was loaded, because
            // the drag is over either way.
            appState.setProperty (StateIds::dragingFromInternalBrowser, false, nullptr);
        }
    }
    dropArea.setVisible (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================================
void SlicerComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Comparing ValueTrees tests whether both refer to the same data, not whether their contents
    // match. Changes in child trees are reported here as well; they match neither tree and are
    // ignored.
    if (tree == appState)
    {
        if (property == StateIds::guiRepaintSlicerWaveform)
        {
            sliceEditor.repaint();
        }
        else if (property == StateIds::LoadNextSample || property == StateIds::LoadPrevSample)
        {
            // The request is a property that other pages can see too, so it is acted on only while
            // bottom tab 3 is active.
            if ((int) appState.getProperty (StateIds::guiActiveBottomTab, 0) == 3)
            {
                auto& button = property == StateIds::LoadNextSample ? nextLoopButton : previousLoopButton;
                juce::Component::SafePointer<juce::Button> safe (&button);
                // The click waits until the present notification has returned, and the safe
                // pointer covers a button deleted in between.
                juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->triggerClick(); });
            }
        }
        else if (property == StateIds::stateHostBpm)
        {
            // The host's tempo is ignored unless the sync is set to Host; choosing Host later
            // fetches it in updateBpmSyncChoice.
            if (bpmSync.getSelectedItemIndex() == 1)
                slicingTempo.setValue ((double) appState.getProperty (StateIds::stateHostBpm, 0.0), juce::sendNotificationAsync);
        }
        return;
    }

    if (tree == sliceTree)
    {
        if (property == StateIds::StretchMode)              updateStretchModeChoice();
        else if (property == StateIds::SlicerMode)          updateSlicerModeChoice();
        else if (property == StateIds::SlicerBpmSync)       updateBpmSyncChoice();
        else if (property == StateIds::SlicerBeatLengthMod) updateBeatLengthChoice();
    }
}

//==============================================================================================
void SlicerComp::resized()
{
    const int W = getWidth(), H = getHeight();
    background.setBounds (getLocalBounds());

    // Two control rows take an eighth of the height each and the editor gets the rest. With H =
    // 320 that is 40, 40 and 240; limiting the rows to what is left keeps rounding from exceeding
    // the height.
    const int r1 = juce::jmin (H, juce::roundToInt (0.125 * H));
    const int r2 = juce::jmin (H - r1, juce::roundToInt (0.125 * H));

    using Item = juce::FlexItem;
    // Shares the width of an area among its items by weight, with a null component standing for a
    // gap. A weight has meaning only relative to the sum of its row.
    auto layoutRow = [] (juce::Rectangle<int> area, std::initializer_list<std::pair<juce::Component*, float>> items)
    {
        juce::FlexBox box;
        for (auto& [component, weight] : items)
            box.items.add (component != nullptr ? Item (*component).withFlex (weight) : Item().withFlex (weight));
        box.performLayout (area);
    };

    const int inset1 = juce::roundToInt (0.175 * r1);
    juce::Component modeSlot;
    const juce::Rectangle<int> row1 (0, inset1, W, r1 - 2 * inset1);
    layoutRow (row1, { { nullptr, 0.15f }, { &menuButton, 2.0f }, { nullptr, 0.65f }, { &slicerMode, 4.5f },
                       { nullptr, 0.5f }, { &modeSlot, 21.0f }, { &slicesToPadsButton, 1.55f }, { nullptr, 0.5f },
                       { &fillPadsWay, 6.0f }, { nullptr, 0.5f }, { &thruModeButton, 1.55f }, { nullptr, 17.4f },
                       { &autoplayButton, 1.5f }, { nullptr, 0.5f }, { &volume, 1.5f }, { nullptr, 0.5f },
                       { &output, 4.5f }, { nullptr, 1.0f } });
    // The slot is laid out twice, once for each mode, and updateModeControls shows one of the two
    // sets. In the second the weights add up to 21, so bpmSync with 3.5 gets a sixth of the slot.
    const auto slot = modeSlot.getBounds();
    layoutRow (slot, { { &thresholdCaption, 3.5f }, { &threshold, 3.5f }, { nullptr, 0.5f }, { &minLengthCaption, 3.0f },
                       { &minLength, 3.5f }, { nullptr, 0.5f }, { nullptr, 6.0f } });
    layoutRow (slot, { { &bpmSync, 3.5f }, { nullptr, 0.5f }, { &slicingTempo, 3.5f }, { nullptr, 0.5f },
                       { &beatLength, 3.5f }, { nullptr, 0.5f }, { nullptr, 9.0f } });

    const int inset2 = juce::roundToInt (0.175 * r2);
    // The second row sits a little lower in its band. With H = 320 the inset is 7 and the shift 6,
    // so the row runs from 53 to 79 and stays inside the band that ends at 80.
    const juce::Rectangle<int> row2 (0, r1 + juce::roundToInt (0.15 * r2) + inset2, W, r2 - 2 * inset2);
    auto leftHalf = row2.withWidth (W / 2);
    // Takes what the left half leaves, so an odd width loses no pixel: 801 splits into 400 and
    // 401.
    auto rightHalf = row2.withTrimmedLeft (W / 2);
    layoutRow (leftHalf, { { nullptr, 0.75f }, { &stretchButton, 1.55f }, { nullptr, 0.5f }, { &stretchMode, 3.2f },
                           { nullptr, 0.5f }, { &ratioCaption, 2.5f }, { &stretchRatio, 3.2f }, { nullptr, 0.5f },
                           { &bpmCaption, 2.5f }, { &tempoNumber, 3.2f }, { nullptr, 2.55f }, { &attackCaption, 2.5f },
                           { &attack, 3.2f }, { &decayCaption, 2.5f }, { &decay, 3.2f }, { nullptr, 2.4f } });
    layoutRow (rightHalf, { { &loopName, 24.5f }, { &previousLoopButton, 1.25f }, { &nextLoopButton, 1.25f },
                            { nullptr, 1.0f }, { &playButton, 1.25f }, { &stopButton, 1.25f }, { &folderPosition, 3.0f },
                            { nullptr, 0.75f } });

    // The margin follows the height: with H = 320 it is 9, and the editor area starts at 89 and is
    // 222 high.
    const int m = juce::roundToInt (0.028 * H);
    const juce::Rectangle<int> work (0, r1 + r2, W, juce::jmax (0, H - r1 - r2));
    editorArea = work.reduced (m);
    editorArea.setSize (juce::jmax (0, editorArea.getWidth()), juce::jmax (0, editorArea.getHeight()));
    for (auto* c : std::initializer_list<juce::Component*> { &sliceEditor, &logo, &dropArea, &busyAnimation })
        c->setBounds (editorArea);
}

// These colours are stored in the components and do not follow a new skin by themselves, so they
// are set again on each change of look-and-feel. The constructor calls this once for the first
// skin.
void SlicerComp::lookAndFeelChanged()
{
    const auto& skin = processor.skinManager.getCurrentSkin();
    folderPosition.setColour (juce::Label::textColourId, getContrastColour (skin).withAlpha (0.5f));
    loopName.label.setColour (juce::Label::textColourId, skin.mainText);
    logo.setBackgroundColour (skin.lcdBackground);
    // ProgressAnimation reads its dot colour from the look-and-feel only when it is constructed,
    // so the skin's colour has to be assigned here.
    busyAnimation.dotColour = skin.mainColor;
    tempoNumber.setTypingColour (skin.mainColor);
    for (auto* slider : { &threshold, &minLength, &slicingTempo, &stretchRatio, &attack, &decay })
        slider->setColour (juce::Slider::textBoxTextColourId, skin.mainColor);
}
