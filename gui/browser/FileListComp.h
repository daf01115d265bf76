// The rows of a browser folder: icon and name of every entry of its DirectoryContentsList,
// folders first. Reports selection changes, clicks and double-clicks (only while the listed
// folder exists) to its juce::FileBrowserListener listeners; Return opens like a double-click.
// A press selects (by its modifier keys) and reports the click at once; a release without a
// drag and without modifiers leaves the pressed row selected alone; after a drag the release
// changes nothing (a drag carries the rows as the press left them).
// After a folder change it selects the first row by itself and marks that selection as
// automatic (autoSelected), so the browser neither loads nor auditions it; so are a restored
// selection and the folder just left by going up, which wait until the scan delivers them.
// A restore or folder that the finished scan has not listed is waited for no longer: the first
// row is selected instead. A file asked for before the scan has delivered it, or before its
// folder's own change message has come, waits and is selected when both have.
// While a scan streams in, the rows take its entries in at most every 100 ms; a change message
// inside that period is taken in by a timer at its end.
// Message thread only (the list's change messages and that timer drive it).
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/browser/DirectoryContentsList.h"

class BrowserIcons;

class FileListComp final : public juce::ListBox,
                           private juce::ListBoxModel,
                           private juce::ChangeListener,
                           private juce::Timer
{
public:
    FileListComp (DirectoryContentsList& list, BrowserIcons& icons);
    ~FileListComp() override;

    void addListener (juce::FileBrowserListener* l)     { listeners.add (l); }
    void removeListener (juce::FileBrowserListener* l)  { listeners.remove (l); }

    int getNumSelectedFiles() const                      { return getNumSelectedRows(); }
    juce::File getSelectedFile (int index) const;
    void deselectAllFiles()                              { deselectAllRows(); }
    void setSelectedFile (const juce::File& file);
    void selectFileOrFirstRow (const juce::File& file);
    void setFolderToSelect (const juce::File& folder)    { folderToSelect = folder; }
    // Takes in what the list holds now (juce::ListBox::updateContent), keeping the selection's
    // paths while a rescan has not delivered their rows yet.
    void refreshRows();
    juce::File getFileWaitingToBeSelected() const        { return fileWaitingToBeSelected; }
    // The row the mouse is over, -1 over no row (drags start from the selection).
    int getRowUnderMouse (juce::Point<int> localPosition) const { return getRowContainingPosition (localPosition.x, localPosition.y); }

    // One row's mouse handling (the list's own rows select and click again on release, also
    // after a drag). It paints nothing: the list draws the row underneath.
    class ItemComponent final : public juce::Component
    {
    public:
        explicit ItemComponent (FileListComp& list) : owner (list) {}
        int getRow() const noexcept     { return row; }
        bool isDirectory() const;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        friend class FileListComp;
        FileListComp& owner;
        int row = -1;
        bool modifierHeldOnDown = false, isDragging = false;
    };

    bool autoSelected = false;

    void lookAndFeelChanged() override;

private:
    // A seam for tests only, reached through FileListCompTestSeam (the tests define it): called
    // after a waiting restore has looked for its file in the list and before it decides whether
    // to wait on, so a test can let the scan end at that very moment.
    friend struct FileListCompTestSeam;
    std::function<void()> afterWaitingFileLookedUp;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    juce::String getNameForRow (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void takeInListedEntries (bool keepSelectionOnItsFiles);
    void reportDoubleClick (int row);
    void reportClick (int row, const juce::MouseEvent&);
    void selectWaitingFile();
    void selectWaitingFileOrFirstRow();

    DirectoryContentsList& list;
    BrowserIcons& icons;
    juce::ListenerList<juce::FileBrowserListener> listeners;
    juce::File lastDirectory, fileWaitingToBeSelected, folderToSelect;
    bool waitingIsAutomatic = false;   // the waiting file is a restore, not the user's choice
    bool refreshingRows = false;
    static constexpr juce::uint32 rowsUpdateIntervalMs = 100;
    juce::uint32 lastRowsUpdate = 0;
};
