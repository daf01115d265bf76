// The editor window: the header (logos, page buttons, save, info line, menu, MIDI light, the
// sequencer's sync, tempo and play controls, master volume, browser and preferences toggles),
// one of the two pages below it, the browser and preferences panels docked over the right quarter
// of the page, the dialogs (about, save-as, devices, kit loading) over the page area, the alert
// popup and the overlay shown while the size changes. 1200 × 750 at 100 %, aspect ratio 1.6,
// 600 × 375 to 2400 × 1500; every size is computed from the current one.
//
// Driven by "AppState": page, panels, dialog toggles, alerts and the delayed relayout arrive as
// tree changes (valueTreePropertyChanged). The main and maker-logo menus are built by functions
// and handled by id, so both can be read and chosen without showing them.
//
// Message thread only. Timers: none of its own; the settings' 250 ms timer asks for the relayout
// after a resize, and a key press blocks further keys for 100 ms through a deferred call. Its
// window's vertical blanks drive the shared tick of every display, and what its frames cost
// paces that tick (DisplayFrameSource).
#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "gui/kit/InfoLabel.h"
#include "gui/kit/TooltipBox.h"
#include "gui/kit/ControlInfo.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/SkinManager.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/TextButton.h"
#include "gui/kit/TextSlider.h"
#include "gui/kit/Knob.h"
#include "gui/kit/HeaderBackground.h"
#include "gui/kit/GradientLine.h"
#include "gui/kit/RimbaltoLogoButton.h"
#include "gui/kit/TavimoraLogoButton.h"
#include "gui/kit/MidiLed.h"
#include "gui/kit/HostTempoLabel.h"
#include "gui/kit/AlertPopup.h"
#include "gui/kit/DisplayFrameSource.h"
#include "gui/editor/EditorPage.h"
#include "gui/editor/PreferencesComp.h"
#include "gui/sequencer/SequencerPage.h"
#include "gui/browser/BrowserComp.h"

class RimbaltoAudioProcessor;
class Settings;
class PadsManager;
class LoadSaveManager;
class AboutDialogComp;
class SaveAsDialogComp;
class LoadKitDialogComp;
class SettingsComponent;
class ResizeOverlayComp;

class RimbaltoAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                           public juce::DragAndDropContainer,
                                           private juce::ValueTree::Listener,
                                           private SkinManager::Listener
{
public:
    static constexpr int baseWidth = 1200, baseHeight = 750;
    static constexpr double aspectRatio = 1.6;
    static constexpr int minWidth = 600, minHeight = 375, maxWidth = 2400, maxHeight = 1500;
    static constexpr int keyLockMs = 100;

    // Menu item ids. Main menu:
    enum MainMenuIds { newKitId = 1, loadKitId, saveKitAsId, saveStateId, loadStateId, resetStateId };
    // Maker-logo menu (skin files follow firstSkinFileId in menu order):
    enum MakerMenuIds
    {
        sizeDefaultId = 100, size50Id, size75Id, size100Id, size150Id, size200Id,
        skinDefaultId = 200, showSkinsFolderId, darkSkinId, lightSkinId,
        devicesId = 300, resetSettingsId, userGuideId, contentId, checkUpdatesId, aboutId,
        firstSkinFileId = 1000
    };

    explicit RimbaltoAudioProcessorEditor (RimbaltoAudioProcessor& processor);
    ~RimbaltoAudioProcessorEditor() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

    void layoutChildren();
    void updateDialogBounds();

    //==============================================================================
    // Menus: built as data, handled by id.
    juce::PopupMenu buildMainMenu (bool busy) const;
    void handleMainMenuChoice (int itemId);
    juce::PopupMenu buildMakerLogoMenu();
    void handleMakerLogoMenuChoice (int itemId);

    void menuButtonClicked();
    void tavimoraLogoButtonClicked();
    void saveKitButtonClicked();
    void loadOrImportDrumKit();
    void standaloneSaveState();
    void standaloneLoadState();
    // Runs the action now, or once the user has chosen to discard the kit's unsaved changes (the
    // main menu's question); Cancel runs nothing. For whatever replaces the whole kit.
    void confirmDiscardingKitChanges (std::function<void()> action);

    // What the file dialogs' answers do (the dialogs call these; so do tests).
    void kitFileChosenForLoad (const juce::File& file);
    void stateFileChosenForSave (const juce::File& file);
    void stateFileChosenForLoad (const juce::File& file);

    //==============================================================================
    // State reactions.
    void showPage();
    void activePadChanged();
    void setBrowserVisible (bool shouldBeVisible);
    void browserButtonClicked();
    void preferencesButtonClicked();
    void syncButtonClicked();
    void closeDialogs();
    void showAboutDialog (bool show);
    void showSaveAsDialog (bool show);
    void showDevicesDialog (bool show);
    void showLoadKitDialog (bool show);
    void showAlert();
    void refreshAfterSkinChange();

    //==============================================================================
    // What the editor shows, for its panels and tests.
    InfoLabel& getInfoLabel() noexcept                       { return infoLabel; }
    juce::Rectangle<int> getDialogArea() const noexcept      { return dialogArea; }
    juce::Rectangle<int> getHeaderBounds() const noexcept    { return headerBackground.getBounds(); }
    juce::Rectangle<int> getHeaderLineBounds() const noexcept { return headerLine.getBounds(); }
    AboutDialogComp* getAboutDialog() const noexcept         { return aboutDialog.get(); }
    SaveAsDialogComp* getSaveAsDialog() const noexcept       { return saveAsDialog.get(); }
    LoadKitDialogComp* getLoadKitDialog() const noexcept     { return loadKitDialog.get(); }
    SettingsComponent* getDevicesDialog() const noexcept     { return devicesDialog.get(); }
    ResizeOverlayComp* getResizeOverlay() const noexcept     { return resizeOverlay.get(); }
    EditorPage& getEditorPage() noexcept                     { return editorPage; }
    SequencerPage& getSequencerPage() noexcept               { return sequencerPage; }
    BrowserComp& getBrowser() noexcept                       { return browser; }
    PreferencesComp& getPreferences() noexcept               { return preferences; }
    AlertPopup& getAlertPopup() noexcept                     { return alertPopup; }
    bool isKeyLocked() const noexcept                        { return keyLock; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void skinChanged() override                              { refreshAfterSkinChange(); }

    void attachParameters();
    void setUpHeaderButton (juce::Button& button, const juce::String& infoFunction);
    void setEditorSize (int width, int height);
    // Runs the action now, or after the user confirms when the kit has unsaved changes.
    void confirmIfKitChanged (const juce::String& question, std::function<void()> action);
    bool isKitChanged() const;
    void askForStateFile (bool forSave);
    // Shows a menu under its button inside the editor; the choice goes to handler while this editor exists.
    void showMenu (juce::PopupMenu menu, juce::Component& button, void (RimbaltoAudioProcessorEditor::*handler) (int));
    void stateFileChosen (const juce::File& file, bool forSave);
    // Opens the settings' file dialog; a chosen file goes to onChosen while this editor exists.
    void askForFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                     int chooserFlags, void (RimbaltoAudioProcessorEditor::*onChosen) (const juce::File&));

    RimbaltoAudioProcessor& processor;
    Settings* settings;
    juce::ValueTree appState;
    juce::ValueTree prefTree;
    SkinManager* skins;
    PadsManager* pads;
    juce::AudioProcessorValueTreeState* mainParameters;
    juce::AudioProcessorValueTreeState* sequencerParameters;
    LoadSaveManager* loadSave;

    TooltipBox tooltipBox;
    InfoLabel infoLabel;
    HeaderBackground headerBackground;
    GradientLine headerLine;
    RimbaltoLogoButton productLogoButton;
    TavimoraLogoButton makerLogoButton;
    juce::Label versionLabel;
    SvgButton menuButton, padPageButton, seqPageButton, syncButton, playButton,
              browserButton, preferencesButton, saveKitButton;
    ControlInfo busyInfo;
    MidiLed midiLed;
    HostTempoLabel hostTempoLabel;
    AlertPopup alertPopup;
    TextSlider bpmSlider;
    Knob volumeKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment, playAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> volumeAttachment, bpmAttachment;

    EditorPage editorPage;
    SequencerPage sequencerPage;
    BrowserComp browser;
    PreferencesComp preferences;

    juce::Rectangle<int> dialogArea;
    std::unique_ptr<AboutDialogComp> aboutDialog;
    std::unique_ptr<SaveAsDialogComp> saveAsDialog;
    std::unique_ptr<LoadKitDialogComp> loadKitDialog;
    std::unique_ptr<ResizeOverlayComp> resizeOverlay;
    std::unique_ptr<SettingsComponent> devicesDialog;

    bool keyLock = false;
    bool relayoutAtOnce = false;
    juce::Array<juce::File> skinMenuFiles;       // the skin files the last maker-logo menu listed
    DisplayFrameSource frameSource { *this };    // the displays and hand-overs tick on this window's blanks

    JUCE_DECLARE_WEAK_REFERENCEABLE (RimbaltoAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RimbaltoAudioProcessorEditor)
};
