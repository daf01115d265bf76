// The preferences' "MISC" tab: the default sample/kit folder, the drag-and-drop render folder,
// the project folder (kept in the host state), SFZ groups as layers, the update check at start
// and the external audio editor. Folders and the editor are picked with the file chooser.
// Message thread only; no timers.
#pragma once

#include "gui/editor/PreferencesTabBase.h"
#include "gui/editor/PrefPropertyToggle.h"
#include "gui/editor/PrefPropertyButton.h"

class InfoLabel;

class PreferencesMiscTab final : public PreferencesTabBase
{
public:
    PreferencesMiscTab (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

    void resized() override;

    // Opens the folder chooser of one of the three folder rows.
    void setDirectory (PrefPropertyButton& row);
    void setExternalEditor();

    PrefPropertyButton defaultSampleKitDir, dragDropRenderDir, projectDir;
    PrefPropertyToggle sfzGroupAsLayers, updateAutoCheck;
    PrefPropertyButton externalEditor;

private:
    struct FolderRow { PrefPropertyButton* row; juce::ValueTree tree; juce::Identifier key; const char* title; };
    const FolderRow* findFolderRow (const PrefPropertyButton& row) const;

    std::vector<FolderRow> folderRows;
};
