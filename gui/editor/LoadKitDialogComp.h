// "DRUMKIT LOADING": covers the page area while a kit load needs it ("guiLoadkitDialogToggle").
// Polls the load-save manager's loading phase every 25 ms and shows one view per phase: the list
// of missing sample files with "Search in folder..." and "Ignore missing", the search with
// "Cancel" and a spinner, and the decoding with the spinner alone. Unlike the framed dialogs it
// has no close button: the load-save manager ends it. While it exists it is attached to the
// load-save manager as the one who answers a host-state restore's missing list. Message thread only.
#pragma once

#include "gui/kit/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class InfoLabel;
class Settings;
class SkinManager;
class LoadSaveManager;

class LoadKitDialogComp final : public juce::Component, private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 25;

    LoadKitDialogComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~LoadKitDialogComp() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void showMissingFiles (bool show);
    void showSearching();
    void showLoading();
    void searchButtonClicked();
    // The folder dialog's answer (also reached by tests): the folder is searched.
    void searchFolderChosen (const juce::File& folder);

    // Follows the manager's phase now instead of at the next tick.
    void pollPhase()                                    { timerCallback(); }

    juce::String getStatusText() const                  { return statusLabel.getText(); }
    juce::String getMissingListText() const             { return missingList.getText(); }
    bool isMissingListShown() const                     { return missingList.isVisible(); }
    bool isBusyIndicatorShown() const                   { return busyIndicator.isVisible(); }
    juce::Button& getSearchButton() noexcept            { return searchButton; }
    juce::Button& getIgnoreButton() noexcept            { return ignoreButton; }
    juce::Button& getCancelButton() noexcept            { return cancelButton; }

private:
    void timerCallback() override;

    Settings* settings;
    SkinManager* skins;
    LoadSaveManager* loadSave;
    juce::Label titleLabel, statusLabel;
    TextButton searchButton, ignoreButton, cancelButton;
    juce::TextEditor missingList;
    juce::Rectangle<int> titleArea;
    double progress = 1.0;
    juce::ProgressBar busyIndicator { progress };
    int lastPhase = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LoadKitDialogComp)
};
