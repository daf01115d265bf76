/*
 * Connects MIDI settings and the CC map to their controls. Rows bound by bindRow follow prefTree
 * on their own; the velocity curve and the CC mode are wired by hand, writing in their change
 * callbacks and reading back in valueTreePropertyChanged without notification, so no loop arises.
 * The map menu is built, shown asynchronously and then handled; building it refills mapFiles,
 * whose indexes the item ids carry, so the list must stay as it was until the choice is handled.
 */
#include "gui/editor/PreferencesMidiTab.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "BinaryData.h"

namespace
{
constexpr float labelShare = 0.6f;
}

PreferencesMidiTab::PreferencesMidiTab (RimbaltoAudioProcessor& p, InfoLabel& info)
    : PreferencesTabBase (p),
      outputMidi (p, info, labelShare),
      seqDefaultNoteVelocity (p, info, labelShare),
      selectPadOnHostPlay (p, info, labelShare),
      showPatternNamesInHost (p, info, labelShare),
      curveSlider (p, &info, "", ControlType::None, &p.settings.velocityTable, 0.5),
      divider (1.0f, 1),
      menuButton (p, &info, "", ControlType::None, BinaryData::MenuIcon_svg, BinaryData::MenuIcon_svgSize),
      ccModeBox (p.getAppState(), &info),
      ccList (p),
      ccMap (p.midiManager.getCcMapTree())
{
    seqDefaultNoteVelocity.controlShare = 0.5f;
    seqDefaultNoteVelocity.control.setRange (1.0, 127.0, 1.0);

    bindRow (outputMidi, prefTree, StateIds::OutputMidi, "Output MIDI: ");
    bindRow (seqDefaultNoteVelocity, prefTree, StateIds::SeqDefaultNoteVelocity, "Sequencer Default Note Velocity: ");
    bindRow (selectPadOnHostPlay, prefTree, StateIds::MidiNoteSelectPadOnHostPlay, "'Select Pad with...' on Host Play: ");
    bindRow (showPatternNamesInHost, prefTree, StateIds::ShowPatternNamesInHost, "Show Pattern Names in Host: ");
    // The row is bound even when hidden; resized leaves it out, so it takes no space.
    showPatternNamesInHost.setVisible (showsPatternNamesRow());

    const juce::String curveText ("Global Velocity Curve for Pads: ");
    curveLabel.setText (curveText, juce::dontSendNotification);
    curveLabel.setJustificationType (juce::Justification::topRight);
    addAndMakeVisible (curveLabel);
    curveSlider.setRange (-1.0, 1.0, 0.001);
    curveSlider.getProperties().set ("controlInfoFunc", curveText);
    // A changed value is notified after onValueChange below has been assigned, so the slider's
    // number, snapped to steps of 0.001, is also written to the tree.
    curveSlider.setValue ((double) prefTree.getProperty (StateIds::VelocityCurve, 0.0), juce::sendNotificationAsync);
    curveSlider.onValueChange = [this] { prefTree.setProperty (StateIds::VelocityCurve, curveSlider.getValue(), nullptr); };
    addAndMakeVisible (curveSlider);

    addAndMakeVisible (divider);

    menuButton.onClick = [this] { openMidiCcMapMenu(); };
    addAndMakeVisible (menuButton);
    ccMapLabel.setText ("MIDI CC MAP", juce::dontSendNotification);
    addAndMakeVisible (ccMapLabel);

    ccModeBox.setName ("ccTypeCBox");
    setControlInfo (ccModeBox, "SETUP", "Interpret incoming MIDI CCs as");
    ccModeBox.addItem ("Absolute", 1);
    ccModeBox.addItem ("Relative", 2);
    // CcMode holds the item's index, not its id: 0 is Absolute (id 1), 1 is Relative (id 2).
    ccModeBox.setSelectedItemIndex ((int) ccMap.getProperty (StateIds::CcMode, 0), juce::dontSendNotification);
    ccModeBox.onChange = [this] { ccModeChanged(); };
    addAndMakeVisible (ccModeBox);

    addAndMakeVisible (ccList);

    prefTree.addListener (this);
    // JUCE keeps listeners per ValueTree handle, so the destructor must remove this one from the
    // same ccMap member.
    ccMap.addListener (this);
}

PreferencesMidiTab::~PreferencesMidiTab()
{
    ccMap.removeListener (this);
    prefTree.removeListener (this);
}

bool PreferencesMidiTab::showsPatternNamesRow() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_VST
        || processor.wrapperType == juce::AudioProcessor::wrapperType_VST3;
}

void PreferencesMidiTab::ccModeChanged()
{
    // The index is -1 when nothing is selected; that is not stored.
    const int mode = ccModeBox.getSelectedItemIndex();
    if (mode >= 0)
        ccMap.setProperty (StateIds::CcMode, mode, nullptr);
}

void PreferencesMidiTab::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // == asks whether both handles share one node, so a property of the same name in a child tree
    // is ignored.
    if (tree == prefTree && key == StateIds::VelocityCurve)
        curveSlider.setValue ((double) prefTree.getProperty (StateIds::VelocityCurve, 0.0), juce::dontSendNotification);
    else if (tree == ccMap && key == StateIds::CcMode)
        ccModeBox.setSelectedItemIndex ((int) ccMap.getProperty (StateIds::CcMode, 0), juce::dontSendNotification);
}

void PreferencesMidiTab::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int m = juce::roundToInt ((float) W * 0.01f);
    const int innerW = juce::jmax (0, W - 2 * m);
    const int innerH = juce::jmax (0, H - 2 * m);

    // From the bottom up: the CC block gets 60 percent of the height, then the divider strip, then
    // the rows, each capped by what is left. At 400 by 800, m is 4, ccH 480, rest 312, divH 9 and
    // topH 303.
    const int ccH = juce::jmin (innerH, juce::roundToInt (0.6f * (float) H));
    const int rest = innerH - ccH;
    const int divH = juce::jmin (rest, 9);
    const int topH = rest - divH;

    divider.setBounds (2 * m, m + topH + 4, juce::jmax (0, innerW - 2 * m), juce::jmax (0, divH - 8));

    const int headerH = juce::jmin (ccH, juce::roundToInt ((float) H / 26.0f));
    juce::FlexBox header;
    header.flexDirection = juce::FlexBox::Direction::row;
    // Holds the button's cell during the layout, so that the button can then be set m larger on
    // each side than the cell.
    juce::Component menuArea;
    header.items.add (juce::FlexItem (menuArea).withFlex (0.15f));
    header.items.add (juce::FlexItem (ccMapLabel).withFlex (0.3f));
    header.items.add (juce::FlexItem().withFlex (0.3f));
    header.items.add (juce::FlexItem (ccModeBox).withFlex (0.25f));
    header.performLayout (juce::Rectangle<int> (2 * m, m + rest + m, juce::jmax (0, innerW - 2 * m), juce::jmax (0, headerH - 2 * m)));
    menuButton.setBounds (menuArea.getBounds().expanded (m));

    ccList.setBounds (2 * m, m + rest + m + headerH, juce::jmax (0, innerW - 2 * m), juce::jmax (0, ccH - 2 * m - headerH));

    std::vector<juce::Component*> rows { &outputMidi, &seqDefaultNoteVelocity, &selectPadOnHostPlay };
    if (showsPatternNamesRow())
        rows.push_back (&showPatternNamesInHost);
    const float rowsH = layoutRows ({ m, m, innerW, topH }, rows);

    // The curve follows directly below the rows; its height is limited to topH - L, which keeps it
    // clear of the divider.
    const int L = juce::jmin (topH, juce::roundToInt (rowsH));
    // The same 60 percent as labelShare, so the curve's label lines up with the rows' labels.
    const int labelW = juce::jmin (innerW, juce::roundToInt (0.6f * (float) innerW));
    const int curveH = juce::jmin (topH - L, juce::roundToInt (0.1f * (float) H));
    curveLabel.setBounds (m, m + L, labelW, curveH);
    curveSlider.setBounds (m + labelW, m + L, juce::jmin (innerW - labelW, juce::roundToInt (0.1f * (float) H)), curveH);
}

juce::PopupMenu PreferencesMidiTab::buildMidiCcMapMenu()
{
    // Refilled each time, so files added to or removed from the folder show in the next menu.
    mapFiles.clear();
    const auto folder = processor.midiManager.getCcMapsFolder();
    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.midiCcMap", juce::File::findFiles))
            mapFiles.add (entry.getFile());

    juce::PopupMenu load;
    for (int i = 0; i < mapFiles.size(); ++i)
        load.addItem (firstLoadId + i, mapFiles[i].getFileNameWithoutExtension());

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (mapNameId, ccMap.getProperty (StateIds::MapName).toString());
    menu.addSeparator();
    menu.addItem (setAsDefaultId, "Set as Default");
    menu.addItem (clearMapId, "Clear Map");
    menu.addItem (saveId, "Save");
    menu.addSubMenu ("Load", load, true);
    return menu;
}

void PreferencesMidiTab::handleMidiCcMapChoice (int itemId)
{
    auto& midi = processor.midiManager;
    switch (itemId)
    {
        case setAsDefaultId: midi.setCcMapAsDefault(); return;
        case clearMapId:     midi.clearCcMap(); return;
        case saveId:         midi.saveCcMap (false); return;
        default: break;
    }
    // Id 102 gives file 2; the map name's id 1 gives -99 and so does nothing.
    const int fileIndex = itemId - firstLoadId;
    if (juce::isPositiveAndBelow (fileIndex, mapFiles.size()))
        midi.loadCcMapFile (mapFiles[fileIndex], true);
}

void PreferencesMidiTab::openMidiCcMapMenu()
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&menuButton);
    // With a parent the menu is drawn inside the editor instead of in a desktop window of its own.
    if (auto* editor = processor.getActiveEditor())
        options = options.withParentComponent (editor);
    // The answer comes after this function has returned, perhaps after the tab is deleted, hence
    // the SafePointer; 0 means the menu was dismissed.
    buildMidiCcMapMenu().showMenuAsync (options, [safe = juce::Component::SafePointer<PreferencesMidiTab> (this)] (int chosen)
    {
        if (safe != nullptr && chosen != 0)
            safe->handleMidiCcMapChoice (chosen);
    });
}
