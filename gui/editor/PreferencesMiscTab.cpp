/*
 * Binds three folder rows, two toggles and the external editor row, and runs the file chooser for
 * the paths. A click on a folder row finds its tree and key in folderRows, opens the chooser and
 * returns; the callback later stores the path and renames the button. Because PrefPropertyButton
 * ignores its value's changes, both the constructor and the callback have to set the button text.
 */
#include "gui/editor/PreferencesMiscTab.h"
#include "core/StoredPath.h"
#include "core/RimbaltoAudioProcessor.h"

namespace
{
constexpr float labelShare = 0.6f;

bool pathExists (const juce::String& path)
{
    // Tests for an absolute path first, since juce::File should not be built from a relative one.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
}
}

PreferencesMiscTab::PreferencesMiscTab (RimbaltoAudioProcessor& p, InfoLabel& info)
    : PreferencesTabBase (p),
      defaultSampleKitDir (p, info, labelShare), dragDropRenderDir (p, info, labelShare), projectDir (p, info, labelShare),
      sfzGroupAsLayers (p, info, labelShare), updateAutoCheck (p, info, labelShare),
      externalEditor (p, info, labelShare)
{
    folderRows = { { &defaultSampleKitDir, prefTree, StateIds::DefaultSampleKitDir, "Select Default Samples/Kits Folder" },
                   { &dragDropRenderDir, prefTree, StateIds::DragDropRenderDir, "Select Drag&Drop Render Folder" },
                   { &projectDir, appState, StateIds::ProjectDir, "Select Project Folder" } };
    // Matched to folderRows by index, so both lists must keep the same order and length.
    const char* const labels[] { "Default Sample/Kit Folder: ", "Drag&Drop Render Folder: ", "Current Project Folder: " };

    for (size_t i = 0; i < folderRows.size(); ++i)
    {
        auto& folder = folderRows[i];
        bindRow (*folder.row, folder.tree, folder.key, labels[i]);
        folder.row->showPath (folder.tree.getProperty (folder.key).toString());
        // The row is a member of this tab, so the captured pointer stays valid as long as its
        // button can be clicked.
        folder.row->control.onClick = [this, row = folder.row] { setDirectory (*row); };
    }

    bindRow (sfzGroupAsLayers, prefTree, StateIds::SfzGroupAsLayers, "SFZ Import <group> as Layers: ");
    bindRow (updateAutoCheck, prefTree, StateIds::UpdateAutoCheck, "Autocheck for new Versions: ");

    bindRow (externalEditor, prefTree, StateIds::ExternalEditor, "External Audio Editor: ");
    externalEditor.showPath (prefTree.getProperty (StateIds::ExternalEditor).toString());
    externalEditor.control.onClick = [this] { setExternalEditor(); };
}

void PreferencesMiscTab::resized()
{
    layoutColumn ({ &defaultSampleKitDir, &dragDropRenderDir, &projectDir, &sfzGroupAsLayers, &updateAutoCheck,
                    &externalEditor });
}

// Compares addresses; a button outside the table, such as externalEditor, gives nullptr.
const PreferencesMiscTab::FolderRow* PreferencesMiscTab::findFolderRow (const PrefPropertyButton& row) const
{
    for (auto& folder : folderRows)
        if (folder.row == &row)
            return &folder;
    return nullptr;
}

void PreferencesMiscTab::setDirectory (PrefPropertyButton& row)
{
    const auto* folder = findFolderRow (row);
    if (folder == nullptr)
        return;

    // Start in the row's folder, else the default sample/kit folder, else the home folder.
    auto start = settings.getDefaultSampleKitDirectory();
    const auto current = folder->tree.getProperty (folder->key).toString();
    if (pathExists (current))
        start = juce::File (current);   // a start folder that does not exist opens the home folder

    Settings::FileChooserRequest request;
    request.title = folder->title;
    request.initialFileOrDirectory = start;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;

    // Copies for the callback, which may run after the tab is gone: the tree handle shares its
    // data, so the choice is still stored, and only the button text depends on the SafePointer.
    auto tree = folder->tree;
    const auto key = folder->key;
    settings.launchFileChooser (request, [safe = juce::Component::SafePointer<PrefPropertyButton> (&row), tree, key]
                                         (const juce::Array<juce::File>& chosen) mutable
    {
        // An empty result leaves the stored path and the button as they were.
        if (chosen.isEmpty() || chosen[0] == juce::File())
            return;
        tree.setProperty (key, StoredPath::of (chosen[0]), nullptr);
        if (safe != nullptr)
            safe->control.setButtonText (chosen[0].getFileName());
    });
}

void PreferencesMiscTab::setExternalEditor()
{
    const auto current = prefTree.getProperty (StateIds::ExternalEditor).toString();
    // Starts beside the current editor. An unset path or one naming a folder, such as a macOS
    // application bundle, starts in the applications folder.
    auto start = pathExists (current) && juce::File (current).existsAsFile()
                     ? juce::File (current).getParentDirectory()
                     : juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);

    Settings::FileChooserRequest request;
    request.title = "Select Editor";
    request.initialFileOrDirectory = start;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    settings.launchFileChooser (request, [safe = juce::Component::SafePointer<PrefPropertyButton> (&externalEditor),
                                          prefs = prefTree] (const juce::Array<juce::File>& chosen) mutable
    {
        if (chosen.isEmpty() || chosen[0] == juce::File())
            return;
        // prefs is a handle of its own on the preference data, so storing works without the tab.
        prefs.setProperty (StateIds::ExternalEditor, StoredPath::of (chosen[0]), nullptr);
        if (safe != nullptr)
            safe->control.setButtonText (chosen[0].getFileName());
    });
}
