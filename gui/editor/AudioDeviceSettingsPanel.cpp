/*
 * Shows and edits the set-up of one audio device type. updateAllControls reads the manager's state
 * and creates, refills or removes controls to match it; the boxes send user choices back through
 * updateConfig, while the control panel and reset buttons close and reopen the device. Refilling
 * is kept silent so that it can't be taken for a user choice. Layout runs from top to bottom with
 * the parent's row height and ends by setting the panel's own height, which the parent reacts to.
 */
#include "gui/editor/AudioDeviceSettingsPanel.h"
#include "core/RimbaltoAudioProcessor.h"

namespace
{
// Shown under item id -1, which stands for "no device" in both device boxes.
const juce::String noDeviceText ("<< none >>");
}

AudioDeviceComp::AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (RimbaltoAudioProcessor& p, InfoLabel* info,
                                                                    juce::AudioIODeviceType& deviceType,
                                                                    const AudioDeviceSetupDetails& details,
                                                                    AudioDeviceComp& owner)
    : processor (p), infoLabel (info), settings (p.settings), type (deviceType), setup (details), parent (owner)
{
    // JUCE needs a scan before a type can be asked for its device names, and updateAllControls
    // asks at once.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
    updateAllControls();
}

AudioDeviceComp::AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // Unregistered first, so that no change message arrives while the controls are being removed.
    setup.manager->removeChangeListener (this);
    outputChannelsList.reset();
    inputChannelsList.reset();
    resetDeviceButton.reset();
    controlPanelButton.reset();
    testButton.reset();
    inputLevelMeter.reset();
}

// Here owner is the component the label sits to the left of and moves with. The caller keeps the
// label and drops it before that component.
std::unique_ptr<juce::Label> AudioDeviceComp::AudioDeviceSettingsPanel::makeLabel (const juce::String& text, juce::Component& owner,
                                                                                  juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (justification);
    label->attachToComponent (&owner, true);
    return label;
}

// The button is already a visible child when returned; the caller owns it, and destroying it takes
// it out of the panel.
std::unique_ptr<TextButton> AudioDeviceComp::AudioDeviceSettingsPanel::makeButton (const juce::String& text)
{
    auto button = std::make_unique<TextButton> (processor, infoLabel, text);
    addAndMakeVisible (*button);
    return button;
}

juce::String AudioDeviceComp::AudioDeviceSettingsPanel::bufferSizeText (int samples, double sampleRate)
{
    // A rate of 0 or less would spoil the division, so 48000 stands in. 512 samples at 48000 read
    // "512 samples (10.7 ms)".
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    return juce::String (samples) + " samples (" + juce::String (samples * 1000.0 / rate, 1) + " ms)";
}

// The device boxes depend on the type and stay useful with no device open; channels, rate and
// buffer size need an open device and are removed without one. The size is worked out last, when
// the set of controls is final.
void AudioDeviceComp::AudioDeviceSettingsPanel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        // A list is shown only when there is something to switch. With a minimum of 0 one channel
        // is enough; with a minimum of 2, a two-channel device would get no list.
        if (setup.maxNumOutputChannels > 0 && setup.minNumOutputChannels < device->getOutputChannelNames().size())
        {
            if (outputChannelsList == nullptr)
            {
                outputChannelsList = std::make_unique<AudioChannelsList> (setup, AudioChannelsList::outputChannels,
                                                                          "(no audio output channels found)");
                addAndMakeVisible (*outputChannelsList);
                outputChannelsLabel = makeLabel ("Active output channels:", *outputChannelsList, juce::Justification::topRight);
            }
            // Also refreshed when it existed before, because the device behind it may be another
            // one by now.
            outputChannelsList->refresh();
        }
        else
        {
            outputChannelsLabel.reset();
            outputChannelsList.reset();
        }

        if (setup.maxNumInputChannels > 0 && setup.minNumInputChannels < device->getInputChannelNames().size())
        {
            if (inputChannelsList == nullptr)
            {
                inputChannelsList = std::make_unique<AudioChannelsList> (setup, AudioChannelsList::inputChannels,
                                                                         "(no audio input channels found)");
                addAndMakeVisible (*inputChannelsList);
                inputChannelsLabel = makeLabel ("Active input channels:", *inputChannelsList, juce::Justification::topRight);
            }
            inputChannelsList->refresh();
        }
        else
        {
            inputChannelsLabel.reset();
            inputChannelsList.reset();
        }

        updateSampleRateComboBox (device);
        updateBufferSizeComboBox (device);
    }
    else
    {
        inputChannelsLabel.reset();
        outputChannelsLabel.reset();
        sampleRateLabel.reset();
        bufferSizeLabel.reset();
        inputChannelsList.reset();
        outputChannelsList.reset();
        sampleRateBox.reset();
        bufferSizeBox.reset();
        if (outputDeviceBox != nullptr)
            outputDeviceBox->setSelectedId (-1, juce::dontSendNotification);
        if (inputDeviceBox != nullptr)
            inputDeviceBox->setSelectedId (-1, juce::dontSendNotification);
    }

    // Lets controls made during this update take up the current look before they are laid out.
    sendLookAndFeelChange();
    resized();
    // The height follows the lowest child, with 4 pixels to spare.
    int lowest = 0;
    for (auto* child : getChildren())
        lowest = juce::jmax (lowest, child->getBottom());
    setSize (getWidth(), lowest + 4);
}

void AudioDeviceComp::AudioDeviceSettingsPanel::addNamesToDeviceBox (juce::ComboBox& box, bool isInput)
{
    const auto names = type.getDeviceNames (isInput);
    box.clear (juce::dontSendNotification);
    // Ids are the index in the type's name list plus 1, since 0 means "nothing selected";
    // getIndexOfDevice searches the same list, so its result plus 1 is the item's id.
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);
    box.addItem (noDeviceText, -1);
    // "None" is only the starting point: the callers go on to showCurrentDevice, which selects the
    // device in use.
    box.setSelectedId (-1, juce::dontSendNotification);
}

int AudioDeviceComp::AudioDeviceSettingsPanel::getIndexOfDevice (bool isInput) const
{
    const auto config = setup.manager->getAudioDeviceSetup();
    return type.getDeviceNames (isInput).indexOf (isInput ? config.inputDeviceName : config.outputDeviceName);
}

void AudioDeviceComp::AudioDeviceSettingsPanel::showCurrentDevice (juce::ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return;
    const int index = getIndexOfDevice (isInput);
    // Index 0 selects id 1, and a name missing from the list selects the "none" entry. The change
    // is silent, so showing a device doesn't open it again.
    box->setSelectedId (index < 0 ? -1 : index + 1, juce::dontSendNotification);
    // A test sound needs an output, so the button follows the output device alone.
    if (testButton != nullptr && ! isInput)
        testButton->setEnabled (index >= 0);
}

void AudioDeviceComp::AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // A type whose devices are input and output in one uses this box for both, labelled "Device:",
    // even when no output channels are wanted. The test button is left out in that case.
    if (setup.maxNumOutputChannels > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceBox == nullptr)
        {
            outputDeviceBox = std::make_unique<juce::ComboBox>();
            outputDeviceBox->onChange = [this] { updateConfig (true, false, false, false); };
            addAndMakeVisible (*outputDeviceBox);
            outputDeviceLabel = makeLabel (type.hasSeparateInputsAndOutputs() ? "Output:" : "Device:", *outputDeviceBox,
                                           juce::Justification::centredRight);
            if (setup.maxNumOutputChannels > 0)
            {
                testButton = makeButton ("Test");
                testButton->onClick = [this] { setup.manager->playTestSound(); };
            }
        }
        // The names are read again at each update, while the box, its label and its handler are
        // made once.
        addNamesToDeviceBox (*outputDeviceBox, false);
    }
    showCurrentDevice (outputDeviceBox.get(), false);
}

void AudioDeviceComp::AudioDeviceSettingsPanel::updateInputsComboBox()
{
    // Types with combined devices get no input box and so no level meter either; showCurrentDevice
    // then receives null and returns.
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceBox == nullptr)
        {
            inputDeviceBox = std::make_unique<juce::ComboBox>();
            inputDeviceBox->onChange = [this] { updateConfig (false, true, false, false); };
            addAndMakeVisible (*inputDeviceBox);
            inputDeviceLabel = makeLabel ("Input:", *inputDeviceBox, juce::Justification::centredRight);
            inputLevelMeter = std::make_unique<DMInputLevelMeter> (*setup.manager);
            addAndMakeVisible (*inputLevelMeter);
        }
        addNamesToDeviceBox (*inputDeviceBox, true);
    }
    showCurrentDevice (inputDeviceBox.get(), true);
}

void AudioDeviceComp::AudioDeviceSettingsPanel::updateControlPanelButton()
{
    // Made anew each time, so the button exists only if the device now open has a control panel.
    controlPanelButton.reset();
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device != nullptr && device->hasControlPanel())
    {
        controlPanelButton = makeButton ("Control Panel");
        controlPanelButton->onClick = [this]
        {
            // Settings changed in the device's own panel may need a fresh start, so a true answer
            // closes the device and reopens it with the manager's last set-up. The window is then
            // brought back to the front.
            if (showDeviceControlPanel())
            {
                setup.manager->closeAudioDevice();
                setup.manager->restartLastAudioDevice();
                getTopLevelComponent()->toFront (true);
            }
        };
    }
    resized();
}

void AudioDeviceComp::AudioDeviceSettingsPanel::updateResetButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    // Same condition as for the control panel button, but an existing button is kept rather than
    // rebuilt.
    if (device != nullptr && device->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = makeButton ("Reset Device");
            resetDeviceButton->onClick = [this]
            {
                setup.manager->closeAudioDevice();
                setup.manager->restartLastAudioDevice();
            };
            resized();
        }
        return;
    }
    resetDeviceButton.reset();
}

bool AudioDeviceComp::AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    // The device is looked up again because it may have closed between making the button and the
    // click.
    if (device == nullptr)
        return false;
    // An empty modal component blocks input to the program's other components while the device's
    // panel is open. It lives on the stack, so the modal state ends with this call.
    juce::Component modalWindow;
    modalWindow.setOpaque (true);
    modalWindow.addToDesktop (0);
    modalWindow.enterModalState();
    return device->showControlPanel();
}

void AudioDeviceComp::AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice* device)
{
    if (sampleRateBox == nullptr)
    {
        sampleRateBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateBox);
        sampleRateLabel = makeLabel ("Sample rate:", *sampleRateBox, juce::Justification::centredRight);
    }
    else
    {
        // The handler is taken off during the refill and put back at the end, so that only a
        // user's choice reaches updateConfig.
        sampleRateBox->onChange = nullptr;
        sampleRateBox->clear (juce::dontSendNotification);
    }

    // The rate in Hz doubles as the item id, which is how updateConfig gets it back: 44100 Hz has
    // id 44100.
    for (auto rate : device->getAvailableSampleRates())
        sampleRateBox->addItem (juce::String (juce::roundToInt (rate)) + " Hz", juce::roundToInt (rate));
    // Set as text, so a current rate that the device doesn't list is still shown; its id is then
    // 0, which updateConfig ignores.
    sampleRateBox->setText (juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz", juce::dontSendNotification);
    sampleRateBox->onChange = [this] { updateConfig (false, false, true, false); };
}

void AudioDeviceComp::AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice* device)
{
    if (bufferSizeBox == nullptr)
    {
        bufferSizeBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeBox);
        bufferSizeLabel = makeLabel ("Audio buffer size:", *bufferSizeBox, juce::Justification::centredRight);
    }
    else
    {
        bufferSizeBox->onChange = nullptr;
        bufferSizeBox->clear (juce::dontSendNotification);
    }

    // The milliseconds in the texts depend on the rate, so the items have to be rebuilt after a
    // rate change. The ids are the sizes in samples.
    const double rate = device->getCurrentSampleRate();
    for (auto size : device->getAvailableBufferSizes())
        bufferSizeBox->addItem (bufferSizeText (size, rate), size);
    // A current size that isn't among the items leaves the box blank.
    bufferSizeBox->setSelectedId (device->getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeBox->onChange = [this] { updateConfig (false, false, false, true); };
}

// Starts from the manager's present set-up and changes only what the flags name, so the other
// settings survive. One branch runs per call, and a device change takes precedence.
void AudioDeviceComp::AudioDeviceSettingsPanel::updateConfig (bool outputDevice, bool inputDevice, bool sampleRate,
                                                             bool bufferSize)
{
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (outputDevice || inputDevice)
    {
        // The "none" entry has a negative id and becomes an empty name, which JUCE takes as no
        // device; its display text must not be passed on as a name.
        if (outputDeviceBox != nullptr)
            config.outputDeviceName = outputDeviceBox->getSelectedId() < 0 ? juce::String() : outputDeviceBox->getText();
        if (inputDeviceBox != nullptr)
            config.inputDeviceName = inputDeviceBox->getSelectedId() < 0 ? juce::String() : inputDeviceBox->getText();
        // Such a type has one box, so the same name has to serve both directions.
        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;
        // The channel bits were chosen for the previous device, so the changed direction goes back
        // to default channels. The other direction keeps its choice.
        if (inputDevice)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup (config, true);
        // The boxes are set from the manager again, because opening may have failed and left it
        // with other devices than those chosen.
        showCurrentDevice (inputDeviceBox.get(), true);
        showCurrentDevice (outputDeviceBox.get(), false);
        updateControlPanelButton();
        resized();
    }
    else if (sampleRate && sampleRateBox != nullptr && sampleRateBox->getSelectedId() > 0)
    {
        config.sampleRate = sampleRateBox->getSelectedId();
        error = setup.manager->setAudioDeviceSetup (config, true);
    }
    else if (bufferSize && bufferSizeBox != nullptr && bufferSizeBox->getSelectedId() > 0)
    {
        config.bufferSize = bufferSizeBox->getSelectedId();
        error = setup.manager->setAudioDeviceSetup (config, true);
    }

    // JUCE returns an empty string on success. On failure the user sees this fixed sentence, not
    // the returned text.
    if (error.isNotEmpty())
        settings.showAlert ("Error when trying to open audio device!", false, 0);
}

void AudioDeviceComp::AudioDeviceSettingsPanel::layoutChannelsList (AudioChannelsList* list, juce::Rectangle<int>& r,
                                                                   int h, int space)
{
    if (list == nullptr)
        return;
    // The parent's row height is 0 until its first layout, and the row height is a divisor below,
    // so it is kept at 1 or more.
    list->setRowHeight (juce::jmax (1, h));
    const int rowHeight = list->getRowHeight();
    const int limit = juce::jmin (getHeight() - r.getY() - space - h, 3 * h);
    // The inner jmax keeps the upper limit from falling below the lower one, which jlimit
    // requires. With rows 20 high and enough room the limit is 60: eight channels show three rows
    // and scroll, and one channel still gets the height of two.
    const int shownRows = juce::jlimit (2, juce::jmax (2, limit / rowHeight), list->getNumRows());
    list->setBounds (r.removeFromTop (rowHeight * shownRows + 2 * list->getOutlineThickness()));
    const float fontHeight = (float) settings.getAppState().getProperty (StateIds::guiFontHight, 0.0);
    list->getViewport()->setScrollBarThickness (juce::jmax (1, juce::roundToInt (fontHeight * 0.5f)));
    r.removeFromTop (space);
}

void AudioDeviceComp::AudioDeviceSettingsPanel::resized()
{
    const int W = getWidth();
    const int h = parent.getItemHeight();
    const int space = h / 4;
    // The same left margin and width as the parent's column, so the boxes and labels of both line
    // up. r is cut from the top, and a control that doesn't exist takes no room.
    juce::Rectangle<int> r (juce::roundToInt (W * 0.35), 0, juce::roundToInt (W * 0.6), 3000);

    if (outputDeviceBox != nullptr)
    {
        auto row = r.removeFromTop (h);
        if (testButton != nullptr)
        {
            testButton->changeWidthToFitText (h);
            testButton->setBounds (row.removeFromRight (testButton->getWidth()));
            row.removeFromRight (space);
        }
        outputDeviceBox->setBounds (row);
        r.removeFromTop (space);
    }

    if (inputDeviceBox != nullptr)
    {
        auto row = r.removeFromTop (h);
        if (inputLevelMeter != nullptr)
        {
            // Taking the test button's width makes both device boxes end at the same place. The
            // button was sized in the row above; without one, the meter gets a sixth of the row.
            inputLevelMeter->setBounds (row.removeFromRight (testButton != nullptr ? testButton->getWidth() : row.getWidth() / 6));
            row.removeFromRight (space);
        }
        inputDeviceBox->setBounds (row);
        r.removeFromTop (space);
    }

    layoutChannelsList (outputChannelsList.get(), r, h, space);
    layoutChannelsList (inputChannelsList.get(), r, h, space);
    r.removeFromTop (2 * space);

    for (auto* box : { sampleRateBox.get(), bufferSizeBox.get() })
        if (box != nullptr)
        {
            box->setVisible (true);
            box->setBounds (r.removeFromTop (h));
            r.removeFromTop (space);
        }
    r.removeFromTop (space);

    if (controlPanelButton != nullptr || resetDeviceButton != nullptr)
    {
        auto row = r.removeFromTop (h);
        // Both buttons share a row from the left, each as wide as its text, and a missing one
        // leaves no gap.
        for (auto* button : { controlPanelButton.get(), resetDeviceButton.get() })
            if (button != nullptr)
            {
                button->setVisible (true);
                button->changeWidthToFitText (h);
                button->setBounds (row.removeFromLeft (button->getWidth()));
                row.removeFromLeft (space);
            }
        r.removeFromTop (space);
    }

    // A new height makes the parent lay out again through childBoundsChanged and moves the MIDI
    // controls below. An unchanged height triggers nothing, which ends the recursion.
    setSize (getWidth(), r.getY());
}
