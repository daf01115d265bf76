/*
 * Offers two send knobs for the active pad and, in the narrow layouts, four buttons that choose
 * the effect page and show which sections are on. Page clicks go through guiVisibleFX in appState
 * and come back as a property callback that sets the buttons. Section switches are watched on the
 * pads' parameters: the parameter callback only raises sectionsChanged, and the timer, running
 * while the panel shows, turns that into repaints on the message thread.
 */
#include "gui/mixer/FXSendsComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

namespace
{
    // One index ties both arrays to sectionButtons and to the value of guiVisibleFX: 2 is
    // CompIsOn, "Compressor" and the third button. Reorder them together, and keep numSections
    // entries in each.
    const char* const sectionKeys[] { ParamKeys::DistortionIsOn, ParamKeys::FilterIsOn, ParamKeys::CompIsOn, ParamKeys::TransientIsOn };
    const char* const sectionNames[] { "Distortion", "Filter", "Compressor", "Transients" };
}

FXSendsComp::FXSendsComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : SectionBase (p, info, nullptr, 1),
      background (p),
      bar (p.skinManager),
      send1 (p, &info, "Send 1", ParamKeys::PadSend1, 1, true),
      send2 (p, &info, "Send 2", ParamKeys::PadSend2, 1, true),
      showingWatcher (*this, [this] (bool showing)
      {
          if (showing)
          {
              sectionsChanged = true;   // what changed while hidden shows at the first tick
              startTimer (50);
          }
          else
          {
              stopTimer();
          }
      })
{
    setName ("FX / Sends");
    bar.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);
    addAndMakeVisible (bar);
    padFxLabel.setText ("PAD FX", juce::dontSendNotification);
    sendsFxLabel.setText ("SENDS FX", juce::dontSendNotification);
    for (auto* label : { &padFxLabel, &sendsFxLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    setUpKnob (send1, ParamKeys::PadSend1, "Pad Send 1 Amount");
    setUpKnob (send2, ParamKeys::PadSend2, "Pad Send 2 Amount");
    send1.getKnob().enableKey = send2.getKnob().enableKey = nullptr;

    // Listens to the pads' section switches, not just the active pad's, so a change of pad needs
    // no new registration.
    forEachSectionParameter ([this] (const juce::String& id) { mainParameters.addParameterListener (id, this); });

    const int visible = (int) appState.getProperty (StateIds::guiVisibleFX, 0);
    for (int i = 0; i < numSections; ++i)
    {
        auto* button = sectionButtons.add (new FXToggleButton (p, &info, p.skinManager));
        button->setClickingTogglesState (true);
        // In a shared radio group JUCE switches the other buttons off when one goes on, but only
        // among children of one parent. These have no parent yet, so the next line sets each state
        // explicitly.
        button->setRadioGroupId (1005);
        button->setToggleState (i == visible, juce::dontSendNotification);
        button->onClick = [this, i] { appState.setProperty (StateIds::guiVisibleFX, i, nullptr); };
        button->setButtonText (sectionNames[i]);
        addAndMakeVisible (button);
    }
    finishConstruction();
    // Must follow the loop above: the buttons are used there without a null check.
    updateSectionIndicators();
}

FXSendsComp::~FXSendsComp()
{
    stopTimer();
    // Repeats the constructor's walk, so the pads must still give the same ids or a registration
    // would outlive this object.
    forEachSectionParameter ([this] (const juce::String& id) { mainParameters.removeParameterListener (id, this); });
    targetTree.removeListener (this);
    appState.removeListener (this);
}

void FXSendsComp::forEachSectionParameter (const std::function<void (const juce::String&)>& action)
{
    for (int pad = 0; pad < 64; ++pad)
        if (auto* controller = pads.getPad (pad))
            for (auto* key : sectionKeys)
                if (controller->hasParamId (key))
                    action (controller->getParamId (key));
}

void FXSendsComp::attachToActiveTarget()
{
    if (! resolveTarget())
        return;
    send1.attachToParameter (getParameterId (ParamKeys::PadSend1), -100.0f);
    send2.attachToParameter (getParameterId (ParamKeys::PadSend2), -100.0f);
}

void FXSendsComp::updateSectionIndicators()
{
    for (int i = 0; i < numSections; ++i)
    {
        // An unknown id gives no parameter and counts as off. The value is normalised, so a switch
        // reads 0 or 1 and 0.5 parts the two.
        auto* parameter = mainParameters.getParameter (getParameterId (sectionKeys[i]));
        const bool on = parameter != nullptr && parameter->getValue() > 0.5f;
        if (sectionButtons[i]->isSectionOn() != on)
        {
            sectionButtons[i]->getProperties().set ("isSectionOn", on);
            sectionButtons[i]->repaint();
        }
    }
}

void FXSendsComp::parameterChanged (const juce::String&, float)
{
    // JUCE calls this on whichever thread changed the parameter, so no component is touched here.
    // Id and value can be dropped because the tick reads the active pad's switches afresh.
    sectionsChanged.store (true);
}

void FXSendsComp::timerCallback()
{
    // The flag is cleared before the values are read: a change that arrives during the refresh
    // raises it again for the next tick. Several changes within 50 ms cost one refresh.
    if (! sectionsChanged.exchange (false))
        return;
    updateSectionIndicators();
    applyPadColorToControls (false);
}

void FXSendsComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == StateIds::guiActivePad)
        updateSectionIndicators();
    // Layout and page changes end in this method; everything else, a new active pad included, goes
    // on to SectionBase.
    if (tree == appState && property == StateIds::guiActivePadsLayout)
    {
        layoutControls();
        return;
    }
    if (tree == appState && property == StateIds::guiVisibleFX)
    {
        // The page shows what the key says (a click here, a restored state): so do the buttons.
        const int visible = (int) appState.getProperty (StateIds::guiVisibleFX, 0);
        // OwnedArray returns null for an index outside its range, so a value such as 7 leaves the
        // buttons as they are.
        if (auto* button = sectionButtons[visible])
            button->setToggleState (true, juce::dontSendNotification);
        return;
    }
    SectionBase::valueTreePropertyChanged (tree, property);
}

void FXSendsComp::applyPadColorToControls (bool force)
{
    juce::Colour colour;
    if (chooseControlColour (force, colour))
        for (auto* button : sectionButtons)
        {
            button->setColour (juce::TextButton::buttonOnColourId, colour);
            button->repaint();
        }
    SectionBase::applyPadColorToControls (force);
}

void FXSendsComp::lookAndFeelChanged()
{
    const auto text = getLookAndFeel().findColour (juce::TextButton::textColourOffId);
    padFxLabel.setColour (juce::Label::textColourId, text);
    sendsFxLabel.setColour (juce::Label::textColourId, text);
    for (auto* knob : { &send1, &send2 })
        knob->getKnob().setSkinImages (skins.getCurrentSkin().knobMainImage);
    applyPadColorToControls (true);
}

void FXSendsComp::resized()
{
    background.setBounds (getLocalBounds());
    // In the narrow layouts this edge falls between the buttons and the "SENDS FX" label: that gap
    // runs from 11.2 to 12.7 of the column's 21 flex units, about 53% to 60% of the height.
    bar.setBounds (getLocalBounds().withHeight (juce::jmin (getHeight(), juce::roundToInt (0.55f * (float) getHeight()))));
    layoutControls();
}

void FXSendsComp::layoutControls()
{
    const float k = getKnobsBlockDiv();
    const int layout = (int) appState.getProperty (StateIds::guiActivePadsLayout, 0);
    const bool narrow = layout == 4 || layout == 5;
    // Never shown: it only receives a rectangle from the column's layout, which the knob row is
    // then laid out in. The column must therefore be laid out first; buttonArea works the same
    // way.
    juce::Component knobRow;
    juce::FlexBox row;
    row.items = { juce::FlexItem().withFlex (narrow ? 0.1f : 0.2f), juce::FlexItem (send1).withFlex (1.0f),
                  juce::FlexItem (send2).withFlex (1.0f), juce::FlexItem().withFlex (narrow ? 0.1f : 0.2f) };

    if (narrow)
    {
        juce::Component buttonArea;
        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        column.items = { juce::FlexItem().withFlex (0.9f), juce::FlexItem (padFxLabel).withFlex (2.0f),
                         juce::FlexItem (buttonArea).withFlex (8.3f), juce::FlexItem().withFlex (1.5f),
                         juce::FlexItem (sendsFxLabel).withFlex (2.0f), juce::FlexItem().withFlex (0.5f),
                         juce::FlexItem (knobRow).withFlex (5.8f) };
        column.performLayout (getLocalBounds());
        row.performLayout (knobRow.getBounds());

        juce::FlexBox buttons;
        buttons.flexDirection = juce::FlexBox::Direction::column;
        // The items add up to 4.8 units: in an area 240 px high each button gets 50 px, with 5 px
        // after it and 10 px at either end.
        buttons.items.add (juce::FlexItem().withFlex (0.2f));
        for (auto* button : sectionButtons)
        {
            buttons.items.add (juce::FlexItem (*button).withFlex (1.0f));
            buttons.items.add (juce::FlexItem().withFlex (0.1f));
        }
        buttons.items.add (juce::FlexItem().withFlex (0.2f));
        const int inset = juce::roundToInt (0.1f * (float) getWidth());
        buttons.performLayout (buttonArea.getBounds().reduced (inset, 0));
    }
    else
    {
        auto area = getLocalBounds();
        sendsFxLabel.setBounds (area.removeFromTop (juce::jmin (getHeight(), juce::roundToInt (6.0f * k))));
        row.performLayout (area);
    }

    // The wide branch gives the buttons and the "PAD FX" label no new bounds, so hiding them keeps
    // them off the knobs.
    bar.setVisible (narrow);
    padFxLabel.setVisible (narrow);
    for (auto* button : sectionButtons)
        button->setVisible (narrow);
}
