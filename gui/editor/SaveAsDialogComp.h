// "SAVE DRUMKIT AS": two options kept as preferences (copy the samples beside the kit; store the
// info text and picture), the kit info box, "Load image" and "Save", which asks for the file. The
// name always ends in ".pulsekit"; when adding it lands on an existing file the user did not
// confirm, the dialog asks again before replacing it. Its close button, and every finished save,
// write "guiSaveAsDialogToggle"; the editor deletes it. Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

#include "gui/editor/DialogCompBase.h"
#include "gui/editor/DrumKitInfo.h"
#include "gui/editor/ToggleChoice.h"

class Settings;
class LoadSaveManager;

class SaveAsDialogComp final : public DialogCompBase
{
public:
    SaveAsDialogComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, double widthFraction,
                      double heightFraction, const juce::String& title);

    void lookAndFeelChanged() override;
    void resized() override;
    void closeDialog() override;

    void saveButtonClicked();
    void loadImageButtonClicked();

    // What the file dialog's answer does: saves under the name with the kit extension.
    void kitFileChosen (const juce::File& chosen);
    void imageFileChosen (const juce::File& chosen);

    // The name a chosen file is saved under.
    static juce::File withKitExtension (const juce::File& chosen);

    DrumKitInfo& getKitInfo() noexcept                  { return kitInfo; }
    ToggleChoice& getSamplesChoice() noexcept           { return samplesChoice; }
    ToggleChoice& getKitInfoChoice() noexcept           { return kitInfoChoice; }
    juce::Button& getSaveButton() noexcept              { return saveButton; }
    juce::Button& getLoadImageButton() noexcept         { return loadImageButton; }

private:
    void saveTo (const juce::File& kitFile);

    Settings* settings;
    juce::ValueTree appState;
    LoadSaveManager* loadSave;
    juce::Label includeLabel, kitInfoLabel;
    DrumKitInfo kitInfo;
    ToggleChoice samplesChoice, kitInfoChoice;
    TextButton saveButton, loadImageButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SaveAsDialogComp)
};
