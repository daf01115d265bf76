/*
 * Lays out the save dialog for a drum kit and turns its choices into one call to the kit saver.
 * The two include switches write straight into the preferences tree, while text and picture stay
 * in the kit info panel until saving reads them. The save button opens a file dialog whose answer
 * passes through kitFileChosen to saveTo, which remembers the folder, saves and then asks for
 * closing through the app state. Picking an image takes a similar route but ends in the kit info
 * panel and leaves the dialog open.
 */
#include "gui/editor/SaveAsDialogComp.h"
#include "core/RimbaltoAudioProcessor.h"

SaveAsDialogComp::SaveAsDialogComp (RimbaltoAudioProcessor& p, InfoLabel& info, double widthShare,
                                    double heightShare, const juce::String& title)
    : DialogCompBase (p, info, widthShare, heightShare, title, true),
      settings (&p.settings), appState (p.appState), loadSave (&p.loadSaveManager),
      kitInfo (p.skinManager, p.appState),
      samplesChoice (p, info, "Samples"),
      kitInfoChoice (p, info, "Kit info"),
      saveButton (p, &info, "Save"), loadImageButton (p, &info, "Load image")
{
    includeLabel.setText ("INCLUDE", juce::dontSendNotification);
    kitInfoLabel.setText ("KIT INFO", juce::dontSendNotification);
    addAndMakeVisible (includeLabel);
    addAndMakeVisible (kitInfoLabel);

    // The switches share their values with these preference properties, so a choice outlives the
    // dialog, and saveTo can read it from the switches without copying anything back.
    auto& prefTree = p.prefTree;
    samplesChoice.setValueToReferTo (prefTree.getPropertyAsValue (StateIds::KitSaveAsSamples, nullptr));
    kitInfoChoice.setValueToReferTo (prefTree.getPropertyAsValue (StateIds::KitSaveAsCoverArt, nullptr));
    samplesChoice.divisor = 10;
    kitInfoChoice.divisor = 10;
    addAndMakeVisible (samplesChoice);
    addAndMakeVisible (kitInfoChoice);

    kitInfo.readOnly = false;
    kitInfo.setInterceptsMouseClicks (true, true);
    kitInfo.getTextBox().setReadOnly (false);
    kitInfo.getTextBox().setCaretVisible (true);
    kitInfo.updatePlaceholder();
    addAndMakeVisible (kitInfo);

    saveButton.onClick = [this] { saveButtonClicked(); };
    loadImageButton.onClick = [this] { loadImageButtonClicked(); };
    addAndMakeVisible (saveButton);
    addAndMakeVisible (loadImageButton);

    // Colours the labels now, so they don't depend on a later look-and-feel change to get the
    // skin's main colour.
    lookAndFeelChanged();
}

void SaveAsDialogComp::lookAndFeelChanged()
{
    DialogCompBase::lookAndFeelChanged();
    const auto mainColor = skins->getCurrentSkin().mainColor;
    includeLabel.setColour (juce::Label::textColourId, mainColor);
    kitInfoLabel.setColour (juce::Label::textColourId, mainColor);
}

void SaveAsDialogComp::resized()
{
    DialogCompBase::resized();

    const int X = bodyArea.getX(), Y = bodyArea.getY(), Wd = bodyArea.getWidth(), Ht = bodyArea.getHeight();
    // In a small dialog the margins can exceed the space: Ht 14, fh 2 and P 9 give 14 - 2 - 18 =
    // -6, which is laid out as 0.
    const auto nonNegative = [] (int v) { return juce::jmax (0, v); };

    // The footer takes a seventh of the body, with a sixth of that as margin. For Ht = 350, fh is
    // 50 and u is 8, so the row starts at Y + 308 and is 34 high, leaving 8 below it.
    const int fh = juce::jmin (Ht, Ht / 7), u = fh / 6;
    {
        juce::FlexBox footer;
        footer.flexDirection = juce::FlexBox::Direction::row;
        footer.items.add (juce::FlexItem().withFlex (2.5f));
        footer.items.add (juce::FlexItem (saveButton).withFlex (1.0f));
        footer.items.add (juce::FlexItem().withFlex (2.5f));
        footer.performLayout (juce::Rectangle<int> (X + u, Y + Ht + u - fh, nonNegative (Wd - 2 * u), nonNegative (fh - 2 * u)));
    }

    const int P = juce::roundToInt (getWidth() * 0.015);
    const int lw = juce::jmin (Wd, juce::roundToInt (Wd * 0.4));
    {
        juce::FlexBox left;
        left.flexDirection = juce::FlexBox::Direction::column;
        left.items.add (juce::FlexItem (includeLabel).withFlex (1.0f));
        left.items.add (juce::FlexItem().withFlex (0.7f));
        left.items.add (juce::FlexItem (samplesChoice).withFlex (1.0f));
        left.items.add (juce::FlexItem().withFlex (0.2f));
        left.items.add (juce::FlexItem (kitInfoChoice).withFlex (1.0f));
        // These spacers bring the left column's shares to 9.6, the same total as the right
        // column's. Both columns have the same top and height, so the two headings line up and the
        // first switch starts level with the kit info panel; change the shares in both together.
        for (float gap : { 0.2f, 1.0f, 0.2f, 4.3f })
            left.items.add (juce::FlexItem().withFlex (gap));
        left.performLayout (juce::Rectangle<int> (X + P, Y + P, nonNegative (lw - 2 * P), nonNegative (Ht - fh - 2 * P)));
    }

    // The items hold no components; they only measure rows, whose bounds are read back below. Row
    // 0 is split 70 to 30 between the heading and the image button, and row 2 holds the kit info.
    juce::FlexBox right;
    right.flexDirection = juce::FlexBox::Direction::column;
    for (float share : { 1.0f, 0.7f, 7.2f, 0.7f })
        right.items.add (juce::FlexItem().withFlex (share));
    right.performLayout (juce::Rectangle<int> (X + P + lw, Y + P, nonNegative (Wd - 2 * P - lw), nonNegative (Ht - fh - 2 * P)));

    const auto a = right.items[0].currentBounds.toNearestIntEdges();
    const auto b = right.items[2].currentBounds.toNearestIntEdges();
    const int labelWidth = juce::jmin (a.getWidth(), juce::roundToInt (a.getWidth() * 0.7));
    kitInfoLabel.setBounds (a.getX(), a.getY(), labelWidth, a.getHeight());
    loadImageButton.setBounds (a.getX() + labelWidth, a.getY(), a.getWidth() - labelWidth, a.getHeight());
    // The inset is 2 pixels, capped at half the size so that a tiny row can't turn negative.
    kitInfo.setBounds (b.reduced (juce::jmin (2, b.getWidth() / 2), juce::jmin (2, b.getHeight() / 2)));
}

// Only posts a request in the app state. A ValueTree notifies its listeners when a value changes,
// so setting true over true would go unheard.
void SaveAsDialogComp::closeDialog()
{
    appState.setProperty (StateIds::guiSaveAsDialogToggle, true, nullptr);
}

void SaveAsDialogComp::saveButtonClicked()
{
    Settings::FileChooserRequest request;
    request.title = "Save Drumkit As";
    request.initialFileOrDirectory = settings->getLastUsedDirectory (true);
    request.filePatterns = "*" + StateIds::kitFileExt;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                  | juce::FileBrowserComponent::warnAboutOverwriting;
    request.extensionToAdd = StateIds::kitFileExt;

    // The dialog may be deleted while the file dialog is still open, so the callback holds a weak
    // reference. A cancelled choice arrives as an empty array and changes nothing.
    juce::WeakReference<SaveAsDialogComp> safeThis (this);
    settings->launchFileChooser (request, [safeThis] (const juce::Array<juce::File>& chosen)
    {
        if (auto* dialog = safeThis.get(); dialog != nullptr && ! chosen.isEmpty())
            dialog->kitFileChosen (chosen.getFirst());
    });
}

// Appends instead of replacing: a name such as Kit.v2 keeps its .v2 and gets the kit extension
// after it. A name that already has the extension comes back unchanged, so applying this twice is
// harmless.
juce::File SaveAsDialogComp::withKitExtension (const juce::File& chosen)
{
    // The same rule as the file dialog's: the extension is added to the name as typed.
    return chosen.hasFileExtension (StateIds::kitFileExt) ? chosen
                                                          : chosen.withFileExtension (chosen.getFileExtension() + StateIds::kitFileExt);
}

void SaveAsDialogComp::kitFileChosen (const juce::File& chosen)
{
    // The file dialog has added the extension and asked about an existing file already.
    if (chosen != juce::File())
        saveTo (withKitExtension (chosen));
}

void SaveAsDialogComp::saveTo (const juce::File& kitFile)
{
    // The true flag selects the same remembered folder that saveButtonClicked starts from; the
    // image dialog asks with false.
    settings->setLastUsedDirectory (kitFile.getParentDirectory(), true);

    KitFileInfo info { kitInfo.getInfoText(), juce::File() };
    if (kitInfo.getImagePath().isNotEmpty())
        info.picture = juce::File (kitInfo.getImagePath());

    // With the kit info switch off a null pointer is passed, even if text or a picture has been
    // entered.
    loadSave->saveKit (kitFile, samplesChoice.isOn(), kitInfoChoice.isOn() ? &info : nullptr);

    // Last: the editor deletes this dialog in answer.
    appState.setProperty (StateIds::guiSaveAsDialogToggle, true, nullptr);
}

void SaveAsDialogComp::loadImageButtonClicked()
{
    Settings::FileChooserRequest request;
    request.title = "Load image";
    request.initialFileOrDirectory = settings->getLastUsedDirectory (false);
    request.filePatterns = "*.png;*.jpg";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    juce::WeakReference<SaveAsDialogComp> safeThis (this);
    settings->launchFileChooser (request, [safeThis] (const juce::Array<juce::File>& chosen)
    {
        if (auto* dialog = safeThis.get(); dialog != nullptr && ! chosen.isEmpty())
            dialog->imageFileChosen (chosen.getFirst());
    });
}

void SaveAsDialogComp::imageFileChosen (const juce::File& chosen)
{
    // An empty File leaves the current picture as it is. The dialog keeps no path itself; saveTo
    // asks kitInfo for it.
    if (chosen != juce::File())
        kitInfo.setImage (DrumKitInfo::pictureFile, chosen.getFullPathName());
}
