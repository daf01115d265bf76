/*
 * Runs the controls that pick, edit, rename, save and export step patterns. User input mostly ends
 * in a property written to a shared value tree ("appState", "prefTree" or "sequencerTree"), and
 * "valueTreePropertyChanged" turns that change back into widget state, so two headers over the
 * same trees stay in step. Note edits take another path: they change the sequencer's pattern store
 * directly and then call "commitPatternEdit" once. Widgets are refreshed with
 * "dontSendNotification", which keeps a refresh from running "onChange" and writing the value
 * back. Menus and the file chooser finish asynchronously, so their callbacks check that the header
 * still exists before they use it.
 */
#include "gui/sequencer/SeqHeaderComp.h"
#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/ExternalFileDrag.h"
#include "gui/kit/PopupMenuValueEditor.h"
#include "midi/SequencerProcessor.h"

#if JUCE_LINUX || JUCE_MAC
 #include <sys/stat.h>
#endif

// An embedded icon's data and size.
#define RIMBALTO_ICON(name) BinaryData::name##_svg, BinaryData::name##_svgSize

// Members are initialised in their declaration order, so "sequencer" is ready when "sequencerTree"
// is fetched from it. The processor must already own a sequencer, because its pointer is
// dereferenced here. The body fills each box and selects its stored item before it sets
// "onChange", and registers the tree listeners near the end, so set-up does not run the header's
// own callbacks.
SeqHeaderComp::SeqHeaderComp (RimbaltoAudioProcessor& p, InfoLabel& info, bool isFullPage)
    : processor (p), infoLabel (info), sequencer (*p.midiManager.getSequencer()),
      appState (p.getAppState()), prefTree (p.getPrefTree()), sequencerTree (sequencer.getSequencerTree()),
      fullPage (isFullPage),
      dragOutButton (p, &info, "", ControlType::None, RIMBALTO_ICON (ExportMidiIcon)),
      copyButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (CopySeqRowIcon)),
      pasteButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (PasteSeqRowIcon)),
      clearButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (ClearSeqRowIcon)),
      randomButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (RandomSeqRowIcon)),
      alterButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (AlterSeqRowIcon)),
      shiftLeftButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (ShiftLeftSeqRowIcon)),
      shiftRightButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (ShiftRightSeqRowIcon)),
      shiftUpButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (MoveUpIcon)),
      shiftDownButton (p, &info, "", ControlType::Sequencer, RIMBALTO_ICON (MoveDownIcon)),
      saveButton (p, &info, "", ControlType::None, RIMBALTO_ICON (SaveKitIcon)),
      stepsBox (appState, &info), actionBox (appState, &info), randomModeBox (appState, &info),
      speedBox (appState, &info), mirrorBox (appState, &info),
      recordButton (p, &info)
{
    setLookAndFeel (&processor.lookAndFeel);

    const int active = activePattern();
    for (int i = 0; i < PatternStore::numPatterns; ++i)
    {
        auto* button = patternButtons.add (new PatternToggleButton (processor, &infoLabel, juce::String (i + 1), i));
        // A radio group covers buttons with the same parent, so switching one pattern on switches
        // off the others in this header and leaves a second header's buttons alone.
        button->setRadioGroupId (1020);
        button->setClickingTogglesState (true);
        button->setToggleState (i == active, juce::dontSendNotification);
        // The text counts patterns from 1 and notes from 12, so index 0 reads "Pattern 1   (MIDI
        // note 12)".
        setControlInfo (*button, "SEQUENCER", "Pattern " + juce::String (i + 1) + "   (MIDI note " + juce::String (i + 12) + ")");
        addAndMakeVisible (button);
    }
    updatePatternButtons();

    const std::pair<SvgButton*, const char*> actions[] = {
        { &copyButton, "Copy Pattern" }, { &pasteButton, "Paste Pattern" }, { &clearButton, "Clear Pattern" },
        { &randomButton, "Randomize Pattern" }, { &alterButton, "Alter Pattern" },
        { &shiftLeftButton, "Shift Pattern Left" }, { &shiftRightButton, "Shift Pattern Right" },
        { &shiftUpButton, "Shift Pattern Up" }, { &shiftDownButton, "Shift Pattern Down" } };
    // Without the full page the nine action buttons get no handler and are never added as
    // children, so they cannot appear. The later "fullPage" checks rely on this.
    if (fullPage)
    {
        for (auto [button, text] : actions)
        {
            setControlInfo (*button, "SEQUENCER", text);
            button->getProperties().set ("hideBackground", false);
            button->setIconColour (processor.lookAndFeel.findColour (juce::TextButton::buttonOnColourId));
            // A structured binding cannot be captured by name in C++17, so the pointer is copied
            // into "b".
            button->onClick = [this, b = button] { actionButtonClicked (b); };
            // Added hidden; "showActionButtons" then reveals those of the stored action.
            addChildComponent (*button);
        }
        showActionButtons();
    }

    setControlInfo (saveButton, "SEQUENCER", "Save Pattern");
    saveButton.onClick = [this] { savePatternButtonClicked(); };
    addAndMakeVisible (saveButton);
    setControlInfo (dragOutButton, "SEQUENCER", "Drag to export Pattern as MIDI");
    addAndMakeVisible (dragOutButton);

    stepsBox.addItemList ({ "16 Steps", "32 Steps", "64 Steps" }, 1);
    setControlInfo (stepsBox, "SEQUENCER", "Number of Steps");
    updateStepsCombo();
    // An index below 0 means that nothing is selected. After the length is set, a change message
    // is sent for a property whose value stays as it is. It serves as a signal that makes
    // listening headers read the length again.
    stepsBox.onChange = [this]
    {
        const int index = stepsBox.getSelectedItemIndex();
        if (index < 0)
            return;
        sequencer.setPatternLength (sequencer.getCurrentPattern(), SequencerProcessor::numStepsForChoice (index));
        appState.sendPropertyChangeMessage (StateIds::guiUpdatePatternStepsCBox);
    };
    addAndMakeVisible (stepsBox);

    if (fullPage)
    {
        fillActionComboBox (actionBox);
        setControlInfo (actionBox, "SEQUENCER", "Action Buttons Pattern/Row");
        // The stored number is clamped to the six items, so an out-of-range preference still
        // selects one.
        actionBox.setSelectedItemIndex (juce::jlimit (0, 5, (int) prefTree.getProperty (StateIds::guiSeqActiveAction, 0)), juce::dontSendNotification);
        // Only the preference is written here. The listener on "prefTree" then swaps the visible
        // buttons and shows or hides the random mode box.
        actionBox.onChange = [this]
        {
            if (const int index = actionBox.getSelectedItemIndex(); index >= 0)
                prefTree.setProperty (StateIds::guiSeqActiveAction, index, nullptr);
        };
        addRandomModeItems (randomModeBox);
        setControlInfo (randomModeBox, "SEQUENCER", "Random Mode");
        randomModeBox.setSelectedItemIndex (juce::jlimit (0, 17, (int) prefTree.getProperty (StateIds::guiSeqRandomMode, 0)), juce::dontSendNotification);
        randomModeBox.onChange = [this]
        {
            if (const int index = randomModeBox.getSelectedItemIndex(); index >= 0)
                prefTree.setProperty (StateIds::guiSeqRandomMode, index, nullptr);
        };
        addAndMakeVisible (actionBox);
        addChildComponent (randomModeBox);
        // Index 2 is "Random", the one action that uses a mode.
        randomModeBox.setVisible (actionBox.getSelectedItemIndex() == 2);
    }

    speedBox.addItemList ({ "Speed x 0.25", "Speed x 0.5", "Speed x 1", "Speed x 2", "Speed x 4" }, 1);
    setControlInfo (speedBox, "SEQUENCER", "Playback Speed");
    speedBox.setSelectedItemIndex (juce::jlimit (0, 4, (int) sequencerTree.getProperty (StateIds::SeqSpeedMod, 0)), juce::dontSendNotification);
    speedBox.onChange = [this]
    {
        if (const int index = speedBox.getSelectedItemIndex(); index >= 0)
            sequencerTree.setProperty (StateIds::SeqSpeedMod, index, nullptr);
    };
    mirrorBox.addItemList ({ "Mirror Edit", "Mirror x1", "Mirror x2", "Mirror x4" }, 1);
    setControlInfo (mirrorBox, "SEQUENCER", "Mirror Edit in Beats");
    updateMirrorEditCombo();
    mirrorBox.onChange = [this]
    {
        const int index = mirrorBox.getSelectedItemIndex();
        // The tree holds the number of beats, not the item index: items 0, 1 and 2 are stored
        // unchanged and item 3, "Mirror x4", is stored as 4. "updateMirrorEditCombo" does the
        // reverse.
        if (index >= 0)
            appState.setProperty (StateIds::guiSeqMirrorEditMode, index < 3 ? index : 4, nullptr);
    };
    addAndMakeVisible (speedBox);
    addAndMakeVisible (mirrorBox);

    recordButton.setClickingTogglesState (true);
    setControlInfo (recordButton, "SEQUENCER", "Record MIDI In");
    recordButton.getProperties().set ("SeqIsRecStandby", (bool) appState.getProperty (StateIds::SeqIsRecStandby, false));
    addAndMakeVisible (recordButton);
    // Ties the button's toggle state to the "SeqRecord" parameter in both directions. The
    // parameter must exist in the sequencer's state, and the attachment must go before the button
    // does.
    recordAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        sequencer.getSequencerApvts(), "SeqRecord", recordButton);

    patternNameValue.addListener (this);
    appState.addListener (this);
    prefTree.addListener (this);
    sequencerTree.addListener (this);
    lookAndFeelChanged();
}

// The attachment goes first, while the button and the parameter it joins both exist. The listeners
// are removed because the trees' data is shared and can outlive this component. The look-and-feel
// belongs to the processor, so the pointer to it is cleared before the component dies.
SeqHeaderComp::~SeqHeaderComp()
{
    recordAttachment.reset();
    patternNameValue.removeListener (this);
    appState.removeListener (this);
    prefTree.removeListener (this);
    sequencerTree.removeListener (this);
    setLookAndFeel (nullptr);
}

// A missing property gives 0 and other values are clamped, so the result can be used directly as
// an index. The steps box and the action buttons ask the sequencer for its current pattern
// instead.
int SeqHeaderComp::activePattern() const
{
    return juce::jlimit (0, PatternStore::numPatterns - 1, (int) appState.getProperty (StateIds::guiActivePattern, 0));
}

// An unnamed pattern gets a name counted from 1, so index 4 gives "Pattern 5". An index without a
// child takes the same path, since an invalid tree has no properties and yields an empty string.
juce::String SeqHeaderComp::patternName (int pattern) const
{
    const auto name = sequencerTree.getChild (pattern).getProperty (StateIds::PatName).toString();
    return name.isNotEmpty() ? name : "Pattern " + juce::String (pattern + 1);
}

//==============================================================================
void SeqHeaderComp::fillActionComboBox (juce::ComboBox& box)
{
    // Clearing first lets the same box be filled again without duplicate ids. The item order is
    // tied to the cases in "showActionButtons" and to the stored index, so a new action has to be
    // added in both places.
    box.clear (juce::dontSendNotification);
    box.addItemList ({ "Copy/Paste", "Clear", "Random", "Alter", "Shift Left/Right", "Shift Up/Down" }, 1);
}

void SeqHeaderComp::addRandomModeItems (juce::ComboBox& box)
{
    // The items go into the root menu because "addItemList" cannot make submenus. Ids run on
    // through them: 1 to 3 at the top, 4 to 6 per beat and 7 to 18 per bar. The box counts submenu
    // items too, so the stored mode is the id less one: "Per Bar" 5 has id 11 and is stored as 10.
    // Reordering items would change the meaning of stored modes.
    auto* root = box.getRootMenu();
    root->clear();
    root->addItem (1, "Low");
    root->addItem (2, "High");
    root->addItem (3, "Redo");
    juce::PopupMenu perBeat, perBar;
    for (int i = 1; i <= 3; ++i)
        perBeat.addItem (3 + i, juce::String (i));
    for (int i = 1; i <= 12; ++i)
        perBar.addItem (6 + i, juce::String (i));
    root->addSubMenu ("Per Beat", perBeat);
    root->addSubMenu ("Per Bar", perBar);
}

void SeqHeaderComp::showActionButtons()
{
    if (! fullPage)
        return;
    // Everything is hidden first because the actions share the same place in the strip, so a
    // button left visible would lie over the new one.
    for (auto* b : { &copyButton, &pasteButton, &clearButton, &randomButton, &alterButton,
                     &shiftLeftButton, &shiftRightButton, &shiftUpButton, &shiftDownButton })
        b->setVisible (false);
    switch ((int) prefTree.getProperty (StateIds::guiSeqActiveAction, 0))
    {
        case 0: copyButton.setVisible (true); pasteButton.setVisible (true); break;
        case 1: clearButton.setVisible (true); break;
        case 2: randomButton.setVisible (true); break;
        case 3: alterButton.setVisible (true); break;
        case 4: shiftLeftButton.setVisible (true); shiftRightButton.setVisible (true); break;
        case 5: shiftUpButton.setVisible (true); shiftDownButton.setVisible (true); break;
        default: break;
    }
}

// Clamping to 3 turns the stored distance back into an item index: 0, 1 and 2 stay as they are,
// and 4 becomes 3, the "Mirror x4" item.
void SeqHeaderComp::updateMirrorEditCombo()
{
    mirrorBox.setSelectedItemIndex (juce::jlimit (0, 3, (int) appState.getProperty (StateIds::guiSeqMirrorEditMode, 0)),
                                    juce::dontSendNotification);
}

// Lengths between the three choices show the next larger one, so 24 selects "32 Steps", and
// anything above 32 selects "64 Steps". The silent selection matters: with a notification, showing
// 24 would set the pattern's length to that of the 32-step choice.
void SeqHeaderComp::updateStepsCombo()
{
    const int length = sequencer.getPatternStore().getPatternLength (sequencer.getCurrentPattern());
    stepsBox.setSelectedItemIndex (length <= 16 ? 0 : length <= 32 ? 1 : 2, juce::dontSendNotification);
}

void SeqHeaderComp::updatePatternButtons()
{
    for (auto* button : patternButtons)
    {
        // Setting a component property does not redraw it, hence the explicit repaint.
        button->getProperties().set ("patternNotEmpty", sequencer.getPatternStore().patternHasNotes (button->index));
        button->repaint();
    }
}

//==============================================================================
void SeqHeaderComp::actionButtonClicked (juce::Button* button)
{
    // Copying stores just the pattern's number, not its notes. Clearing is likewise a property
    // write, carried out by the listener. The other actions edit the store at once.
    const int pattern = sequencer.getCurrentPattern();
    if (button == &copyButton)             appState.setProperty (StateIds::guiSeqSourcePattern, pattern, nullptr);
    else if (button == &pasteButton)       pastePattern (pattern);
    else if (button == &clearButton)       appState.setProperty (StateIds::patternButtonClear, pattern, nullptr);
    else if (button == &randomButton)      randomisePattern (pattern);
    else if (button == &alterButton)       alterPattern (pattern);
    else if (button == &shiftLeftButton)   shiftPatternNotes (pattern, true);
    else if (button == &shiftRightButton)  shiftPatternNotes (pattern, false);
    else if (button == &shiftUpButton)     shiftPatternRows (pattern, true);
    else if (button == &shiftDownButton)   shiftPatternRows (pattern, false);
}

// The source's notes are read now, not when it was copied, so edits made to it in between are
// pasted too. If nothing was copied, the source defaults to pattern 0. An invalid number leaves
// the target untouched and commits nothing.
void SeqHeaderComp::pastePattern (int pattern)
{
    const int source = appState.getProperty (StateIds::guiSeqSourcePattern, 0);
    if (! juce::isPositiveAndBelow (source, PatternStore::numPatterns))
        return;
    sequencer.getPatternStore().copyPattern (pattern, source);
    sequencer.commitPatternEdit (true, -1);
}

void SeqHeaderComp::randomisePattern (int pattern)
{
    auto& store = sequencer.getPatternStore();
    const int mode = prefTree.getProperty (StateIds::guiSeqRandomMode, 0);
    const int velocity = appState.getProperty (StateIds::SeqLastEditVelocity, 0);
    const int length = store.getPatternLength (sequencer.getCurrentPattern());
    // Rows whose pad is missing or empty keep their notes. The commit comes after the loop, so the
    // whole pattern is published as one edit.
    for (int row = 0; row < PatternStore::numRows; ++row)
        if (auto* pad = processor.padsManager.getPad (row); pad != nullptr && ! pad->isEmpty())
            store.randomiseRow (pattern, row, length, mode, velocity);
    sequencer.commitPatternEdit (true, -1);
}

void SeqHeaderComp::alterPattern (int pattern)
{
    bool changed = false;
    // "alterRow" stands on the left of "||" so that it runs for each loaded pad. With "changed"
    // first, the short circuit would skip the remaining rows after the first one that changed. If
    // no row reports a change, there is no commit.
    for (int row = 0; row < PatternStore::numRows; ++row)
        if (auto* pad = processor.padsManager.getPad (row); pad != nullptr && ! pad->isEmpty())
            changed = sequencer.getPatternStore().alterRow (pattern, row) || changed;
    if (changed)
        sequencer.commitPatternEdit (true, -1);
}

void SeqHeaderComp::shiftPatternNotes (int pattern, bool left)
{
    auto& store = sequencer.getPatternStore();
    const int length = store.getPatternLength (sequencer.getCurrentPattern());
    // Rows are chosen by their notes and not by their pads, so notes on a row with an empty pad
    // move with the rest.
    for (int row = 0; row < PatternStore::numRows; ++row)
        if (store.rowHasNotes (pattern, row))
            store.rotateRow (pattern, row, length, left);
    sequencer.commitPatternEdit (false, -1);
}

void SeqHeaderComp::shiftPatternRows (int pattern, bool up)
{
    sequencer.getPatternStore().rotateRows (pattern, up);
    sequencer.commitPatternEdit (false, -1);
}

//==============================================================================
juce::String SeqHeaderComp::dragOutFileName (const juce::String& name, int pattern)
{
    // Separators go before the double dots, because removing one can bring two dots together:
    // "./." becomes ".." and then nothing. "../My/Beat" becomes "..MyBeat" and then "MyBeat",
    // which gives "MyBeat.mid".
    auto legal = juce::File::createLegalFileName (name.removeCharacters ("/\\").replace ("..", "")).trim();
    // Leading dots are stripped so that the file is not hidden on Unix systems. A name such as
    // "..." ends up empty and falls back to the numbered name.
    while (legal.startsWithChar ('.'))
        legal = legal.substring (1);
    if (legal.isEmpty())
        legal = "Pattern " + juce::String (pattern + 1);
    return legal + ".mid";
}

// Each failure returns an empty "File", which the caller recognises because it does not exist on
// disk. Dragging a pattern of the same name again replaces the earlier file.
juce::File SeqHeaderComp::writeDragOutFile()
{
    const int pattern = activePattern();
    // A folder of our own, readable only by this user: the temporary folder is shared.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Rimbalto2 MIDI");
    if (! folder.createDirectory())
        return {};
   #if JUCE_LINUX || JUCE_MAC
    // Mode 0700 gives the owner full access and nobody else any. It is applied on each export, so
    // also when the folder already exists.
    chmod (folder.getFullPathName().toRawUTF8(), 0700);
   #endif
    // The raw property is passed instead of "patternName", since "dragOutFileName" supplies its
    // own fallback for an empty name.
    const auto target = folder.getChildFile (dragOutFileName (sequencerTree.getChild (pattern).getProperty (StateIds::PatName).toString(), pattern));
    // Stops if the name would lead to a place other than directly inside the folder.
    if (target.getParentDirectory() != folder)
        return {};

    // The export goes to a temporary sibling that replaces the target only once it is complete, so
    // a failed export leaves an earlier file as it was. The temporary is deleted when this object
    // leaves scope.
    juce::TemporaryFile temp (target);
    if (! sequencer.exportPatternToMidiFile (pattern, temp.getFile()) || ! temp.overwriteTargetFileWithTemporary())
    {
        processor.settings.showAlert ("Problem saving to selected file!");
        return {};
    }
    return target;
}

// Handles presses on child components as well, told apart by "eventComponent"; a press that
// belongs to neither the drag-out button nor a pattern button is ignored.
void SeqHeaderComp::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &dragOutButton)
    {
        if (! e.mods.isLeftButtonDown())
            return;
        // The file has to be on disk before the drag starts, because the drag hands over a path
        // and not the data. An empty result from a failed export stops here.
        const auto file = writeDragOutFile();
        if (file.existsAsFile())
            ExternalFileDrag::start ({ file.getFullPathName() }, false, nullptr);
        return;
    }

    auto* button = dynamic_cast<PatternToggleButton*> (e.eventComponent);
    if (button == nullptr)
        return;
    const int i = button->index;
    if (e.mods.isLeftButtonDown())
        appState.setProperty (StateIds::guiActivePattern, i, nullptr);
    if (e.mods.isMiddleButtonDown())
    {
        // A middle click clears the pattern under the mouse without making it the active one.
        appState.setProperty (StateIds::patternButtonClear, i, nullptr);
    }
    else if (e.mods.isRightButtonDown())
    {
        // The pattern is made active before its menu opens because "valueChanged" writes an edited
        // name to the active pattern. Without this step, the name field could rename a different
        // one.
        appState.setProperty (StateIds::guiActivePattern, i, nullptr);
        showPatternContextMenu (i);
    }
}

// Item 1 is the name field, which reports through "patternNameValue" and not through a menu id.
// The command ids therefore start at 2, and 0 stays free because JUCE returns it when a menu is
// dismissed.
juce::PopupMenu SeqHeaderComp::buildPatternMenu (int pattern)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addCustomItem (1, std::make_unique<PopupMenuValueEditor> (patternName (pattern), patternNameValue, appState, getLookAndFeel()),
                        nullptr, "Name");
    menu.addSeparator();
    menu.addItem (copyId, "Copy");
    menu.addItem (pasteId, "Paste");
    menu.addItem (clearId, "Clear");
    menu.addItem (randomId, "Random");
    menu.addItem (alterId, "Alter");
    juce::PopupMenu shift, bars;
    shift.addItem (leftId, "Left");
    shift.addItem (rightId, "Right");
    shift.addItem (upId, "Up");
    shift.addItem (downId, "Down");
    bars.addItem (multiply1Id, "Multiply 1");
    bars.addItem (multiply12Id, "Multiply 1+2");
    menu.addSubMenu ("Shift Notes", shift);
    menu.addSubMenu ("Bars", bars);
    return menu;
}

// Acts on the pattern whose menu was opened, through the same methods as the action buttons. A
// dismissed menu (0) and the name field (1) fall through to the default and do nothing.
void SeqHeaderComp::handlePatternMenuChoice (int pattern, int itemId)
{
    switch (itemId)
    {
        case copyId:       appState.setProperty (StateIds::guiSeqSourcePattern, pattern, nullptr); break;
        case pasteId:      pastePattern (pattern); break;
        case clearId:      appState.setProperty (StateIds::patternButtonClear, pattern, nullptr); break;
        case randomId:     randomisePattern (pattern); break;
        case alterId:      alterPattern (pattern); break;
        case leftId:       shiftPatternNotes (pattern, true); break;
        case rightId:      shiftPatternNotes (pattern, false); break;
        case upId:         shiftPatternRows (pattern, true); break;
        case downId:       shiftPatternRows (pattern, false); break;
        case multiply1Id:  sequencer.duplicatePatternSteps (pattern, 1); break;
        case multiply12Id: sequencer.duplicatePatternSteps (pattern, 2); break;
        default: break;
    }
}

void SeqHeaderComp::showPatternContextMenu (int pattern)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (patternButtons[pattern]);
    // With a parent component the menu is drawn inside the plugin editor instead of in a desktop
    // window of its own.
    if (auto* editor = processor.getActiveEditor())
        options = options.withParentComponent (editor);
    // The menu outlives this call, so the callback holds a safe pointer that turns null if the
    // header is deleted meanwhile. The pattern number is copied, so the choice still applies to
    // the clicked pattern if the active one changes while the menu is open.
    buildPatternMenu (pattern).showMenuAsync (options, [safe = juce::Component::SafePointer<SeqHeaderComp> (this), pattern] (int chosen)
    {
        if (safe != nullptr)
            safe->handlePatternMenuChoice (pattern, chosen);
    });
}

// Empty text and a bare "Pattern ", the default name with its number deleted, are ignored, so the
// earlier name stays. Other text goes to the pattern that is active when this callback runs.
void SeqHeaderComp::valueChanged (juce::Value& value)
{
    const auto text = value.toString();
    if (text.isEmpty() || text == "Pattern ")
        return;
    sequencerTree.getChild (activePattern()).setProperty (StateIds::PatName, text, nullptr);
}

//==============================================================================
juce::PopupMenu SeqHeaderComp::buildSaveMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Save Pattern");
    menu.addItem (2, "Save Pattern Bank");
    return menu;
}

// The ids must match "buildSaveMenu"; 0, for a dismissed menu, saves nothing.
void SeqHeaderComp::handleSaveChoice (int itemId)
{
    if (itemId == 1)
        savePattern();
    else if (itemId == 2)
        savePatternBank();
}

void SeqHeaderComp::savePatternButtonClicked()
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&saveButton);
    if (auto* editor = processor.getActiveEditor())
        options = options.withParentComponent (editor);
    auto menu = buildSaveMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<SeqHeaderComp> (this)] (int chosen)
    {
        if (safe != nullptr)
            safe->handleSaveChoice (chosen);
    });
}

void SeqHeaderComp::savePattern()      { saveWithChooser (false); }
void SeqHeaderComp::savePatternBank()  { saveWithChooser (true); }

void SeqHeaderComp::saveWithChooser (bool bank)
{
    const juce::String extension = bank ? ".pulsebank" : ".pulsepat";
    Settings::FileChooserRequest request;
    request.title = bank ? "Save Pattern Bank" : "Save Pattern";
    request.initialFileOrDirectory = processor.settings.getLastUsedDirectory (true);
    request.filePatterns = "*" + extension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                  | juce::FileBrowserComponent::warnAboutOverwriting;
    request.extensionToAdd = extension;
    // The chooser answers later, so "safe" is tested before any member is used through "this". A
    // cancelled dialog gives an empty list or an empty file and changes nothing.
    processor.settings.launchFileChooser (request, [this, bank, extension, safe = juce::Component::SafePointer<SeqHeaderComp> (this)]
                                                   (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty() || chosen[0] == juce::File())
            return;
        auto file = chosen[0];
        // A name without the expected extension gets it, and a different one is replaced: for a
        // single pattern, "beat" and "beat.mid" both become "beat.pulsepat".
        if (! file.hasFileExtension (extension))
            file = file.withFileExtension (extension);
        processor.settings.setLastUsedDirectory (file.getParentDirectory(), true);
        if (bank)
            processor.loadSaveManager.savePatternBankFile (file);
        else
            processor.loadSaveManager.savePatternFile (-1, file);
    });
}

//==============================================================================
void SeqHeaderComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // JUCE also reports changes in a tree's children to its listeners. Comparing the tree itself
    // filters those out, so a new "PatName" on a pattern's child tree matches no branch here.
    if (tree == appState)
    {
        if (key == StateIds::guiActivePattern)
        {
            // Switching this button on also switches off the rest of its radio group, even without
            // a notification.
            if (auto* button = patternButtons[activePattern()])
                button->setToggleState (true, juce::dontSendNotification);
            updateStepsCombo();
        }
        else if (key == StateIds::guiUpdatePatternStepsCBox)
            updateStepsCombo();
        else if (key == StateIds::guiUpdatePatternButtons)
            updatePatternButtons();
        else if (key == StateIds::patternButtonClear)
        {
            // The value is read from the tree again, so a header notified after the reset below
            // sees -1. The range check rejects that, which also makes the notice of the reset
            // itself harmless.
            const int pattern = appState.getProperty (key, 0);
            if (juce::isPositiveAndBelow (pattern, PatternStore::numPatterns))
            {
                // Reset first, so the other header (page or tab) does not clear it a second time
                // and the same pattern can be cleared again later.
                appState.setPropertyExcludingListener (this, key, -1, nullptr);
                sequencer.clearPattern (pattern);
            }
        }
        else if (key == StateIds::SeqIsRecStandby)
        {
            recordButton.getProperties().set ("SeqIsRecStandby", (bool) appState.getProperty (key, false));
            recordButton.repaint();
        }
        else if (key == StateIds::guiSeqMirrorEditMode)
            updateMirrorEditCombo();
        else if (key == StateIds::guiRecreateSeqGrid)
            updateStepsCombo();
    }
    else if (tree == prefTree)
    {
        // On the tab the action and random mode boxes were never filled, so preference changes
        // concern the full page alone.
        if (key == StateIds::guiSeqActiveAction && fullPage)
        {
            actionBox.setSelectedItemIndex (juce::jlimit (0, 5, (int) prefTree.getProperty (key, 0)), juce::dontSendNotification);
            randomModeBox.setVisible (actionBox.getSelectedItemIndex() == 2);
            showActionButtons();
        }
        else if (key == StateIds::guiSeqRandomMode && fullPage)
            randomModeBox.setSelectedItemIndex (juce::jlimit (0, 17, (int) prefTree.getProperty (key, 0)), juce::dontSendNotification);
    }
    else if (tree == sequencerTree && key == StateIds::SeqSpeedMod)
    {
        speedBox.setSelectedItemIndex (juce::jlimit (0, 4, (int) sequencerTree.getProperty (key, 0)), juce::dontSendNotification);
    }
}

//==============================================================================
void SeqHeaderComp::resized()
{
    // Taking 17.5 percent off the top and the bottom leaves about 65 percent for the controls: a
    // strip 40 pixels high loses 7 at each edge and keeps 26.
    const int inset = juce::roundToInt (0.175f * (float) getHeight());
    const auto band = getLocalBounds().reduced (0, inset);
    // The numbers are shares of the width, not pixels. With 16 pattern buttons they add up to
    // 65.95, so a strip 1319 pixels wide gives 20 pixels per share and 30 per pattern button.
    // Hidden controls keep their shares, so changing the action does not move the rest of the
    // strip.
    juce::FlexBox box;
    const auto spacer = [] (float grow) { return juce::FlexItem().withFlex (grow); };
    const auto item = [] (juce::Component& c, float grow) { return juce::FlexItem (c).withFlex (grow); };
    box.items.add (spacer (0.95f), item (mirrorBox, 4.0f), spacer (2.4f), item (copyButton, 1.25f), item (pasteButton, 1.25f),
                   spacer (0.2f), item (actionBox, 2.2f), spacer (0.2f), item (randomModeBox, 2.5f), spacer (1.5f),
                   item (stepsBox, 3.4f), spacer (1.1f));
    for (auto* button : patternButtons)
        box.items.add (item (*button, 1.5f));
    box.items.add (spacer (1.7f), item (saveButton, 1.7f), spacer (0.7f), item (dragOutButton, 1.75f), spacer (4.2f),
                   item (recordButton, 3.0f), spacer (3.0f), item (speedBox, 4.0f), spacer (0.95f));
    box.performLayout (band);

    // Runs after "performLayout", which sets the bounds copied here. Paired actions reuse the copy
    // and paste places, while a single action spans both and the gap between them, if any.
    shiftLeftButton.setBounds (copyButton.getBounds());
    shiftUpButton.setBounds (copyButton.getBounds());
    shiftRightButton.setBounds (pasteButton.getBounds());
    shiftDownButton.setBounds (pasteButton.getBounds());
    const auto span = copyButton.getBounds().getUnion (pasteButton.getBounds());
    for (auto* b : { &clearButton, &randomButton, &alterButton })
        b->setBounds (span);
}

void SeqHeaderComp::paint (juce::Graphics& g)
{
    // On the tab nothing is painted, so the parent's background shows through.
    if (fullPage)
        g.fillAll (processor.lookAndFeel.getSkin().barBackground);
}

// These two buttons keep colours of their own, so the skin's colours have to be copied into them
// again whenever the look changes. The constructor calls this as well for the first set.
void SeqHeaderComp::lookAndFeelChanged()
{
    const auto& skin = processor.lookAndFeel.getSkin();
    dragOutButton.setIconColour (skin.mainColor);
    recordButton.setColour (juce::TextButton::buttonOnColourId, skin.muteColor);
}
