/*
 * Loads the icons from embedded SVG data and maps a file name to one of them. The constructor
 * builds the set once and then listens to the skin manager, whose skin change runs the same
 * rebuild again.
 */
#include "gui/browser/BrowserIcons.h"

#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"

namespace
{
    std::unique_ptr<juce::Drawable> fromSvg (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

    constexpr const char* genericPageSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 450 600\">"
        "<path d=\"M20 20h290l120 120v440H20z\" fill=\"#e5e5e5\" stroke=\"#4d4d4d\" stroke-width=\"7\"/>"
        "<path d=\"M310 20v120h120z\" fill=\"#4d4d4d\"/></svg>";
}

BrowserIcons::BrowserIcons (RimbaltoAudioProcessor& processor) : skins (processor.skinManager)
{
    rebuildIcons();
    skins.addListener (this);
}

BrowserIcons::~BrowserIcons()
{
    skins.removeListener (this);
}

void BrowserIcons::rebuildIcons()
{
    lightSet = skins.getCurrentSkin().lightTheme;
    using namespace BinaryData;
// Pastes the member's resource name together with the suffixes, so an icon added here needs both a
// plain and an Alt resource; light themes take the Alt one.
#define RB2_ICON(member, name) member = lightSet ? fromSvg (name##Alt_svg, name##Alt_svgSize) : fromSvg (name##_svg, name##_svgSize)
    RB2_ICON (folderIcon, FolderClosedIcon);
    RB2_ICON (audioFileIcon, AudioFileIcon);
    RB2_ICON (kitFileIcon, DrumkitFileIcon);
    RB2_ICON (importKitFileIcon, ImportKitFileIcon);
    RB2_ICON (patternFileIcon, PatternFileIcon);
    RB2_ICON (patternBankFileIcon, PatternBankFileIcon);
    RB2_ICON (padFileIcon, PadFileIcon);
#undef RB2_ICON
    // Its colours do not depend on the skin, so it is parsed the first time and kept through later
    // rebuilds.
    if (genericFileIcon == nullptr)
        genericFileIcon = juce::Drawable::createFromSVG (*juce::parseXML (genericPageSvg));
}

// The pointer stays owned by this object, and a rebuild replaces all icons but the generic one:
// fetch it for each drawing and do not store it.
const juce::Drawable* BrowserIcons::getIconFor (const juce::File& file, bool isDirectory) const
{
    // Tested before the extension, so a folder named "loops.wav" still gets the folder icon.
    if (isDirectory)
        return folderIcon.get();
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext == ".pulsekit")                     return kitFileIcon.get();
    if (ext == ".pulsepat")                     return patternFileIcon.get();
    if (ext == ".pulsebank")                    return patternBankFileIcon.get();
    if (ext == ".pulsepad")                     return padFileIcon.get();
    if (juce::StringArray { ".wav", ".aif", ".aiff", ".flac", ".mp3", ".ogg", ".wma" }.contains (ext))
        return audioFileIcon.get();
    if (juce::StringArray { ".pulsek", ".pulsekb", ".dkt", ".geistkit", ".sfz" }.contains (ext))
        return importKitFileIcon.get();
    return genericFileIcon.get();
}
