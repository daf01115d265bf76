#include "gui/browser/FileListComp.h"

#include "gui/browser/BrowserIcons.h"

FileListComp::FileListComp (DirectoryContentsList& contents, BrowserIcons& iconSet)
    : juce::ListBox ("Files", nullptr), list (contents), icons (iconSet)
{
    setModel (this);
    setTitle ("Files");
    setMultipleSelectionEnabled (true);
    lastDirectory = list.getDirectory();
    list.addChangeListener (this);
}

FileListComp::~FileListComp()
{
    list.removeChangeListener (this);
    setModel (nullptr);
}

juce::File FileListComp::getSelectedFile (int index) const
{
    return list.getFile (getSelectedRow (index));
}

void FileListComp::setSelectedFile (const juce::File& file)
{
    fileWaitingToBeSelected = file;
    waitingIsAutomatic = false;
    if (list.indexOf (file) < 0)
    {
        deselectAllRows();
        return;
    }
    selectWaitingFile();
}

void FileListComp::selectWaitingFile()
{
    // Not before the folder's own change message: it clears the rows selected in the folder
    // left, and would take a row selected here for one of them (the scan may well have listed
    // the file first). The file is selected when that message has come.
    if (list.getDirectory() != lastDirectory)
        return;
    const int index = list.indexOf (fileWaitingToBeSelected);
    if (index < 0)
        return;
    fileWaitingToBeSelected = juce::File();
    refreshRows();
    // A restore or the folder just left is the list's own choice: neither played nor loaded.
    // The flag marks only the change this makes (see selectFileOrFirstRow).
    autoSelected = std::exchange (waitingIsAutomatic, false);
    selectRow (index);
    autoSelected = false;
}

void FileListComp::selectWaitingFileOrFirstRow()
{
    // Whether the scan has ended is read before the file is looked for: the scan thread puts
    // every entry in the list before it says it has ended, so an ended scan that does not list
    // the file never will. Read after the look, a scan that listed the file and ended between
    // the two would seem to have left it out.
    if (list.getDirectory() != lastDirectory)
        return;   // see selectWaitingFile
    const bool scanEnded = ! list.isStillLoading();
    selectWaitingFile();
    if (afterWaitingFileLookedUp != nullptr)
        afterWaitingFileLookedUp();
    // A restore or the folder just left that the finished scan has not listed (hidden, of
    // another kind, a folder while folders are hidden) will not come: the first row instead,
    // as for one that is gone. Waiting on would also keep the rows' refresh period off.
    if (waitingIsAutomatic && fileWaitingToBeSelected != juce::File() && scanEnded)
    {
        fileWaitingToBeSelected = juce::File();
        waitingIsAutomatic = false;
        selectFileOrFirstRow ({});
    }
}

void FileListComp::selectFileOrFirstRow (const juce::File& file)
{
    refreshRows();
    auto wanted = file;
    if (! (wanted.exists() && (wanted.getParentDirectory() == list.getDirectory() || list.indexOf (wanted) >= 0)))
        wanted = folderToSelect;
    folderToSelect = juce::File();
    if (wanted != juce::File())
    {
        // It waits until the scan delivers it: a folder's first change message may well come
        // before its first entries.
        fileWaitingToBeSelected = wanted;
        waitingIsAutomatic = true;
        selectWaitingFileOrFirstRow();
        return;
    }
    if (list.getNumFiles() <= 0)
        return;
    // The flag marks only the change this makes: with the first row selected already no
    // change is reported, and a flag left standing would take the user's next choice for
    // an automatic one (neither auditioned nor loaded).
    autoSelected = true;
    selectRow (0);
    autoSelected = false;
}

int FileListComp::getNumRows()
{
    return list.getNumFiles();
}

juce::String FileListComp::getNameForRow (int row)
{
    return list.getFile (row).getFileName();
}

void FileListComp::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    DirectoryContentsList::FileInfo info;
    if (! list.getFileInfo (row, info))
        return;
    if (selected)
        g.fillAll (findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    const int iconWidth = (32 * height) / 25;
    const float m = 0.1f * (float) height;
    if (auto* icon = icons.getIconFor (juce::File (info.fullPath), info.isDirectory))
        icon->drawWithin (g, { m, m, (float) iconWidth - 2.0f * m, (float) height - 2.0f * m },
                          juce::RectanglePlacement::centred, 1.0f);

    // Selected names in the skin's main colour, the others in its dimmed text colour (the
    // look-and-feel gives the highlighted-text id the main colour, as JUCE's own lists use it).
    g.setColour (findColour (selected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                      : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (getLookAndFeel().getPopupMenuFont());
    g.drawFittedText (info.filename, iconWidth, 0, width - iconWidth, height, juce::Justification::centredLeft, 1, 1.0f);
}

void FileListComp::lookAndFeelChanged()
{
    // The list box makes itself opaque only when its own colour is set; taken from the
    // look-and-feel it would stay see-through, and the editor would draw everything behind it
    // on every change of the rows.
    juce::ListBox::colourChanged();
}

juce::Component* FileListComp::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<ItemComponent*> (existing);
    if (item == nullptr)
    {
        delete existing;
        item = new ItemComponent (*this);
    }
    item->row = row;
    return item;
}

void FileListComp::refreshRows()
{
    const juce::ScopedValueSetter<bool> refreshing (refreshingRows, true);
    updateContent();
}

void FileListComp::selectedRowsChanged (int)
{
    // Rows that a rescan took away (the list box drops them from its selection) are no choice:
    // their paths stay selected until the scan brings them back.
    if (refreshingRows)
        return;
    // The scan thread keeps these paths selected while a rescan sorts their entries in.
    list.markRows (getSelectedRows());
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [] (juce::FileBrowserListener& l) { l.selectionChanged(); });
}

void FileListComp::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    reportClick (row, e);
}

void FileListComp::reportClick (int row, const juce::MouseEvent& e)
{
    if (! list.getDirectory().isDirectory())
        return;
    const auto file = list.getFile (row);
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.fileClicked (file, e); });
}

void FileListComp::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    reportDoubleClick (row);
}

void FileListComp::reportDoubleClick (int row)
{
    if (! list.getDirectory().isDirectory())
        return;
    const auto file = list.getFile (row);
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (file); });
}

void FileListComp::returnKeyPressed (int lastRowSelected)
{
    reportDoubleClick (lastRowSelected);
}

void FileListComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const bool folderChanged = list.getDirectory() != lastDirectory;
    // While a scan streams entries in, the rows take them in (and so are drawn again) at most
    // every 100 ms: each draw of a large listing costs more than taking its entries in. A
    // folder change, a file waiting for its row and the scan's last change message always do.
    const auto sinceLastUpdate = juce::Time::getMillisecondCounter() - lastRowsUpdate;
    if (folderChanged || ! list.isStillLoading() || fileWaitingToBeSelected != juce::File()
        || sinceLastUpdate >= rowsUpdateIntervalMs)
        takeInListedEntries (! folderChanged);
    else if (! isTimerRunning())
        // The entries of a message inside the period are taken in at its end: the scan may send
        // nothing more for seconds (a slice that finds nothing sends nothing).
        startTimer ((int) (rowsUpdateIntervalMs - sinceLastUpdate));
    if (folderChanged)
    {
        lastDirectory = list.getDirectory();
        // The rows selected in the folder left are no rows of this one. Left standing, the
        // row chosen next would count as selected already when it has the same index, and
        // its selection would reach nobody.
        setSelectedRows ({}, juce::dontSendNotification);
        // A restore asked for before the folder's first listing keeps waiting for its file.
        if (fileWaitingToBeSelected.getParentDirectory() != lastDirectory)
        {
            fileWaitingToBeSelected = juce::File();
            waitingIsAutomatic = false;
        }
        if (fileWaitingToBeSelected == juce::File())
            selectFileOrFirstRow ({});
    }
    if (fileWaitingToBeSelected != juce::File())
        selectWaitingFileOrFirstRow();
}

void FileListComp::takeInListedEntries (bool keepSelectionOnItsFiles)
{
    stopTimer();
    lastRowsUpdate = juce::Time::getMillisecondCounter();
    refreshRows();
    // Entries arrive in sorted order, so rows move under a selection: keep it on its files.
    if (keepSelectionOnItsFiles && list.hasMarkedPaths())
        setSelectedRows (list.getMarkedRows(), juce::dontSendNotification);
    repaint();
}

void FileListComp::timerCallback()
{
    stopTimer();
    // A new folder's rows wait for its own change message, which clears the selection first.
    if (list.getDirectory() == lastDirectory)
        takeInListedEntries (true);
}

//==============================================================================
bool FileListComp::ItemComponent::isDirectory() const
{
    DirectoryContentsList::FileInfo info;
    return owner.list.getFileInfo (row, info) && info.isDirectory;
}

void FileListComp::ItemComponent::mouseDown (const juce::MouseEvent& e)
{
    isDragging = false;
    modifierHeldOnDown = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
    if (! isEnabled() || ! juce::isPositiveAndBelow (row, owner.getNumRows()))
        return;
    // The selection's listeners may refresh the rows, which can renumber or delete this one.
    const int pressedRow = row;
    juce::Component::SafePointer<FileListComp> safeOwner (&owner);
    juce::Component::SafePointer<ItemComponent> safeThis (this);
    owner.selectRowsBasedOnModifierKeys (pressedRow, e.mods, false);
    if (safeOwner != nullptr && safeThis != nullptr)
        safeOwner->reportClick (pressedRow, e);
}

void FileListComp::ItemComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        isDragging = true;
}

void FileListComp::ItemComponent::mouseUp (const juce::MouseEvent& e)
{
    const bool modifierHeld = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
    if (isEnabled() && ! isDragging && ! modifierHeldOnDown && ! modifierHeld
        && juce::isPositiveAndBelow (row, owner.getNumRows()))
        owner.selectRowsBasedOnModifierKeys (row, e.mods, true);
    isDragging = false;
}

void FileListComp::ItemComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isEnabled())
        owner.reportDoubleClick (row);
}
