/*
 * Runs the bar below the sequencer: shuffle and humanize sliders, the switch between their global
 * and row versions, and on the full page the pad group buttons. Attachments tie the controls to
 * the sequencer's parameters, and the row ones are rebuilt whenever the active pad changes. The
 * group buttons write the chosen layout to the app state, and the listener then updates the
 * buttons from it, so a change made elsewhere takes the same path.
 */
#include "gui/sequencer/SeqFooterComp.h"
#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "gui/sequencer/SeqLanes.h"
#include "midi/SequencerProcessor.h"

namespace
{
    // These four arrays and both slider lists share one index: 0 shuffle, 1 velocity, 2 position.
    // Keep their order the same.
    const char* const globalKeys[] = { "SeqShuffle", "SeqVelocityHuman", "SeqPositionHuman" };
    const char* const rowKeys[] = { "RowShuffle", "RowVelocityHuman", "RowPositionHuman" };
    const char* const globalTexts[] = { "Global Shuffle", "Global Humanize Velocity", "Global Humanize Position" };
    const char* const rowTexts[] = { "Row Shuffle", "Row Humanize Velocity", "Row Humanize Position" };
}

SeqFooterComp::SeqFooterComp (RimbaltoAudioProcessor& p, InfoLabel& info, bool isFullPage)
    : processor (p), infoLabel (info), sequencer (*p.midiManager.getSequencer()),
      parameters (sequencer.getSequencerApvts()), appState (p.getAppState()), prefTree (p.getPrefTree()),
      fullPage (isFullPage),
      layout32Switch (p, &info, "", ControlType::None, BinaryData::Layout32Icon_svg, BinaryData::Layout32Icon_svgSize),
      layout16Switch (p, &info, "", ControlType::None, BinaryData::Layout16Icon_svg, BinaryData::Layout16Icon_svgSize),
      rowToggle (p, &info, "RowSVPHuman", 0, "Global")
{
    for (int i = 0; i < 3; ++i)
    {
        globalSliders.add (new TextSlider (p, &info, "", 0, 0.75));
        rowSliders.add (new TextSlider (p, &info, "", 0, 0.75));
    }
    activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    layout = juce::jlimit (0, 5, (int) appState.getProperty (StateIds::guiActivePadsLayout, 0));
    // Calls lookAndFeelChanged at once, which colours the sliders, so they have to exist by now.
    setLookAndFeel (&processor.lookAndFeel);

    if (fullPage)
    {
        for (int i = 0; i < 6; ++i)
        {
            auto* button = groupButtons.add (new PadsGroupButton (processor, &infoLabel, i));
            button->hasMenu = false;
            setControlInfo (*button, "SEQUENCER", "View Group");
            // All six buttons share one radio group, hidden ones included, so turning one on turns
            // the others off.
            button->setRadioGroupId (1002);
            button->setClickingTogglesState (true);
            button->setToggleState (i == layout, juce::dontSendNotification);
            button->onClick = [this, i] { appState.setProperty (StateIds::guiActivePadsLayout, i, nullptr); };
            addChildComponent (button);
        }
        for (auto* s : { &layout16Switch, &layout32Switch })
        {
            setControlInfo (*s, "SEQUENCER", "Switch Layout");
            addChildComponent (*s);
        }
        layout16Switch.onClick = [this]
        {
            // Layouts 2 and 3 lead to 5, and 0 and 1 to 4.
            appState.setProperty (StateIds::guiActivePadsLayout, (layout == 2 || layout == 3) ? 5 : 4, nullptr);
        };
        layout32Switch.onClick = [this]
        {
            // Goes back to the group holding the active pad if it belongs to the current half: pad
            // 50 is in group 3, so layout 5 changes to 3. If the pad lies in the other half, the
            // first group of the current half is taken, here 0 from layout 4.
            const int group = activePad / 16;
            const int next = layout == 5 ? (group == 3 ? 3 : 2) : (group == 1 ? 1 : 0);
            appState.setProperty (StateIds::guiActivePadsLayout, next, nullptr);
        };
        showGroupButtons (layout > 3);
    }

    rowToggle.setClickingTogglesState (true);
    setControlInfo (rowToggle, "SEQUENCER", "Toggle Row Humanization");
    rowToggle.onClick = [this]
    {
        updateHumanizeMode();
        ControlInfo info { "SEQUENCER", "Toggle Row Humanization", rowToggle.getButtonText() };
        infoLabel.showInfo (info);
    };
    addAndMakeVisible (rowToggle);

    for (int i = 0; i < 3; ++i)
    {
        for (auto [slider, text] : { std::pair<TextSlider*, const char*> { globalSliders[i], globalTexts[i] },
                                     std::pair<TextSlider*, const char*> { rowSliders[i], rowTexts[i] } })
        {
            setControlInfo (*slider, "SEQUENCER", text);
            // The slider is captured under a new name because a structured binding cannot be
            // captured directly before C++20.
            slider->onValueChange = [this, slider = slider] { showSliderInfo (*slider); };
            addAndMakeVisible (slider);
        }
    }
    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &shuffleLabel, "Shuffle" },
                                { &velocityLabel, "Hum.Vel" }, { &positionLabel, "Hum.Pos" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredRight);
        label->setFont (processor.lookAndFeel.getCustomFont (1.0f));
        addAndMakeVisible (label);
    }

    attachGlobalControls();
    attachRowControls();
    applyControlColour (false);
    appState.addListener (this);
}

SeqFooterComp::~SeqFooterComp()
{
    appState.removeListener (this);
    // Attachments refer to both the controls and the parameters, so they are removed while both
    // still exist.
    rowAttachments.clear();
    globalAttachments.clear();
    toggleAttachment.reset();
    setLookAndFeel (nullptr);
}

void SeqFooterComp::showSliderInfo (TextSlider& slider)
{
    infoLabel.showInfo (slider.getControlInfo());
}

void SeqFooterComp::attachGlobalControls()
{
    globalAttachments.clear();
    for (int i = 0; i < 3; ++i)
    {
        globalAttachments.add (new juce::AudioProcessorValueTreeState::SliderAttachment (parameters, globalKeys[i], *globalSliders[i]));
        // Double-click or Ctrl-click returns the slider to 0. Must follow the attachment, whose
        // constructor sets a double-click value from the parameter's default.
        globalSliders[i]->setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    }
}

void SeqFooterComp::attachRowControls()
{
    // If the pad is not found, padTree keeps the previous pad's tree.
    if (auto* pad = processor.padsManager.getPad (activePad))
        padTree = pad->getPadTree();
    // The old attachment has to go before the new one is made. The new one sets the button to the
    // new pad's value, and an old one still listening would write that value into the previous
    // pad's parameter. The sliders below are cleared first for the same reason.
    toggleAttachment.reset();
    toggleAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        parameters, SequencerProcessor::getRowParameterId ("RowSVPHuman", activePad), rowToggle);
    rowAttachments.clear();
    for (int i = 0; i < 3; ++i)
    {
        rowAttachments.add (new juce::AudioProcessorValueTreeState::SliderAttachment (
            parameters, SequencerProcessor::getRowParameterId (rowKeys[i], activePad), *rowSliders[i]));
        rowSliders[i]->setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    }
    // Called directly because a toggle that keeps its state sends no click, while the pad, and
    // perhaps its colour, has changed.
    updateHumanizeMode();
}

void SeqFooterComp::updateHumanizeMode()
{
    const bool on = rowToggle.getToggleState();
    rowToggle.setButtonText (on ? "Row" : "Global");
    for (int i = 0; i < 3; ++i)
    {
        // Global and row sliders lie on the same spot, so exactly one of each pair may be visible.
        globalSliders[i]->setVisible (! on);
        rowSliders[i]->setVisible (on);
    }
    applyControlColour (true);
}

void SeqFooterComp::applyControlColour (bool force)
{
    auto colour = processor.lookAndFeel.getSkin().mainColor;
    // Pad colours are applied on each call, as they can differ from pad to pad. The skin colour is
    // the same for all pads, so it is set once and then only when force is true.
    if ((bool) prefTree.getProperty (StateIds::ApplyPadColorToControls, false))
    {
        skinColourApplied = false;
        colour = SeqLanes::readPadColour (padTree);
    }
    else if (! skinColourApplied || force)
    {
        skinColourApplied = true;
    }
    else
    {
        return;
    }
    for (auto* slider : rowSliders)
        slider->setColour (juce::Slider::textBoxTextColourId, colour);
    rowToggle.setColour (juce::TextButton::buttonOnColourId, colour);
}

void SeqFooterComp::showGroupButtons (bool halves)
{
    if (! fullPage)
        return;
    layout32Switch.setVisible (halves);
    layout16Switch.setVisible (! halves);
    // Buttons 4 and 5 belong to the wide layouts, 0 to 3 to the others.
    for (auto* button : groupButtons)
        button->setVisible (halves ? button->index >= 4 : button->index < 4);
}

void SeqFooterComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree != appState)
        return;
    if (key == StateIds::guiActivePad || key == StateIds::guiReconnectToPadControllers)
    {
        activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
        attachRowControls();
        applyControlColour (false);
    }
    else if (key == StateIds::guiActivePadsLayout && fullPage)
    {
        layout = juce::jlimit (0, 5, (int) appState.getProperty (key, 0));
        // The radio group turns the previous button off, and without a notification onClick does
        // not write the layout back.
        if (auto* button = groupButtons[layout])
            button->setToggleState (true, juce::dontSendNotification);
        showGroupButtons (layout > 3);
    }
    else if (key == StateIds::guiPadColorChanged)
        applyControlColour (false);
}

void SeqFooterComp::resized()
{
    // Trims 17.5 % from the top and bottom: a height of 40 loses 7 pixels at each and leaves a
    // band of 26.
    const auto band = getLocalBounds().reduced (0, juce::roundToInt (0.175f * (float) getHeight()));
    const auto spacer = [] (float grow) { return juce::FlexItem().withFlex (grow); };
    const auto item = [] (juce::Component& c, float grow) { return juce::FlexItem (c).withFlex (grow); };
    juce::FlexBox box;
    box.items.add (spacer (0.5f));
    if (fullPage)
    {
        // The switch and four buttons take 5 * 1.6 = 8 shares, the same as the spacer used without
        // them, so the remaining controls line up in both forms.
        box.items.add (item (layout32Switch, 1.6f));
        for (int i = 0; i < 4; ++i)
            box.items.add (item (*groupButtons[i], 1.6f));
    }
    else
    {
        box.items.add (spacer (8.0f));
    }
    box.items.add (spacer (5.0f), spacer (4.0f), spacer (6.0f), spacer (15.0f), spacer (2.5f), item (rowToggle, 3.0f), spacer (0.5f),
                   item (shuffleLabel, 3.0f), item (*globalSliders[0], 3.0f), spacer (0.5f),
                   item (velocityLabel, 3.0f), item (*globalSliders[1], 3.0f), spacer (0.5f),
                   item (positionLabel, 3.0f), item (*globalSliders[2], 3.0f), spacer (0.5f));
    box.performLayout (band);

    // Controls that replace each other share bounds. The flex box places hidden components too, so
    // the copied bounds are valid whichever one is showing.
    for (int i = 0; i < 3; ++i)
        rowSliders[i]->setBounds (globalSliders[i]->getBounds());
    if (fullPage)
    {
        layout16Switch.setBounds (layout32Switch.getBounds());
        groupButtons[4]->setBounds (groupButtons[0]->getBounds());
        groupButtons[5]->setBounds (groupButtons[1]->getBounds());
    }
}

void SeqFooterComp::paint (juce::Graphics& g)
{
    if (fullPage)
        g.fillAll (processor.lookAndFeel.getSkin().barBackground);
}

void SeqFooterComp::lookAndFeelChanged()
{
    // The global sliders keep the skin colour even when pad colours are applied to the row
    // controls.
    for (auto* slider : globalSliders)
        slider->setColour (juce::Slider::textBoxTextColourId, processor.lookAndFeel.getSkin().mainColor);
    // Forced because the skin itself may have changed although its colour counts as already
    // applied.
    applyControlColour (true);
}
