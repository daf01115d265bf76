/*
 * Runs the main window: a header strip with buttons, tempo and volume, two pages that share the
 * area below, and panels and dialogs laid over them. Much of the control goes through the app
 * state: a button writes a property, and valueTreePropertyChanged reacts to it in the same way as
 * when other code writes it. Sizes the editor sets itself are laid out at once, other resizes wait
 * behind an overlay. Dialogs exist just while they are open. Menus and file choosers answer later,
 * so their callbacks first check that the editor still exists.
 */
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/editor/AboutDialogComp.h"
#include "gui/editor/SaveAsDialogComp.h"
#include "gui/editor/LoadKitDialogComp.h"
#include "gui/editor/SettingsComponent.h"
#include "gui/editor/ResizeOverlayComp.h"
#include "gui/editor/ConfirmationBox.h"
#include "gui/editor/WebLinks.h"
#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StandaloneShell.h"
#include "midi/SequencerProcessor.h"

namespace
{
    // One fixed size of the size menu: the id the menu returns, the text it shows and the editor
    // size in pixels.
    struct SizeChoice { int itemId; const char* text; int width, height; };

    // Both the menu and its handler walk this table, so they cannot disagree. The heights are the
    // widths divided by 1.6 and cut to whole pixels: 900 / 1.6 = 562.5 gives 562.
    constexpr SizeChoice sizeChoices[] {
        { RimbaltoAudioProcessorEditor::size50Id,  "50%",  600,  375 },
        { RimbaltoAudioProcessorEditor::size75Id,  "75%",  900,  562 },
        { RimbaltoAudioProcessorEditor::size100Id, "100%", 1200, 750 },
        { RimbaltoAudioProcessorEditor::size150Id, "150%", 1800, 1125 },
        { RimbaltoAudioProcessorEditor::size200Id, "200%", 2400, 1500 },
    };

    const juce::String kitChangedQuestion = "The current drumkit has unsaved changes. Discard them?";

    bool isStandalone()   { return juce::JUCEApplicationBase::isStandaloneApp(); }

    // Keeps widths and heights found by subtraction from going below zero when the editor is very
    // small.
    int nonNegative (int v) { return juce::jmax (0, v); }
}

// The order of the steps matters. The children first take on the stored state, then the listeners
// and attachments join, and the size comes near the end so that the first layout finds the child
// components in place. The pointers taken from the processor are not owned, so the processor must
// outlive the editor.
RimbaltoAudioProcessorEditor::RimbaltoAudioProcessorEditor (RimbaltoAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      settings (&p.settings),
      appState (p.appState),
      prefTree (p.prefTree),
      skins (&p.skinManager),
      pads (&p.padsManager),
      mainParameters (&p.getMainApvts()),
      sequencerParameters (p.midiManager.getSequencer() != nullptr ? &p.midiManager.getSequencer()->getSequencerApvts() : nullptr),
      loadSave (&p.loadSaveManager),
      tooltipBox (this, 1000),
      infoLabel (p, p.appState),
      headerBackground (p),
      productLogoButton (p, &infoLabel, "", ControlType::None),
      makerLogoButton (p, &infoLabel, "", ControlType::None),
      menuButton (p, &infoLabel, "", ControlType::None, BinaryData::MenuIcon_svg, BinaryData::MenuIcon_svgSize),
      padPageButton (p, &infoLabel, "PadPage", ControlType::Special, BinaryData::EditorIcon_svg, BinaryData::EditorIcon_svgSize),
      seqPageButton (p, &infoLabel, "SeqPage", ControlType::Special, BinaryData::SequencerIcon_svg, BinaryData::SequencerIcon_svgSize),
      syncButton (p, &infoLabel, "SeqSync", ControlType::None, BinaryData::SyncIcon_svg, BinaryData::SyncIcon_svgSize),
      playButton (p, &infoLabel, "SeqPlayManual", ControlType::None, BinaryData::PlayIcon_svg, BinaryData::PlayIcon_svgSize),
      browserButton (p, &infoLabel, "", ControlType::None, BinaryData::BrowserIcon_svg, BinaryData::BrowserIcon_svgSize),
      preferencesButton (p, &infoLabel, "", ControlType::None, BinaryData::PreferencesIcon_svg, BinaryData::PreferencesIcon_svgSize),
      saveKitButton (p, &infoLabel, "", ControlType::None, BinaryData::SaveKitIcon_svg, BinaryData::SaveKitIcon_svgSize),
      midiLed (p),
      hostTempoLabel (p.appState),
      alertPopup (p),
      bpmSlider (p, &infoLabel, "SeqBpmManual", ControlType::None, 1.0),
      volumeKnob (p, &infoLabel, "Volume", "GlobalVolume", ControlType::Unique, true),
      editorPage (p, infoLabel),
      sequencerPage (p, infoLabel),
      browser (p, infoLabel),
      preferences (p, infoLabel)
{
    // Hides the editor and its children from accessibility clients.
    setAccessible (false);
    setLookAndFeel (&processor.lookAndFeel);

    addAndMakeVisible (headerBackground);
    addAndMakeVisible (infoLabel);
    addAndMakeVisible (midiLed);

    setControlInfo (volumeKnob, "Rimbalto", "Global Volume");
    addAndMakeVisible (volumeKnob);
    setControlInfo (bpmSlider, {}, "Sequencer BPM");
    addAndMakeVisible (bpmSlider);

    setUpHeaderButton (productLogoButton, {});
    // The condition is read at the time of the click, so a second click on the logo closes the
    // box.
    productLogoButton.onClick = [this] { showAboutDialog (aboutDialog == nullptr); };

    setUpHeaderButton (menuButton, {});
    menuButton.onClick = [this] { menuButtonClicked(); };

    setUpHeaderButton (makerLogoButton, "Resize GUI");
    makerLogoButton.onClick = [this] { tavimoraLogoButtonClicked(); };

    setUpHeaderButton (saveKitButton, "Save drumkit");
    // The starting state; later changes arrive through the stateKitChanged reaction.
    saveKitButton.setEnabled (getBoolProperty (appState, StateIds::stateKitChanged));
    saveKitButton.onClick = [this] { saveKitButtonClicked(); };

    setUpHeaderButton (syncButton, "Sync to Host");
    syncButton.onClick = [this] { syncButtonClicked(); };
    setUpHeaderButton (playButton, "Play");
    setUpHeaderButton (browserButton, "Sample/drumkit Browser");
    browserButton.onClick = [this] { browserButtonClicked(); };
    setUpHeaderButton (preferencesButton, "Preferences");
    preferencesButton.onClick = [this] { preferencesButtonClicked(); };

    setUpHeaderButton (padPageButton, "Pads Page");
    setUpHeaderButton (seqPageButton, "Sequencer Page");
    // The page number travels with the button, so one handler serves both.
    padPageButton.getProperties().set ("pageIndex", 0);
    seqPageButton.getProperties().set ("pageIndex", 1);
    for (auto* pageButton : { &padPageButton, &seqPageButton })
    {
        // The shared group id makes the two buttons exclusive: switching one on switches the other
        // off.
        pageButton->setRadioGroupId (1001);
        pageButton->onClick = [this, pageButton]
        {
            appState.setProperty (StateIds::guiActivePage, (int) pageButton->getProperties()["pageIndex"], nullptr);
        };
    }

    // JUCE flips the toggle before it calls onClick, so the click handlers read the new state from
    // getToggleState().
    for (auto* toggle : { &padPageButton, &seqPageButton, &syncButton, &playButton, &browserButton, &preferencesButton })
        toggle->setClickingTogglesState (true);

    // Both pages are added hidden, and showPage() makes one of them visible.
    addChildComponent (editorPage);
    addChildComponent (sequencerPage);
    showPage();
    addChildComponent (browser);
    const bool browserActive = getBoolProperty (appState, StateIds::guiBrowserActive);
    // Set without notification, because the click handler would close dialogs and write the
    // property again.
    browserButton.setToggleState (browserActive, juce::dontSendNotification);
    browser.setVisible (browserActive);
    preferences.setLookAndFeel (&processor.lookAndFeel);
    addChildComponent (preferences);

    versionLabel.setJustificationType (juce::Justification::bottomRight);
    versionLabel.setText (juce::String ("v") + Settings::installedVersion, juce::dontSendNotification);
    // The label lies over the lower right part of the product logo, so clicks on it must pass
    // through to the logo button.
    versionLabel.setInterceptsMouseClicks (false, false);
    versionLabel.getProperties().set ("fontSizeMod", 0.8);
    addAndMakeVisible (versionLabel);

    alertPopup.setAlwaysOnTop (true);
    addChildComponent (alertPopup);
    addChildComponent (hostTempoLabel);
    hostTempoLabel.setEnabled (false);

    // From here on, state changes call back into the editor. The destructor has to remove the
    // listener through these same members.
    appState.addListener (this);
    prefTree.addListener (this);
    skins->addListener (this);
    attachParameters();
    addAndMakeVisible (headerLine);
    // After the attachments: their first value is not news for the info line.
    volumeKnob.onValueChange = [this] { infoLabel.showInfo (volumeKnob.getControlInfo()); };
    bpmSlider.onValueChange = [this] { infoLabel.showInfo (bpmSlider.getControlInfo()); };

    syncButton.setVisible (! isStandalone());
    // Brings the tempo controls into line with the current parameter value, even when no click has
    // been reported yet.
    syncButtonClicked();

    // The flag and the alert text may have been written before this editor began to listen, so
    // both are checked once by hand.
    showLoadKitDialog (getBoolProperty (appState, StateIds::guiLoadkitDialogToggle));
    if (appState.getProperty (StateIds::guiAlertPopupText).toString().isNotEmpty())
        showAlert();
    tooltipBox.setTipsEnabled (getBoolProperty (prefTree, StateIds::ShowTips));

    lookAndFeelChanged();

    setResizable (true, true);
    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio (aspectRatio);
    // Makes the resized() that setSize() triggers lay out the children directly instead of putting
    // up the overlay. The width is derived from the stored height, so the ratio holds from the
    // start.
    relayoutAtOnce = true;
    const int height = appState.getProperty (StateIds::guiSizeHeight, 0);
    setSize ((int) (height * aspectRatio), height);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
}

RimbaltoAudioProcessorEditor::~RimbaltoAudioProcessorEditor()
{
    // No file dialog may answer into an editor that is gone.
    settings->closeFileChooser();
    // The listeners go before the dialogs and controls, so that no state change calls into a half
    // dismantled editor.
    skins->removeListener (this);
    appState.removeListener (this);
    prefTree.removeListener (this);

    // The dialogs were created with infoLabel, a member of this editor, so they go while it still
    // exists.
    devicesDialog.reset();
    resizeOverlay.reset();
    loadKitDialog.reset();
    saveAsDialog.reset();
    aboutDialog.reset();

    // The attachments are connected to both a control and a parameter and must be released while
    // both are alive.
    bpmAttachment.reset();
    volumeAttachment.reset();
    playAttachment.reset();
    syncAttachment.reset();
    // The look and feel belongs to the processor. The preferences panel was given its own pointer
    // to it in the constructor, so it is cleared separately.
    preferences.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// Adds a header button and makes it visible. An empty text leaves the button's info as it is.
void RimbaltoAudioProcessorEditor::setUpHeaderButton (juce::Button& button, const juce::String& infoFunction)
{
    if (infoFunction.isNotEmpty())
        setControlInfo (button, {}, infoFunction);
    addAndMakeVisible (button);
}

// Connects the controls with their parameters. Creating an attachment also sets its control to the
// parameter's current value, which is why the constructor installs the onValueChange callbacks
// after this call.
void RimbaltoAudioProcessorEditor::attachParameters()
{
    // Null when the MIDI manager has no sequencer; sync, play and tempo then stay unattached.
    if (sequencerParameters != nullptr)
    {
        syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (*sequencerParameters, "SeqSync", syncButton);
        playAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (*sequencerParameters, "SeqPlayManual", playButton);
        bpmAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*sequencerParameters, "SeqBpmManual", bpmSlider);
    }

    volumeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*mainParameters, "GlobalVolume", volumeKnob);

    // A double click, or a single click with Ctrl held, returns the tempo to 120 and the volume to
    // 0.
    bpmSlider.setDoubleClickReturnValue (true, 120.0, juce::ModifierKeys::ctrlModifier);
    volumeKnob.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::ctrlModifier);
}

//==============================================================================
// Painting and layout
void RimbaltoAudioProcessorEditor::paint (juce::Graphics& g)
{
    frameSource.followWindow();
    g.fillAll (skins->getCurrentSkin().mainBackground);
}

void RimbaltoAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
    // The last of every paint of the window (JUCE paints the children in between).
    frameSource.framePainted();
}

// Fetches colours and images from the current skin again. JUCE calls it when the look and feel
// changes, which refreshAfterSkinChange() brings about through sendLookAndFeelChange(), and the
// constructor calls it once directly.
void RimbaltoAudioProcessorEditor::lookAndFeelChanged()
{
    const auto& skin = skins->getCurrentSkin();
    bpmSlider.setFillColour (skin.mainColor);
    versionLabel.setColour (juce::Label::textColourId, skin.mainText.withAlpha (0.3f));
    // A skin without an image of its own for the global volume gets the main knob image.
    volumeKnob.setSkinImages (skin.knobGlobalVolImage.isValid() ? skin.knobGlobalVolImage : skin.knobMainImage);
    volumeKnob.repaint();
}

void RimbaltoAudioProcessorEditor::resized()
{
    // Done on both routes and before any layout, so the settings hear of each new size, including
    // the steps of a drag.
    settings->setGuiSize (getWidth(), getHeight());

    if (relayoutAtOnce)
    {
        // The flag holds for one resize; the next one takes the overlay route unless it is set
        // again.
        relayoutAtOnce = false;
        layoutChildren();
        return;
    }

    // A drag of the corner or a host resize: only the overlay follows each step; the pages are
    // laid out once, when the size has stood still for the settings' 250 ms.
    if (resizeOverlay == nullptr)
    {
        // Created on the first step of a drag and kept for the following ones until
        // layoutChildren() deletes it.
        resizeOverlay = std::make_unique<ResizeOverlayComp> (appState);
        addAndMakeVisible (*resizeOverlay);
    }

    resizeOverlay->setBounds (getLocalBounds());
    resizeOverlay->repaint();
    // Asked again on each step. The layout then comes through the guiResizeEditorChildren
    // reaction, the one other place in this class that calls layoutChildren().
    settings->requestEditorResize();
}

// Places the children from the current size: the header strip, the area below it, then what is
// laid over that area. It also removes the resize overlay, so a delayed resize is not finished
// until this has run. The worked numbers below are for an editor of 1200 by 750.
void RimbaltoAudioProcessorEditor::layoutChildren()
{
    const auto B = getLocalBounds();
    const int W = getWidth(), H = getHeight();
    const auto r = [] (double x) { return juce::roundToInt (x); };

    // 750 * 0.057 = 42.75 gives a header of 43 pixels; the minimum keeps it inside a very low
    // editor.
    const int headerH = juce::jmin (B.getHeight() - 2, juce::roundToInt ((float) H * 0.057f));
    headerBackground.setBounds (B.getX() + 1, B.getY() + 1, nonNegative (B.getWidth() - 2), nonNegative (headerH));
    // The line begins right under the header and covers the top of the page area: 43 * 0.09 = 3.87
    // gives 4 pixels from y = 44.
    headerLine.setBounds (0, B.getY() + 1 + headerH, W, nonNegative (r (headerH * 0.09)));

    // What the header leaves inside a border of one pixel: x 1, y 44, 1198 wide and 705 high. Kept
    // in a member because dialogs opened later take their bounds from it.
    dialogArea = { B.getX() + 1, B.getY() + 1 + headerH, nonNegative (B.getWidth() - 2), nonNegative (B.getHeight() - 2 - headerH) };
    const auto C = dialogArea;

    // The basic margin of the header, a tenth of its height: 4 pixels for 43.
    const int m = r (headerH * 0.1);
    juce::FlexBox header;
    header.flexDirection = juce::FlexBox::Direction::row;
    // These are indexes into the items below, and the jumps to 3, 6, 11 and 16 skip the spacers.
    // Adding or moving an item means renumbering here.
    enum Areas { makerArea, productArea, padPageArea = 3, seqPageArea, saveArea = 6, infoArea, menuArea, ledArea,
                 syncArea = 11, tempoArea, playArea, volumeArea, browserArea = 16, preferencesArea };
    // A null entry is either a spacer or a slot whose control is placed by hand further down with
    // its own margins. The weights add up to 10, so at a width of 1198 a weight of 0.4 gives about
    // 48 pixels and the info line's 4.0 about 479.
    const std::pair<juce::Component*, float> items[] {
        { &makerLogoButton, 0.4f }, { nullptr, 1.2f }, { nullptr, 0.1f }, { &padPageButton, 0.4f },
        { &seqPageButton, 0.4f }, { nullptr, 0.1f }, { &saveKitButton, 0.4f }, { nullptr, 4.0f },
        { &menuButton, 0.4f }, { &midiLed, 0.35f }, { nullptr, 0.05f }, { nullptr, 0.15f },
        { nullptr, 0.45f }, { nullptr, 0.35f }, { nullptr, 0.4f }, { nullptr, 0.05f },
        { &browserButton, 0.4f }, { &preferencesButton, 0.4f }
    };
    for (auto& [component, weight] : items)
        header.items.add (component != nullptr ? juce::FlexItem (*component).withFlex (weight) : juce::FlexItem().withFlex (weight));

    // Gives the items that have a component their bounds right away; the strip is 43 - 2 * 4 = 35
    // pixels high.
    header.performLayout (juce::Rectangle<int> (B.getX() + 1, B.getY() + 1 + m, nonNegative (B.getWidth() - 2), nonNegative (headerH - 2 * m)));
    // The bounds are valid only after performLayout, so this must not be used earlier.
    const auto area = [&header] (int index) { return header.items[index].currentBounds.toNearestInt(); };

    // The larger margin above and below the tempo controls: 4 * 1.5 = 6 pixels.
    const int p = r (m * 1.5);
    // Takes margins off a slot without letting it turn negative: 35 pixels less 6 at the top and 6
    // at the bottom leave 23.
    const auto trimSides = [] (juce::Rectangle<int> a, int left, int right, int top, int bottom)
    {
        return juce::Rectangle<int> (a.getX() + left, a.getY() + top, nonNegative (a.getWidth() - left - right),
                                     nonNegative (a.getHeight() - top - bottom));
    };

    const auto product = area (productArea);
    productLogoButton.setBounds (trimSides (product, m, m, 0, 0));
    {
        // The version text takes the right half of the product slot and starts a quarter of its
        // height above its lower edge. With a slot from y 5 to 40 that is y = 31, and the height
        // of 13 reaches down to the page area at 44.
        const int half = juce::jmin (product.getWidth(), r (product.getWidth() * 0.5));
        const int q = juce::jmin (product.getHeight(), r (product.getHeight() * 0.25));
        const int top = product.getBottom() - q;
        versionLabel.setBounds (product.getRight() - half, top, half, nonNegative (C.getY() - top));
    }
    infoLabel.setBounds (trimSides (area (infoArea), 2 * m, 2 * m, 0, 0));
    syncButton.setBounds (trimSides (area (syncArea), 0, 0, p, p));
    bpmSlider.setBounds (trimSides (area (tempoArea), 0, 0, p, p));
    playButton.setBounds (trimSides (area (playArea), m, m, p, p));
    {
        // The host tempo covers the tempo and play controls, which are disabled while it is shown.
        // Taking the smaller and the larger edge keeps the width from turning negative.
        const int left = juce::jmin (bpmSlider.getX(), playButton.getRight());
        const int right = juce::jmax (bpmSlider.getX(), playButton.getRight());
        hostTempoLabel.setBounds (left, bpmSlider.getY(), nonNegative (right - left), bpmSlider.getHeight());
    }
    volumeKnob.setBounds (trimSides (area (volumeArea), m, m, 0, 0));

    // Both pages get the same bounds, the hidden one too, so switching pages needs no new layout.
    editorPage.setBounds (C);
    sequencerPage.setBounds (C);

    // Centred at the top of the page area: 0.23 * 1200 = 276 wide, so x = 1 + (1198 - 276) / 2 =
    // 462.
    const int alertWidth = r (0.23 * W);
    alertPopup.setBounds (C.getX() + (C.getWidth() - alertWidth) / 2, C.getY(), alertWidth,
                          juce::jmin (C.getHeight(), r (C.getHeight() * 0.1)));

    // A dialog that is open during a resize has to follow the new area.
    updateDialogBounds();

    // Preferences and browser share one panel at the right edge, a quarter of the editor wide: 300
    // pixels from x = 899. The click handlers of their buttons hide the one when the other opens.
    const int panelWidth = juce::jmin (C.getWidth(), r (0.25 * W));
    const juce::Rectangle<int> panel (C.getRight() - panelWidth, C.getY() + 1, panelWidth, nonNegative (C.getHeight() - 1));
    preferences.setBounds (panel);
    browser.setBounds (panel);

    // Removed last, so the children are uncovered only once they have their new bounds.
    resizeOverlay.reset();
    repaint();
}

// Dialogs that are not open are null and are skipped.
void RimbaltoAudioProcessorEditor::updateDialogBounds()
{
    for (auto* dialog : std::initializer_list<juce::Component*> { aboutDialog.get(), loadKitDialog.get(), saveAsDialog.get(), devicesDialog.get() })
        if (dialog != nullptr)
            dialog->setBounds (dialogArea);
}

// Gives the editor a size chosen from the menu, without the overlay and the wait.
void RimbaltoAudioProcessorEditor::setEditorSize (int width, int height)
{
    // Must be set before setSize(), which calls resized() before it returns.
    relayoutAtOnce = true;
    setSize (width, height);
    // A size equal to the current one sends no resized(): nothing is left waiting for it.
    relayoutAtOnce = false;
}

//==============================================================================
// State reactions
void RimbaltoAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    using namespace StateIds;

    // Preferences and app state report to this same callback, so the tree is checked before the
    // key.
    if (tree == prefTree)
    {
        if (key == ShowTips)
            tooltipBox.setTipsEnabled (getBoolProperty (prefTree, ShowTips));
        return;
    }

    // A change in a child of the app state is reported here as well; just the properties of the
    // tree itself count.
    if (tree != appState)
        return;

    // One branch runs for each change. A change of PadPage or SeqPage, whatever its value, writes
    // guiActivePage, and that write comes back here and ends in showPage().
    if (key == stateKitChanged)
        saveKitButton.setEnabled (getBoolProperty (appState, stateKitChanged));
    else if (key == guiActivePad)
    {
        // Closes the open popup menus of the whole application, not just those of this editor.
        juce::PopupMenu::dismissAllActiveMenus();
        activePadChanged();
    }
    else if (key == guiActivePage)
        showPage();
    else if (key == PadPage)
        appState.setProperty (guiActivePage, 0, nullptr);
    else if (key == SeqPage)
        appState.setProperty (guiActivePage, 1, nullptr);
    else if (key == guiBrowserActive)
        setBrowserVisible (getBoolProperty (appState, guiBrowserActive));
    else if (key == guiLoadkitDialogToggle)
        showLoadKitDialog (getBoolProperty (appState, guiLoadkitDialogToggle));
    else if (key == guiSaveAsDialogToggle)
    {
        // The flag is a signal, not a state: a change closes the dialog. Setting it back to false
        // without telling this editor avoids a second call and lets the next true count as a
        // change. The devices and about flags work the same way.
        appState.setPropertyExcludingListener (this, guiSaveAsDialogToggle, false, nullptr);
        saveAsDialog.reset();
    }
    else if (key == guiDevicesDialogToggle)
    {
        appState.setPropertyExcludingListener (this, guiDevicesDialogToggle, false, nullptr);
        devicesDialog.reset();
    }
    else if (key == guiResizeEditorChildren)
        layoutChildren();
    else if (key == guiAlertPopupText)
        showAlert();
    else if (key == guiAboutPageToggle)
    {
        appState.setPropertyExcludingListener (this, guiAboutPageToggle, false, nullptr);
        aboutDialog.reset();
    }
}

// Shows the page named by the app state. Values other than 1, a missing one included, give the
// pads page. Open dialogs are closed first, apart from the load dialog, which closeDialogs()
// leaves alone.
void RimbaltoAudioProcessorEditor::showPage()
{
    closeDialogs();
    const int page = appState.getProperty (StateIds::guiActivePage, 0);
    editorPage.setVisible (page != 1);
    sequencerPage.setVisible (page == 1);
    // The buttons follow silently; a notification would run their click handlers and write the
    // page again.
    padPageButton.setToggleState (page != 1, juce::dontSendNotification);
    seqPageButton.setToggleState (page == 1, juce::dontSendNotification);
}

// Moves the pad layout along so that the active pad is on it.
void RimbaltoAudioProcessorEditor::activePadChanged()
{
    const int pad = appState.getProperty (StateIds::guiActivePad, 0);
    const int layout = appState.getProperty (StateIds::guiActivePadsLayout, 0);
    // Layouts 0 to 3 hold 16 pads each, and 4 and 5 hold the pads below 32 and those from 32 up.
    // Pad 37 gives 37 / 16 = 2 in the small layouts and 5 in the large ones, so the kind of layout
    // stays the same.
    const int newLayout = layout > 3 ? (pad < 32 ? 4 : 5) : juce::jlimit (0, 3, pad / 16);
    appState.setProperty (StateIds::guiActivePadsLayout, newLayout, nullptr);
}

// The reaction to guiBrowserActive. The button is set without notification, so this does not lead
// back into its click handler.
void RimbaltoAudioProcessorEditor::setBrowserVisible (bool shouldBeVisible)
{
    browser.setVisible (shouldBeVisible);
    browserButton.setToggleState (shouldBeVisible, juce::dontSendNotification);
}

void RimbaltoAudioProcessorEditor::browserButtonClicked()
{
    closeDialogs();
    // Preferences and browser lie in the same place, so the panel is hidden and its button
    // released before the browser is switched.
    preferences.setVisible (false);
    preferencesButton.setToggleState (false, juce::dontSendNotification);
    // Only the property is written here; its reaction shows or hides the browser.
    appState.setProperty (StateIds::guiBrowserActive, browserButton.getToggleState(), nullptr);
}

void RimbaltoAudioProcessorEditor::preferencesButtonClicked()
{
    closeDialogs();
    // Closes the browser through its reaction before the preferences take its place.
    appState.setProperty (StateIds::guiBrowserActive, false, nullptr);
    const bool on = preferencesButton.getToggleState();
    // Unlike the browser, this panel has no property in the app state here, so it is shown and
    // hidden directly.
    preferences.setVisible (on);
    if (! on)
        preferencesButton.setToggleState (false, juce::dontSendNotification);
}

// Enables the manual tempo and play controls or replaces them by the host tempo. It reads the
// parameter instead of the button. That works from a click because JUCE tells the button's
// listeners, the attachment among them, before it calls onClick.
void RimbaltoAudioProcessorEditor::syncButtonClicked()
{
    bool sync = false;
    // The standalone has no host to follow, so sync counts as off there, as it does without a
    // sequencer.
    if (! isStandalone() && sequencerParameters != nullptr)
        if (auto* value = sequencerParameters->getRawParameterValue ("SeqSync"))
            sync = value->load() >= 0.5f;

    bpmSlider.setEnabled (! sync);
    playButton.setEnabled (! sync);
    hostTempoLabel.setVisible (sync);
}

// Leaves the load dialog open on purpose of its own flag: guiLoadkitDialogToggle decides when that
// one goes.
void RimbaltoAudioProcessorEditor::closeDialogs()
{
    aboutDialog.reset();
    saveAsDialog.reset();
    devicesDialog.reset();
}

void RimbaltoAudioProcessorEditor::showAboutDialog (bool show)
{
    // Deleting first serves both cases: hiding is then complete, and showing starts with a new
    // box.
    aboutDialog.reset();

    if (! show)
        return;

    closeDialogs();
    // The side panels are closed too, so the box does not share the area with them.
    preferences.setVisible (false);
    preferencesButton.setToggleState (false, juce::dontSendNotification);
    appState.setProperty (StateIds::guiBrowserActive, false, nullptr);
    aboutDialog = std::make_unique<AboutDialogComp> (processor, infoLabel, 0.6, 0.8, "ABOUT");
    addAndMakeVisible (*aboutDialog);
    aboutDialog->setBounds (dialogArea);
}

void RimbaltoAudioProcessorEditor::showSaveAsDialog (bool show)
{
    if (! show)
    {
        saveAsDialog.reset();
        return;
    }

    // Also deletes a save dialog that is already open, so the new one starts afresh.
    closeDialogs();
    saveAsDialog = std::make_unique<SaveAsDialogComp> (processor, infoLabel, 0.5, 0.5, "SAVE DRUMKIT AS");
    addAndMakeVisible (*saveAsDialog);
    saveAsDialog->setBounds (dialogArea);

    // Fills the new dialog with the data of the loaded kit. Without a kit file on disk, hasFile
    // tells it that there is nothing to show.
    auto& kitInfo = saveAsDialog->getKitInfo();
    const auto kitFile = settings->getLoadedKitFile();
    if (kitFile.existsAsFile())
    {
        kitInfo.hasFile = true;
        kitInfo.showFileInfo (kitFile);
        kitInfo.setFile (kitFile, true);
    }
    else
    {
        kitInfo.hasFile = false;
    }
    kitInfo.repaint();
}

void RimbaltoAudioProcessorEditor::showDevicesDialog (bool show)
{
    // Asking for the dialog while it is open closes it.
    if (devicesDialog != nullptr || ! show)
    {
        devicesDialog.reset();
        return;
    }

    // Without a standalone shell there is no device manager to edit, so nothing opens in a
    // plug-in.
    auto* shell = StandaloneShell::get();
    if (! isStandalone() || shell == nullptr)
        return;

    devicesDialog = std::make_unique<SettingsComponent> (processor, infoLabel, 0.4, 0.9, "AUDIO/MIDI DEVICES", *shell,
                                                         shell->getDeviceManager(), nonNegative (shell->getMaxInputChannels()),
                                                         nonNegative (shell->getMaxOutputChannels()));
    addAndMakeVisible (*devicesDialog);
    devicesDialog->setLookAndFeel (&processor.lookAndFeel);
    devicesDialog->setBounds (dialogArea);
}

void RimbaltoAudioProcessorEditor::showLoadKitDialog (bool show)
{
    // Deleted in both cases, so a repeated request builds a new dialog instead of a second one.
    loadKitDialog.reset();

    if (! show)
        return;

    loadKitDialog = std::make_unique<LoadKitDialogComp> (processor, infoLabel);
    addAndMakeVisible (*loadKitDialog);
    loadKitDialog->setBounds (dialogArea);
}

void RimbaltoAudioProcessorEditor::showAlert()
{
    // Text, kind and hiding come from the settings; the property in the app state is just the
    // signal. Code that raises an alert must therefore fill the settings before it writes the
    // property.
    alertPopup.showAlert (settings->alertText, settings->alertKind, settings->alertAutoHide);
    // Brought to the front without taking the keyboard focus.
    alertPopup.toFront (false);

    // Cleared without telling this editor, so the same text written again shows again.
    appState.setPropertyExcludingListener (this, StateIds::guiAlertPopupText, juce::String(), nullptr);
}

void RimbaltoAudioProcessorEditor::refreshAfterSkinChange()
{
    // Open dialogs are closed rather than recoloured.
    closeDialogs();
    sendLookAndFeelChange();

    // In the standalone the window around the editor is not one of its children, so repaint()
    // below does not reach it.
    if (isStandalone())
        if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
            window->repaint();

    // Repeats the change message although the value is the same, so that listeners of this
    // preference apply it again with the new skin.
    prefTree.sendPropertyChangeMessage (StateIds::ApplyPadColorToControls);
    repaint();
}

//==============================================================================
// Keys and drags
bool RimbaltoAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Keys that arrive during the lock are swallowed: true tells JUCE that they have been handled,
    // so a held key acts at most once per keyLockMs.
    if (keyLock)
        return true;

    keyLock = true;
    // The delayed call may come after the editor has been deleted; the safe pointer is null then.
    juce::Component::SafePointer<RimbaltoAudioProcessorEditor> safeThis (this);
    juce::Timer::callAfterDelay (keyLockMs, [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->keyLock = false;
    });

    const auto mods = key.getModifiers();
    const bool noModifiers = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());

    if (isStandalone() && key.getKeyCode() == juce::KeyPress::spaceKey && noModifiers)
    {
        // With notification, so the attachment passes the new state on to the parameter as it does
        // for a click.
        playButton.setToggleState (! playButton.getToggleState(), juce::sendNotification);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::deleteKey && noModifiers)
    {
        // An empty selection means the active pad alone; otherwise the selected pads are reset.
        if (pads->PadSelection.isZero())
            pads->resetPad (appState.getProperty (StateIds::guiActivePad, 0));
        else
            pads->resetSelectedPads();
        return true;
    }

    if (mods.isCtrlDown())
    {
        // The key code is compared without regard to case, and the keys held down at the moment
        // are checked too, so a letter counts even when the code is not the letter itself. The
        // first match in the order x, c, v wins.
        const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
        const auto isLetter = [&] (char c)
        {
            return letter == (juce::juce_wchar) c || juce::KeyPress::isKeyCurrentlyDown (c)
                || juce::KeyPress::isKeyCurrentlyDown (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c));
        };

        if (isLetter ('x'))      { pads->copyPads (true); return true; }
        if (isLetter ('c'))      { pads->copyPads (false); return true; }
        if (isLetter ('v'))      { pads->pastePads (appState.getProperty (StateIds::guiActivePad, 0)); return true; }
        // Other Ctrl combinations are reported as unused, so JUCE can offer them to another
        // component.
        return false;
    }

    const int code = key.getKeyCode();
    const bool isArrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
                      || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;

    // Arrow keys are taken only when the preference is on and no modifier is held; other keys
    // remain unused.
    if (! (getBoolProperty (prefTree, StateIds::SelectPadWithArrowKeys) && noModifiers && isArrow))
        return false;

    // The visible page decides what an arrow moves.
    if ((int) appState.getProperty (StateIds::guiActivePage, 0) == 1)
        sequencerPage.handleArrowKey (key);
    else
        editorPage.selectNeighbourPad (key);

    return true;
}

void RimbaltoAudioProcessorEditor::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    // Sends the change message without changing a value, as a request to repaint after a drag with
    // this description.
    if (details.description.toString() == "Sli")
        appState.sendPropertyChangeMessage (StateIds::guiRepaintSlicerWaveform);
}

//==============================================================================
// Menus
bool RimbaltoAudioProcessorEditor::isKitChanged() const
{
    return getBoolProperty (appState, StateIds::stateKitChanged);
}

// Runs the action at once when nothing would be lost, otherwise hands it to the confirmation box.
// Callers must not rely on it having run when this returns.
void RimbaltoAudioProcessorEditor::confirmIfKitChanged (const juce::String& question, std::function<void()> action)
{
    if (! isKitChanged())
    {
        action();
        return;
    }

    ConfirmationBox::ask (*this, "Rimbalto2", question, "Discard", std::move (action));
}

void RimbaltoAudioProcessorEditor::confirmDiscardingKitChanges (std::function<void()> action)
{
    confirmIfKitChanged (kitChangedQuestion, std::move (action));
}

// Builds the drumkit menu, with the state items added in the standalone. While busy the items stay
// visible but are disabled.
juce::PopupMenu RimbaltoAudioProcessorEditor::buildMainMenu (bool busy) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&processor.lookAndFeel);
    menu.addSectionHeader ("DrumKit");
    menu.addItem (newKitId, "New DrumKit", ! busy);
    menu.addItem (loadKitId, "Load/Import DrumKit...", ! busy);
    menu.addItem (saveKitAsId, "Save DrumKit As...", ! busy);

    if (isStandalone())
    {
        menu.addSeparator();
        menu.addSectionHeader ("App");
        menu.addItem (saveStateId, "Save current State...", ! busy);
        menu.addItem (loadStateId, "Load a saved State...", ! busy);
        menu.addItem (resetStateId, "Reset to Default State", ! busy);
    }

    return menu;
}

void RimbaltoAudioProcessorEditor::handleMainMenuChoice (int itemId)
{
    // A menu closed without a choice returns 0, which ends in the default branch. The choices that
    // replace the current kit ask first when it has unsaved changes; the two that save go ahead
    // directly.
    switch (itemId)
    {
        case newKitId:
            confirmIfKitChanged (kitChangedQuestion, [this] { loadSave->newKit(); });
            break;
        case loadKitId:
            confirmIfKitChanged (kitChangedQuestion, [this] { loadOrImportDrumKit(); });
            break;
        case saveKitAsId:
            showSaveAsDialog (true);
            break;
        case saveStateId:
            standaloneSaveState();
            break;
        case loadStateId:
            confirmIfKitChanged (kitChangedQuestion, [this] { standaloneLoadState(); });
            break;
        case resetStateId:
            // Captures nothing of the editor and looks the shell up when it runs, since the reset
            // replaces this editor.
            confirmIfKitChanged (kitChangedQuestion, []
            {
                // The shell replaces this editor after the call has returned.
                if (auto* shell = StandaloneShell::get())
                    shell->resetToDefaultState();
            });
            break;
        default:
            break;
    }
}

void RimbaltoAudioProcessorEditor::menuButtonClicked()
{
    closeDialogs();
    showMenu (buildMainMenu (loadSave->isActionInProgress (true)), menuButton, &RimbaltoAudioProcessorEditor::handleMainMenuChoice);
}

// Opens a menu at a button and passes the choice to a member function. The call returns at once
// and the handler runs later, also with 0 when the menu is dismissed.
void RimbaltoAudioProcessorEditor::showMenu (juce::PopupMenu menu, juce::Component& button,
                                             void (RimbaltoAudioProcessorEditor::*handler) (int))
{
    // The editor can be deleted while the menu is open, so the callback holds a safe pointer
    // instead of this.
    juce::Component::SafePointer<RimbaltoAudioProcessorEditor> safeThis (this);
    // With the editor as parent, the menu is drawn inside it and not in a desktop window of its
    // own.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button).withParentComponent (this),
                        [safeThis, handler] (int result)
                        {
                            if (safeThis != nullptr)
                                (safeThis.getComponent()->*handler) (result);
                        });
}

juce::PopupMenu RimbaltoAudioProcessorEditor::buildMakerLogoMenu()
{
    // Every item is enabled, busy or not: sizes, skins, devices and the about box never touch a
    // running load, save or render; an action that would is refused when it is chosen.
    juce::PopupMenu sizeMenu;
    sizeMenu.addItem (sizeDefaultId, "Set as Default");
    sizeMenu.addSeparator();
    for (auto& choice : sizeChoices)
        sizeMenu.addItem (choice.itemId, choice.text);

    juce::PopupMenu skinMenu;
    const auto activeSkin = skins->getActiveSkinName();
    skinMenu.addItem (skinDefaultId, "Set as Default");
    skinMenu.addItem (showSkinsFolderId, "Show Skins Folder");
    skinMenu.addSeparator();
    skinMenu.addItem (darkSkinId, "Dark", true, activeSkin == "Dark");
    skinMenu.addItem (lightSkinId, "Light", true, activeSkin == "Light");
    skinMenu.addSeparator();

    // Kept in a member because the chosen id is an index into this list: the third file has the id
    // firstSkinFileId + 2. The list must stay as it is until the handler has run.
    skinMenuFiles = skins->findUserSkinFiles();
    // An active skin that resolves to no file leaves the user skins without a tick.
    const auto activeFile = skins->resolveSkinName (activeSkin);
    for (int i = 0; i < skinMenuFiles.size(); ++i)
        skinMenu.addItem (firstSkinFileId + i, skinMenuFiles[i].getFileNameWithoutExtension(), true,
                          activeFile != juce::File() && skinMenuFiles[i] == activeFile);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&processor.lookAndFeel);
    menu.addSectionHeader ("GUI");
    menu.addSubMenu ("Size: " + appState.getProperty (StateIds::guiSizePercent, 0).toString() + "%", sizeMenu);
    menu.addSubMenu ("Skin", skinMenu);

    if (isStandalone())
    {
        menu.addSeparator();
        menu.addSectionHeader ("App");
        menu.addItem (devicesId, "Audio/MIDI Devices");
    }

    menu.addSeparator();
    menu.addSectionHeader ("Misc");
    menu.addItem (resetSettingsId, "Reset All Settings");
    // A web item without an address is shown disabled.
    menu.addItem (userGuideId, "User Guide (web)", WebLinks::getUrl (WebLinks::userGuide).isNotEmpty());
    menu.addItem (contentId, "Content (web)", WebLinks::getUrl (WebLinks::content).isNotEmpty());
    menu.addItem (checkUpdatesId, "Check for Updates", Settings::isUpdateCheckAvailable());
    menu.addItem (aboutId, "About");
    return menu;
}

void RimbaltoAudioProcessorEditor::handleMakerLogoMenuChoice (int itemId)
{
    // Sizes are looked up before the other ids, so a new row in the table needs no case in the
    // switch below.
    for (auto& choice : sizeChoices)
        if (choice.itemId == itemId)
        {
            setEditorSize (choice.width, choice.height);
            return;
        }

    // Ids from firstSkinFileId up are open ended, one for each file found, so the fixed ids of the
    // switch must lie below it.
    if (itemId >= firstSkinFileId)
    {
        // Checks the index before the list is read; an id past its end does nothing.
        if (juce::isPositiveAndBelow (itemId - firstSkinFileId, skinMenuFiles.size()))
            skins->setSkin (skins->getSkinNameFor (skinMenuFiles[itemId - firstSkinFileId]));
        return;
    }

    switch (itemId)
    {
        case sizeDefaultId:     settings->storeHeightAsDefault(); break;
        case skinDefaultId:     skins->setActiveSkinAsDefault(); break;
        case showSkinsFolderId:
        {
            skins->showSkinsFolder();
            break;
        }
        case darkSkinId:        skins->setBuiltInSkin (false); break;
        case lightSkinId:       skins->setBuiltInSkin (true); break;
        case devicesId:         showDevicesDialog (true); break;
        case resetSettingsId:
            // The preferences a running load or save reads (folders, sample options) must not
            // change under it: refused with the alert while busy, and checked again once confirmed.
            if (loadSave->isActionInProgress (true))
                break;
            ConfirmationBox::ask (*this, "Rimbalto2", "Reset all settings to their defaults?", "Reset", [this]
            {
                if (! loadSave->isActionInProgress (true))
                    settings->resetAllSettings();
            });
            break;
        case userGuideId:       WebLinks::open (WebLinks::userGuide); break;
        case contentId:         WebLinks::open (WebLinks::content); break;
        case checkUpdatesId:    settings->checkForUpdates (false); break;
        case aboutId:           showAboutDialog (aboutDialog == nullptr); break;
        default:                break;
    }
}

void RimbaltoAudioProcessorEditor::tavimoraLogoButtonClicked()
{
    // An open dialog is closed before the menu appears, even if nothing is chosen afterwards.
    closeDialogs();
    showMenu (buildMakerLogoMenu(), makerLogoButton,
              &RimbaltoAudioProcessorEditor::handleMakerLogoMenuChoice);
}

void RimbaltoAudioProcessorEditor::saveKitButtonClicked()
{
    const auto kitFile = settings->getLoadedKitFile();
    const int action = prefTree.getProperty (StateIds::SaveKitButtonAction, 0);

    // Saves directly only over an existing file that has the kit extension. A kit without a file,
    // or one loaded from another format, goes to the dialog so the user can name it.
    if (action == 0 && kitFile.existsAsFile() && kitFile.getFileExtension() == StateIds::kitFileExt)
        loadSave->saveKit (kitFile, false, nullptr);
    else
        showSaveAsDialog (true);
}

// Opens a file dialog through the settings and passes the first chosen file to a member function.
// It returns before the user has answered.
void RimbaltoAudioProcessorEditor::askForFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                               int chooserFlags, void (RimbaltoAudioProcessorEditor::*onChosen) (const juce::File&))
{
    Settings::FileChooserRequest request;
    request.title = title;
    request.initialFileOrDirectory = start;
    request.filePatterns = patterns;
    request.flags = chooserFlags;

    juce::Component::SafePointer<RimbaltoAudioProcessorEditor> safeThis (this);
    settings->launchFileChooser (request, [safeThis, onChosen] (const juce::Array<juce::File>& chosen)
    {
        // A cancelled dialog gives an empty list, and then nothing is called.
        if (safeThis != nullptr && ! chosen.isEmpty())
            (safeThis.getComponent()->*onChosen) (chosen.getFirst());
    });
}

void RimbaltoAudioProcessorEditor::loadOrImportDrumKit()
{
    askForFile ("Load/Import DrumKit", settings->getLastUsedDirectory (false), StateIds::kitImportFileFilter,
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                &RimbaltoAudioProcessorEditor::kitFileChosenForLoad);
}

void RimbaltoAudioProcessorEditor::kitFileChosenForLoad (const juce::File& file)
{
    if (file == juce::File())
        return;

    // The folder is stored before loading starts, so the next load dialog opens there whatever
    // comes of this one.
    settings->setLastUsedDirectory (file.getParentDirectory(), false);
    loadSave->loadDrumKit (file);
    // Shown after the load has been requested, so this text is the last one written to the info
    // line here.
    busyInfo.function = "Loading/Importing DrumKit...";
    infoLabel.showInfo (busyInfo);
}

void RimbaltoAudioProcessorEditor::standaloneSaveState()   { askForStateFile (true); }
void RimbaltoAudioProcessorEditor::standaloneLoadState()   { askForStateFile (false); }

// Opens the file dialog for saving or loading a state. Without a standalone shell it does nothing.
void RimbaltoAudioProcessorEditor::askForStateFile (bool forSave)
{
    auto* shell = StandaloneShell::get();
    if (shell == nullptr)
        return;

    using Browser = juce::FileBrowserComponent;
    // Starts at the last state file. Saving asks before it overwrites a file, and loading has
    // nothing to overwrite.
    askForFile (forSave ? "Save current state" : "Load a saved state", shell->getLastFile(), "*" + StateIds::stateFileExt,
                forSave ? Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting
                        : Browser::openMode | Browser::canSelectFiles,
                forSave ? &RimbaltoAudioProcessorEditor::stateFileChosenForSave
                        : &RimbaltoAudioProcessorEditor::stateFileChosenForLoad);
}

// askForFile() takes a member function with the file as its one argument, so the direction is
// fixed by these two small forwarders.
void RimbaltoAudioProcessorEditor::stateFileChosenForSave (const juce::File& file)   { stateFileChosen (file, true); }
void RimbaltoAudioProcessorEditor::stateFileChosenForLoad (const juce::File& file)   { stateFileChosen (file, false); }

void RimbaltoAudioProcessorEditor::stateFileChosen (const juce::File& file, bool forSave)
{
    if (file == juce::File())
        return;

    // The state file the standalone opens its next dialog on.
    if (auto* shell = StandaloneShell::get())
        shell->setLastFile (file);

    // Loading has already been confirmed in handleMainMenuChoice(), so no question is asked here.
    if (forSave)
        loadSave->saveStateFile (file);
    else
        loadSave->loadStateFile (file);
}
