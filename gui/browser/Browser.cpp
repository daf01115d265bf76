/*
 * Shows one tab of the file browser, for samples or for kits, and turns clicks, keys, menus and
 * drags into previewing, loading or navigation. Selection changes come from the file list and pass
 * through updateSelection(), which feeds the info panel, autoload and preview. The current folder,
 * display options and requests from elsewhere live in shared value trees that the tab both writes
 * and listens to. Favourites are tree nodes with one button each, and the two are changed
 * together. Menu results and queued calls reach the tab through a SafePointer, since it may be
 * deleted before they arrive.
 */
#include "gui/browser/Browser.h"

#include <set>
#include "core/Launcher.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/kit/ColorSelector.h"
#include "gui/kit/PopupMenuValueEditor.h"

namespace
{
    // The entries carry the leading dot because getFileExtension() returns it; the comparison
    // ignores letter case.
    const juce::StringArray audioExtensions { ".wav", ".aiff", ".aif", ".flac", ".mp3", ".ogg", ".wma" };
    const juce::StringArray kitBrowserExtensions { ".pulsekit", ".pulsek", ".pulsekb", ".dkt", ".geistkit", ".sfz",
                                                   ".pulsepat", ".pulsebank", ".pulsepad" };

    bool naturalOrder (const juce::File& a, const juce::File& b)
    {
        // Natural order puts "Kick 2" before "Kick 10". Names that differ only in case compare
        // equal here, and the plain comparison below settles them, so the result does not depend
        // on listing order.
        if (auto c = a.getFileName().compareNatural (b.getFileName(), false); c != 0)
            return c < 0;
        return a.getFileName().compare (b.getFileName()) < 0;
    }

    // These values are also what guiBrowserTypeFav carries to name a tab; its idle value 2 matches
    // neither.
    constexpr int typeKits = 0, typeSamples = 1;
}

bool Browser::isAudioFile (const juce::File& file)
{
    return audioExtensions.contains (file.getFileExtension(), true);
}

bool Browser::isKitBrowserFile (const juce::File& file)
{
    return kitBrowserExtensions.contains (file.getFileExtension(), true);
}

Browser::Browser (RimbaltoAudioProcessor& p, InfoLabel& info, int type, BrowserIcons& icons)
    : processor (p), infoLabel (info), browserType (type),
      appState (p.settings.getAppState()), prefTree (p.settings.getPrefTree()),
      dragSource (&p.skinManager)
{
    setLookAndFeel (&p.lookAndFeel);
    auto& favourites = p.settings.getFavouritesTree();
    const auto listType = type == typeSamples ? StateIds::BrowserFavSamples : StateIds::BrowserFavKits;
    // A missing list is created and attached to the settings tree at once, so favourites added
    // later land in the shared tree and not in a detached one.
    favouritesList = favourites.getChildWithName (listType);
    if (! favouritesList.isValid())
    {
        favouritesList = juce::ValueTree (listType);
        favourites.appendChild (favouritesList, nullptr);
    }

    // A tab has either the sample panels or the kit panels for its whole life. Most other methods
    // therefore test the pointers for null instead of asking for the type.
    const bool showInfo = (bool) prefTree.getProperty (StateIds::BrowserInfo, false);
    if (type == typeSamples)
    {
        sampleInfo = std::make_unique<SampleFileInfo> (p);
        addChildComponent (*sampleInfo);
        sampleInfo->setVisible (showInfo);
        preview = std::make_unique<SamplePreview> (p, info);
        addAndMakeVisible (*preview);
    }
    else
    {
        kitInfo = std::make_unique<DrumKitInfo> (p.skinManager, appState);
        kitInfo->readOnly = true;
        kitInfo->setInterceptsMouseClicks (false, false);
        kitInfo->getTextBox().setReadOnly (true);
        kitInfo->getTextBox().setCaretVisible (false);
        addChildComponent (*kitInfo);
        kitInfo->setVisible (showInfo);
        kitLoadFilter = std::make_unique<KitLoadFilterComp> (p, info);
        addAndMakeVisible (*kitLoadFilter);
    }

    FileBrowserComp::FileKindFilter kinds;
    if (type == typeSamples)
        kinds = [] (const juce::File& f) { return isAudioFile (f); };
    else
        kinds = [] (const juce::File& f) { return isKitBrowserFile (f); };
    // chooseInitialFolder() reads favouritesList, so the list has to be set up before this point.
    fileBrowser = std::make_unique<FileBrowserComp> (p, info, type, icons, chooseInitialFolder(), std::move (kinds));
    addAndMakeVisible (*fileBrowser);
    // The sample panel reads on the file browser's scan thread, so it can be connected only once
    // that browser exists.
    if (sampleInfo != nullptr)
        sampleInfo->setReaderThread (&fileBrowser->getScanThread());
    addChildComponent (dragSource);
    dragSource.setBounds (0, 0, 50, 25);

    buildFavouriteButtons();

    fileBrowser->addListener (this);
    // With true, mouse events of nested children arrive here as well. The mouse handlers therefore
    // look at eventComponent to find out what was really hit.
    addMouseListener (this, true);
    appState.addListener (this);
    prefTree.addListener (this);
    renameValue.addListener (this);

    // Done last, when the panels exist and the listeners are attached, so that a selection
    // callback finds everything it uses.
    if (auto* list = fileBrowser->getDisplayComponent())
        list->selectFileOrFirstRow (juce::File (appState.getProperty (type == typeSamples ? StateIds::guiBrowserSamplesCurrentSelected
                                                                                           : StateIds::guiBrowserKitsCurrentSelected).toString()));
}

Browser::~Browser()
{
    // Asks a running folder walk to stop and waits up to 3000 ms for it before other members are
    // taken down. The walk looks for the request once per folder.
    contentWalker.removeAllJobs (true, 3000);
    stopTimer();
    renameValue.removeListener (this);
    prefTree.removeListener (this);
    appState.removeListener (this);
    removeMouseListener (this);
    fileBrowser->removeListener (this);
    if (sampleInfo != nullptr)
        sampleInfo->stopReading();   // it reads on the file browser's thread
    fileBrowser = nullptr;
    // Clearing the look calls lookAndFeelChanged() once more, with fileBrowser already null, so
    // that method must not use it.
    setLookAndFeel (nullptr);
}

// Tries the stored folder, then the first favourite, then the default directory. An empty setting
// gives an empty path, which is not absolute and so falls through to the next choice.
juce::File Browser::chooseInitialFolder() const
{
    const juce::File stored (appState.getProperty (browserType == typeSamples ? StateIds::guiBrowserSamplesCurrentFolder
                                                                              : StateIds::guiBrowserKitsCurrentFolder).toString());
    if (juce::File::isAbsolutePath (stored.getFullPathName()) && stored.isDirectory())
        return stored;
    for (auto fav : favouritesList)
        if (fav.hasType (StateIds::Fav))
        {
            const juce::File folder (fav.getProperty ("Folder").toString());
            if (juce::File::isAbsolutePath (folder.getFullPathName()) && folder.isDirectory())
                return folder;
            // Only the first favourite is considered; when its folder is not available, later ones
            // are not tried.
            break;
        }
    return processor.settings.getDefaultSampleKitDirectory();
}

//==============================================================================
void Browser::alertMissing (const juce::File& file)
{
    processor.settings.showAlert (file.getFileName() + "\nThe file no longer exists!", true);
}

void Browser::stopAudition()
{
    if (preview != nullptr)
        preview->stopPreview();
}

void Browser::selectionChanged()
{
    bool automatic = false;
    // autoSelected marks a selection the list made without the user. It is read once and cleared,
    // so the next selection counts as the user's own unless the list sets it again.
    if (auto* list = fileBrowser->getDisplayComponent())
    {
        automatic = list->autoSelected;
        list->autoSelected = false;
    }
    updateSelection (true, ! automatic);
}

// With checkForChange, a repeated selection is skipped, and an empty or vanished one ends early.
// Without it the panels are refreshed whatever is selected. A false audition also blocks autoload.
void Browser::updateSelection (bool checkForChange, bool audition)
{
    const auto file = fileBrowser->getNumSelectedFiles() > 0 ? fileBrowser->getSelectedFile (0) : juce::File();
    if (checkForChange && file == lastSelectedFile)
        return;
    // Stored before the checks below, so a vanished file raises its alert once and not on each
    // repeated callback. Setting lastClickedFile too makes the next click on this file a replay in
    // replayClickedFile().
    lastSelectedFile = lastClickedFile = file;

    if (checkForChange)
    {
        if (file == juce::File())
            return;
        if (! file.exists())
        {
            alertMissing (file);
            return;
        }
    }

    if (browserType == typeKits)
    {
        if (kitInfo != nullptr)
        {
            // A folder or a missing file only clears the flag; showFileInfo() and setFile() are
            // called for existing files alone.
            if (file.isDirectory() || ! file.existsAsFile())
                kitInfo->hasFile = false;
            else
            {
                kitInfo->hasFile = true;
                kitInfo->showFileInfo (file);
                kitInfo->setFile (file, false);
            }
            kitInfo->repaint();
        }
        return;
    }

    // Autoload comes before the preview is told, because autoloadFile() ends by stopping the
    // audition. In the other order it would stop whatever selectedFileChanged() had just started.
    if (audition && ! file.isDirectory() && (bool) prefTree.getProperty (StateIds::BrowserAutoload, false))
        autoloadFile (file);
    if (sampleInfo != nullptr)
        sampleInfo->showFileInfo (file);
    if (preview != nullptr)
        preview->selectedFileChanged (file, audition);
}

void Browser::autoloadFile (const juce::File& file)
{
    // Bottom tab 3 sends the file to the slicer and tab 0 to the active pad. With another tab open
    // nothing is loaded, but the audition is stopped all the same.
    const int bottomTab = (int) appState.getProperty (StateIds::guiActiveBottomTab, 0);
    if (bottomTab == 3)
        processor.loadSaveManager.loadSlicerFile (file, false);
    else if (bottomTab == 0)
        processor.loadSaveManager.loadFileOnPad ((int) appState.getProperty (StateIds::guiActivePad, 0), file, false);
    stopAudition();
}

void Browser::replayClickedFile (const juce::File& file)
{
    if (file == juce::File())
        return;
    // Only a click on the file already recorded plays it or reports it missing. A click on a
    // different file is just recorded, and the selection path deals with that file.
    if (file == lastClickedFile)
    {
        if (file.exists())
        {
            if (preview != nullptr)
                preview->previewClickedFile (file);
        }
        else
            alertMissing (file);
    }
    lastClickedFile = file;
}

void Browser::loadFileToPad (const juce::File& file, int mode)
{
    const int pad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    auto& loader = processor.loadSaveManager;
    if (juce::isPositiveAndBelow (pad, 64))
    {
        // The mode numbers are those passed by handleFileMenu(): 0 to 3 choose a pad, 4 and 5 go
        // to the slicer and differ only in the last argument.
        switch (mode)
        {
            case 0: loader.loadFileOnPad (pad, file, false); break;
            case 1: loader.addLayersToPad (pad, juce::Array<juce::File> { file }); break;
            // Pads run from 0 to 63, so 62 is the last one with a next pad; on pad 63 this does
            // nothing.
            case 2: if (pad <= 62) loader.addLayersToPad (pad + 1, juce::Array<juce::File> { file }); break;
            case 3:
                // Searches upwards from the active pad without wrapping round. With pad 10 active,
                // 11 filled and 12 empty, the file goes to 12; when no later pad is empty, nothing
                // is loaded.
                for (int q = pad + 1; q < 64; ++q)
                    if (auto* controller = processor.padsManager.getPad (q); controller != nullptr && controller->isEmpty())
                    {
                        loader.addLayersToPad (q, juce::Array<juce::File> { file });
                        break;
                    }
                break;
            case 4: loader.loadSlicerFile (file, false); break;
            case 5: loader.loadSlicerFile (file, true); break;
            default: break;
        }
    }
    stopAudition();
}

void Browser::openFile (const juce::File& file)
{
    // The list may still show a file that has since been deleted, so its existence is tested at
    // the moment of opening.
    if (! file.existsAsFile())
    {
        alertMissing (file);
        return;
    }
    if (browserType == typeSamples)
    {
        // Loads whether or not the autoload preference is set, because that preference is tested
        // only in updateSelection().
        autoloadFile (file);
        return;
    }
    auto& loader = processor.loadSaveManager;
    // Pattern and pad files load directly. Only the last branch, for kits and banks, goes through
    // the question about unsaved changes.
    if (file.hasFileExtension ("pulsepat"))
        loader.loadPatternFile (-1, file);
    else if (file.hasFileExtension ("pulsepad"))
        loader.loadPadFile ((int) appState.getProperty (StateIds::guiActivePad, 0), file);
    else
        replaceKitWith (file);
}

void Browser::replaceKitWith (const juce::File& file)
{
    // A kit or a bank replaces what the unsaved changes are in: the main menu's question first.
    juce::Component::SafePointer<Browser> safeThis (this);
    // The file is captured by value, since the reference passed in may be gone when the answer
    // arrives.
    auto load = [safeThis, file]
    {
        if (safeThis == nullptr)
            return;
        auto& loader = safeThis->processor.loadSaveManager;
        if (file.hasFileExtension ("pulsebank"))
            loader.loadPatternBankFile (file);
        else
            loader.loadDrumKit (file);
    };
    if (auto* editor = findParentComponentOfClass<RimbaltoAudioProcessorEditor>())
        editor->confirmDiscardingKitChanges (std::move (load));
    else
        load();   // no editor around the tab, so nobody to ask
}

// Walks depth first: a folder's own files in natural order, then each subfolder in turn. With
// maxFiles 3, a root holding "1.wav" and "2.wav" and subfolders A and B gives those two and A's
// first file; B is then left at once. It uses no member state, which lets contentToPads() run it
// on a worker thread.
juce::Array<juce::File> Browser::collectAudioFiles (const juce::File& root, int maxFiles, const std::function<bool()>& shouldStop)
{
    juce::Array<juce::File> result;
    std::set<juce::String> visited;
    std::function<void (const juce::File&)> walk = [&] (const juce::File& folder)
    {
        // Folders are remembered by canonicalPath(), so one met again under the same canonical
        // path is not walked twice and a loop of links ends. The limit and the stop request are
        // tested before the folder is listed, which is the slow part.
        if (result.size() >= maxFiles || (shouldStop && shouldStop()) || ! visited.insert (DirectoryContentsList::canonicalPath (folder)).second)
            return;
        juce::Array<juce::File> files, folders;
        for (auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            if (entry.isDirectory())
                folders.add (entry.getFile());
            else if (isAudioFile (entry.getFile()))
                files.add (entry.getFile());
        }
        // The whole folder is sorted before the limit is applied, so which files are kept does not
        // depend on the order the system lists them in.
        std::sort (files.begin(), files.end(), naturalOrder);
        std::sort (folders.begin(), folders.end(), naturalOrder);
        for (auto& f : files)
        {
            if (result.size() >= maxFiles)
                return;
            result.add (f);
        }
        for (auto& sub : folders)
            walk (sub);
    };
    if (maxFiles > 0 && root.isDirectory())
        walk (root);
    return result;
}

void Browser::contentToPads (const juce::File& folder)
{
    const int first = (int) appState.getProperty (StateIds::guiActivePad, 0);
    const int end = processor.settings.getVisiblePadsEnd();
    // Counts the pads from the active one up to the visible end: with pad 60 active and an end of
    // 64, at most four files are collected.
    const int maxPads = end - first;
    if (maxPads <= 0 || ! folder.isDirectory())
        return;

    juce::Component::SafePointer<Browser> safeThis (this);
    // Listing a deep folder can take long, so it runs in the pool and only the finished list goes
    // back to the message thread. The tab is dereferenced there and not in the job.
    contentWalker.addJob ([safeThis, folder, first, maxPads, walker = &contentWalker]
    {
        auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
        // The job watches its own exit flag, which removeAllJobs() in the destructor raises.
        auto files = collectAudioFiles (folder, maxPads, [job] { return job != nullptr && job->shouldExit(); });
        juce::ignoreUnused (walker);
        juce::MessageManager::callAsync ([safeThis, files, first, maxPads]
        {
            if (safeThis != nullptr && ! files.isEmpty())
                safeThis->processor.loadSaveManager.loadFilesOnPads (first, maxPads, {}, files);
        });
    });
}

//==============================================================================
juce::PopupMenu Browser::buildFileMenu (const juce::File& clicked) const
{
    juce::PopupMenu menu;
    // The tab's look opens the menu inside the editor and at its size (the default look put it
    // on the desktop, at one size).
    menu.setLookAndFeel (&getLookAndFeel());
    // A folder gets the same short menu in both tabs and returns before the file items are added.
    // handleFileMenu() decodes the ids of both menus.
    if (clicked.isDirectory())
    {
        menu.addItem (addToFavourites, "Add to Favorites");
        menu.addItem (contentToPadsItem, "Content to Pads");
        menu.addItem (showFolder, "Show Folder...");
        return menu;
    }
    if (browserType == typeSamples)
    {
        menu.addItem (loadToActiveLayer, "Load to Active Layer");
        menu.addItem (addToActivePad, "Add to Active Pad");
        menu.addItem (addToNextPad, "Add to Next Pad");
        menu.addItem (addToNextEmptyPad, "Add to Next Empty Pad");
        menu.addItem (loadToSlicer, "Load to Slicer");
        menu.addItem (sliceToPads, "Slice to Pads (Slicer)");
    }
    menu.addItem (showFile, "Show File...");
    return menu;
}

void Browser::handleFileMenu (int itemId, const juce::File& clicked)
{
    switch (itemId)
    {
        case addToFavourites:    addFavourite (clicked); break;
        case contentToPadsItem:  contentToPads (clicked); break;
        // The folder may have vanished while the menu was open, so it is tested again before the
        // system is asked to open it.
        case showFolder:         if (clicked.isDirectory()) Launcher::openInSystem (clicked); break;
        case loadToActiveLayer:  loadFileToPad (clicked, 0); break;
        case addToActivePad:     loadFileToPad (clicked, 1); break;
        case addToNextPad:       loadFileToPad (clicked, 2); break;
        case addToNextEmptyPad:  loadFileToPad (clicked, 3); break;
        case loadToSlicer:       loadFileToPad (clicked, 4); break;
        case sliceToPads:        loadFileToPad (clicked, 5); break;
        case showFile:           if (clicked.existsAsFile()) Launcher::showInFileManager (clicked); break;
        default: break;
    }
}

void Browser::fileClicked (const juce::File& file, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // The menu is asynchronous: this method returns while it is still open, so the lambda
        // holds its own copy of the file.
        juce::Component::SafePointer<Browser> safeThis (this);
        // Aimed at the row clicked: aimed at the whole tab, the menu went above or below it.
        auto* row = e.eventComponent != nullptr ? e.eventComponent : this;
        buildFileMenu (file).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (row),
                                            [safeThis, file] (int result)
                                            {
                                                // A result of 0 means that the menu was closed
                                                // without a choice.
                                                if (safeThis != nullptr && result != 0)
                                                    safeThis->handleFileMenu (result, file);
                                            });
        return;
    }
    // The shortcut is for folders only; a middle click on a file goes on to the replay below like
    // a plain click.
    if (e.mods.isMiddleButtonDown() && file.isDirectory())
    {
        addFavourite (file);
        return;
    }
    replayClickedFile (file);
}

void Browser::fileDoubleClicked (const juce::File& file)
{
    openFile (file);
}

void Browser::browserRootChanged (const juce::File& folder)
{
    // The file being auditioned belongs to the folder just left, so playback ends with the change.
    if (preview != nullptr && preview->isPlaying())
        preview->stopPreview();
    // This is the path chooseInitialFolder() reads when the tab is next created; each tab type has
    // its own property.
    appState.setProperty (browserType == typeSamples ? StateIds::guiBrowserSamplesCurrentFolder
                                                     : StateIds::guiBrowserKitsCurrentFolder,
                          folder.getFullPathName(), nullptr);
    if (sampleInfo != nullptr)
        sampleInfo->showFileInfo (folder);
    if (preview != nullptr)
        preview->selectedFileChanged (folder, false);
    if (kitInfo != nullptr)
    {
        kitInfo->hasFile = false;
        kitInfo->repaint();
    }
    if (auto* list = fileBrowser != nullptr ? fileBrowser->getDisplayComponent() : nullptr)
    {
        list->toFront (false);
        // JUCE expects a component to be on screen when it takes the keyboard focus. With the
        // focus on the list, the arrow keys keep working after a change of folder.
        if (isShowing())
            list->grabKeyboardFocus();
    }
}

//==============================================================================
void Browser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // The property serves as a request from elsewhere in the program to show a file. The folder
    // changes at once, but the row is selected by timerCallback(), which waits until the tab is on
    // screen.
    if (tree == appState && key == StateIds::guiFileToSelectInBrowser)
    {
        pendingFile = juce::File (appState.getProperty (key).toString());
        if (juce::File::isAbsolutePath (pendingFile.getFullPathName()) && pendingFile.existsAsFile())
        {
            fileBrowser->setRoot (pendingFile.getParentDirectory());
            pendingSelection = true;
            startTimer (200);
        }
    }
    else if (tree == appState && key == StateIds::guiBrowserTypeFav)
    {
        // Both kinds of tab listen to this property, and its value says which of them is meant.
        if ((int) appState.getProperty (key, 2) == browserType)
        {
            addFavourite (fileBrowser->getRoot());
            // Back to the idle value, so that the same request can be made again: a value tree
            // reports nothing when a property is set to the value it already has. This tab is left
            // out of the notification, as it has nothing to do for the reset.
            appState.setPropertyExcludingListener (this, key, 2, nullptr);
        }
    }
    else if (tree == prefTree && key == StateIds::BrowserInfo)
    {
        const bool show = (bool) prefTree.getProperty (key, false);
        if (sampleInfo != nullptr) sampleInfo->setVisible (show);
        if (kitInfo != nullptr)    kitInfo->setVisible (show);
        // The info panel takes its strip from the file list's space, so switching it needs a new
        // layout.
        resized();
    }
}

void Browser::timerCallback()
{
    if (! pendingSelection)
    {
        stopTimer();
        return;
    }
    // Returning without stopping the timer keeps the request waiting while the tab is hidden; the
    // first tick after it is shown carries it out.
    if (! isShowing())
        return;
    auto* list = fileBrowser->getDisplayComponent();
    if (list == nullptr)
        return;
    // The old selection is dropped first, so when the file is not listed no row stays selected and
    // the scroll below is skipped.
    list->deselectAllFiles();
    list->setSelectedFile (pendingFile);
    if (list->getSelectedRow() >= 0)
        list->scrollToEnsureRowIsOnscreen (list->getSelectedRow());
    // Cleared whether or not the row was found, so a request gets one attempt.
    pendingSelection = false;
    stopTimer();
}

void Browser::visibilityChanged()
{
    panelShownOrHidden();
}

void Browser::panelShownOrHidden()
{
    // Comes before the visibility test, so hiding the tab ends the audition just as showing it
    // does.
    stopAudition();
    if (isVisible() && isShowing())
        if (auto* list = fileBrowser->getDisplayComponent())
        {
            list->toFront (false);
            list->grabKeyboardFocus();
        }
}

bool Browser::keyPressed (const juce::KeyPress& key)
{
    // Right opens a selected folder or replays a selected file, and left goes up one level. Both
    // return true even when nothing happens, so the key press is not offered to the parent
    // components.
    if (key == juce::KeyPress::rightKey)
    {
        if (fileBrowser->getNumSelectedFiles() > 0)
        {
            const auto file = fileBrowser->getSelectedFile (0);
            if (file.isDirectory())
                fileBrowser->setRoot (file);
            else
                replayClickedFile (file);
        }
        return true;
    }
    if (key == juce::KeyPress::leftKey)
    {
        fileBrowser->goUp();
        return true;
    }
    return false;
}

//==============================================================================
juce::Colour Browser::readFavouriteColour (const juce::ValueTree& favourite) const
{
    auto text = favourite.getProperty ("Color").toString();
    // Six digits are red, green and blue and get a full alpha: "336699" becomes "ff336699". Eight
    // digits are used as they stand, and other text falls back to the skin's colour.
    if (text.length() == 6)
        text = "ff" + text;
    if (text.length() == 8 && text.containsOnly ("0123456789abcdefABCDEF"))
        return juce::Colour::fromString (text);
    return processor.skinManager.getCurrentSkin().mainTextTrans;
}

BrowserFavButton& Browser::addFavouriteButton (const juce::ValueTree& favourite)
{
    const juce::File folder (favourite.getProperty ("Folder").toString());
    // favouriteButtons owns the button, so removing it from the array deletes it.
    auto* button = favouriteButtons.add (new BrowserFavButton (processor, infoLabel, favourite));
    const auto text = favourite.getProperty ("Text").toString();
    // The node has a "Text" only after a rename; until then the folder's name is shown.
    button->setButtonText (text.isNotEmpty() ? text : folder.getFileName());
    button->setColour (juce::TextButton::textColourOffId, readFavouriteColour (favourite));
    // A folder on a drive that is not mounted now keeps its favourite; it just cannot open.
    button->setEnabled (juce::File::isAbsolutePath (folder.getFullPathName()) && folder.isDirectory());
    addAndMakeVisible (button);
    return *button;
}

void Browser::buildFavouriteButtons()
{
    favouriteButtons.clear();
    // Buttons are made in the order of the nodes, and children of another type are passed over.
    for (auto fav : favouritesList)
        if (fav.hasType (StateIds::Fav))
            addFavouriteButton (fav);
}

void Browser::addFavourite (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;
    // Compares the full path as text, so a second request for the same path adds nothing.
    for (auto fav : favouritesList)
        if (fav.hasType (StateIds::Fav) && fav.getProperty ("Folder").toString() == folder.getFullPathName())
            return;
    juce::ValueTree fav (StateIds::Fav);
    // The button receives a handle to this same node, so a later rename or colour written through
    // the button reaches the list.
    fav.setProperty ("Folder", folder.getFullPathName(), nullptr);
    favouritesList.appendChild (fav, nullptr);
    addFavouriteButton (fav);
    // One more button can start a new row, which moves the file list down.
    resized();
}

void Browser::removeFavourite (BrowserFavButton& button)
{
    // The node is taken out first because it is reached through the button; after removeObject()
    // the reference is dead.
    favouritesList.removeChild (button.favourite, nullptr);
    favouriteButtons.removeObject (&button);
    resized();
}

void Browser::renameFavourite (const juce::String& newText, BrowserFavButton& button)
{
    const auto text = newText.trim();
    const juce::File folder (button.favourite.getProperty ("Folder").toString());
    // An empty text or the folder's own name changes nothing. The first case also absorbs the
    // empty value that buildFavouriteMenu() puts into renameValue.
    if (text.isEmpty() || text == folder.getFileName())
        return;
    button.favourite.setProperty ("Text", text, nullptr);
    button.setButtonText (text);
    resized();
}

void Browser::showFavouriteColourSelector (BrowserFavButton& button)
{
    // Remembered here because the colour arrives later in changeListenerCallback(), which is told
    // the selector but not the button.
    buttonUnderMenu = &button;
    ColorSelector::launch (processor.settings.padPalette, button.findColour (juce::TextButton::textColourOffId), this, *this,
                           button.getBounds(), (int) appState.getProperty (StateIds::guiSizeHeight, 750));
}

void Browser::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<ColorSelector*> (source);
    // The selector can outlast the favourite, so a colour for a node no longer in the list is
    // dropped.
    if (selector == nullptr || buttonUnderMenu == nullptr || favouritesList.indexOf (buttonUnderMenu->favourite) < 0)
        return;
    // Besides making the text opaque, alpha 255 keeps the stored hex at eight digits, the length
    // readFavouriteColour() accepts. With a small alpha, toString() would leave out the leading
    // zeros.
    const auto colour = selector->getCurrentColour().withAlpha ((juce::uint8) 255);
    buttonUnderMenu->favourite.setProperty ("Color", colour.toString(), nullptr);
    buttonUnderMenu->setColour (juce::TextButton::textColourOffId, colour);
}

juce::PopupMenu Browser::buildFavouriteMenu (BrowserFavButton& button)
{
    buttonUnderMenu = &button;
    const auto text = button.favourite.getProperty ("Text").toString();
    // Emptied for each new menu, so that entering the same name as last time still counts as a
    // change and reaches valueChanged().
    renameValue.setValue (juce::var());
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addCustomItem (renameItem, std::make_unique<PopupMenuValueEditor> (
                            text.isNotEmpty() ? text : juce::File (button.favourite.getProperty ("Folder").toString()).getFileName(),
                            renameValue, appState, processor.lookAndFeel), nullptr);
    menu.addSeparator();
    menu.addItem (removeItem, "Remove");
    menu.addItem (setColourItem, "Set Color");
    return menu;
}

void Browser::handleFavouriteMenu (int itemId, BrowserFavButton& button)
{
    // Rename has no branch here: its text comes through renameValue and valueChanged(), not as a
    // menu result.
    if (itemId == removeItem)
        removeFavourite (button);
    else if (itemId == setColourItem)
        showFavouriteColourSelector (button);
}

void Browser::valueChanged (juce::Value& value)
{
    // The value carries only the text; buttonUnderMenu, set when the menu was built, says which
    // favourite it is for.
    if (value.refersToSameSourceAs (renameValue) && buttonUnderMenu != nullptr)
        renameFavourite (renameValue.toString(), *buttonUnderMenu);
}

void Browser::lookAndFeelChanged()
{
    // Favourites without a stored colour use the skin's text colour, so they have to be coloured
    // again when the look changes.
    for (auto* button : favouriteButtons)
        button->setColour (juce::TextButton::textColourOffId, readFavouriteColour (button->favourite));
    repaint();
}

//==============================================================================
void Browser::mouseDown (const juce::MouseEvent& e)
{
    // Events from the whole tab arrive here, so those that did not start on one of the favourite
    // buttons are left alone.
    auto* button = dynamic_cast<BrowserFavButton*> (e.eventComponent);
    if (button == nullptr || ! favouriteButtons.contains (button))
        return;
    // The folder is tested again at each click, since the button's enabled state dates from when
    // it was made and a drive may have come or gone since.
    const juce::File folder (button->favourite.getProperty ("Folder").toString());
    if (e.mods.isPopupMenu())
    {
        // The button has its own SafePointer, because it can be removed while the tab lives on and
        // its menu is open.
        juce::Component::SafePointer<BrowserFavButton> safeButton (button);
        juce::Component::SafePointer<Browser> safeThis (this);
        buildFavouriteMenu (*button).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                                   [safeThis, safeButton] (int result)
                                                   {
                                                       if (safeThis != nullptr && safeButton != nullptr)
                                                           safeThis->handleFavouriteMenu (result, *safeButton);
                                                   });
    }
    else if (e.mods.isMiddleButtonDown())
    {
        // After the click has finished with the button it deletes.
        juce::Component::SafePointer<BrowserFavButton> safeButton (button);
        juce::Component::SafePointer<Browser> safeThis (this);
        juce::MessageManager::callAsync ([safeThis, safeButton]
        {
            if (safeThis != nullptr && safeButton != nullptr)
                safeThis->removeFavourite (*safeButton);
        });
    }
    else if (e.mods.isLeftButtonDown() && juce::File::isAbsolutePath (folder.getFullPathName()) && folder.isDirectory())
        fileBrowser->setRoot (folder);
}

int Browser::prepareDragPayload()
{
    juce::Array<juce::File> selection;
    if (auto* list = fileBrowser->getDisplayComponent())
        for (int i = 0; i < list->getNumSelectedFiles(); ++i)
            selection.add (list->getSelectedFile (i));
    // mouseDrag() takes a result of 0 to mean that there is nothing to drag.
    return dragSource.setFiles (selection);
}

void Browser::mouseDrag (const juce::MouseEvent& e)
{
    auto* list = fileBrowser->getDisplayComponent();
    // A drop outside every target leaves "dragingFromInternalBrowser" set; the running drag
    // itself is what keeps a second one from starting (the flag is cleared on release).
    // Only a press on a row of the list drags: never the scroll bar or the space below the
    // rows. A folder's row drags too; the drag carries the selected entries that are files.
    auto* row = dynamic_cast<FileListComp::ItemComponent*> (e.eventComponent);
    // The distance of 5 pixels keeps a click with a slight movement from turning into a drag.
    if (browserType != typeSamples || list == nullptr || e.getDistanceFromDragStart() < 5
        || row == nullptr || ! list->isParentOf (row))
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    stopAudition();
    if (prepareDragPayload() == 0)
        return;
    // Sized before the drag starts, because JUCE draws the drag image from this component when it
    // is given an empty image, as below.
    dragSource.fitToLabel (fileBrowser->getWidth(), list->getRowHeight());
    // Set before startDragging(), so that the flag is already in place when drop targets get their
    // first callbacks.
    appState.setProperty (StateIds::dragingFromInternalBrowser, true, nullptr);
    container->startDragging (juce::var ("Bro"), &dragSource, juce::ScaledImage(), false);
}

void Browser::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component where the press began, so this test also holds when
    // the mouse is let go outside the list.
    if (browserType == typeSamples && (bool) appState.getProperty (StateIds::dragingFromInternalBrowser, false))
        if (auto* list = fileBrowser->getDisplayComponent(); list != nullptr && list->isParentOf (e.eventComponent))
            appState.setProperty (StateIds::dragingFromInternalBrowser, false, nullptr);
}

//==============================================================================
void Browser::paint (juce::Graphics& g)
{
    g.setColour (processor.skinManager.getCurrentSkin().barBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
}

void Browser::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = juce::roundToInt (0.01f * (float) w);
    auto area = getLocalBounds();
    const bool showInfo = (bool) prefTree.getProperty (StateIds::BrowserInfo, false);

    // Strips are cut from the bottom upwards, so the filter or preview bar lies lowest and the
    // info panel above it. At a height of 750 the bar takes 30 pixels, the sample info 60 and the
    // kit info 150.
    if (kitLoadFilter != nullptr) kitLoadFilter->setBounds (area.removeFromBottom (juce::roundToInt (0.04f * (float) h)));
    if (preview != nullptr)       preview->setBounds (area.removeFromBottom (juce::roundToInt (0.04f * (float) h)));
    if (showInfo && sampleInfo != nullptr) sampleInfo->setBounds (area.removeFromBottom (juce::roundToInt (0.08f * (float) h)));
    if (showInfo && kitInfo != nullptr)    kitInfo->setBounds (area.removeFromBottom (juce::roundToInt (0.2f * (float) h)));

    const int buttonHeight = juce::roundToInt (1.5 * (double) appState.getProperty (StateIds::guiFontHight, 14.0));
    if (! favouriteButtons.isEmpty())
    {
        // Counts the rows by width before the flex layout is given its space. With 200 pixels free
        // and buttons of 80, 80 and 60, the third would reach 220 and starts a second row. The
        // test for rowWidth above 0 keeps a button wider than the row from leaving an empty row
        // before it.
        int rows = 1, rowWidth = 0;
        for (auto* b : favouriteButtons)
        {
            // Has to come before getWidth() is read, both for the count here and for the flex
            // items below.
            b->changeWidthToFitText (buttonHeight);
            if (rowWidth + b->getWidth() > w - 2 * m && rowWidth > 0)
            {
                ++rows;
                rowWidth = 0;
            }
            rowWidth += b->getWidth();
        }
        // Limited to the height that is left, for a tab too small for all rows. reduced() takes
        // the margin off both sides, which gives the width w - 2 * m used in the count.
        auto rowArea = area.removeFromTop (juce::jmin (area.getHeight(), rows * buttonHeight)).reduced (m);
        juce::FlexBox flex;
        flex.flexDirection = juce::FlexBox::Direction::row;
        flex.flexWrap = juce::FlexBox::Wrap::wrap;
        flex.alignContent = juce::FlexBox::AlignContent::stretch;
        flex.alignItems = juce::FlexBox::AlignItems::stretch;
        flex.justifyContent = juce::FlexBox::JustifyContent::flexStart;
        for (auto* b : favouriteButtons)
            flex.items.add (juce::FlexItem (*b).withWidth ((float) b->getWidth()).withHeight ((float) buttonHeight));
        flex.performLayout (rowArea);
        area.removeFromTop (juce::jmin (area.getHeight(), m));
    }

    if (auto* list = fileBrowser->getDisplayComponent())
    {
        // Follows the editor's height: 750 gives rows of 21 pixels, and 8 is the least. The scroll
        // bar follows the font instead: a height of 14 gives 7 pixels, with at least 4.
        list->setRowHeight (juce::jmax (8, juce::roundToInt (0.028 * (double) appState.getProperty (StateIds::guiSizeHeight, 750))));
        list->getViewport()->setScrollBarThickness (juce::jmax (4, juce::roundToInt (0.5 * (double) appState.getProperty (StateIds::guiFontHight, 14.0))));
    }
    // The list comes last and gets whatever the strips and favourite rows have left.
    fileBrowser->setBounds (area.reduced (m));
}
