/*
 * Runs one file browser: a path box, a row with the filter and its buttons, and a list fed by a
 * background scan. Whatever changes the listing ends in refreshListing, which copies the filter
 * settings for the scan thread and restarts the scan; setRoot moves to another folder and reports
 * it to the listeners. The info and hide-folders buttons write to the preference tree, and
 * valueTreePropertyChanged applies the result. A listener may delete this component during a call,
 * so code that continues afterwards asks a BailOutChecker first.
 */
#include "gui/browser/FileBrowserComp.h"

#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlInfo.h"
#include "gui/kit/ControlType.h"

namespace
{
    constexpr int minSearchChars = 3;
}

FileBrowserComp::FileBrowserComp (RimbaltoAudioProcessor& p, InfoLabel& infoLabel, int type, BrowserIcons& icons,
                                  const juce::File& initialFileOrFolder, FileKindFilter filter)
    : settings (p.settings), appState (p.settings.getAppState()), prefTree (p.settings.getPrefTree()),
      browserType (type), kindFilter (std::move (filter)),
      goUpButton (p, &infoLabel, "", ControlType::None, BinaryData::BrowserUpIcon_svg, BinaryData::BrowserUpIcon_svgSize),
      addFavouriteButton (p, &infoLabel, "", ControlType::None, BinaryData::BrowserPlusIcon_svg, BinaryData::BrowserPlusIcon_svgSize),
      recursiveSearchButton (p, &infoLabel, "", ControlType::None, BinaryData::SearchIcon_svg, BinaryData::SearchIcon_svgSize),
      showInfoButton (p, &infoLabel, "", ControlType::None, BinaryData::ShowInfoIcon_svg, BinaryData::ShowInfoIcon_svgSize),
      hideFoldersButton (p, &infoLabel, "", ControlType::None, BinaryData::HideFoldersIcon_svg, BinaryData::HideFoldersIcon_svgSize)
{
    hideFolders = (bool) prefTree.getProperty (StateIds::BrowserHideFolders, false);

    auto root = initialFileOrFolder;
    // Three cases: no path opens the default kit folder, a folder opens as it is, and anything
    // else counts as a file, which becomes the chosen one while its parent is opened.
    if (root == juce::File())
        root = settings.getDefaultSampleKitDirectory();
    else if (! root.isDirectory())
    {
        chosenFiles.add (root);
        root = root.getParentDirectory();
    }

    thread.startThread (juce::Thread::Priority::low);
    fileList.setFilter ([this] (const juce::File&, bool) { return true; });

    fileListComponent = std::make_unique<FileListComp> (fileList, icons);
    fileListComponent->setOutlineThickness (1);
    fileListComponent->addListener (this);
    addAndMakeVisible (*fileListComponent);

    currentPathBox.setEditableText (false);
    currentPathBox.getProperties().set ("comboBoxInBrowser", true);
    resetRecentPaths();
    currentPathBox.onChange = [this] { updateSelectedPath(); };
    addAndMakeVisible (currentPathBox);

    filterEditor.setMultiLine (false);
    filterEditor.setSelectAllWhenFocused (true);
    filterEditor.onTextChange = [this] { filterTextChanged(); };
    filterEditor.onReturnKey = [this] { startRecursiveSearch(); };
    addAndMakeVisible (filterEditor);

    setControlInfo (goUpButton, "Browser", "Go Up to parent folder");
    goUpButton.onClick = [this] { goUp(); };
    setControlInfo (addFavouriteButton, "Browser", "Add current folder to favorites");
    // The click only writes this browser's type to the shared state; the favourite is not added
    // here.
    addFavouriteButton.onClick = [this] { appState.setProperty (StateIds::guiBrowserTypeFav, browserType, nullptr); };
    setControlInfo (recursiveSearchButton, "Browser", "Recursive Search");
    recursiveSearchButton.onClick = [this] { startRecursiveSearch(); };
    recursiveSearchButton.setEnabled (false);
    setControlInfo (showInfoButton, "Browser", "Show Info");
    showInfoButton.setClickingTogglesState (true);
    showInfoButton.setToggleState ((bool) prefTree.getProperty (StateIds::BrowserInfo, false), juce::dontSendNotification);
    showInfoButton.onClick = [this] { prefTree.setProperty (StateIds::BrowserInfo, showInfoButton.getToggleState(), nullptr); };
    setControlInfo (hideFoldersButton, "Browser", "Hide Folders");
    hideFoldersButton.setClickingTogglesState (true);
    hideFoldersButton.setToggleState (hideFolders, juce::dontSendNotification);
    // The click changes only the preference. The flag and the listing follow in
    // valueTreePropertyChanged, so another browser on the same tree changes along with this one.
    hideFoldersButton.onClick = [this] { prefTree.setProperty (StateIds::BrowserHideFolders, hideFoldersButton.getToggleState(), nullptr); };
    for (auto* b : { &goUpButton, &addFavouriteButton, &recursiveSearchButton, &showInfoButton, &hideFoldersButton })
    {
        // The arrow keys stay with the file list (or the filter text) while the toolbar is clicked.
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*b);
    }

    // Needs the list component to exist, as it ends in a layout that places it.
    lookAndFeelChanged();
    // setRoot scans only when the folder differs from the current one, so the first call has to
    // start from an empty root.
    currentRoot = juce::File();
    setRoot (root);
    // Registered last, so that nothing done during the setup comes back as a callback.
    prefTree.addListener (this);
    appState.addListener (this);
    startTimer (2000);
}

FileBrowserComp::~FileBrowserComp()
{
    // chosenFiles holds the last selection that was not empty, so the stored path survives a later
    // deselection. Each browser type has its own property.
    if (! chosenFiles.isEmpty())
        appState.setProperty (browserType == 0 ? StateIds::guiBrowserKitsCurrentSelected
                                               : StateIds::guiBrowserSamplesCurrentSelected,
                              chosenFiles.getFirst().getFullPathName(), nullptr);
    stopTimer();
    appState.removeListener (this);
    prefTree.removeListener (this);
    // The list component goes first because it works on fileList, which in turn needs the thread
    // until its scan has stopped.
    fileListComponent = nullptr;
    fileList.setDirectory ({}, false, false);   // stops the scan before the thread goes
    thread.stopThread (3000);
}

// Fills two parallel arrays in which an empty name stands for a separator, so an index means the
// same place in both.
void FileBrowserComp::getDefaultRoots (juce::StringArray& names, juce::StringArray& paths) const
{
    auto add = [&] (const juce::String& name, const juce::File& folder)
    {
        names.add (name);
        paths.add (folder.getFullPathName());
    };
    add ("Home folder", juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    add ("Documents", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    add ("Default kit folder", settings.getDefaultSampleKitDirectory());
    names.add ({});
    paths.add ({});
    add ("File system", juce::File ("/"));

    // Mounted volumes: what desktop systems mount under these folders.
    const auto user = juce::SystemStats::getLogonName();
    // The user's own mount folders come first. Under /media the folder with the user's name is
    // skipped, because its volumes have been listed one by one already.
    for (auto& base : { juce::File ("/media/" + user), juce::File ("/run/media/" + user), juce::File ("/media"), juce::File ("/mnt") })
    {
        if (! base.isDirectory())
            continue;
        for (auto& entry : juce::RangedDirectoryIterator (base, false, "*", juce::File::findDirectories | juce::File::ignoreHiddenFiles))
        {
            const auto volume = entry.getFile();
            if (volume.getFileName() != user && ! paths.contains (volume.getFullPathName()))
                add (volume.getFileName(), volume);
        }
    }
}

void FileBrowserComp::resetRecentPaths()
{
    currentPathBox.clear (juce::dontSendNotification);
    juce::StringArray names;
    rootPaths.clear();
    getDefaultRoots (names, rootPaths);
    for (int i = 0; i < names.size(); ++i)
    {
        // Item ids are the index plus one, as a combo box uses 0 for no selection. The separator
        // at index 3 still uses up a number, so "File system" at index 4 gets id 5 and
        // updateSelectedPath finds its path by subtracting one.
        if (names[i].isEmpty())
            currentPathBox.addSeparator();
        else
            currentPathBox.addItem (names[i], i + 1);
    }
    currentPathBox.addSeparator();
}

void FileBrowserComp::updateSelectedPath()
{
    const auto text = currentPathBox.getText().trim().unquoted();
    if (text.isEmpty())
        return;
    const auto index = currentPathBox.getSelectedId() - 1;
    // A listed root is found by its id, because the box shows a name such as "Documents" and not a
    // path. Other text must be an absolute path.
    if (juce::isPositiveAndBelow (index, rootPaths.size()) && rootPaths[index].isNotEmpty())
    {
        setRoot (juce::File (rootPaths[index]));
        return;
    }
    if (! juce::File::isAbsolutePath (text))
        return;
    // Climbs to the nearest folder that exists: /a/b/gone/x opens /a/b when only that much is
    // there.
    for (auto folder = juce::File (text);; folder = folder.getParentDirectory())
    {
        if (folder.isDirectory())
        {
            setRoot (folder);
            return;
        }
        // The top folder is its own parent; without this test the loop would not end there.
        if (folder.getParentDirectory() == folder)
            return;
    }
}

void FileBrowserComp::refreshListing (bool recursive)
{
    // The scanner thread reads only these copies, never the editor or the flags.
    auto text = filterEditor.getText();
    auto kinds = kindFilter;
    // A recursive search lists files only, though the scan still walks through the folders.
    const bool foldersListed = ! hideFolders && ! recursive;
    fileList.setFilter ([text, kinds, foldersListed] (const juce::File& entry, bool isDirectory)
    {
        // Folder names have to match the filter text too, but the kind filter applies to files
        // alone.
        if (isDirectory)
            return foldersListed && entry.getFileName().containsIgnoreCase (text);
        return entry.getFileName().containsIgnoreCase (text) && (kinds == nullptr || kinds (entry));
    });
    recursiveSearch = recursive;
    // The filter is set before this, because a scan takes its copy when it starts. setDirectory
    // ignores an unchanged folder, so the refresh after it is what applies a new filter text and
    // sets the recursive mode.
    fileList.setDirectory (currentRoot, foldersListed, true);
    fileList.refresh (recursive);
    fileListComponent->refreshRows();
}

void FileBrowserComp::setRoot (const juce::File& folder)
{
    const bool changed = folder != currentRoot;
    if (changed)
        fileListComponent->scrollToEnsureRowIsOnscreen (0);
    currentRoot = folder;
    if (changed)
        refreshListing (false);
    auto path = folder.getFullPathName();
    // Written even when the folder is unchanged: picking "Home folder" while already there would
    // otherwise leave the name in the box instead of the path.
    currentPathBox.setText (path.isEmpty() ? juce::String ("/") : path, juce::dontSendNotification);
    if (changed)
    {
        juce::Component::BailOutChecker checker (this);
        listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.browserRootChanged (folder); });
    }
}

void FileBrowserComp::goUp()
{
    const auto parent = currentRoot.getParentDirectory();
    // At the top of the file system the parent is the folder itself, and nothing happens.
    if (parent.isDirectory() && parent != currentRoot)
    {
        // Handed over before setRoot, which starts the parent's scan and replaces currentRoot.
        fileListComponent->setFolderToSelect (currentRoot);
        setRoot (parent);
    }
}

void FileBrowserComp::setFilterText (const juce::String& text)
{
    filterEditor.setText (text, false);
    // Setting the text without a notification does not run onTextChange, so the handler is called
    // directly.
    filterTextChanged();
}

void FileBrowserComp::filterTextChanged()
{
    // With a minimum of three characters, "ki" leaves the button off and "kic" turns it on.
    recursiveSearchButton.setEnabled (filterEditor.getText().length() >= minSearchChars);
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [] (juce::FileBrowserListener& l) { l.selectionChanged(); });
    // If a listener has deleted this component, its members are gone and must not be touched.
    if (checker.shouldBailOut())
        return;
    // Editing the text falls back to the plain folder listing, which also ends a recursive search.
    refreshListing (false);
}

void FileBrowserComp::startRecursiveSearch()
{
    // Tested again although the button is disabled for short text, because the return key comes
    // here without the button.
    if (filterEditor.getText().length() < minSearchChars)
        return;
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [] (juce::FileBrowserListener& l) { l.selectionChanged(); });
    if (checker.shouldBailOut())
        return;
    refreshListing (true);
}

void FileBrowserComp::selectionChanged()
{
    juce::Array<juce::File> accepted;
    for (int i = 0; i < fileListComponent->getNumSelectedFiles(); ++i)
    {
        const auto f = fileListComponent->getSelectedFile (i);
        // Folders pass whatever the kind filter says; an empty file is dropped.
        if (f.isDirectory() || (f != juce::File() && (kindFilter == nullptr || kindFilter (f))))
            accepted.add (f);
    }
    // An empty result keeps the earlier choice, yet the listeners are still told about the change.
    if (! accepted.isEmpty())
        chosenFiles = accepted;
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [] (juce::FileBrowserListener& l) { l.selectionChanged(); });
}

void FileBrowserComp::fileClicked (const juce::File& file, const juce::MouseEvent& e)
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.fileClicked (file, e); });
}

void FileBrowserComp::fileDoubleClicked (const juce::File& file)
{
    // A folder is opened here and not reported as a double click; listeners hear of it through
    // browserRootChanged.
    if (file.isDirectory())
    {
        setRoot (file);
        return;
    }
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (file); });
}

void FileBrowserComp::timerCallback()
{
    const bool active = juce::Process::isForegroundProcess();
    // Only the step from background to foreground rescans, to pick up changes made in other
    // programs. A recursive result is left standing and a running scan is not restarted.
    if (active != wasProcessActive && active && ! recursiveSearch && ! fileList.isStillLoading())
        refreshListing (false);
    wasProcessActive = active;
}

void FileBrowserComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree == appState && key == StateIds::stateFileWritten)
    {
        // The folder is otherwise scanned only when it is entered: a file saved into it would
        // not show until then.
        const auto path = appState.getProperty (key).toString();
        if (! juce::File::isAbsolutePath (path))
            return;
        const juce::File written (path);
        // A plain listing cares about direct children only; a recursive one started in /kits also
        // reacts to /kits/a/b.wav. The current mode is passed on, so search results stay search
        // results.
        if (written.getParentDirectory() == currentRoot || (recursiveSearch && written.isAChildOf (currentRoot)))
            refreshListing (recursiveSearch);
        return;
    }
    if (tree != prefTree)
        return;
    if (key == StateIds::BrowserInfo)
        showInfoButton.setToggleState ((bool) prefTree.getProperty (key, false), juce::dontSendNotification);
    else if (key == StateIds::BrowserHideFolders)
    {
        // Must be updated before refreshListing, which reads the flag to decide whether folders
        // are listed.
        hideFolders = (bool) prefTree.getProperty (key, false);
        hideFoldersButton.setToggleState (hideFolders, juce::dontSendNotification);
        refreshListing (false);
    }
}

void FileBrowserComp::lookAndFeelChanged()
{
    if (auto* lf = dynamic_cast<TLookAndFeel*> (&getLookAndFeel()))
    {
        const auto text = lf->getSkin().mainText;
        filterEditor.setColour (juce::TextEditor::textColourId, text);
        filterEditor.setTextToShowWhenEmpty ("Filter...", text.withAlpha (0.3f));
    }
    else
        filterEditor.setTextToShowWhenEmpty ("Filter...", juce::Colours::grey);
    // A new look does not change the bounds, so the layout has to be run by hand.
    resized();
    repaint();
}

void FileBrowserComp::resized()
{
    const float h = (float) appState.getProperty (StateIds::guiFontHight, 14.0);
    // A font height of 14 gives rows of 22 pixels and a margin of 2.
    const int b = juce::roundToInt (1.6f * h);
    const int m = juce::roundToInt (0.1f * (float) b);
    auto area = getLocalBounds();

    auto row1 = area.removeFromTop (juce::jmin (b, area.getHeight()));
    currentPathBox.setBounds (row1);
    // The path box keeps the full row and the two buttons lie on top of its ends. At a width of
    // 300 the inner row is 296 wide and each button 24.
    auto inner1 = row1.reduced (m);
    const int buttonWidth = juce::roundToInt (0.08f * (float) inner1.getWidth());
    goUpButton.setBounds (inner1.removeFromLeft (buttonWidth));
    addFavouriteButton.setBounds (inner1.removeFromRight (buttonWidth));

    auto row2 = area.removeFromTop (juce::jmin (b, area.getHeight())).reduced (m);
    // Widths are tenths of the row. With 296 pixels the unit is 29.6: the editor gets 195, the
    // gaps 6, 3 and 3, and the first two buttons 30 each.
    const float unit = (float) row2.getWidth() / 10.0f;
    auto take = [&] (float flex) { return row2.removeFromLeft (juce::roundToInt (flex * unit)); };
    filterEditor.setBounds (take (6.6f));
    take (0.2f);
    recursiveSearchButton.setBounds (take (1.0f));
    take (0.1f);
    showInfoButton.setBounds (take (1.0f));
    take (0.1f);
    // Takes what is left, 29 pixels in that example, so rounding errors collect here and the row
    // still ends flush with its right edge.
    hideFoldersButton.setBounds (row2);

    fileListComponent->setBounds (area);
}
