/*
 * Builds one strip of the bus mixer and keeps it in step with its bus. Pan and volume go through
 * parameter attachments, while the output choice and the active bus live in value trees: a user
 * action writes the property, and the tree's callback updates the views. Index 0 is the master,
 * which has no output box. The constructor attaches and colours everything before it starts
 * listening, and the destructor stops listening before it lets go of the attachments.
 */
#include "gui/mixer/BusMixerSlotComp.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "gui/mixer/MixerMeters.h"

juce::StringArray BusMixerSlotComp::outputBoxTexts()
{
    juce::StringArray texts { "M" };
    // Position equals output number, with "M" at 0: a stored Output of 3 selects "D3".
    for (int out = 1; out <= 16; ++out)
        texts.add ("D" + juce::String (out));
    return texts;
}

BusMixerSlotComp::BusMixerSlotComp (RimbaltoAudioProcessor& p, InfoLabel& info, int busIndex, bool isSelectable)
    : skins (p.skinManager), mainParameters (p.getMainApvts()), infoLabel (info), appState (p.getAppState()),
      index (busIndex), selectable (isSelectable), bus (p.masterSendsManager.getBus (busIndex)),
      busTree (bus.getBusTree()), outputBox (p.getAppState(), &info),
      pan (p, &info, "Pan", ParamKeys::Pan, index == 0 ? ControlType::MasterMixSlot : ControlType::MasterMixSlot + index, false),
      volume (p, &info, "Volume", ParamKeys::Volume, index == 0 ? ControlType::MasterMixSlot : ControlType::MasterMixSlot + index)
{
    setLookAndFeel (&p.lookAndFeel);
    nameLabel.setText (index == 0 ? juce::String ("MASTER") : "BUS " + juce::String (index), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    // Clicks on the name fall through to the strip, so they select the bus too.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    if (index > 0)
    {
        // Item ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
        outputBox.addItemList (outputBoxTexts(), 1);
        outputBox.addOutputRoutingItems (false);
        outputBox.getProperties().set (StateIds::controlInfoObject, "BUS");
        outputBox.getProperties().set (StateIds::controlInfoFunc, "Output");
        outputBox.onChange = [this]
        {
            const int choice = outputBox.getSelectedItemIndex();
            // The index is -1 when nothing is selected, and that must not be stored as an output.
            if (choice < 0)
                return;
            // This write comes back through valueTreePropertyChanged, which sets the box without
            // notification, so the two do not call each other in a loop.
            busTree.setProperty (StateIds::Output, choice, nullptr);
            infoLabel.showInfo (outputBox.getControlInfo());
        };
        addAndMakeVisible (outputBox);
    }

    for (auto* slider : std::initializer_list<SliderBase*> { &pan, &volume })
    {
        slider->forwardMouseDown = true;
        slider->getProperties().set (StateIds::controlInfoObject, "BUS");
        // Also runs when the attachment moves the slider, not just on a drag.
        slider->onValueChange = [this, slider] { infoLabel.showInfo (slider->getControlInfo()); };
        addAndMakeVisible (slider);
    }
    pan.getProperties().set (StateIds::bidirectSlider, true);
    pan.getProperties().set (StateIds::controlInfoFunc, "Pan");
    volume.getProperties().set (StateIds::controlInfoFunc, "Volume");
    meter.setStyle (tavi::LevelMeter::Levels);
    addAndMakeVisible (meter);

    attachToBus();
    lookAndFeelChanged();
    appState.addListener (this);
    busTree.addListener (this);
}

BusMixerSlotComp::~BusMixerSlotComp()
{
    busTree.removeListener (this);
    appState.removeListener (this);
    // Each attachment refers to its slider and detaches from it when destroyed, so it goes while
    // the slider still exists.
    volumeAttachment.reset();
    panAttachment.reset();
    setLookAndFeel (nullptr);
}

void BusMixerSlotComp::attachToBus()
{
    if (index > 0)
        outputBox.setSelectedItemIndex ((int) busTree.getProperty (StateIds::Output, 0), juce::dontSendNotification);
    panAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (mainParameters, bus.getParamId (ParamKeys::Pan), pan);
    volumeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (mainParameters, bus.getParamId (ParamKeys::Volume), volume);
    // Must follow the attachments: a JUCE slider attachment sets the return value to the
    // parameter's default, and these calls replace it with 0 and CTRL as the key for a single
    // click.
    pan.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    volume.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    meter.setSource (&bus.getOutputMeter());
    meter.repaint();
}

bool BusMixerSlotComp::isOutlined() const
{
    // Without a stored value the master counts as active.
    return selectable && (int) appState.getProperty (StateIds::guiActiveBus, 0) == index;
}

void BusMixerSlotComp::mouseDown (const juce::MouseEvent&)
{
    // A value tree reports real changes only, so clicking the active strip again causes no
    // repaint. No undo manager is passed, so selecting a bus is not an undo step.
    if (selectable)
        appState.setProperty (StateIds::guiActiveBus, index, nullptr);
}

void BusMixerSlotComp::lookAndFeelChanged()
{
    const auto& skin = skins.getCurrentSkin();
    applyMeterSkinColours (meter, skin);
    stripColour = skin.mainColor;
    pan.setFillColour (stripColour);
    volume.setColour (juce::Slider::rotarySliderFillColourId, stripColour);
    repaint();
}

void BusMixerSlotComp::paint (juce::Graphics& g)
{
    if (! isOutlined())
        return;
    // At a width of 100 the line is 5 thick and centred on an outline inset by 3, so its outer
    // edge stays half a pixel inside the strip.
    const float t = 0.05f * (float) getWidth();
    g.setColour (stripColour);
    g.drawRoundedRectangle (outline, t, t);
}

void BusMixerSlotComp::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The half-size limits keep a very small strip from giving a negative rectangle.
    outline = getLocalBounds().toFloat().reduced (juce::jmin (0.03f * W, W * 0.5f, H * 0.5f));
    auto area = getLocalBounds();
    nameLabel.setBounds (area.removeFromTop (juce::jmin (juce::roundToInt (0.125f * H), area.getHeight())));
    // A 100 x 400 strip gives the name 50 of height and each side a margin of 20, leaving 60 x 350
    // for the controls.
    const int side = juce::jmin (juce::roundToInt (0.2f * W), area.getWidth() / 2);
    auto content = area.reduced (side, 0);

    using Item = juce::FlexItem;
    // Never added or shown: it only receives the bounds that the column gives the meter and volume
    // row, which is laid out inside them afterwards.
    juce::Component rowArea;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // Both variants add up to 8.75, so pan gets the same place in the master and in the buses. At
    // a height of 350 one unit is 40: pan gets 60, the row 228 in a bus or 268 in the master, and
    // the output box 30.
    column.items = { Item().withFlex (0.2f), Item (pan).withFlex (1.5f), Item().withFlex (0.05f) };
    if (index > 0)
        column.items.addArray ({ Item (rowArea).withFlex (5.7f), Item().withFlex (0.25f), Item (outputBox).withFlex (0.75f), Item().withFlex (0.3f) });
    else
        column.items.addArray ({ Item (rowArea).withFlex (6.7f), Item().withFlex (0.3f) });
    column.performLayout (content);

    juce::FlexBox row;
    row.items = { Item().withFlex (0.35f), Item (meter).withFlex (0.9f), Item().withFlex (0.3f), Item (volume).withFlex (1.0f), Item().withFlex (0.2f) };
    row.performLayout (rowArea.getBounds());
    // Trims 4% at top and bottom: a meter 228 high loses 9 at each end and becomes 210.
    meter.setBounds (meter.getBounds().reduced (0, juce::roundToInt (0.04f * (float) meter.getHeight())));
}

void BusMixerSlotComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Callbacks also arrive for changes in child trees, so the tree is compared as well as the
    // property. Every listening strip repaints, which clears the old outline as the new one
    // appears.
    if (tree == appState && property == StateIds::guiActiveBus)
        repaint();
    else if (tree == busTree && property == StateIds::Output && index > 0)
        outputBox.setSelectedItemIndex ((int) busTree.getProperty (StateIds::Output, 0), juce::dontSendNotification);
}
