/*
 * Builds the popup for a layer button and carries out the chosen item on the page's active pad.
 * The menu and the file chooser answer later, so each action looks up the pad again, and the
 * callbacks reach the page only through a safe pointer. A choice travels through the page to
 * handleLayerMenuChoice, which picks the action by the item ids of PadLayerComp. The three sample
 * actions share one lookup that gives an empty file when there is nothing usable, and they then do
 * nothing.
 */
#include "gui/pads/LayerMenu.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "core/Launcher.h"
#include "gui/pads/PadLayerComp.h"

juce::PopupMenu LayerMenu::buildLayerMenu() const
{
    auto* pad = page.getPad();
    // All items stay in the menu without an active layer and are merely disabled, so its layout
    // does not change.
    const bool hasLayer = pad != nullptr && pad->getActiveLayer() != nullptr;
    juce::PopupMenu menu;
    menu.addItem (PadLayerComp::deleteId, "Delete", hasLayer);
    menu.addItem (PadLayerComp::duplicateId, "Duplicate", hasLayer);
    menu.addSeparator();
    menu.addItem (PadLayerComp::renderId, "Render...", hasLayer);
    menu.addItem (PadLayerComp::renderReplaceId, "Render (Replace)...", hasLayer);
    menu.addSeparator();
    menu.addItem (PadLayerComp::toSlicerId, "Load file in Slicer", hasLayer);
    menu.addItem (PadLayerComp::showFileId, "Show file...", hasLayer);
    // Only an absolute path can be started; any other is shown as missing, disabled.
    const auto editorPath = page.prefTree.getProperty (StateIds::ExternalEditor, "").toString();
    const bool editorUsable = editorPath.isNotEmpty() && juce::File::isAbsolutePath (editorPath);
    // For a path that is not absolute the name is cut out by hand, since juce::File expects an
    // absolute one: "tools/editor.exe" gives "editor", and a bare "editor" stays as it is.
    const auto editorName = editorUsable ? juce::File (editorPath).getFileNameWithoutExtension()
                                         : editorPath.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
    menu.addItem (PadLayerComp::editWithId, "Edit with " + editorName, hasLayer && editorUsable);
    return menu;
}

void LayerMenu::handleLayerMenuChoice (int itemId)
{
    auto* pad = page.getPad();
    if (pad == nullptr)
        return;
    switch (itemId)
    {
        case PadLayerComp::deleteId:        if (pad->getNumLayers() > 0) pad->removeSelectedLayers(); break;
        // The choice can arrive after the layers it was offered for are gone, so this and Delete
        // ask for at least one layer first.
        case PadLayerComp::duplicateId:     if (pad->getNumLayers() > 0) pad->moveOrDuplicateLayer (false, pad->activeLayer.load(), -1); break;
        case PadLayerComp::renderId:        exportRenderToFile (false); break;
        case PadLayerComp::renderReplaceId: exportRenderToFile (true); break;
        case PadLayerComp::toSlicerId:      loadActiveLayerInSlicer(); break;
        case PadLayerComp::showFileId:      showActiveLayerFile(); break;
        case PadLayerComp::editWithId:      editActiveLayerExternally(); break;
        default: break;
    }
}

void LayerMenu::onLayerButtonPopupMenu (int layer)
{
    // The index, 0 to 15, only picks the button the menu hangs from; the items follow the pad's
    // active layer.
    if (page.getPad() == nullptr || ! juce::isPositiveAndBelow (layer, 16))
        return;
    juce::Component::SafePointer<PadLayerComp> safe (&page);
    buildLayerMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (page.layerButtons[(size_t) layer].get())
                                                                .withParentComponent (&page),
                                    [safe] (int result)
                                    {
                                        // A result of 0 means the menu was dismissed without a
                                        // choice.
                                        if (safe != nullptr && result != 0)
                                            safe->handleLayerMenuChoice (result);
                                    });
}

void LayerMenu::exportRenderToFile (bool replace)
{
    auto* pad = page.getPad();
    if (pad == nullptr || pad->getActiveLayer() == nullptr)
        return;
    // The layer and the shown pad are noted before the chooser opens, so picking another layer or
    // pad meanwhile does not redirect the render.
    const int layer = pad->activeLayer.load();
    if (pad->isLayerBusy (layer))
        return;

    Settings::FileChooserRequest request;
    request.title = "Render to file";
    request.initialFileOrDirectory = page.settings.getLastUsedDirectory (true);
    request.filePatterns = "*.wav";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;
    // The extension is added before the overwrite question; the renderer writes a temporary file
    // and moves it into place only on success, so a failed render leaves the old file as it was.
    request.extensionToAdd = ".wav";
    juce::Component::SafePointer<PadLayerComp> safe (&page);
    const int shownPad = page.padIndex;
    page.settings.launchFileChooser (request, [safe, layer, replace, shownPad] (const juce::Array<juce::File>& chosen)
    {
        // Cancelling gives an empty list; the page may also have been destroyed while the chooser
        // was open.
        if (safe == nullptr || chosen.isEmpty() || chosen[0].getFullPathName().isEmpty())
            return;
        auto target = chosen[0];
        // The test ignores case, so "Take.WAV" is kept, while "take.aif" becomes "take.wav".
        if (! target.hasFileExtension ("wav"))
            target = target.withFileExtension ("wav");
        // The folder is remembered before the write check, so the next chooser gets it even if
        // this render is refused.
        safe->settings.setLastUsedDirectory (target.getParentDirectory(), true);
        if (target.getParentDirectory().hasWriteAccess())
            safe->pads.renderToFile (target, shownPad, layer, replace);
        else
            safe->settings.showAlert ("Problem saving to selected file!", true, 0);
    });
}

// An empty path, a relative one, a folder or a file that has since vanished all give an empty
// File, so callers need a single test.
static juce::File activeLayerSample (PadController* pad)
{
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    if (layer == nullptr)
        return {};
    const auto path = layer->getStateTree (false).getProperty (StateIds::SampleFileAbsolute, "").toString();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    const juce::File file (path);
    return file.existsAsFile() ? file : juce::File();
}

void LayerMenu::loadActiveLayerInSlicer()
{
    const auto sample = activeLayerSample (page.getPad());
    if (sample == juce::File())
        return;
    page.processor.slicerProcessor.loadFile (sample.getFullPathName(), false);
    // The tab changes only after a sample was handed over; without one the user stays where they
    // were.
    page.appState.setProperty (StateIds::guiActiveBottomTab, 3, nullptr);
}

void LayerMenu::showActiveLayerFile()
{
    const auto sample = activeLayerSample (page.getPad());
    if (sample != juce::File())
        Launcher::openInSystem (sample.getParentDirectory());
}

void LayerMenu::editActiveLayerExternally()
{
    // The path is tested again although the menu item was enabled by it, because the preference or
    // the sample can change while the menu is open.
    const auto sample = activeLayerSample (page.getPad());
    const auto editorPath = page.prefTree.getProperty (StateIds::ExternalEditor, "").toString();
    if (sample == juce::File() || editorPath.isEmpty() || ! juce::File::isAbsolutePath (editorPath))
        return;
    // Started detached with an argument list; an editor already running is left alone.
    Launcher::startExternalEditor (juce::File (editorPath), sample);
}
