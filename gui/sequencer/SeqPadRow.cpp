/*
 * Shows one pad's name, note, layer count and level beside its row buttons, and turns clicks, menu
 * choices and dropped files into sequencer or pad actions. Changes come back through value tree
 * listeners: one callback sorts them by tree and key and refreshes the part concerned. attachToPad
 * binds the row to its pad and runs again when the pad controllers are reconnected. Buttons,
 * modifier clicks and most menu entries meet in rowAction, which uses one numbering from 0 (copy)
 * to 8 (move down).
 */
#include "gui/sequencer/SeqPadRow.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/browser/BrowserDragComp.h"
#include "gui/kit/PopupMenuValueEditor.h"
#include "gui/pads/PadFileDrop.h"
#include "gui/sequencer/PadLabelText.h"
#include "gui/sequencer/SeqLanes.h"
#include "gui/sequencer/SeqRowPresetMenuItem.h"
#include "midi/SequencerProcessor.h"

namespace
{
    // Indexed by kind - muteKind, so the entries must stay in the order of Kind: copyKind is 5 and
    // finds entry 2, "Copy Row".
    struct MiniButton { const char* name; const char* info; };
    const MiniButton miniButtons[] = {
        { "Mute", "Mute Row" }, { "Solo", "Solo Row" }, { "", "Copy Row" }, { "", "Paste Row" }, { "", "Clear Row" },
        { "", "Randomize Row" }, { "", "Alter Row" }, { "", "Shift Row Left" }, { "", "Shift Row Right" },
        { "", "Move Row Up" }, { "", "Move Row Down" } };
    // The order from copyKind on is also the row action numbering: the buttons send kind -
    // copyKind, so alterKind, 9, sends 4. Inserting or moving a kind changes what the buttons do.
    enum Kind { muteKind = 3, soloKind, copyKind, pasteKind, clearKind, randomKind, alterKind, leftKind, rightKind, upKind, downKind };
    // Menu action ids (negative so they never meet the preset ids 1..20).
    enum MenuIds { copyId = -100, pasteId, clearId, randomId, alterId, leftId, rightId, upId, downId, multiply1Id, multiply12Id, resetPadId };
}

SeqPadRow::SeqPadRow (int rowIndex, RimbaltoAudioProcessor& p, InfoLabel& info, PadController* padController)
    : index (rowIndex), processor (p), infoLabel (info), sequencer (*p.midiManager.getSequencer()), pad (padController),
      triggerMaps (p.midiManager.getTriggerMapsTree()), appState (p.getAppState()), prefTree (p.getPrefTree())
{
    // Rows are shaded in bands of four: 0 to 3 plain, 4 to 7 shaded, 8 to 11 plain again.
    shaded = (index / 4) % 2 == 1;
    meter.setStyle (tavi::LevelMeter::Levels);
    nameLabel.setMinimumHorizontalScale (0.85f);
    noteLabel.setBorderSize ({});
    layerCountLabel.setJustificationType (juce::Justification::centred);
    layerCountLabel.getProperties().set ("fontSizeMod", 0.8f);
    for (int kind = muteKind; kind <= downKind; ++kind)
    {
        const auto& b = miniButtons[kind - muteKind];
        auto* button = buttons.add (new SeqRowMiniButton (processor, &infoLabel, b.name, kind));
        setControlInfo (*button, "SEQUENCER", b.info);
        if (kind <= soloKind)
        {
            button->setClickingTogglesState (true);
            addAndMakeVisible (button);
        }
        else
        {
            // The nine action buttons start hidden and appear on hover, unlike mute and solo,
            // which stay visible and toggle.
            button->setIconColour (processor.lookAndFeel.findColour (juce::TextButton::buttonOnColourId));
            button->onClick = [this, action = kind - copyKind] { rowAction (action); };
            addChildComponent (button);
        }
    }
    overlay.setInterceptsMouseClicks (false, false);
    // The overlay gets its look-and-feel directly rather than from its parent, so the destructor
    // has to take it off again.
    overlay.setLookAndFeel (&processor.lookAndFeel);
    addChildComponent (overlay);

    const auto tip = StateIds::tipSeqPadRow;
    for (auto* label : { &nameLabel, &noteLabel, &layerCountLabel })
    {
        label->setTooltip (tip);
        label->setFont (processor.lookAndFeel.getCustomFont (1.0f));
        label->setInterceptsMouseClicks (true, false);
        addAndMakeVisible (label);
    }
    addAndMakeVisible (meter);
    attachToPad();
    updateNoteLabel();
    updateActivePad();
    // Listening to nested children brings hover and clicks on the labels and buttons to this row's
    // own mouse handlers, which tell them apart by eventComponent.
    addMouseListener (this, true);
    padTree.addListener (this);
    triggerMaps.addListener (this);
    appState.addListener (this);
    prefTree.addListener (this);
    nameValue.addListener (this);
    setTooltip (tip);
}

SeqPadRow::~SeqPadRow()
{
    removeMouseListener (this);
    padTree.removeListener (this);
    triggerMaps.removeListener (this);
    appState.removeListener (this);
    prefTree.removeListener (this);
    // Undoes the parameter attachments that attachToPad makes for mute and solo; the call goes to
    // the whole list, attached or not.
    for (auto* b : buttons)
        b->detachFromParameter();
    overlay.setLookAndFeel (nullptr);
}

void SeqPadRow::attachToPad()
{
    // JUCE keeps listeners on the ValueTree object, not on the shared data, so the row steps off
    // while padTree is pointed at another tree and registers again afterwards. With no pad the
    // tree is invalid, and the name and layer count come out blank.
    padTree.removeListener (this);
    padTree = pad != nullptr ? pad->getPadTree() : juce::ValueTree();
    padTree.addListener (this);
    if (pad != nullptr)
    {
        // The parameter ids belong to the pad, so mute and solo have to be attached again whenever
        // the row gets a new controller.
        getButton (muteKind).attachToParameter (processor.getMainApvts(), pad->getParamId (ParamKeys::Mute));
        getButton (soloKind).attachToParameter (processor.getMainApvts(), pad->getParamId (ParamKeys::Solo));
        meter.setSource (&pad->getMeter());
    }
    meter.repaint();
    padColour = SeqLanes::readPadColour (padTree);
    nameLabel.setColour (juce::Label::textColourId, padColour);
    layerCountLabel.setColour (juce::Label::textColourId, padColour);
    // Must follow the new padColour, because the meter bar may be drawn in it.
    applyControlColour();
    nameLabel.setText (padTree.getProperty (StateIds::PadName).toString(), juce::dontSendNotification);
    updateLayerCount();
    repaint();
}

void SeqPadRow::applyControlColour()
{
    // The pad colour is used only when the preference is on; otherwise the bar takes the skin's
    // main colour. That is why both a preference change and a pad colour change lead here.
    meter.setColour (tavi::LevelMeter::barColourId, (bool) prefTree.getProperty (StateIds::ApplyPadColorToControls, false)
                                                        ? padColour : processor.lookAndFeel.getSkin().mainColor);
    meter.repaint();
}

void SeqPadRow::updateLayerCount()
{
    const int n = pad != nullptr ? pad->getNumLayers() : 0;
    // A pad without layers shows nothing rather than a 0.
    layerCountLabel.setText (n > 0 ? juce::String (n) : juce::String(), juce::dontSendNotification);
}

void SeqPadRow::updateActivePad()
{
    const bool nowActive = (int) appState.getProperty (StateIds::guiActivePad, 0) == index;
    // The active row refreshes its count even when it was active already, but repaints only when
    // the state flips.
    if (nowActive)
        updateLayerCount();
    if (nowActive != active)
    {
        active = nowActive;
        repaint();
    }
}

void SeqPadRow::updateNoteLabel()
{
    noteLabel.setText (getPadLabelText (prefTree, pad), juce::dontSendNotification);
}

void SeqPadRow::rowAction (int action)
{
    sequencer.applyRowAction (action, index);
}

// With hideOnly the row returns to its resting look, with the layer count in place of the buttons.
// Otherwise the count gives way to the buttons of the action chosen in the preferences; action 4,
// for instance, shows left and right.
void SeqPadRow::showActionButtons (bool hideOnly)
{
    // Hiding the whole set first keeps buttons of a previously chosen action from staying on top
    // of the new ones.
    for (int kind = copyKind; kind <= downKind; ++kind)
        getButton (kind).setVisible (false);
    layerCountLabel.setVisible (hideOnly);
    if (hideOnly)
        return;
    const auto show = [this] (int first, int second)
    {
        getButton (first).setVisible (true);
        getButton (second).setVisible (true);
    };
    switch ((int) prefTree.getProperty (StateIds::guiSeqActiveAction, 0))
    {
        case 0:  show (copyKind, pasteKind); break;
        // Actions with a single button pass it twice, since show takes a pair.
        case 1:  show (clearKind, clearKind); break;
        case 2:  show (randomKind, randomKind); break;
        case 3:  show (alterKind, alterKind); break;
        case 4:  show (leftKind, rightKind); break;
        case 5:  show (upKind, downKind); break;
        default: break;
    }
}

//==============================================================================
void SeqPadRow::mouseEnter (const juce::MouseEvent&)
{
    showActionButtons (false);
    appState.setProperty (StateIds::guiSeqRowUnderMousePointer, index, nullptr);
}

void SeqPadRow::mouseExit (const juce::MouseEvent& e)
{
    // Exit events also arrive when the pointer passes between the row and its children. The
    // position is converted to row coordinates, and while it is still inside, the hover state
    // stays.
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;   // moving onto a child of the row
    showActionButtons (true);
    // -1 stands for no row under the pointer.
    appState.setProperty (StateIds::guiSeqRowUnderMousePointer, -1, nullptr);
}

void SeqPadRow::mouseDown (const juce::MouseEvent& e)
{
    // Only presses on the name and note labels count here; the buttons handle their own clicks.
    if (e.eventComponent != &nameLabel && e.eventComponent != &noteLabel)
        return;
    if (e.mods.isLeftButtonDown())
    {
        // A left press makes the pad active first and then does just one more thing: Shift opens
        // page 0, Alt randomizes the row, and a plain press plays the pad if the preference allows
        // it.
        processor.settings.setActivePad (index);
        if (e.mods.isShiftDown())
            appState.setProperty (StateIds::guiActivePage, 0, nullptr);
        else if (e.mods.isAltDown())
            rowAction (3);
        else if ((bool) prefTree.getProperty (StateIds::PlayPadOnClick, true)
                 && sequencer.getGuiNoteFreeSpace() > 1)   // keep room for the note-off this press owes
            sequencer.queueGuiNote (1, 127, index);
    }
    else if (e.mods.isMiddleButtonDown())
    {
        // Action 2 clears the row.
        rowAction (2);
    }
    else if (e.mods.isRightButtonDown())
    {
        processor.settings.setActivePad (index);
        if (pad == nullptr)
            return;
        auto options = juce::PopupMenu::Options();
        if (auto* editor = processor.getActiveEditor())
            options = options.withParentComponent (editor);
        // The menu runs asynchronously and the row can be deleted while it is open, so the
        // callback holds a SafePointer and drops the choice if the row is gone.
        buildContextMenu().showMenuAsync (options, [safe = juce::Component::SafePointer<SeqPadRow> (this)] (int chosen)
        {
            if (safe != nullptr)
                safe->handleContextMenuChoice (chosen);
        });
    }
}

void SeqPadRow::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != &nameLabel && e.eventComponent != &noteLabel)
        return;
    // Uses the slot that the press kept free: it starts a note only with more than one slot left,
    // so with two free one remains for this event.
    sequencer.queueGuiNote (2, 0, index);
}

juce::PopupMenu SeqPadRow::buildContextMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // nameValue is the row's own Value and the row listens to it, so a new name written there
    // reaches valueChanged.
    menu.addCustomItem (1, std::make_unique<PopupMenuValueEditor> (pad != nullptr ? pad->getPadName() : juce::String(), nameValue,
                                                                   appState, getLookAndFeel()), nullptr, "Name");
    menu.addSeparator();
    juce::PopupMenu notes, shift, move, bar, presets, padMenu;
    notes.addItem (copyId, "Copy");
    notes.addItem (pasteId, "Paste");
    notes.addItem (clearId, "Clear");
    notes.addItem (randomId, "Random");
    notes.addItem (alterId, "Alter");
    shift.addItem (leftId, "Left");
    shift.addItem (rightId, "Right");
    move.addItem (upId, "Up");
    move.addItem (downId, "Down");
    bar.addItem (multiply1Id, "Multiply 1");
    bar.addItem (multiply12Id, "Multiply 1+2");
    // The preset entries share this menu's result with the actions, which is why
    // handleContextMenuChoice tests the preset range first.
    SeqRowPresetMenuItem::addPresetItems (presets, appState, processor.skinManager);
    notes.addSubMenu ("Shift", shift);
    notes.addSubMenu ("Move", move);
    notes.addSubMenu ("Bar", bar);
    notes.addSubMenu ("Preset", presets);
    padMenu.addItem (resetPadId, "Reset");
    menu.addSubMenu ("Notes", notes);
    menu.addSubMenu ("Pad", padMenu);
    return menu;
}

void SeqPadRow::handleContextMenuChoice (int itemId)
{
    // Positive ids up to numRowPresets are presets and the actions are negative, from -100 for
    // copy to -89 for pad reset. JUCE reports 0 for a dismissed menu, which matches neither and
    // falls to the default case.
    if (itemId >= 1 && itemId <= PatternStore::numRowPresets)
    {
        sequencer.setRowFromPreset (itemId, index);
        return;
    }
    switch (itemId)
    {
        case copyId:       rowAction (0); break;
        case pasteId:      rowAction (1); break;
        case clearId:      rowAction (2); break;
        case randomId:     rowAction (3); break;
        case alterId:      rowAction (4); break;
        case leftId:       rowAction (5); break;
        case rightId:      rowAction (6); break;
        case upId:         rowAction (7); break;
        case downId:       rowAction (8); break;
        case multiply1Id:  sequencer.duplicateRowSteps (index, 1); break;
        case multiply12Id: sequencer.duplicateRowSteps (index, 2); break;
        // Works on the pads that are selected, not on this row's index as the other entries do.
        case resetPadId:   processor.padsManager.resetSelectedPads(); break;
        default: break;
    }
}

void SeqPadRow::valueChanged (juce::Value& value)
{
    const auto text = value.toString();
    // An empty text is ignored, so clearing the field leaves the pad's name as it was.
    if (text.isEmpty() || pad == nullptr)
        return;
    pad->setPadName (text);
    // Notifies the listeners of this key without changing its stored value. The row's own label is
    // not set here; it follows the PadName property of the pad's tree.
    appState.sendPropertyChangeMessage (StateIds::guiRepaintSelectedPads);
}

//==============================================================================
void SeqPadRow::setDragHover (bool hover)
{
    dragHover = hover;
    repaint();
}

void SeqPadRow::fileDragEnter (const juce::StringArray&, int, int)
{
    // A drag entering the row drops the current pad selection, so the row's highlight marks the
    // target.
    processor.padsManager.deselectAllPads();
    setDragHover (true);
}

void SeqPadRow::fileDragMove (const juce::StringArray&, int, int)
{
    // While a pad is busy the highlight is left as it is; a move never clears it.
    if (! processor.padsManager.isAnyPadBusy())
        setDragHover (true);
}

void SeqPadRow::fileDragExit (const juce::StringArray&)
{
    setDragHover (false);
}

void SeqPadRow::filesDropped (const juce::StringArray& files, int, int)
{
    // Alt is read at the moment of the drop, not when the drag began. The highlight goes off
    // whether or not anything was loaded.
    loadDroppedFiles (files, juce::ModifierKeys::currentModifiers.isAltDown());
    setDragHover (false);
}

bool SeqPadRow::isInterestedInDragSource (const SourceDetails& details)
{
    // The description text decides whether the row takes part in a drag at all; itemDropped still
    // checks the type of the source before using its files.
    return details.description.toString() == "Bro";
}

void SeqPadRow::itemDragEnter (const SourceDetails&)
{
    processor.padsManager.deselectAllPads();
    setDragHover (true);
}

void SeqPadRow::itemDragMove (const SourceDetails&)
{
    if (! processor.padsManager.isAnyPadBusy())
        setDragHover (true);
}

void SeqPadRow::itemDragExit (const SourceDetails&)
{
    setDragHover (false);
}

void SeqPadRow::itemDropped (const SourceDetails& details)
{
    // The cast gives null when the source has gone or is another kind of component. Nothing is
    // loaded then, but the drag flags, cursor and highlight are still reset.
    if (auto* browser = dynamic_cast<BrowserDragComp*> (details.sourceComponent.get()))
    {
        appState.setProperty (StateIds::dragingFromInternalBrowser, false, nullptr);
        loadDroppedFiles (browser->files, juce::ModifierKeys::currentModifiers.isAltDown());
    }
    clearDragFlags();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setDragHover (false);
}

void SeqPadRow::clearDragFlags()
{
    appState.setProperty (StateIds::isDragAlreadyStarted, false, nullptr);
    appState.setProperty (StateIds::isSwap, false, nullptr);
}

// A row stands for one pad: several files become its layers, or only the first one loads.
bool SeqPadRow::loadDroppedFiles (const juce::StringArray& paths, bool altHeld)
{
    // If the load reports false, the active pad stays as it was.
    if (! PadFileDrop::load (processor, index, 1, paths, altHeld))
        return false;
    processor.settings.setActivePad (index);
    return true;
}

//==============================================================================
void SeqPadRow::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // ValueTree equality means the same underlying node, so a change in a child of one of these
    // trees does not match it and goes on to the later tests.
    if (tree == appState)
    {
        if (key == StateIds::guiActivePad)
            updateActivePad();
        else if (key == StateIds::guiRepaintPads)
        {
            updateLayerCount();
            repaint();
        }
        else if (key == StateIds::guiReconnectToPadControllers)
        {
            // The pointer is fetched anew before attaching, because the controller held so far may
            // no longer be the one for this index.
            pad = processor.padsManager.getPad (index);
            attachToPad();
        }
    }
    else if (tree == prefTree)
    {
        if (key == StateIds::guiSeqActiveAction)
            showActionButtons (true);
        else if (key == StateIds::ShowOnPad || key == StateIds::OctaveForMiddleC)
            updateNoteLabel();
        else if (key == StateIds::ApplyPadColorToControls)
            applyControlColour();
    }
    else if (tree == padTree)
    {
        if (key == StateIds::PadName)
            nameLabel.setText (padTree.getProperty (key).toString(), juce::dontSendNotification);
        else if (key == StateIds::PadColor)
        {
            // The colour is read before the labels and the meter are updated, as they take it from
            // padColour.
            padColour = SeqLanes::readPadColour (padTree);
            nameLabel.setColour (juce::Label::textColourId, padColour);
            layerCountLabel.setColour (juce::Label::textColourId, padColour);
            applyControlColour();
            repaint();
        }
    }
    else if (key == StateIds::ActiveTriggerMap)
    {
        // Another trigger map can give the pad another note, so the text is worked out again.
        updateNoteLabel();
    }
    else if (tree.hasType (StateIds::Pad) && tree.getParent().hasType (StateIds::TriggerMap)
             && (int) tree.getProperty (StateIds::ID, -1) == index && key == StateIds::MidiNote)
    {
        noteLabel.setText (tree.getProperty (StateIds::MidiNote).toString(), juce::dontSendNotification);
    }
}

//==============================================================================
void SeqPadRow::lookAndFeelChanged()
{
    const auto& skin = processor.lookAndFeel.getSkin();
    getButton (muteKind).setIconColour (skin.muteColor);
    getButton (soloKind).setIconColour (skin.soloColor);
    meter.setColour (tavi::LevelMeter::backgroundColourId, skin.lcdBackground);
    meter.setColour (tavi::LevelMeter::clipColourId, skin.muteColor);
    // The overlay contrasts with the skin: black on a light one, white on a dark one.
    overlay.colour = skin.lightTheme ? juce::Colours::black : juce::Colours::white;
    overlay.repaint();
}

void SeqPadRow::paint (juce::Graphics& g)
{
    const auto& skin = processor.lookAndFeel.getSkin();
    const bool light = skin.lightTheme;
    if (dragHover)
    {
        // The drop colour replaces the background, so shading and active tint are not drawn during
        // a hover.
        g.fillAll (skin.dropAreaColor);
    }
    else
    {
        const float s = light ? 0.075f : 0.0f;
        // The same shading amounts as in the step cells, so that the header and its steps match.
        auto c = findColour (juce::ResizableWindow::backgroundColourId).darker (shaded ? 0.2f - s : s);
        if (active)
            c = c.overlaidWith (padColour.withAlpha (0.2f));
        g.fillAll (c);
    }
    // The low alpha applies only to the black or white of an inactive row; an active one is
    // outlined in the pad colour as it is.
    g.setColour (active ? padColour : (light ? juce::Colours::black : juce::Colours::white).withAlpha (0.1f));
    // The rectangle reaches 4 pixels past both sides, so its vertical edges are clipped and only
    // the top and bottom lines show.
    g.drawRect (getLocalBounds().toFloat().withX (-4.0f).withWidth ((float) getWidth() + 8.0f), 1.0f);
}

void SeqPadRow::resized()
{
    auto area = getLocalBounds();
    meter.setBounds (area.removeFromRight (juce::roundToInt (0.04f * (float) getWidth())));
    juce::Component buttonArea;
    juce::FlexBox row;
    row.items.add (juce::FlexItem (noteLabel).withFlex (1.6f), juce::FlexItem (nameLabel).withFlex (7.5f),
                   juce::FlexItem (buttonArea).withFlex (4.15f).withMargin ({ 1.0f, 0.0f, 1.0f, 0.0f }));
    row.performLayout (area);

    auto buttonsBounds = buttonArea.getBounds();
    // In layouts 0 to 3 the button strip is half as high and centred; in the others it fills the
    // height.
    if ((int) appState.getProperty (StateIds::guiActivePadsLayout, 0) <= 3)
        buttonsBounds = buttonsBounds.withSizeKeepingCentre (buttonsBounds.getWidth(), buttonsBounds.getHeight() / 2);
    juce::Component slotA, slotB;
    juce::FlexBox box;
    box.items.add (juce::FlexItem (slotA).withFlex (1.0f), juce::FlexItem (slotB).withFlex (1.0f), juce::FlexItem().withFlex (0.15f),
                   juce::FlexItem (getButton (muteKind)).withFlex (1.0f), juce::FlexItem (getButton (soloKind)).withFlex (1.0f));
    box.performLayout (buttonsBounds);
    // Buttons of different actions can share a slot because showActionButtons makes only one
    // action's buttons visible at a time.
    for (int kind : { copyKind, leftKind, upKind })
        getButton (kind).setBounds (slotA.getBounds());
    for (int kind : { pasteKind, rightKind, downKind })
        getButton (kind).setBounds (slotB.getBounds());
    // Both slots together, for the actions with a single button and for the layer count that takes
    // their place at rest.
    const auto span = slotA.getBounds().getUnion (slotB.getBounds());
    for (int kind : { clearKind, randomKind, alterKind })
        getButton (kind).setBounds (span);
    layerCountLabel.setBounds (span);
    overlay.setBounds (getLocalBounds().reduced (1));
}
