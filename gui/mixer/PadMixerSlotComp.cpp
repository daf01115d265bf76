/*
 * Binds one mixer strip to one pad and spreads the user's edits over the pad selection. Pan,
 * volume, mute and solo follow host parameters, while name and output follow the pad's value tree
 * through the listener callback; attachToPad connects both kinds. In the other direction, an edit
 * reaches this pad's own parameter first, then copyValueToActivePad reads it from there and passes
 * it on, and storeOutputChoice writes the output to the tree. The rebinding flag keeps values
 * loaded during binding from being treated as edits.
 */
#include "gui/mixer/PadMixerSlotComp.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "gui/mixer/MixerMeters.h"
#include "gui/kit/SkinColours.h"

namespace
{
void setInfo (juce::Component& control, const char* object, const char* function)
{
    control.getProperties().set (StateIds::controlInfoObject, object);
    control.getProperties().set (StateIds::controlInfoFunc, function);
}
}

// The position in this list is the value stored in the pad's Output property: 0 is Master, 1 to 4
// are the buses and 5 to 20 the outputs, so "Out 3" is 7. Reordering the texts would change what
// stored values show.
juce::StringArray PadMixerSlotComp::outputBoxTexts()
{
    juce::StringArray texts { "Master", "Bus 1", "Bus 2", "Bus 3", "Bus 4" };
    for (int out = 1; out <= 16; ++out)
        texts.add ("Out " + juce::String (out));
    return texts;
}

PadMixerSlotComp::PadMixerSlotComp (RimbaltoAudioProcessor& p, InfoLabel& info, int padIndex)
    : processor (p), skins (p.skinManager), pads (p.padsManager), mainParameters (p.getMainApvts()),
      infoLabel (info), appState (p.getAppState()), prefTree (p.getPrefTree()), index (padIndex),
      pan (p, &info, "Pan", ParamKeys::Pan, ControlType::PadSlot, false),
      volume (p, &info, "Volume", ParamKeys::Volume, ControlType::PadSlot),
      mute (p, &info, "Mute", ControlType::PadSlot, MuteSoloButton::muteKind),
      solo (p, &info, "Solo", ControlType::PadSlot, MuteSoloButton::soloKind),
      outputBox (p.getAppState(), &info)
{
    setLookAndFeel (&p.lookAndFeel);
    active = (int) appState.getProperty (StateIds::guiActivePad, 0) == index;

    numberLabel.setText (juce::String (index + 1), juce::dontSendNotification);
    numberLabel.setJustificationType (juce::Justification::centred);
    numberLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (numberLabel);
    addAndMakeVisible (nameLabel);

    for (auto* slider : std::initializer_list<SliderBase*> { &pan, &volume })
    {
        slider->getProperties().set (StateIds::sliderIndex, index);
        slider->onUserEdit = [this, slider] { copyValueToActivePad (slider->getParamKey()); };
        // Building an attachment moves the slider and so fires this callback too; the flag keeps
        // the info label quiet while the strip is being bound.
        slider->onValueChange = [this, slider] { if (! rebinding) showControlInfo (*slider); };
    }
    pan.getProperties().set (StateIds::bidirectSlider, true);
    setInfo (pan, "PAD", "Pan");
    setInfo (volume, "PAD", "Volume");
    addAndMakeVisible (pan);
    addAndMakeVisible (volume);
    meter.setStyle (tavi::LevelMeter::Levels);
    addAndMakeVisible (meter);

    for (auto* button : { &mute, &solo })
    {
        button->getProperties().set (StateIds::sliderIndex, index);
        button->getProperties().set (StateIds::hideBackground, true);
        button->setClickingTogglesState (true);
        addAndMakeVisible (button);
    }
    setInfo (mute, "PAD", "Mute");
    setInfo (solo, "PAD", "Solo");

    outputBox.addItemList (outputBoxTexts(), 1);
    outputBox.addOutputRoutingItems (true);
    setInfo (outputBox, "PAD", "Output");
    outputBox.onChange = [this] { storeOutputChoice(); };
    addAndMakeVisible (outputBox);

    attachToPad();
    appState.addListener (this);
    prefTree.addListener (this);
}

PadMixerSlotComp::~PadMixerSlotComp()
{
    prefTree.removeListener (this);
    appState.removeListener (this);
    padTree.removeListener (this);
    volumeAttachment.reset();
    panAttachment.reset();
    mute.detachFromParameter();
    solo.detachFromParameter();
    // This calls lookAndFeelChanged once more, so that method must still work on a strip whose
    // listeners and attachments are gone.
    setLookAndFeel (nullptr);
}

PadController* PadMixerSlotComp::getPad() const
{
    return pads.getPad (index);
}

// Runs from the constructor and again on guiReconnectToPadControllers, so it has to replace an
// earlier binding. Without a pad it returns at once and leaves the earlier binding as it was.
void PadMixerSlotComp::attachToPad()
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    rebinding = true;

    padTree.removeListener (this);
    padTree = pad->getPadTree();
    padTree.addListener (this);
    nameLabel.setText (padTree.getProperty (StateIds::PadName).toString(), juce::dontSendNotification);
    // Silent, because a notification would run storeOutputChoice and write the value back as if it
    // had just been chosen.
    outputBox.setSelectedItemIndex ((int) padTree.getProperty (StateIds::Output, 0), juce::dontSendNotification);

    // The old attachments must go first. make_unique builds the new one before the assignment
    // destroys the old, and a new attachment moves its slider, so an old one still listening would
    // write the new pad's value into the old pad's parameter.
    panAttachment.reset();
    volumeAttachment.reset();
    panAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (mainParameters, pad->getParamId (ParamKeys::Pan), pan);
    volumeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (mainParameters, pad->getParamId (ParamKeys::Volume), volume);
    // Must follow the attachments, whose constructors set a reset value of their own from the
    // parameter's default. From here on a double-click or a CTRL-click returns the control to 0.0.
    pan.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
    volume.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);

    meter.setSource (&pad->getMeter());
    meter.repaint();

    mute.attachToParameter (mainParameters, pad->getParamId (ParamKeys::Mute));
    solo.attachToParameter (mainParameters, pad->getParamId (ParamKeys::Solo));

    rebinding = false;
    applyControlColour (false);
    repaint();
}

// A click or Return on mute or solo is the user's own edit (UserButtonClick); a change from the
// parameter never gets here.
void PadMixerSlotComp::copyValueToActivePad (const char* key)
{
    // With nothing selected, an edit stays on its own pad.
    if (rebinding || pads.PadSelection.isZero())
        return;
    const int activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    if (! pads.PadSelection[index] && index != activePad)
        return;

    auto* pad = getPad();
    auto* source = pad != nullptr ? mainParameters.getParameter (pad->getParamId (key)) : nullptr;
    if (source == nullptr)
        return;
    // The normalised 0..1 value comes from this pad's parameter, not from the control, so the
    // parameter must already hold the edit when this method runs.
    const float value = source->getValue();

    // The active pad gets the edit even if it is not in the selection, in a gesture of its own so
    // that the host can record it. With pads 3, 5 and 9 selected, 3 active and the fader of 5
    // moved, 3 is set here and entered in skipPadOnce as already done, and
    // setParameterOnSelectedPads takes care of the selection.
    if (index != activePad)
        if (auto* target = pads.getPad (activePad))
            if (auto* parameter = mainParameters.getParameter (target->getParamId (key)))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (value);
                parameter->endChangeGesture();
            }
    pads.skipPadOnce = activePad;
    pads.setParameterOnSelectedPads (index, key, value);
}

void PadMixerSlotComp::storeOutputChoice()
{
    const int choice = outputBox.getSelectedItemIndex();
    if (choice < 0 || ! padTree.isValid())
        return;
    // The write comes back through valueTreePropertyChanged, which sets the box silently, so the
    // round trip ends there.
    padTree.setProperty (StateIds::Output, choice, nullptr);
    if (! pads.PadSelection.isZero() && ! rebinding)
        pads.setPropertyOnSelectedPads (index, StateIds::Output, choice);
    infoLabel.showInfo (outputBox.getControlInfo());
}

void PadMixerSlotComp::showControlInfo (juce::Component& control)
{
    if (auto* slider = dynamic_cast<SliderBase*> (&control))
        infoLabel.showInfo (slider->getControlInfo());
}

// padColour is refreshed before any early return because paint uses it for background and outline
// even when the controls wear the skin colour. In skin colour mode the controls are recoloured
// only on the first call or after a spell of pad colours; force is for a new skin, whose main
// colour may differ while usingSkinColour is still true.
void PadMixerSlotComp::applyControlColour (bool force)
{
    auto* pad = getPad();
    padColour = pad != nullptr ? pad->getColour() : juce::Colours::transparentBlack;
    juce::Colour colour;
    if ((bool) prefTree.getProperty (StateIds::ApplyPadColorToControls, false))
    {
        usingSkinColour = false;
        colour = padColour;
    }
    else
    {
        if (usingSkinColour && ! force)
        {
            repaint();
            return;
        }
        usingSkinColour = true;
        colour = skins.getCurrentSkin().mainColor;
    }
    pan.setFillColour (colour);
    volume.setColour (juce::Slider::rotarySliderFillColourId, colour);
    meter.setColour (tavi::LevelMeter::barColourId, colour);
    meter.repaint();
    repaint();
}

// Only the left button acts; clicks on the labels reach the strip, clicks on controls stay there.
void PadMixerSlotComp::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || ! e.mods.isLeftButtonDown())
        return;
    const int activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    if (e.mods.isCtrlDown())
    {
        // The first CTRL-click also brings the active pad into the selection, and the toggle below
        // passes over the active pad, so CTRL-clicks cannot remove it: with pad 0 active, a
        // CTRL-click on 5 gives {0, 5} and a second one {0}.
        if (pads.PadSelection.isZero())
            pads.PadSelection.setBit (activePad);
        if (index != activePad)
            pads.PadSelection.setBit (index, ! pads.PadSelection[index]);
        appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);
        return;
    }
    if (! pads.PadSelection.isZero())
        pads.deselectAllPads();
    appState.setProperty (StateIds::guiActivePad, index, nullptr);
}

void PadMixerSlotComp::lookAndFeelChanged()
{
    const auto& skin = skins.getCurrentSkin();
    mute.setColour (juce::TextButton::buttonOnColourId, skin.muteColor);
    solo.setColour (juce::TextButton::buttonOnColourId, skin.soloColor);
    applyMeterSkinColours (meter, skin);
    if (getPad() != nullptr)
        applyControlColour (true);
}

void PadMixerSlotComp::paint (juce::Graphics& g)
{
    const auto& skin = skins.getCurrentSkin();
    const bool light = skin.lightTheme;
    auto* pad = getPad();
    const bool used = pad != nullptr && ! pad->isEmpty();
    // An empty pad gets a quarter of a used pad's tint: 0.05 against 0.2 in a light theme, 0.025
    // against 0.1 in a dark one.
    const auto base = used ? skin.padUsedColor.overlaidWith (padColour.withAlpha (light ? 0.2f : 0.1f))
                           : skin.padEmptyColor.overlaidWith (padColour.withAlpha (light ? 0.05f : 0.025f));
    g.fillAll (base);

    g.setColour ((light ? juce::Colours::black : juce::Colours::white).withAlpha (0.2f));
    // The rectangle reaches 2 px past the top and bottom, so only its side lines fall inside the
    // strip.
    g.drawRect (0, -2, getWidth(), getHeight() + 4, 1);

    const float t = 0.01f * (float) getHeight();
    const int activePad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    g.setColour (padColour.isTransparent() ? skin.mainColor : padColour);
    if (index == activePad)
    {
        g.drawRoundedRectangle (outline, t, t);
        return;
    }
    if (pads.PadSelection[index])
    {
        juce::Graphics::ScopedSaveState state (g);
        const int w = getWidth(), h = getHeight();
        const int ex = juce::roundToInt (0.2f * (float) w), ey = juce::roundToInt (0.035f * (float) h);
        // A selected pad shows only the corners of the outline. The first exclusion leaves the
        // outer 20 % at the left and right, the second the outer 3.5 % at the top and bottom: at
        // 100 x 600 px, four corners of 20 x 21 px remain.
        g.excludeClipRegion ({ ex, 0, juce::jmax (0, w - 2 * ex), h });
        g.excludeClipRegion ({ 0, ey, w, juce::jmax (0, h - 2 * ey) });
        g.drawRoundedRectangle (outline, t, t);
    }
}

void PadMixerSlotComp::resized()
{
    const float W = (float) getWidth();
    outline = getLocalBounds().toFloat().reduced (juce::jmin (0.03f * W, (float) getWidth() * 0.5f, (float) getHeight() * 0.5f));
    const auto content = getLocalBounds().reduced (juce::roundToInt (0.1f * W), 0);

    using Item = juce::FlexItem;
    juce::FlexBox main;
    main.flexDirection = juce::FlexBox::Direction::column;
    // These components are never shown. Each only catches the bounds of a flex cell so that the
    // next flex box can be laid out inside it, and the bounds stay in the strip's coordinates
    // throughout.
    juce::Component rowArea, columnArea, nameArea, faderArea;

    if (narrow == 0)
    {
        // Both modes add up to 12 units, so number and pan keep their height when the mode
        // changes: at 600 px a unit is 50 px and pan gets 75. Narrow mode gives the 1.5 units of
        // the output box and its gaps to the row, which grows from 7.5 to 9.
        main.items = { Item().withFlex (0.25f), Item (numberLabel).withFlex (1.0f), Item (pan).withFlex (1.5f), Item().withFlex (0.25f),
                       Item (rowArea).withFlex (7.5f), Item().withFlex (0.25f), Item (outputBox).withFlex (1.0f), Item().withFlex (0.25f) };
        main.performLayout (content);

        juce::FlexBox row;
        row.items = { Item().withFlex (0.065f), Item (columnArea).withFlex (0.525f), Item().withFlex (0.115f), Item (meter).withFlex (0.25f),
                      Item().withFlex (0.05f), Item (faderArea).withFlex (0.25f), Item().withFlex (0.075f) };
        row.performLayout (rowArea.getBounds());

        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        column.items = { Item (mute).withFlex (1.0f), Item (solo).withFlex (1.0f), Item().withFlex (0.25f), Item (nameArea).withFlex (5.25f) };
        column.performLayout (columnArea.getBounds());

        const int grow = juce::roundToInt (0.025f * (float) meter.getHeight());
        volume.setBounds (faderArea.getBounds().expanded (0, grow));

        const auto area = nameArea.getBounds();
        const auto centre = area.getCentre().toFloat();
        nameLabel.setTransform ({});
        // The label is laid out with width and height swapped and then turned a quarter to the
        // left about the same centre, so a 40 x 300 area holds a 300 x 40 label that reads upward.
        nameLabel.setBounds (juce::Rectangle<int> (area.getHeight(), area.getWidth()).withCentre (area.getCentre()));
        nameLabel.setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        nameLabel.setFont (juce::Font (juce::jmin ((float) area.getWidth() * 0.8f, (float) numberLabel.getHeight() * 0.8f)));
        nameLabel.setVisible (true);
        outputBox.setVisible (true);
    }
    else
    {
        main.items = { Item().withFlex (0.25f), Item (numberLabel).withFlex (1.0f), Item (pan).withFlex (1.5f), Item().withFlex (0.25f),
                       Item (rowArea).withFlex (9.0f) };
        main.performLayout (content);

        juce::FlexBox row;
        row.items = { Item().withFlex (0.1f), Item (columnArea).withFlex (1.0f), Item().withFlex (0.1f) };
        row.performLayout (rowArea.getBounds());

        juce::Component meterRow;
        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        column.items = { Item (mute).withFlex (1.0f), Item (solo).withFlex (1.0f), Item().withFlex (0.25f), Item (meterRow).withFlex (6.5f),
                         Item().withFlex (0.25f) };
        column.performLayout (columnArea.getBounds());

        juce::FlexBox inner;
        inner.items = { Item (meter).withFlex (0.225f), Item().withFlex (0.1f), Item (volume).withFlex (0.275f) };
        inner.performLayout (meterRow.getBounds());
        // Here the meter shrinks by 5 % at each end, where wide mode lengthens the fader instead.
        meter.setBounds (meter.getBounds().reduced (0, juce::roundToInt (0.05f * (float) meter.getHeight())));
        nameLabel.setVisible (false);
        outputBox.setVisible (false);
    }
}

void PadMixerSlotComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState)
    {
        if (property == StateIds::guiActivePad)
        {
            const bool nowActive = (int) appState.getProperty (StateIds::guiActivePad, 0) == index;
            if (nowActive != active)
            {
                active = nowActive;
                repaint();
            }
        }
        else if (property == StateIds::guiRepaintPads)
            repaint();
        else if (property == StateIds::guiRepaintSelectedPads)
        {
            // The active strip draws its full outline whether selected or not, so it needs no
            // repaint here.
            if (pads.PadSelection[index] && ! active)
                repaint();
        }
        else if (property == StateIds::guiPadColorChanged)
            applyControlColour (false);
        else if (property == StateIds::guiReconnectToPadControllers)
            attachToPad();
    }
    else if (tree == prefTree)
    {
        if (property == StateIds::ApplyPadColorToControls)
            applyControlColour (false);
    }
    else if (tree == padTree)
    {
        if (property == StateIds::Output)
            outputBox.setSelectedItemIndex ((int) padTree.getProperty (StateIds::Output, 0), juce::dontSendNotification);
        else if (property == StateIds::PadName)
            nameLabel.setText (padTree.getProperty (StateIds::PadName).toString(), juce::dontSendNotification);
        else if (property == StateIds::PadColor)
            applyControlColour (false);
    }
}
