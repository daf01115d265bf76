/*
 * Keeps one strip of controls bound to the active pad and carries the user's edits on to the other
 * selected pads. Knobs, mute and solo work through parameters, while the boxes and the colour are
 * properties of the pad's tree. A change of the active pad arrives in valueTreePropertyChanged,
 * which re-binds through attachToActivePad with the attaching flag set, so that loading a pad's
 * values is not taken for an edit. Writes to the pad tree come back through the same listener,
 * which refreshes the boxes silently. The drag handle takes a path of its own: render first, then
 * drag.
 */
#include "gui/pads/PadControlsComp.h"
#include "gui/kit/ColorSelector.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/ExternalFileDrag.h"
#include "gui/kit/InfoLabel.h"
#include "gui/sequencer/PadLabelText.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"
#include "BinaryData.h"

// Items and callbacks are set up before the strip is attached to a pad, because the pad's stored
// values are item indices and need filled boxes to select from.
PadControlsComp::PadControlsComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : volume (p, &info, "Volume", ParamKeys::Volume, ControlType::Pad, true),
      pan (p, &info, "Pan", ParamKeys::Pan, ControlType::Pad, true),
      pitch (p, &info, "Pitch", ParamKeys::Pitch, ControlType::Pad, true),
      volumeLabel (p, "Volume"), panLabel (p, "Pan"), pitchLabel (p, "Pitch"),
      mute (p, &info, "Mute", ControlType::Pad, MuteSoloButton::muteKind),
      solo (p, &info, "Solo", ControlType::Pad, MuteSoloButton::soloKind),
      muteClicks (mute, [this] { copyParameterToSelection (ParamKeys::Mute); }),
      soloClicks (solo, [this] { copyParameterToSelection (ParamKeys::Solo); }),
      colourButton (p, &info, juce::String()),
      dragHandle (p, &info, "", ControlType::None, BinaryData::ExportWaveIcon_svg, BinaryData::ExportWaveIcon_svgSize),
      outputBox (p.getAppState(), &info), voiceModeBox (p.getAppState(), &info), playModeBox (p.getAppState(), &info),
      cutBox (p.getAppState(), &info), cutByBox (p.getAppState(), &info), triggerBox (p.getAppState(), &info),
      processor (p),
      settings (p.settings),
      skins (p.skinManager),
      pads (p.padsManager),
      params (p.getMainApvts()),
      infoLabel (info),
      appState (p.getAppState()),
      prefTree (p.getPrefTree()),
      background (p)
{
    setName ("PadControls");
    for (auto* control : std::initializer_list<juce::Component*> { &volume, &pan, &pitch, &mute, &solo, &colourButton, &dragHandle })
        control->getProperties().set ("controlInfoObject", "PAD");
    setControlInfo (volume, "PAD", "Volume");
    setControlInfo (pan, "PAD", "Pan");
    setControlInfo (pitch, "PAD", "Pitch");
    setControlInfo (mute, "PAD", "Mute");
    setControlInfo (solo, "PAD", "Solo");
    setControlInfo (colourButton, "PAD", "Color");
    setControlInfo (dragHandle, "PAD", "Drag to export Pad render");
    pan.getProperties().set ("bidirectSlider", true);
    pitch.getProperties().set ("bidirectSlider", true);
    pitch.snapMode = SliderBase::wholeNumbers;
    pitch.fineAltStep = true;

    outputBox.addItemList (ComboBoxNormal::outputItemTexts (true), 1);
    outputBox.addOutputRoutingItems (true);
    // Item ids start at 1 because a juce::ComboBox keeps 0 for "nothing selected". The pad stores
    // the index, not the id: "Poly" has id 2 and is stored as 1.
    voiceModeBox.addItemList ({ "Retrigger", "Poly" }, 1);
    playModeBox.addItemList ({ "One Shot", "Note On" }, 1);
    // The "--" item takes index 0, so for the others the stored index equals the group number:
    // group 16 gets id 17 and index 16.
    cutBox.addItem ("Cut --", 1);
    cutByBox.addItem ("CutBy --", 1);
    for (int group = 1; group <= 16; ++group)
    {
        cutBox.addItem ("Cut " + juce::String (group), group + 1);
        cutByBox.addItem ("CutBy " + juce::String (group), group + 1);
    }
    // Pad p gets id p + 2 and so index p + 1, with 0 left for "Trigger --". Pad 17, for example,
    // gives 'A' + 1 and 17 % 16 + 1, hence "Trigger B2" with id 19 and stored index 18.
    triggerBox.addItem ("Trigger --", 1);
    for (int pad = 0; pad < 64; ++pad)
        triggerBox.addItem ("Trigger " + juce::String::charToString ((juce::juce_wchar) ('A' + pad / 16)) + juce::String (pad % 16 + 1), pad + 2);
    fillTriggerMenu (triggerBox, prefTree, pads);

    const std::initializer_list<std::pair<ComboBoxNormal*, const char*>> boxes {
        { &outputBox, "Output" }, { &voiceModeBox, "Voice Mode" }, { &playModeBox, "Play Mode" },
        { &cutBox, "Group to Cut" }, { &cutByBox, "Cut by Group" }, { &triggerBox, "Pad to Trigger" } };
    for (auto [box, text] : boxes)
        setControlInfo (*box, "PAD", text);

    outputBox.onChange = [this] { onComboChanged (outputBox, StateIds::Output); };
    voiceModeBox.onChange = [this] { onComboChanged (voiceModeBox, StateIds::VoiceMode); };
    playModeBox.onChange = [this] { onComboChanged (playModeBox, StateIds::PlayMode); };
    cutBox.onChange = [this] { onComboChanged (cutBox, StateIds::Cut); };
    cutByBox.onChange = [this] { onComboChanged (cutByBox, StateIds::CutBy); };
    triggerBox.onChange = [this] { onComboChanged (triggerBox, StateIds::Trigger); };

    // Only the user's own edits reach the selected pads: knobs report them, the buttons' clicks
    // and Return keys arrive through their UserButtonClick.
    volume.onUserEdit = [this] { copyParameterToSelection (ParamKeys::Volume); showControlInfo (volume); };
    pan.onUserEdit = [this] { copyParameterToSelection (ParamKeys::Pan); showControlInfo (pan); };
    pitch.onUserEdit = [this] { copyParameterToSelection (ParamKeys::Pitch); showControlInfo (pitch); };
    colourButton.onClick = [this] { showColourSelector(); };

    // A missing property selects pad 0, and a value outside 0..63 is clamped to the nearest pad.
    activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    // JUCE calls lookAndFeelChanged from within this call, and that looks up the active pad for
    // its colour, so activePad must be set before it.
    setLookAndFeel (&processor.lookAndFeel);

    // Added first so that it lies behind the controls.
    addAndMakeVisible (background);
    for (auto* child : std::initializer_list<juce::Component*> { &volume, &pan, &pitch, &volumeLabel, &panLabel, &pitchLabel,
                                                                 &mute, &solo, &colourButton, &dragHandle, &outputBox,
                                                                 &voiceModeBox, &playModeBox, &cutBox, &cutByBox, &triggerBox })
        addAndMakeVisible (child);

    // While this flag is set, copyParameterToSelection and onComboChanged leave the other selected
    // pads alone, so the values loaded from the active pad are not handed on.
    attaching = true;
    attachToActivePad();
    attaching = false;
    applyPadColour (false);

    // Listening to the two shared trees starts last, when the controls they refresh are filled and
    // bound.
    appState.addListener (this);
    prefTree.addListener (this);
}

// Listeners and parameter bindings are released while the controls they refer to still exist.
PadControlsComp::~PadControlsComp()
{
    padTree.removeListener (this);
    prefTree.removeListener (this);
    appState.removeListener (this);
    attachments.clear();
    mute.detachFromParameter();
    solo.detachFromParameter();
    // This runs lookAndFeelChanged once more, which recolours knobs and buttons, so it belongs
    // here in the destructor body, before the members are destroyed.
    setLookAndFeel (nullptr);
}

// Can return null; the callers here test for it.
PadController* PadControlsComp::getActivePadController() const
{
    return pads.getPad (activePad);
}

// Setting the box without notification keeps onChange quiet. Otherwise a write by onComboChanged,
// which returns here through the tree listener, would start another round. A missing property
// selects index 0.
void PadControlsComp::setComboFromPad (ComboBoxNormal& box, const juce::Identifier& key)
{
    box.setSelectedItemIndex ((int) padTree.getProperty (key, 0), juce::dontSendNotification);
}

// With no pad at the active index this returns at once and the previous binding stays whole.
void PadControlsComp::attachToActivePad()
{
    auto* pad = getActivePadController();
    if (pad == nullptr)
        return;

    // A juce::ValueTree object keeps its own listeners when another tree is assigned to it and
    // tells them of the redirect. Removing the listener first makes the switch silent, and adding
    // it again afterwards follows the new pad.
    padTree.removeListener (this);
    padTree = pad->getPadTree();
    padTree.addListener (this);

    padColour = pad->getColour();
    colourButton.setAccentColour (padColour);

    setComboFromPad (outputBox, StateIds::Output);
    setComboFromPad (voiceModeBox, StateIds::VoiceMode);
    setComboFromPad (playModeBox, StateIds::PlayMode);
    setComboFromPad (cutBox, StateIds::Cut);
    setComboFromPad (cutByBox, StateIds::CutBy);
    setComboFromPad (triggerBox, StateIds::Trigger);

    // The old attachments must go before new ones are made: a knob bound to two pads at once would
    // write the new pad's value into the old pad's parameter.
    attachments.clear();
    mute.attachToParameter (params, pad->getParamId (ParamKeys::Mute));
    solo.attachToParameter (params, pad->getParamId (ParamKeys::Solo));
    for (auto [knob, key] : { std::pair<Knob*, const char*> { &volume, ParamKeys::Volume }, { &pan, ParamKeys::Pan },
                              { &pitch, ParamKeys::Pitch } })
    {
        // Without a parameter of this id the knob is left unattached.
        if (params.getParameter (pad->getParamId (key)) != nullptr)
            attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (params, pad->getParamId (key), *knob));
        // The attachment sets a double-click value from the parameter's default, so this line has
        // to follow it for a double click to return to 0.
        knob->setDoubleClickReturnValue (true, 0.0);
    }
}

// Reads the value back from the active pad's parameter, not from the control, so the edit must
// have reached the parameter before this is called. What is passed on is the normalised value from
// 0 to 1.
void PadControlsComp::copyParameterToSelection (const char* key)
{
    if (pads.PadSelection.isZero() || attaching)
        return;
    auto* pad = getActivePadController();
    if (pad == nullptr)
        return;
    if (auto* parameter = params.getParameter (pad->getParamId (key)))
        pads.setParameterOnSelectedPads (activePad, key, parameter->getValue());
}

// A slider's value is put into words by the slider's own formatter, so the info line shows the
// same text as the knob; other components keep the texts read from them.
void PadControlsComp::showControlInfo (juce::Component& control)
{
    auto texts = readControlInfo (control);
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        texts.value = slider->getTextFromValue (slider->getValue());
    infoLabel.showInfo (texts);
}

// A box never writes -1: a text that is no item leaves the pad as it was.
void PadControlsComp::onComboChanged (ComboBoxNormal& box, const juce::Identifier& key)
{
    const int index = box.getSelectedItemIndex();
    if (index < 0)
        return;

    // The active pad is written first, and the selected pads then get the value read back from its
    // tree. The null argument means that no undo step is recorded.
    padTree.setProperty (key, index, nullptr);
    if (! pads.PadSelection.isZero() && ! attaching)
        pads.setPropertyOnSelectedPads (activePad, key, (int) padTree.getProperty (key, 0));
    // sendPropertyChangeMessage calls the tree's listeners although no value changed; these
    // properties serve as signals.
    if (key == StateIds::PlayMode)
        appState.sendPropertyChangeMessage (StateIds::guiPadPlayModeChanged);
    if (! attaching)
        appState.sendPropertyChangeMessage (StateIds::guiRepaintSelectedPads);
    infoLabel.showInfo (box.getControlInfo());
}

// The drag hands over a path, so the file is rendered to the end within the press, before the drag
// starts. A null file means there is nothing to drag.
void PadControlsComp::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != &dragHandle)
        return;
    const auto file = renderForDragOut();
    if (file != juce::File())
        ExternalFileDrag::start ({ file.getFullPathName() }, true, this);
}

// Separators are dropped, so "Kick/1" becomes "Kick1" and cannot name a subfolder. The time, down
// to the second, keeps later renders of the same pad apart; an empty pad name leaves just the time
// part.
juce::String PadControlsComp::dragOutFileName (const juce::String& padName, juce::Time when)
{
    const auto legal = juce::File::createLegalFileName (padName.removeCharacters ("/\\")).removeCharacters ("/\\");
    return legal + when.formatted ("-%Y-%m-%d-%H%M%S") + ".wav";
}

juce::File PadControlsComp::getDragOutFolder() const
{
    // The first path that names an existing folder wins. Relative paths are skipped because
    // juce::File expects absolute ones, and neither of these two folders is created when absent.
    for (auto path : { appState.getProperty (StateIds::ProjectDir).toString(), prefTree.getProperty (StateIds::DragDropRenderDir).toString() })
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path);

    auto renders = getMakerDataFolder().getChildFile ("Renders");
    // The "or" binds before the conditional: the folder is returned if it exists or could be
    // created, since a successful juce::Result counts as true, and a null file otherwise.
    return renders.isDirectory() || renders.createDirectory() ? renders : juce::File();
}

// The render writes a temporary file and moves it into place only when it succeeded, so an
// older render of the same name survives a failure.
juce::File PadControlsComp::renderForDragOut()
{
    auto* pad = getActivePadController();
    // A pad without layers has nothing to render.
    if (pad == nullptr || pad->getNumLayers() == 0)
        return {};

    const auto folder = getDragOutFolder();
    if (folder == juce::File())
        return {};
    const auto file = folder.getChildFile (dragOutFileName (padTree.getProperty (StateIds::PadName).toString(),
                                                            juce::Time::getCurrentTime()));
    // getChildFile resolves relative parts of a name, so this check holds the render to the chosen
    // folder.
    if (file.getParentDirectory() != folder)
        return {};
    return pads.renderToFile (file, activePad, -1, false) ? file : juce::File();
}

void PadControlsComp::showColourSelector()
{
    // The area given to the selector grows by 15% of the button's width on each side: a 40 pixel
    // button adds 6 left and 6 right, making 52.
    const int widen = juce::roundToInt (0.15f * (float) colourButton.getWidth());
    // Must be set before the launch, so that it stands when the selector's first message arrives.
    colourOpeningAnnounced = true;
    ColorSelector::launch (settings.padPalette, padColour, this, *this, colourButton.getBounds().expanded (widen, 0),
                           (int) appState.getProperty (StateIds::guiSizeHeight, 0));
}

void PadControlsComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<ColorSelector*> (source);
    if (selector == nullptr || activePad > 63)
        return;

    // Alpha is forced to opaque, so a pad colour is stored without transparency whatever the
    // selector returns.
    const auto colour = selector->getCurrentColour().withAlpha ((juce::uint8) 0xff);
    const auto text = colour.toString();
    padTree.setProperty (StateIds::PadColor, text, nullptr);
    padColour = colour;
    colourButton.setAccentColour (colour);
    appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);
    // This signal also comes back to this component's own listener, which recolours the knobs and
    // the drag handle.
    appState.sendPropertyChangeMessage (StateIds::guiPadColorChanged);
    // Reads and clears the flag in one step. The first message after opening finds true and counts
    // as no choice; the next finds false and is copied to the selected pads.
    const bool chosenByUser = ! std::exchange (colourOpeningAnnounced, false);
    if (chosenByUser && ! pads.PadSelection.isZero() && ! attaching)
        pads.setPropertyOnSelectedPads (activePad, StateIds::PadColor, text);
}

// The colour comes from the active pad or from the skin, depending on the preference. The force
// argument is for a changed skin, whose main colour may differ although skin colours are already
// in use.
void PadControlsComp::applyPadColour (bool force)
{
    juce::Colour colour;
    if (getBoolProperty (prefTree, StateIds::ApplyPadColorToControls))
    {
        // Cleared here so that switching the preference off again does not hit the early return
        // below and leave the pad colour in place.
        usingSkinColour = false;
        auto* pad = getActivePadController();
        colour = pad != nullptr ? pad->getColour() : skins.getCurrentSkin().mainColor;
    }
    else
    {
        if (usingSkinColour && ! force)
            return;
        usingSkinColour = true;
        colour = skins.getCurrentSkin().mainColor;
    }
    dragHandle.setIconColour (colour);
    for (auto* knob : { &volume, &pan, &pitch })
        knob->setFillColour (colour);
}

// Groups the pads in submenus but keeps the ids of the flat list made in the constructor, so a
// stored index means the same pad in both.
void PadControlsComp::fillTriggerMenu (ComboBoxNormal& box, const juce::ValueTree& prefs, PadsManager& padsManager)
{
    juce::PopupMenu menu;
    menu.addItem (1, "None");
    int runningId = 1;
    for (int group = 0; group < 4; ++group)
    {
        juce::PopupMenu groupMenu;
        for (int i = 1; i <= 16; ++i)
        {
            // The counter is one ahead of the pad here and two ahead after the increment. For the
            // second pad of group B it is 18, which looks up pad 17 and then gives its item id 19.
            const auto label = getPadLabelText (prefs, padsManager.getPad (runningId - 1));
            ++runningId;
            groupMenu.addItem (runningId, juce::String (i) + (label.isNotEmpty() ? " (" + label + ")" : juce::String()));
        }
        menu.addSubMenu ("Trigger " + juce::String::charToString ((juce::juce_wchar) ('A' + group)), groupMenu);
    }
    box.setPopupMenu (menu);
}

void PadControlsComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // Comparing trees tests whether both refer to the same underlying node, not whether their
    // contents are equal.
    if (tree == appState)
    {
        if (key == StateIds::guiActivePad)
        {
            activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
            attaching = true;
            attachToActivePad();
            applyPadColour (false);
            attaching = false;
        }
        else if (key == StateIds::guiPadColorChanged)
        {
            applyPadColour (false);
        }
    }
    else if (tree == padTree)
    {
        // Covers changes from elsewhere as well as this strip's own writes; a key that belongs to
        // no box is ignored.
        const std::initializer_list<std::pair<juce::Identifier, ComboBoxNormal*>> boxes {
            { StateIds::Output, &outputBox }, { StateIds::VoiceMode, &voiceModeBox }, { StateIds::PlayMode, &playModeBox },
            { StateIds::Cut, &cutBox }, { StateIds::CutBy, &cutByBox }, { StateIds::Trigger, &triggerBox } };
        for (auto [boxKey, box] : boxes)
            if (key == boxKey)
                setComboFromPad (*box, boxKey);
    }
    else if (tree == prefTree && key == StateIds::ShowOnPad)
    {
        // The menu items carry the pad labels, whose text depends on this preference, so the menu
        // is built again.
        fillTriggerMenu (triggerBox, prefTree, pads);
    }
}

void PadControlsComp::lookAndFeelChanged()
{
    const auto& skin = skins.getCurrentSkin();
    for (auto* knob : { &volume, &pan, &pitch })
        knob->setSkinImages (skin.knobMainImage);
    mute.setIconColour (skin.muteColor);
    solo.setIconColour (skin.soloColor);
    // Forced, because the new skin can have another main colour even if the knobs show the skin's
    // colour already.
    applyPadColour (true);
}

void PadControlsComp::resized()
{
    background.setBounds (getLocalBounds());

    auto area = getLocalBounds();
    const int W = getWidth();
    // The sides take 30% of the width each and the middle keeps the rest: 300, 400 and 300 of 1000
    // pixels. The minimum stops a side from taking more than is left.
    auto left = area.removeFromLeft (juce::jmin (area.getWidth(), juce::roundToInt (0.3f * (float) W)));
    auto right = area.removeFromRight (juce::jmin (area.getWidth(), juce::roundToInt (0.3f * (float) W)));
    auto middle = area;

    using Item = juce::FlexItem;
    auto spacer = [] (float grow) { return Item().withFlex (grow); };
    auto item = [] (juce::Component& c, float grow) { return Item (c).withFlex (grow); };

    auto layoutRow = [] (juce::Rectangle<int> bounds, std::vector<Item> items)
    {
        juce::FlexBox box;
        box.flexDirection = juce::FlexBox::Direction::row;
        box.alignItems = juce::FlexBox::AlignItems::stretch;
        for (auto& i : items)
            box.items.add (i);
        box.performLayout (bounds);
    };
    // A column of spacers and two rows: returns the two rows' bounds.
    auto twoRows = [&] (juce::Rectangle<int> bounds)
    {
        // These components are never shown; the flex layout sets their bounds, which are then read
        // back as the two rows.
        juce::Component first, second;
        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        // The weights add up to 7.6, so a height of 76 gives two rows of 20 with 13 above, 10
        // between and 13 below.
        column.items = { spacer (1.3f), Item (first).withFlex (2.0f), spacer (1.0f), Item (second).withFlex (2.0f), spacer (1.3f) };
        column.performLayout (bounds);
        return std::pair { first.getBounds(), second.getBounds() };
    };

    auto [l1, l2] = twoRows (left);
    // Both rows of a side use the same weights, which puts their controls exactly under each
    // other.
    layoutRow (l1, { spacer (2), item (colourButton, 4), spacer (1), item (voiceModeBox, 10), spacer (1), item (mute, 4), spacer (1) });
    layoutRow (l2, { spacer (2), item (dragHandle, 4), spacer (1), item (playModeBox, 10), spacer (1), item (solo, 4), spacer (1) });

    auto [r1, r2] = twoRows (right);
    layoutRow (r1, { spacer (1), item (cutBox, 8), spacer (1), item (triggerBox, 11), spacer (2) });
    layoutRow (r2, { spacer (1), item (cutByBox, 8), spacer (1), item (outputBox, 11), spacer (2) });

    juce::Component knobRow, labelRow;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items = { spacer (1.0f), Item (knobRow).withFlex (5.2f), spacer (0.3f), Item (labelRow).withFlex (1.0f), spacer (1.0f) };
    column.performLayout (middle);
    // Knobs and labels share one set of weights, so each label stays centred under its knob at any
    // width.
    layoutRow (knobRow.getBounds(), { spacer (0.15f), item (volume, 1), item (pan, 1), item (pitch, 1), spacer (0.15f) });
    layoutRow (labelRow.getBounds(), { spacer (0.15f), item (volumeLabel, 1), item (panLabel, 1), item (pitchLabel, 1), spacer (0.15f) });
}
