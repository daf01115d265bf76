/*
 * Runs one send strip: a switch bound to a parameter, a type box backed by the send's tree, and
 * three panels that share one area. All three panels exist from the start, and the type just
 * decides which is visible. A choice in the box is written to the tree and shown at once, while a
 * change made elsewhere comes in through the tree listener and updates box and panel without being
 * written back.
 */
#include "gui/mixer/SendComp.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"

SendComp::SendComp (RimbaltoAudioProcessor& p, InfoLabel& info, int sendIndex)
    : infoLabel (info), sendTree (p.masterSendsManager.getSend (sendIndex).getSendTree()),
      onOff (p, &info, ParamKeys::SendIsOn, sendIndex == 0 ? ControlType::Send1 : ControlType::Send2, juce::String()),
      typeBox (p.getAppState(), &info),
      output (p, info, sendIndex), delay (p, info, sendIndex), reverb (p, info, sendIndex)
{
    setName ("Send" + juce::String (sendIndex + 1));
    setLookAndFeel (&p.lookAndFeel);
    label.setText ("SEND " + juce::String (sendIndex + 1), juce::dontSendNotification);
    addAndMakeVisible (label);
    addChildComponent (output);
    addChildComponent (delay);
    addChildComponent (reverb);

    onOff.getProperties().set (StateIds::controlInfoObject, "SENDS");
    onOff.getProperties().set (StateIds::controlInfoFunc, "Send State");
    onOff.setClickingTogglesState (true);
    onOff.onClick = [this] { sendStateClicked(); };
    addAndMakeVisible (onOff);
    auto& send = p.masterSendsManager.getSend (sendIndex);
    onOff.attachToParameter (p.getMainApvts(), send.getParamId (ParamKeys::SendIsOn));
    // Read after the switch is attached, so that the panels start from the state it holds once
    // bound.
    const bool on = onOff.getToggleState();
    for (auto* panel : std::initializer_list<juce::Component*> { &output, &delay, &reverb })
        panel->setEnabled (on);

    typeBox.addItemList (StateIds::sendTypeNames, 1);
    typeBox.getProperties().set (StateIds::controlInfoObject, "SENDS");
    typeBox.getProperties().set (StateIds::controlInfoFunc, "Send Type");
    typeBox.onChange = [this] { sendTypeChanged (typeBox, typeBox.getSelectedItemIndex()); };
    addAndMakeVisible (typeBox);
    // Clamped because showPanelOfType() hides all three panels for a value outside 0 to 2; a
    // stored 7 is shown as 2. Without dontSendNotification, setting the box could run
    // sendTypeChanged() and write to the tree.
    const int type = juce::jlimit (0, 2, (int) sendTree.getProperty (StateIds::SendType, 0));
    typeBox.setSelectedItemIndex (type, juce::dontSendNotification);
    showPanelOfType (type);
    sendTree.addListener (this);
}

SendComp::~SendComp()
{
    sendTree.removeListener (this);
    onOff.detachFromParameter();
    setLookAndFeel (nullptr);
}

void SendComp::showPanelOfType (int type)
{
    delay.setVisible (type == 0);
    reverb.setVisible (type == 1);
    output.setVisible (type == 2);
}

void SendComp::sendTypeChanged (juce::ComboBox& box, int index)
{
    if (&box == &typeBox && index >= 0)
    {
        // This listener is left out of the notification, so the panel has to be switched by hand
        // on the next line; other listeners still hear the change.
        sendTree.setPropertyExcludingListener (this, StateIds::SendType, index, nullptr);
        showPanelOfType (index);
    }
    // Also reached when nothing is selected (index -1), in which case tree and panels stay as they
    // are.
    infoLabel.showInfo (typeBox.getControlInfo());
}

void SendComp::sendStateClicked()
{
    const bool on = onOff.getToggleState();
    for (auto* panel : std::initializer_list<juce::Component*> { &output, &delay, &reverb })
        panel->setEnabled (on);
    infoLabel.showInfo (onOff.getControlInfo());
}

void SendComp::resized()
{
    const float H = (float) getHeight();
    auto area = getLocalBounds();
    auto band = area.removeFromTop (juce::roundToInt (0.125f * H));
    const int b = band.getHeight();
    const int inset = juce::roundToInt (0.1f * (float) b);
    band = band.withSizeKeepingCentre (band.getWidth(), juce::jmax (0, b - 2 * inset));

    using Item = juce::FlexItem;
    // Only catches the slot's bounds, so the switch can be inset within it. At 440 x 400 the band
    // is 50 high, the row uses 40 of it, and the slot is 50 wide at x 10.
    juce::Component buttonSlot;
    juce::FlexBox row;
    row.items = { Item().withFlex (0.25f), Item (buttonSlot).withFlex (1.25f), Item().withFlex (0.25f), Item (label).withFlex (3.5f),
                  Item (typeBox).withFlex (4.75f), Item().withFlex (1.0f) };
    row.performLayout (band);
    const auto slot = buttonSlot.getBounds().toFloat();
    // Capped at half the slot so that the reduced rectangle never gets a negative size.
    const float dx = juce::jmin (0.025f * (float) b, slot.getWidth() * 0.5f), dy = juce::jmin (0.135f * (float) b, slot.getHeight() * 0.5f);
    onOff.setBounds (slot.reduced (dx, dy).toNearestInt());

    // Hidden panels get their bounds too, so a change of type needs no new layout.
    for (auto* panel : std::initializer_list<juce::Component*> { &output, &delay, &reverb })
        panel->setBounds (area);
}

void SendComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != sendTree || property != StateIds::SendType)
        return;
    const int type = juce::jlimit (0, 2, (int) sendTree.getProperty (StateIds::SendType, 0));
    typeBox.setSelectedItemIndex (type, juce::dontSendNotification);
    showPanelOfType (type);
}
