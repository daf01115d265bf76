/*
 * Builds the bar's buttons and ties them to two value trees, the app state and the preferences. A
 * click on a group, layout or switch button writes a property; the tree callback then updates the
 * buttons, so a change made elsewhere takes the same path as a click. padsLayout caches the shown
 * layout: 0 to 3 are the 16-pad groups, 4 and 5 the 32-pad halves, and outside the constructor it
 * changes in that callback alone. Both popup menus follow one pattern: a build method creates the
 * items, popupInsideEditor shows them asynchronously, and a handler turns the chosen id into an
 * action.
 */
#include "gui/editor/MainControlsComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/PopupMenuValueEditor.h"
#include "BinaryData.h"

namespace
{
// Points into the embedded binary data and owns nothing, so copies are cheap and need no freeing.
struct GroupIcon { const char* data; int size; };

// Index 5 relies on the default branch. An index out of range gets the same C+D picture, so the
// result is a usable icon for whatever number is passed.
GroupIcon groupIcon (int index)
{
    switch (index)
    {
        case 0:  return { BinaryData::LayoutAIcon_svg, BinaryData::LayoutAIcon_svgSize };
        case 1:  return { BinaryData::LayoutBIcon_svg, BinaryData::LayoutBIcon_svgSize };
        case 2:  return { BinaryData::LayoutCIcon_svg, BinaryData::LayoutCIcon_svgSize };
        case 3:  return { BinaryData::LayoutDIcon_svg, BinaryData::LayoutDIcon_svgSize };
        case 4:  return { BinaryData::LayoutABIcon_svg, BinaryData::LayoutABIcon_svgSize };
        default: return { BinaryData::LayoutCDIcon_svg, BinaryData::LayoutCDIcon_svgSize };
    }
}

// Returns at once; the handler runs later, from the message loop, and is skipped if the menu is
// dismissed or the target has gone by then.
void popupInsideEditor (RimbaltoAudioProcessor& processor, juce::PopupMenu menu, juce::Component& target,
                        std::function<void (int)> handler)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&target);
    // With an open editor the menu becomes a child of it instead of a desktop window of its own.
    // Without one it is still shown, placed by the target alone.
    if (auto* editor = processor.getActiveEditor())
        options = options.withParentComponent (editor);
    // The target may be deleted while the menu is open; the SafePointer then reads null and the
    // handler, which may use the target, is not called. JUCE reports 0 for a menu closed without a
    // choice, which is why the menu ids start at 1.
    menu.showMenuAsync (options, [safeTarget = juce::Component::SafePointer<juce::Component> (&target),
                                  handler = std::move (handler)] (int chosen)
    {
        if (safeTarget != nullptr && chosen != 0)
            handler (chosen);
    });
}
}

//==============================================================================
BarBackground::BarBackground (SkinManager& skinManager) : skins (skinManager)
{
    setInterceptsMouseClicks (false, false);
}

void BarBackground::paint (juce::Graphics& g)
{
    // The colour is looked up on each paint and not cached, so a new skin needs no more than a
    // repaint.
    g.fillAll (skins.getCurrentSkin().barBackground);
}

//==============================================================================
MidiNoteLearnButton::MidiNoteLearnButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine)
    : SvgButton (p, infoLine, "", ControlType::None, BinaryData::MidiLearnIcon_svg, BinaryData::MidiLearnIcon_svgSize)
{
}

// A right press stays out of the base class, so opening the menu does not toggle note learn. On a
// disabled button it does nothing.
void MidiNoteLearnButton::mouseDown (const juce::MouseEvent& e)
{
    // sendPropertyChangeMessage calls the tree's listeners without changing a value, so repeated
    // right-clicks all get through; setProperty with an equal value would notify nobody. The bar
    // answers in valueTreePropertyChanged by opening the menu.
    if (isEnabled() && e.mods.isRightButtonDown())
        processor.getAppState().sendPropertyChangeMessage (StateIds::guiOpenTriggerMapsMenu);
    else if (e.mods.isLeftButtonDown())
        SvgButton::mouseDown (e);
}

//==============================================================================
PadsGroupButton::PadsGroupButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine, int groupIndex)
    : SvgButton (p, infoLine, "", ControlType::None, groupIcon (groupIndex).data, groupIcon (groupIndex).size, nullptr, 0, true),
      index (groupIndex)
{
    imageInset = 1.0f;
    updateImages();
}

// The menu opens straight from here without a trip through the app state, as it depends on this
// button's index alone. With hasMenu off, a right press is ignored.
void PadsGroupButton::mouseDown (const juce::MouseEvent& e)
{
    if (hasMenu && isEnabled() && e.mods.isRightButtonDown())
        openPopupMenu();
    else if (e.mods.isLeftButtonDown())
        SvgButton::mouseDown (e);
}

// Switching on entry, before the drop, lets the user carry the files on to a pad of the group that
// has just appeared. A drop on the button itself has no effect.
void PadsGroupButton::fileDragEnter (const juce::StringArray&, int, int)
{
    showOwnGroup();
}

// Whatever may be dropped onto a pad: pads, layers, slices and browser items.
bool PadsGroupButton::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    // The whole text has to match, including case: "Pad" is accepted, "pad" or "Pads" is not. A
    // new kind of drag source for pads must be added here, or the groups will not switch under it.
    return description == "Pad" || description == "Lay" || description == "Sli" || description == "Bro";
}

void PadsGroupButton::itemDragEnter (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
        showOwnGroup();
}

// Writes the property and leaves the rest to the bar's tree callback, which lights the button and
// picks the visible set.
void PadsGroupButton::showOwnGroup()
{
    processor.getAppState().setProperty (StateIds::guiActivePadsLayout, index, nullptr);
}

juce::PopupMenu PadsGroupButton::buildPopupMenu() const
{
    // The first 16-pad group behind each button index: a 32-pad button starts at its lower half,
    // so 4 gives "A" and 5 gives "C". The order must agree with firstGroup in
    // handlePopupMenuChoice, or the text would name another group than the one routed.
    static const char* const firstNames[] { "A", "B", "C", "D", "A", "C" };
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (selectGroupId, "Select All in Group");
    menu.addItem (selectAllId, "Select All 64 Pads");
    menu.addSeparator();
    menu.addItem (routeFirstId, juce::String (firstNames[juce::jlimit (0, 5, index)]) + " to 16 Direct Out");
    if (index >= 4)
        menu.addItem (routeSecondId, juce::String (index == 4 ? "B" : "D") + " to 16 Direct Out");
    return menu;
}

void PadsGroupButton::handlePopupMenuChoice (int itemId)
{
    auto& appState = processor.getAppState();
    // Buttons 0 to 3 stand for themselves; A+B (4) starts at group 0 and C+D (5) at group 2. For
    // C+D the two routing items therefore act on groups 2 and 3.
    const int firstGroup = index < 4 ? index : (index == 4 ? 0 : 2);

    switch (itemId)
    {
        case selectGroupId:  appState.setProperty (StateIds::guiPadsGroupToSelect, index, nullptr); break;
        case selectAllId:    appState.sendPropertyChangeMessage (StateIds::guiSelectAllPads); break;
        case routeFirstId:   processor.routePadGroupToOutputs (firstGroup); break;
        // The menu offers this id for 32-pad buttons alone. The test repeats that rule for direct
        // calls, as button A would otherwise route group B.
        case routeSecondId:  if (index >= 4) processor.routePadGroupToOutputs (firstGroup + 1); break;
        default: break;
    }
}

void PadsGroupButton::openPopupMenu()
{
    // The plain this is covered by popupInsideEditor: the button is its own target, so the handler
    // does not run once the button is deleted.
    popupInsideEditor (processor, buildPopupMenu(), *this, [this] (int chosen) { handlePopupMenuChoice (chosen); });
}

//==============================================================================
MainControlsComp::MainControlsComp (RimbaltoAudioProcessor& p, InfoLabel& infoLabel)
    : processor (p),
      settings (p.settings),
      appState (p.getAppState()),
      prefTree (p.getPrefTree()),
      pads (p.padsManager),
      midi (p.midiManager),
      mixer (p.masterSendsManager),
      background (p.skinManager),
      learnButton (p, &infoLabel),
      to16Button (p, &infoLabel, "", ControlType::None, BinaryData::Layout32Icon_svg, BinaryData::Layout32Icon_svgSize),
      to32Button (p, &infoLabel, "", ControlType::None, BinaryData::Layout16Icon_svg, BinaryData::Layout16Icon_svgSize),
      selectPadButton (p, &infoLabel, "MidiNoteSelectPad", ControlType::Special,
                       BinaryData::MidiSelectPadIcon_svg, BinaryData::MidiSelectPadIcon_svgSize),
      playOnClickButton (p, &infoLabel, "PlayPadOnClick", ControlType::Special,
                         BinaryData::PlayOnClickIcon_svg, BinaryData::PlayOnClickIcon_svgSize),
      stopButton (p, &infoLabel, "StopAllSounds", ControlType::Special,
                  BinaryData::StopAllSoundsIcon_svg, BinaryData::StopAllSoundsIcon_svgSize),
      resetButton (p, &infoLabel, "ResetRoundRobins", ControlType::Special,
                   BinaryData::ResetRoundRobinsIcon_svg, BinaryData::ResetRoundRobinsIcon_svgSize)
{
    // With this set, JUCE flips the toggle before it calls onClick, so the handlers below can
    // store getToggleState() as the new value.
    learnButton.setClickingTogglesState (true);
    learnButton.setTooltip ("Left-click to learn midi note, Right-click to view menu");
    selectPadButton.setClickingTogglesState (true);
    playOnClickButton.setClickingTogglesState (true);

    setLookAndFeel (&processor.lookAndFeel);
    padsLayout = (int) appState.getProperty (StateIds::guiActivePadsLayout, 0);

    // Added first so that it lies behind the buttons, which are drawn in the order they are added.
    addAndMakeVisible (background);

    // All six buttons must exist before setGroupButtonsMode or resized runs, since both use the
    // pointers without a null test.
    for (int i = 0; i < numGroups; ++i)
    {
        auto& button = groupButtons[(size_t) i];
        button = std::make_unique<PadsGroupButton> (processor, &infoLabel, i);
        button->setClickingTogglesState (true);
        button->setTooltip ("CTRL + Left-click to select all in group, Right-click to view menu");
        setControlInfo (*button, {}, "View Group");
        button->setRadioGroupId (1002);
        button->onClick = [this, i] { groupButtonClicked (i); };
        // Set silently: a notification would run onClick and write the layout back while the bar
        // is still being built.
        button->setToggleState (i == padsLayout, juce::dontSendNotification);
        // addChildComponent leaves the button hidden; setGroupButtonsMode decides below which set
        // appears.
        addChildComponent (*button);
    }

    for (auto* layoutButton : { &to16Button, &to32Button })
    {
        setControlInfo (*layoutButton, {}, "Switch Layout");
        // One handler serves both buttons: the comparison is true for to32Button and false for
        // to16Button. The captured pointer refers to a member, so it lives as long as the handler.
        layoutButton->onClick = [this, layoutButton] { switchLayout (layoutButton == &to32Button); };
        addChildComponent (*layoutButton);
    }

    // The stored layout is kept as it is (the lit button and the grid show the same group); the
    // visible buttons follow it.
    setGroupButtonsMode (padsLayout >= 4);

    setControlInfo (learnButton, {}, "Learn MIDI note");
    learnButton.setToggleState ((bool) appState.getProperty (StateIds::stateLearningMidiNote, false), juce::dontSendNotification);
    learnButton.onClick = [this] { appState.setProperty (StateIds::stateLearningMidiNote, learnButton.getToggleState(), nullptr); };
    addAndMakeVisible (learnButton);

    setControlInfo (selectPadButton, {}, "Select Pad with MIDI Notes");
    selectPadButton.setToggleState ((bool) prefTree.getProperty (StateIds::MidiNoteSelectPad, false), juce::dontSendNotification);
    selectPadButton.onClick = [this] { prefTree.setProperty (StateIds::MidiNoteSelectPad, selectPadButton.getToggleState(), nullptr); };
    addAndMakeVisible (selectPadButton);

    setControlInfo (playOnClickButton, {}, "Play Pad on Mouse Click");
    playOnClickButton.setToggleState ((bool) prefTree.getProperty (StateIds::PlayPadOnClick, false), juce::dontSendNotification);
    playOnClickButton.onClick = [this] { prefTree.setProperty (StateIds::PlayPadOnClick, playOnClickButton.getToggleState(), nullptr); };
    addAndMakeVisible (playOnClickButton);

    setControlInfo (resetButton, {}, "Reset Round-Robins");
    resetButton.onClick = [this] { pads.resetRoundRobins(); };
    addAndMakeVisible (resetButton);

    setControlInfo (stopButton, {}, "Stop all sounds");
    // The "StopAllSounds" signal in the app state ends up here too, through a triggered click, so
    // pads and sends are handled together whichever way the stop was asked for.
    stopButton.onClick = [this] { pads.stopAllSounds(); mixer.requestSendsReset(); };
    addAndMakeVisible (stopButton);

    // Registered last, when the buttons that the callbacks touch are ready. JUCE ties a listener
    // to this ValueTree object and not to the shared data behind it, so the bar has to keep its
    // own appState and prefTree as members.
    appState.addListener (this);
    prefTree.addListener (this);
    noteValue.addListener (this);
}

MainControlsComp::~MainControlsComp()
{
    // Listeners go first, so that no callback can reach buttons that are already deleted.
    noteValue.removeListener (this);
    prefTree.removeListener (this);
    appState.removeListener (this);
    for (auto& button : groupButtons)
        button.reset();
    // The look-and-feel belongs to the processor, and JUCE expects components to let go of it
    // before it is destroyed.
    setLookAndFeel (nullptr);
}

void MainControlsComp::resized()
{
    background.setBounds (getLocalBounds());

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    auto gap = [] (float grow) { return juce::FlexItem().withFlex (grow); };
    auto item = [] (juce::Component& c, float grow) { return juce::FlexItem (c).withFlex (grow); };

    box.items.add (gap (0.1f));
    box.items.add (item (to16Button, 0.8f));
    for (int i = 0; i < 4; ++i)
        box.items.add (item (*groupButtons[(size_t) i], 0.8f));
    box.items.add (gap (1.3f));
    box.items.add (item (learnButton, 0.8f));
    box.items.add (gap (0.1f));
    box.items.add (item (selectPadButton, 0.8f));
    box.items.add (gap (0.1f));
    box.items.add (item (playOnClickButton, 0.8f));
    box.items.add (gap (1.3f));
    box.items.add (item (resetButton, 0.8f));
    box.items.add (gap (0.1f));
    box.items.add (item (stopButton, 0.8f));
    box.items.add (gap (0.3f));

    // Five percent of the width stays free on both sides: a bar 60 wide loses 3 pixels left and
    // right, leaving 54.
    const int side = juce::roundToInt (getWidth() * 0.05);
    box.performLayout (getLocalBounds().withTrimmedLeft (side).withTrimmedRight (side));

    // These three have no slot of their own but share one with a button of the other view: A+B
    // sits on A, C+D on B. The copies must follow performLayout, which sets the bounds they read.
    to32Button.setBounds (to16Button.getBounds());
    groupButtons[4]->setBounds (groupButtons[0]->getBounds());
    groupButtons[5]->setBounds (groupButtons[1]->getBounds());
}

// Changes visibility and no bounds. Hidden buttons are laid out as well, so switching the view
// needs no new call of resized.
void MainControlsComp::setGroupButtonsMode (bool show32)
{
    to16Button.setVisible (show32);
    to32Button.setVisible (! show32);
    for (int i = 0; i < numGroups; ++i)
        groupButtons[(size_t) i]->setVisible (i < 4 ? ! show32 : show32);
}

// The 32-pad view shows the half that holds the current group; the 16-pad view the group of the
// active pad within the current half.
void MainControlsComp::switchLayout (bool show32)
{
    int newLayout;
    if (show32)
    {
        newLayout = (padsLayout == 2 || padsLayout == 3) ? 5 : 4;
    }
    else
    {
        // Clearing the low four bits rounds the pad number down to the first pad of its group: pad
        // 21 gives 16, pad 50 gives 48.
        const int activeGroupStart = ((int) appState.getProperty (StateIds::guiActivePad, 0)) & ~15;
        // The active pad may lie in the other half. With C+D shown and pad 5 active the start is
        // 0, not 48, so the view falls back to C (2); likewise A+B falls back to A.
        if (padsLayout == 5)
            newLayout = activeGroupStart == 48 ? 3 : 2;
        else
            newLayout = activeGroupStart == 16 ? 1 : 0;
    }
    appState.setProperty (StateIds::guiActivePadsLayout, newLayout, nullptr);
}

void MainControlsComp::groupButtonClicked (int groupIndex)
{
    // onClick carries no mouse event, so the Ctrl key is read from JUCE's current modifier state.
    // With Ctrl the layout property stays as it is and the group is requested for selection, with
    // the same 0 to 5 numbering as the menu.
    if (juce::ModifierKeys::getCurrentModifiers().isCtrlDown())
        appState.setProperty (StateIds::guiPadsGroupToSelect, groupIndex, nullptr);
    else
        appState.setProperty (StateIds::guiActivePadsLayout, groupIndex, nullptr);
}

// Expects padsLayout to be up to date. The toggles are set without notification, as each onClick
// would otherwise write a layout again from inside the tree callback.
void MainControlsComp::applyLayoutToButtons()
{
    for (int i = 0; i < numGroups; ++i)
        groupButtons[(size_t) i]->setToggleState (i == padsLayout, juce::dontSendNotification);
    setGroupButtonsMode (padsLayout > 3);
}

void MainControlsComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // JUCE also reports changes in child trees here. Comparing the tree itself keeps a child's
    // property with the same name from being taken for one of these.
    if (tree == appState)
    {
        if (key == StateIds::guiActivePadsLayout)
        {
            // Runs inside the setProperty call that made the change, so padsLayout is already
            // current when that call returns.
            padsLayout = (int) appState.getProperty (StateIds::guiActivePadsLayout, 0);
            applyLayoutToButtons();
        }
        else if (key == StateIds::stateLearningMidiNote)
        {
            learnButton.setToggleState ((bool) appState.getProperty (key, false), juce::dontSendNotification);
        }
        else if (key == StateIds::guiOpenTriggerMapsMenu)
        {
            openTriggerMapsMenu();
        }
        else if (key == StateIds::StopAllSounds)
        {
            stopButton.triggerClick();     // posted: runs on a later turn of the message loop
        }
        else if (key == StateIds::ResetRoundRobins)
        {
            resetButton.triggerClick();
        }
    }
    else if (tree == prefTree)
    {
        if (key == StateIds::MidiNoteSelectPad)
            selectPadButton.setToggleState ((bool) prefTree.getProperty (key, false), juce::dontSendNotification);
        else if (key == StateIds::PlayPadOnClick)
            playOnClickButton.setToggleState ((bool) prefTree.getProperty (key, false), juce::dontSendNotification);
    }
}

void MainControlsComp::valueChanged (juce::Value& value)
{
    // JUCE hands listeners a Value that shares the source but need not be the same object, so
    // sources are compared, not addresses. The call arrives asynchronously, and the text read is
    // the one held at that moment.
    if (value.refersToSameSourceAs (noteValue))
        assignTypedNote (noteValue.toString());
}

void MainControlsComp::assignTypedNote (const juce::String& text)
{
    // Like atol: leading blanks, an optional sign, then digits. A text with no digits at all is
    // no note (atol would read it as note 0 and move the pad there).
    auto rest = text.trimStart();
    bool negative = false;
    if (rest.startsWithChar ('-') || rest.startsWithChar ('+'))
    {
        negative = rest[0] == '-';
        rest = rest.substring (1);
    }
    long number = 0;
    int digits = 0;
    for (auto c : rest)
    {
        // The limit is tested before a digit is added, so long input cannot overflow: "99999"
        // stops at 9999. The largest result is 10009, from "10009", and anything past the limit
        // fails the range test below.
        if (! juce::CharacterFunctions::isDigit (c) || number > 1000)
            break;
        number = number * 10 + (c - '0');
        ++digits;
    }
    // Catches a lone sign as well as empty text or text that starts with a letter. "64abc" passes
    // with 64, since reading just stops at the first character that is no digit.
    if (digits == 0)
        return;
    // "-5" becomes -5 and is dropped by the range test; "-0" is still 0 and counts as a note.
    if (negative)
        number = -number;

    if (number >= 0 && number <= 127)
        midi.getTriggerMapsTree().setProperty (StateIds::MidiNoteToLearn, (int) number, nullptr);
}

// Besides returning the menu this refills triggerMapFiles, which handleTriggerMapsChoice uses to
// resolve the "Load" ids, so the ids of an earlier menu no longer count.
juce::PopupMenu MainControlsComp::buildTriggerMapsMenu()
{
    // Limited to 0 to 63 because the number is used directly as an index into the pads.
    const int activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    const auto noteText = juce::String (pads.pads[(size_t) activePad]->getMidiNote());

    // Read from the folder anew for each menu, so saved or removed maps show at the next opening.
    // Subfolders are not searched.
    triggerMapFiles.clear();
    for (const auto& entry : juce::RangedDirectoryIterator (midi.getTriggerMapsFolder(), false, "*.triggermap",
                                                            juce::File::findFiles))
        triggerMapFiles.add (entry.getFile());

    auto& maps = midi.getTriggerMapsTree();
    const int active = (int) maps.getProperty (StateIds::ActiveTriggerMap, 0);
    // The custom map is the third child. If it is absent, JUCE returns an invalid tree and then an
    // empty name, and the menu leaves the item out.
    const auto customName = maps.getChild (2).getProperty (StateIds::MapName).toString();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Active Pad");
    // The field shares noteValue with the bar, so a typed note comes back through valueChanged and
    // not as a menu choice.
    menu.addCustomItem (noteFieldId, std::make_unique<PopupMenuValueEditor> (noteText, noteValue, appState, getLookAndFeel()),
                        nullptr);
    menu.addSeparator();
    menu.addSectionHeader ("Trigger Map");
    menu.addItem (chromaticId, "Chromatic", true, active == 0);
    menu.addItem (generalMidiId, "GeneralMIDI", true, active == 1);
    if (customName.isNotEmpty())
        menu.addItem (customMapId, customName, true, active == 2);
    menu.addSeparator();
    menu.addItem (setAsDefaultId, "Set as Default");
    menu.addItem (saveId, "Save");

    juce::PopupMenu load;
    for (int i = 0; i < triggerMapFiles.size(); ++i)
        load.addItem (firstLoadId + i, triggerMapFiles[i].getFileNameWithoutExtension());
    menu.addSubMenu ("Load", load, true);
    return menu;
}

void MainControlsComp::handleTriggerMapsChoice (int itemId)
{
    auto& maps = midi.getTriggerMapsTree();
    switch (itemId)
    {
        case chromaticId:     maps.setProperty (StateIds::ActiveTriggerMap, 0, nullptr); return;
        case generalMidiId:   maps.setProperty (StateIds::ActiveTriggerMap, 1, nullptr); return;
        case customMapId:     maps.setProperty (StateIds::ActiveTriggerMap, 2, nullptr); return;
        case setAsDefaultId:  midi.setTriggerMapAsDefault(); return;
        case saveId:          midi.saveTriggerMap (false); return;
        default: break;
    }

    // Turns a "Load" id back into its list position: 103 is file 3. The range test also drops ids
    // without a case above, such as noteFieldId, which gives -99.
    const int fileIndex = itemId - firstLoadId;
    if (juce::isPositiveAndBelow (fileIndex, triggerMapFiles.size()))
        midi.loadTriggerMapFile (triggerMapFiles[fileIndex]);
}

void MainControlsComp::openTriggerMapsMenu()
{
    // popupInsideEditor watches the learn button, where the menu is anchored; the handler uses the
    // bar itself, so it keeps a pointer of its own to test.
    popupInsideEditor (processor, buildTriggerMapsMenu(), learnButton,
                       [safe = juce::Component::SafePointer<MainControlsComp> (this)] (int chosen)
                       {
                           if (safe != nullptr)
                               safe->handleTriggerMapsChoice (chosen);
                       });
}
