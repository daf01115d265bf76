// The folder browser of one browser tab: a path box with the computer's roots (home, documents,
// the default kit folder, the file system and mounted volumes) with go-up and add-favourite
// buttons over its ends, a filter field with a recursive-search button and the "Show Info" and
// "Hide Folders" toggles, and the file list fed by the "FileBrowser" scanner thread. Reports
// selections, clicks, double-clicks on files and folder changes to its listeners (the tab).
// Writes "BrowserInfo", "BrowserHideFolders", "guiBrowserTypeFav" and, when destroyed, the
// tab's current-selection key. Lists anew when a save writes a file into the folder shown
// ("stateFileWritten"). Message thread only, except the scan; a 2 s timer refreshes the
// listing when the program comes back to the foreground.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/browser/DirectoryContentsList.h"
#include "gui/browser/FileListComp.h"
#include "gui/kit/SvgButton.h"

class RimbaltoAudioProcessor;
class InfoLabel;
class BrowserIcons;
class Settings;

class FileBrowserComp final : public juce::Component,
                              private juce::FileBrowserListener,
                              private juce::Timer,
                              private juce::ValueTree::Listener
{
public:
    // Decides which files the tab lists (its file kinds); matched on the scanner thread.
    using FileKindFilter = std::function<bool (const juce::File&)>;

    FileBrowserComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int browserType,
                     BrowserIcons& icons, const juce::File& initialFileOrFolder, FileKindFilter kindFilter);
    ~FileBrowserComp() override;

    void setRoot (const juce::File& folder);
    juce::File getRoot() const                                  { return currentRoot; }
    void goUp();
    int getNumSelectedFiles() const                             { return chosenFiles.size(); }
    juce::File getSelectedFile (int index) const                { return chosenFiles[index]; }
    void addListener (juce::FileBrowserListener* l)             { listeners.add (l); }
    void removeListener (juce::FileBrowserListener* l)          { listeners.remove (l); }
    FileListComp* getDisplayComponent() noexcept                { return fileListComponent.get(); }
    DirectoryContentsList& getContents() noexcept               { return fileList; }
    // The "FileBrowser" thread, which also reads the selected sample's header for the tab.
    juce::TimeSliceThread& getScanThread() noexcept              { return thread; }

    // Names and paths of the path box's roots; an empty name is a separator.
    void getDefaultRoots (juce::StringArray& names, juce::StringArray& paths) const;

    void setFilterText (const juce::String& text);              // as if typed
    void startRecursiveSearch();                                // Return or the search button
    bool isRecursiveSearch() const noexcept                     { return recursiveSearch; }
    juce::TextEditor& getFilterEditor() noexcept                { return filterEditor; }
    juce::ComboBox& getPathBox() noexcept                       { return currentPathBox; }

    void resized() override;
    void lookAndFeelChanged() override;

private:
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    void filterTextChanged();
    void refreshListing (bool recursive);
    void updateSelectedPath();
    void resetRecentPaths();

    Settings& settings;
    juce::ValueTree appState, prefTree;
    const int browserType;
    FileKindFilter kindFilter;
    juce::TimeSliceThread thread { "FileBrowser" };
    DirectoryContentsList fileList { thread };
    std::unique_ptr<FileListComp> fileListComponent;
    juce::File currentRoot;
    juce::Array<juce::File> chosenFiles;
    juce::ListenerList<juce::FileBrowserListener> listeners;
    juce::ComboBox currentPathBox;
    juce::StringArray rootPaths;
    juce::TextEditor filterEditor;
    SvgButton goUpButton, addFavouriteButton, recursiveSearchButton, showInfoButton, hideFoldersButton;
    bool hideFolders = false, recursiveSearch = false, wasProcessActive = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileBrowserComp)
};
