// The file-type icons both browser file lists draw: a folder and seven file kinds, light grey
// for dark skins and dark grey for light skins, rebuilt when the skin changes; the generic page
// icon is the same in every skin. Not a component. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/SkinManager.h"

class RimbaltoAudioProcessor;

class BrowserIcons final : public SkinManager::Listener
{
public:
    explicit BrowserIcons (RimbaltoAudioProcessor& processor);
    ~BrowserIcons() override;

    void skinChanged() override    { rebuildIcons(); }
    void rebuildIcons();
    bool isLightSet() const noexcept { return lightSet; }

    // The icon for a folder or for a file by its extension (compared ignoring case).
    const juce::Drawable* getIconFor (const juce::File& file, bool isDirectory) const;

    std::unique_ptr<juce::Drawable> folderIcon, genericFileIcon, audioFileIcon, kitFileIcon,
                                    importKitFileIcon, patternFileIcon, patternBankFileIcon, padFileIcon;

private:
    SkinManager& skins;
    bool lightSet = false;
};
