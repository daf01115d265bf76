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
    const int index = list.indexOf (file);
    if (index >= 0)
    {
        fileWaitingToBeSelected = juce::File();
        updateContent();
        selectRow (index);
        return;
    }
    deselectAllRows();
    fileWaitingToBeSelected = file;
}

void FileListComp::selectFileOrFirstRow (const juce::File& file)
{
    updateContent();
    if (list.getNumFiles() <= 0)
        return;
    if (file.exists() && list.indexOf (file) >= 0)
        setSelectedFile (file);
    else if (folderToSelect != juce::File())
    {
        setSelectedFile (folderToSelect);
        folderToSelect = juce::File();
    }
    else
    {
        // The flag marks only the change this makes: with the first row selected already no
        // change is reported, and a flag left standing would take the user's next choice for
        // an automatic one (neither auditioned nor loaded).
        autoSelected = true;
        selectRow (0);
        autoSelected = false;
    }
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

    g.setColour (findColour (selected ? juce::DirectoryContentsDisplayComponent::textColourId
                                      : juce::DirectoryContentsDisplayComponent::highlightedTextColourId));
    g.setFont (getLookAndFeel().getPopupMenuFont());
    g.drawFittedText (info.filename, iconWidth, 0, width - iconWidth, height, juce::Justification::centredLeft, 1, 1.0f);
}

void FileListComp::selectedRowsChanged (int)
{
    selectedPaths.clear();
    for (int i = 0; i < getNumSelectedRows(); ++i)
        selectedPaths.add (list.getFile (getSelectedRow (i)).getFullPathName());
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [] (juce::FileBrowserListener& l) { l.selectionChanged(); });
}

void FileListComp::listBoxItemClicked (int row, const juce::MouseEvent& e)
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
    // Entries arrive in sorted order, so rows move under a selection: keep it on its files.
    juce::Array<juce::File> selectedFiles;
    for (auto& path : selectedPaths)
        selectedFiles.add (juce::File (path));
    updateContent();
    juce::SparseSet<int> rows;
    for (auto& f : selectedFiles)
        if (auto index = list.indexOf (f); index >= 0)
            rows.addRange ({ index, index + 1 });
    if (list.getDirectory() == lastDirectory && ! selectedFiles.isEmpty())
        setSelectedRows (rows, juce::dontSendNotification);
    repaint();
    if (list.getDirectory() != lastDirectory)
    {
        fileWaitingToBeSelected = juce::File();
        lastDirectory = list.getDirectory();
        selectFileOrFirstRow ({});
    }
    if (fileWaitingToBeSelected != juce::File())
        setSelectedFile (fileWaitingToBeSelected);
}
