/*
 * Keeps a column of device controls in step with the device manager and sizes itself to fit them.
 * A choice in the type box goes to the manager through updateDeviceType, and the manager's change
 * messages lead back to updateAllControls, which ends in a new layout. Heights travel both ways:
 * the settings panel takes its row height from here and reports its own height back through
 * childBoundsChanged.
 */
#include "gui/editor/AudioDeviceComp.h"
#include "gui/editor/AudioDeviceSettingsPanel.h"
#include "gui/editor/MidiImputsList.h"
#include "gui/editor/MidiOutputSelector.h"
#include "core/RimbaltoAudioProcessor.h"

AudioDeviceComp::AudioDeviceComp (RimbaltoAudioProcessor& p, InfoLabel* info, juce::AudioDeviceManager& manager,
                                  int maxInputs, int maxOutputs, bool showMidiInputOptions, bool showMidiOutputSelector,
                                  bool showChannelsAsStereoPairs)
    : processor (p), infoLabel (info), settings (p.settings), deviceManager (manager),
      maxOutputChannels (maxOutputs), maxInputChannels (maxInputs), useStereoPairs (showChannelsAsStereoPairs)
{
    // The instrument's look wherever the selector sits, also outside the dialog frame.
    setLookAndFeel (&processor.lookAndFeel);
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // With a single type there is nothing to choose, so no box is made and updateAllControls uses
    // type 0.
    if (types.size() > 1)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();
        // Item ids are the type index plus 1, because a ComboBox keeps id 0 for "nothing
        // selected".
        for (int i = 0; i < types.size(); ++i)
            deviceTypeBox->addItem (types.getUnchecked (i)->getTypeName(), i + 1);
        addAndMakeVisible (*deviceTypeBox);
        deviceTypeBox->onChange = [this] { updateDeviceType(); };

        deviceTypeLabel = std::make_unique<juce::Label> (juce::String(), "Audio device type:");
        deviceTypeLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeLabel->attachToComponent (deviceTypeBox.get(), true);
    }

    // No Bluetooth MIDI pairing exists on this platform, so the dialog never offers it.
    if (showMidiInputOptions)
    {
        midiInputsList = std::make_unique<MidiImputsList> (deviceManager);
        addAndMakeVisible (*midiInputsList);
        midiInputsLabel = std::make_unique<juce::Label> (juce::String(), "Active MIDI inputs:");
        midiInputsLabel->setJustificationType (juce::Justification::topRight);
        midiInputsLabel->attachToComponent (midiInputsList.get(), true);
    }

    if (showMidiOutputSelector)
    {
        midiOutputSelector = std::make_unique<MidiOutputSelector> (deviceManager);
        addAndMakeVisible (*midiOutputSelector);
        midiOutputLabel = std::make_unique<juce::Label> ("lm", "MIDI Output:");
        midiOutputLabel->attachToComponent (midiOutputSelector.get(), true);
    }

    // The first update is called by hand, since the manager reports later changes only.
    deviceManager.addChangeListener (this);
    updateAllControls();
}

// Listening stops first, so no change message reaches a half-dismantled component. Each label goes
// before the component it is attached to, and the look and feel is let go last, when the children
// are gone.
AudioDeviceComp::~AudioDeviceComp()
{
    deviceManager.removeChangeListener (this);
    midiOutputLabel.reset();
    midiInputsLabel.reset();
    midiOutputSelector.reset();
    midiInputsList.reset();
    settingsPanel.reset();
    deviceTypeLabel.reset();
    deviceTypeBox.reset();
    setLookAndFeel (nullptr);
}

AudioDeviceSetupDetails AudioDeviceComp::makeSetupDetails() const
{
    AudioDeviceSetupDetails details;
    details.manager = &deviceManager;
    details.minNumInputChannels = minInputChannels;
    details.maxNumInputChannels = maxInputChannels;
    details.minNumOutputChannels = minOutputChannels;
    details.maxNumOutputChannels = maxOutputChannels;
    details.useStereoPairs = useStereoPairs;
    return details;
}

void AudioDeviceComp::updateAllControls()
{
    const auto currentType = deviceManager.getCurrentAudioDeviceType();
    // No notification is sent, or showing the type would run updateDeviceType as if the user had
    // chosen it.
    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (currentType, juce::dontSendNotification);

    if (settingsPanel == nullptr || settingsPanelType != currentType)
    {
        settingsPanelType = currentType;
        settingsPanel.reset();

        // The text set above also selected the matching item, so its id leads to the type. Without
        // a match the id is 0, the index is -1, and the array returns null: no panel is made.
        const int typeIndex = deviceTypeBox != nullptr ? deviceTypeBox->getSelectedId() - 1 : 0;
        if (auto* type = deviceManager.getAvailableDeviceTypes()[typeIndex])
        {
            settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (processor, infoLabel, *type, makeSetupDetails(), *this);
            addAndMakeVisible (*settingsPanel);
        }
    }

    if (midiInputsList != nullptr)
    {
        midiInputsList->updateDevices();
        midiInputsList->updateContent();
        midiInputsList->repaint();
    }

    resized();
}

void AudioDeviceComp::updateDeviceType()
{
    if (deviceTypeBox == nullptr)
        return;
    if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeBox->getSelectedId() - 1])
    {
        // The panel holds a reference to the old type, so it goes before the switch; its absence
        // also makes updateAllControls build a new one.
        settingsPanel.reset();
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

void AudioDeviceComp::childBoundsChanged (juce::Component* child)
{
    // The panel sets its own height when its rows change, and the controls below must move with
    // it. JUCE reports real bounds changes only, which ends the exchange.
    if (child != nullptr && child == settingsPanel.get())
        resized();
}

void AudioDeviceComp::resized()
{
    const int W = getWidth();
    itemHeight = juce::roundToInt (W * 0.05);
    const int space = itemHeight / 4;
    // The left 35 % is room for the attached labels. The height of 3000 is just a strip to cut
    // rows from; r.getY() tells how much is used. At a width of 600 a row is 30 high and the
    // column starts at 210.
    juce::Rectangle<int> r (juce::roundToInt (W * 0.35), 15, juce::roundToInt (W * 0.6), 3000);

    if (deviceTypeBox != nullptr)
    {
        deviceTypeBox->setBounds (r.removeFromTop (itemHeight));
        r.removeFromTop (3 * space);
    }

    if (settingsPanel != nullptr)
    {
        // Called directly because the row height may have changed while the panel's bounds have
        // not; its height is read only afterwards.
        settingsPanel->resized();
        settingsPanel->setBounds (0, r.getY(), W, settingsPanel->getHeight());
        r.removeFromTop (settingsPanel->getHeight());
        r.removeFromTop (space);
    }

    if (midiInputsList != nullptr)
    {
        midiInputsList->setRowHeight (juce::jmax (1, itemHeight));
        const int outline = midiInputsList->getOutlineThickness();
        const int rowHeight = midiInputsList->getRowHeight();
        const int preferred = juce::jmin (getHeight() - r.getY() - space - itemHeight, 6 * itemHeight);
        // At least two rows, at most six, less when the component is short. With rows 30 high, no
        // outline and enough room, four inputs take 120, ten take 180 and scroll, and none still
        // take 60.
        const int height = juce::jmax (2 * rowHeight + 2 * outline,
                                       juce::jmin (rowHeight * midiInputsList->getNumRows() + 2 * outline, preferred));
        midiInputsList->setBounds (r.removeFromTop (height));
        const float fontHeight = (float) settings.getAppState().getProperty (StateIds::guiFontHight, 0.0);
        midiInputsList->getViewport()->setScrollBarThickness (juce::jmax (1, juce::roundToInt (fontHeight * 0.5f)));
        r.removeFromTop (space);
    }

    if (midiOutputSelector != nullptr)
        midiOutputSelector->setBounds (r.removeFromTop (itemHeight));

    r.removeFromTop (itemHeight);
    // A changed size runs this method again, and the same size doesn't, so the layout repeats
    // until the height settles.
    setSize (W, r.getY());
}
