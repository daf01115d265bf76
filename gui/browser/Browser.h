// One browser tab: "KITS / PATTS" (type 0: kits, imported kits, patterns, banks, pad files) or
// "SAMPLES" (type 1: audio files). Holds the favourite buttons, the file browser, and at the
// bottom the kit information box and kit option strip (type 0) or the sample information and
// audition strips (type 1). Selections show information, autoload and audition; double-clicks
// load through the load-save manager (a kit or a bank, which replace the whole kit, only after
// the editor's question about unsaved changes); row and favourite menus; the "Bro" drag of up
// to 64 samples; arrow keys. Reacts to "guiFileToSelectInBrowser", "guiBrowserTypeFav" and
// "BrowserInfo". Message thread only; a 200 ms timer, running only while a selection request
// waits, settles it once the list shows.
// "Content to Pads" walks the folder on a background thread and hands the files back.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/browser/BrowserDragComp.h"
#include "gui/browser/BrowserFavButton.h"
#include "gui/browser/FileBrowserComp.h"
#include "gui/browser/KitLoadFilterComp.h"
#include "gui/browser/SampleFileInfo.h"
#include "gui/browser/SamplePreview.h"
#include "gui/editor/DrumKitInfo.h"

class Browser final : public juce::Component,
                      private juce::FileBrowserListener,
                      private juce::ValueTree::Listener,
                      private juce::Value::Listener,
                      private juce::ChangeListener,
                      private juce::Timer
{
public:
    enum FileMenuItem { addToFavourites = 1, contentToPadsItem, showFolder, loadToActiveLayer, addToActivePad,
                        addToNextPad, addToNextEmptyPad, loadToSlicer, sliceToPads, showFile };
    enum FavouriteMenuItem { renameItem = 1, removeItem = 100, setColourItem };

    Browser (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int browserType, BrowserIcons& icons);
    ~Browser() override;

    int getType() const noexcept                           { return browserType; }
    FileBrowserComp& getFileBrowser() noexcept             { return *fileBrowser; }
    SamplePreview* getPreview() noexcept                   { return preview.get(); }
    SampleFileInfo* getSampleInfo() noexcept               { return sampleInfo.get(); }
    DrumKitInfo* getKitInfo() noexcept                     { return kitInfo.get(); }
    KitLoadFilterComp* getKitLoadFilter() noexcept         { return kitLoadFilter.get(); }
    BrowserDragComp& getDragSource() noexcept              { return dragSource; }
    const juce::OwnedArray<BrowserFavButton>& getFavouriteButtons() const noexcept { return favouriteButtons; }
    juce::ValueTree getFavouritesList() const              { return favouritesList; }

    void updateSelection (bool checkForChange, bool audition);
    void autoloadFile (const juce::File& file);
    void replayClickedFile (const juce::File& file);
    void loadFileToPad (const juce::File& file, int mode);   // modes 0 to 5, as the menu items
    void openFile (const juce::File& file);                  // double-click or Return
    void contentToPads (const juce::File& folder);

    juce::PopupMenu buildFileMenu (const juce::File& clicked) const;
    void handleFileMenu (int itemId, const juce::File& clicked);

    void addFavourite (const juce::File& folder);
    void removeFavourite (BrowserFavButton& button);
    void renameFavourite (const juce::String& text, BrowserFavButton& button);
    void showFavouriteColourSelector (BrowserFavButton& button);
    juce::PopupMenu buildFavouriteMenu (BrowserFavButton& button);
    void handleFavouriteMenu (int itemId, BrowserFavButton& button);
    juce::Colour readFavouriteColour (const juce::ValueTree& favourite) const;

    // Fills the drag source from the selection; the number of paths it carries.
    int prepareDragPayload();

    // Audio files below a folder in listing order (each folder's files, then its sub-folders,
    // each in natural order), never entering a folder twice, at most maxFiles. [any thread]
    static juce::Array<juce::File> collectAudioFiles (const juce::File& folder, int maxFiles,
                                                      const std::function<bool()>& shouldStop);
    static bool isAudioFile (const juce::File& file);
    static bool isKitBrowserFile (const juce::File& file);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;
    // The panel around the tab was shown or hidden (the tab's own visibility did not change):
    // stops the audition and, when showing, gives the file list the keys.
    void panelShownOrHidden();
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueChanged (juce::Value&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void buildFavouriteButtons();
    BrowserFavButton& addFavouriteButton (const juce::ValueTree& favourite);
    void stopAudition();
    juce::File chooseInitialFolder() const;
    void alertMissing (const juce::File& file);
    // A kit of any format or a pattern bank, after the editor's question about unsaved changes.
    void replaceKitWith (const juce::File& file);

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    const int browserType;
    juce::ValueTree appState, prefTree, favouritesList;

    std::unique_ptr<DrumKitInfo> kitInfo;
    std::unique_ptr<KitLoadFilterComp> kitLoadFilter;
    std::unique_ptr<SampleFileInfo> sampleInfo;
    std::unique_ptr<SamplePreview> preview;
    std::unique_ptr<FileBrowserComp> fileBrowser;
    BrowserDragComp dragSource;
    juce::OwnedArray<BrowserFavButton> favouriteButtons;
    juce::Value renameValue;
    juce::Component::SafePointer<BrowserFavButton> buttonUnderMenu;

    juce::File lastSelectedFile, lastClickedFile, pendingFile;
    bool pendingSelection = false;
    juce::ThreadPool contentWalker { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Browser)
};
