/*
 * Shows the view that matches the load-save manager's loading phase and passes the user's choices
 * back to it. The buttons call the manager, mostly without touching the view; the timer later
 * notices the new phase and switches to the missing list, the search or the loading view. The
 * constructor attaches to the manager last, once the controls and timer are ready, and the
 * destructor detaches first. The folder chooser answers asynchronously, through a weak reference.
 */
#include "gui/editor/LoadKitDialogComp.h"
#include "core/RimbaltoAudioProcessor.h"

LoadKitDialogComp::LoadKitDialogComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : settings (&p.settings), skins (&p.skinManager), loadSave (&p.loadSaveManager),
      searchButton (p, &info, "Search in folder..."), ignoreButton (p, &info, "Ignore missing"), cancelButton (p, &info, "Cancel")
{
    setLookAndFeel (&p.lookAndFeel);

    titleLabel.setText ("DRUMKIT LOADING", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    for (auto* label : { &titleLabel, &statusLabel })
    {
        label->getProperties().set ("fontSizeMod", 1.2);
        addAndMakeVisible (*label);
    }

    // The list returns at once instead of at the next tick; the spinner and this button are hidden
    // by the phase 2 case of timerCallback.
    cancelButton.onClick = [this]
    {
        loadSave->cancelSearch();
        showMissingFiles (true);
    };
    // addChildComponent leaves a control hidden until a phase asks for it, so only the title and
    // an empty status are visible at first.
    addChildComponent (cancelButton);

    busyIndicator.setPercentageDisplay (false);
    addChildComponent (busyIndicator);

    searchButton.onClick = [this] { searchButtonClicked(); };
    ignoreButton.onClick = [this] { loadSave->startLoadingAudio(); };
    addChildComponent (searchButton);
    addChildComponent (ignoreButton);

    missingList.setMultiLine (true, false);
    missingList.setReadOnly (true);
    addChildComponent (missingList);

    lookAndFeelChanged();
    startTimer (pollIntervalMs);

    // While this is open a host-state restore with missing samples waits for the user's answer.
    loadSave->setMissingSamplesDialogAttached (true);
}

LoadKitDialogComp::~LoadKitDialogComp()
{
    loadSave->setMissingSamplesDialogAttached (false);
    stopTimer();
    setLookAndFeel (nullptr);
}

void LoadKitDialogComp::timerCallback()
{
    const int phase = loadSave->getLoadingPhase();

    // Each view is set up once per phase change, so the list text is not rewritten every 25 ms.
    // lastPhase starts at 0, so a phase of 0 on opening changes nothing.
    if (phase == lastPhase)
        return;

    lastPhase = phase;

    switch (phase)
    {
        case 4:
        case 5:
            showLoading();
            break;
        case 3:
            showSearching();
            break;
        case 2:
            showMissingFiles (true);
            // showMissingFiles leaves these two alone, so they are hidden here when a search falls
            // back to the list.
            busyIndicator.setVisible (false);
            cancelButton.setVisible (false);
            break;
        default:
            break;
    }
}

void LoadKitDialogComp::showMissingFiles (bool show)
{
    if (show)
    {
        statusLabel.setText ("MISSING AUDIO FILES", juce::dontSendNotification);
        missingList.setText (loadSave->getMissingFilesText(), true);
    }

    missingList.setVisible (show);
    searchButton.setVisible (show);
    ignoreButton.setVisible (show);
}

void LoadKitDialogComp::showSearching()
{
    missingList.setVisible (false);
    searchButton.setVisible (false);
    ignoreButton.setVisible (false);
    statusLabel.setText ("SEARCHING MISSING FILES...", juce::dontSendNotification);
    cancelButton.setVisible (true);
    busyIndicator.setVisible (true);
}

void LoadKitDialogComp::showLoading()
{
    for (auto* c : std::initializer_list<juce::Component*> { &missingList, &searchButton, &ignoreButton, &cancelButton })
        c->setVisible (false);

    statusLabel.setText ("LOADING AUDIO FILES...", juce::dontSendNotification);
    busyIndicator.setVisible (true);
}

void LoadKitDialogComp::searchButtonClicked()
{
    Settings::FileChooserRequest request;
    request.title = "Search missing samples";
    request.initialFileOrDirectory = settings->getLastUsedDirectory (false);
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;

    // The chooser can outlive this dialog, so the callback checks a weak reference before using
    // it. An empty result, as after cancelling, changes nothing.
    juce::WeakReference<LoadKitDialogComp> safeThis (this);
    settings->launchFileChooser (request, [safeThis] (const juce::Array<juce::File>& chosen)
    {
        if (auto* dialog = safeThis.get(); dialog != nullptr && ! chosen.isEmpty())
            dialog->searchFolderChosen (chosen.getFirst());
    });
}

void LoadKitDialogComp::searchFolderChosen (const juce::File& folder)
{
    if (folder == juce::File())
        return;

    settings->setLastUsedDirectory (folder, false);
    // The view does not change here; it follows once the manager reports phase 3.
    loadSave->searchMissingInFolder (folder);
}

void LoadKitDialogComp::resized()
{
    const int H = getHeight();
    auto bounds = getLocalBounds();
    const int t = juce::jmin (H, juce::roundToInt (H * 0.075));
    titleArea = bounds.removeFromTop (t);
    const auto content = bounds;

    const int m = juce::roundToInt (t * 0.2);
    // The flex shares add up to 9: a bar 900 wide after trimming gives 300 each to status and
    // title, 100 to each button and 50 to each spacer.
    juce::FlexBox bar;
    bar.flexDirection = juce::FlexBox::Direction::row;
    bar.items.add (juce::FlexItem (statusLabel).withFlex (3.0f));
    bar.items.add (juce::FlexItem (titleLabel).withFlex (3.0f));
    bar.items.add (juce::FlexItem().withFlex (0.5f));
    bar.items.add (juce::FlexItem (searchButton).withFlex (1.0f));
    bar.items.add (juce::FlexItem().withFlex (0.5f));
    bar.items.add (juce::FlexItem (ignoreButton).withFlex (1.0f));
    bar.performLayout (titleArea.reduced (juce::jmin (m, titleArea.getWidth() / 2), juce::jmin (m, titleArea.getHeight() / 2)));
    // Read after performLayout, which sets those bounds. The cancel button can take the ignore
    // button's place because the search view hides that one.
    cancelButton.setBounds (ignoreButton.getBounds());

    const int e = juce::roundToInt (H * 0.01);
    missingList.applyFontToAllText (getLookAndFeel().getPopupMenuFont());
    missingList.setBounds (content.reduced (juce::jmin (e, content.getWidth() / 2), juce::jmin (e, content.getHeight() / 2)));

    // At H 800 the bar takes 60 and q is 200, so the spinner sits at y 60 + 370 - 100 = 330.
    const int q = juce::roundToInt (H * 0.25);
    busyIndicator.setBounds (content.getX() + content.getWidth() / 2 - q / 2, content.getY() + content.getHeight() / 2 - q / 2, q, q);
}

void LoadKitDialogComp::paint (juce::Graphics& g)
{
    const auto& skin = skins->getCurrentSkin();
    g.fillAll (skin.mainBackground);
    g.setColour (skin.barBackground);
    g.fillRect (titleArea);
}

void LoadKitDialogComp::lookAndFeelChanged()
{
    const auto& skin = skins->getCurrentSkin();
    titleLabel.setColour (juce::Label::textColourId, skin.mainColor);
    missingList.setColour (juce::TextEditor::backgroundColourId, skin.mainBackground);
    missingList.setColour (juce::TextEditor::textColourId, skin.mainText.withAlpha (0.75f));
    // Recolours the list already shown; setColour alone affects text added later.
    missingList.applyColourToAllText (skin.mainText.withAlpha (0.75f));
}
