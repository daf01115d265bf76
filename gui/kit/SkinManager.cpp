/*
 * Builds skins from built-in themes or from files and makes one of them current. The choose
 * methods put a skin into currentSkin and its name into the app state; the public setters then
 * call runApplyStep(), which passes the change to the look-and-feel or the listeners and then to
 * the open editor. A file is read into spareSkin and swapped in as the last step, so a refused
 * file leaves the current skin as it was. Names from outside go through resolveSkinName(), which
 * keeps them inside the skins folder.
 */
#include "gui/kit/SkinManager.h"
#include "core/StoredPath.h"
#include "gui/kit/TLookAndFeel.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/Settings.h"
#include "core/Launcher.h"
#include "BinaryData.h"
#include "core/StateIds.h"
#include "files/KitFileReader.h"
#include "files/KitImportReader.h"
#include "files/PictureReader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>


namespace
{
//==============================================================================

// The icon sets in iconKind order, with the colour each takes as accent.
enum class Accent { mute, solo, main };

// The text is handed on without a length, so it must end with a zero byte.
struct IconSetSource
{
    const char* svgText;
    Accent accent;
};

// The position is the icon kind less one: kind 1 is the first entry. A new kind needs its entry at
// the matching place and a larger numIconSets; too few entries still compile and leave a null
// text.
const std::array<IconSetSource, Skin::numIconSets> iconSetSources { {
    { BinaryData::MuteIcon_svg, Accent::mute },
    { BinaryData::SoloIcon_svg, Accent::solo },
    { BinaryData::MuteSeqRowIcon_svg, Accent::mute },
    { BinaryData::SoloSeqRowIcon_svg, Accent::solo },
    { BinaryData::CopySeqRowIcon_svg, Accent::main },
    { BinaryData::PasteSeqRowIcon_svg, Accent::main },
    { BinaryData::ClearSeqRowIcon_svg, Accent::main },
    { BinaryData::RandomSeqRowIcon_svg, Accent::main },
    { BinaryData::AlterSeqRowIcon_svg, Accent::main },
    { BinaryData::ShiftLeftSeqRowIcon_svg, Accent::main },
    { BinaryData::ShiftRightSeqRowIcon_svg, Accent::main },
    { BinaryData::MoveUpSeqRowIcon_svg, Accent::main },
    { BinaryData::MoveDownSeqRowIcon_svg, Accent::main },
} };

//==============================================================================
// The built-in knob pictures (resources/images, drawn by scripts/make-resource-pictures.py).
enum class KnobStyle { gray, dark, white };

// The image cache hands out shared pixels, so drawing into one of these pictures would change it
// for every other holder.
juce::Image makeBuiltInKnobImage (KnobStyle style)
{
    switch (style)
    {
        case KnobStyle::dark:   return juce::ImageCache::getFromMemory (BinaryData::KnobDark_png, BinaryData::KnobDark_pngSize);
        case KnobStyle::white:  return juce::ImageCache::getFromMemory (BinaryData::KnobWhite_png, BinaryData::KnobWhite_pngSize);
        case KnobStyle::gray:
        default:                return juce::ImageCache::getFromMemory (BinaryData::KnobGray_png, BinaryData::KnobGray_pngSize);
    }
}

//==============================================================================
// The real path of an existing file or folder, symbolic links resolved; empty when it cannot be
// resolved (missing file).
juce::String realPathOf (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.exists() ? file.getFullPathName() : juce::String();
   #else
    char resolved[PATH_MAX] {};
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
   #endif
}

// True when the file exists and lies (after resolving links) inside the folder.
bool liesInside (const juce::File& file, const juce::File& folder)
{
    // Both paths are resolved: if the folder itself were reached through a link, a resolved file
    // would not look like its child. The folder is not inside itself, so passing it twice gives
    // false.
    const auto folderPath = realPathOf (folder);
    const auto filePath = realPathOf (file);
    return folderPath.isNotEmpty() && filePath.isNotEmpty() && juce::File (filePath).isAChildOf (juce::File (folderPath));
}

// The colour attributes a skin file may set, each with its field.
struct SkinColourKey
{
    // An address rather than a copy, so the table does not depend on the order in which static
    // objects are built.
    const juce::Identifier* id;
    juce::Colour Skin::* field;
};

// An id listed here must be in skinFileKeys as well, since loadSkinFile() copies only those
// attributes into the tree it reads the colours from.
const std::array<SkinColourKey, 12> skinFileColours { {
    { &StateIds::mainBackground, &Skin::mainBackground },
    { &StateIds::headerBackground, &Skin::headerBackground },
    { &StateIds::padsBackground, &Skin::padsBackground },
    { &StateIds::sectionBackground, &Skin::sectionBackground },
    { &StateIds::lcdBackground, &Skin::lcdBackground },
    { &StateIds::mainColor, &Skin::mainColor },
    { &StateIds::padUsedColor, &Skin::padUsedColor },
    { &StateIds::padEmptyColor, &Skin::padEmptyColor },
    { &StateIds::muteColor, &Skin::muteColor },
    { &StateIds::soloColor, &Skin::soloColor },
    { &StateIds::seMarkerColor, &Skin::seMarkerColor },
    { &StateIds::playHeadColor, &Skin::playHeadColor },
} };

// Every attribute a skin file may have.
const std::array<const juce::Identifier*, 17> skinFileKeys { {
    &StateIds::lightTheme, &StateIds::knobNeedle, &StateIds::knobArc, &StateIds::knobMainImage,
    &StateIds::knobGlobalVolImage, &StateIds::mainBackground, &StateIds::headerBackground,
    &StateIds::padsBackground, &StateIds::sectionBackground, &StateIds::lcdBackground, &StateIds::mainColor,
    &StateIds::padUsedColor, &StateIds::padEmptyColor, &StateIds::muteColor, &StateIds::soloColor,
    &StateIds::seMarkerColor, &StateIds::playHeadColor,
} };

const juce::String skinRootTag { "RimbaltoSkin" };
// These two names are also what the app state and the default-skin preference store. After a
// rename, a stored "Light" would match nothing and end as the dark skin.
const juce::String darkSkinName { "Dark" };
const juce::String lightSkinName { "Light" };
} // namespace

//==============================================================================
void SkinImageSet::load (juce::Colour mainTextTrans, juce::Colour mainBackground, juce::Colour accent, const char* svgText)
{
    // Parsed once; each state is a copy of its own, recoloured.
    const auto svg = juce::parseXML (juce::String::fromUTF8 (svgText));
    jassert (svg != nullptr);
    const auto icon = svg != nullptr ? juce::Drawable::createFromSVG (*svg) : nullptr;

    auto makeState = [&icon] (juce::Colour colour) -> std::unique_ptr<juce::Drawable>
    {
        if (icon == nullptr)
            return nullptr;

        auto drawable = icon->createCopy();
        // Only parts drawn in exactly this white take the colour; others keep their own.
        drawable->replaceColour (juce::Colours::white, colour);
        return drawable;
    };

    normal = makeState (mainTextTrans);
    over = makeState (accent);
    down = makeState (accent.withAlpha (0.7f));
    disabled = makeState (mainTextTrans.withAlpha (0.4f));
    // An icon that is on takes the background colour, to stand out from a filled button.
    normalOn = makeState (mainBackground);
}

//==============================================================================
Skin::Skin (bool light) : lightTheme (light)
{
    if (light)
    {
        knobMainImage = makeBuiltInKnobImage (KnobStyle::white);
        knobGlobalVolImage = knobMainImage;

        mainBackground    = juce::Colour (0xffe6e6e6);
        headerBackground  = juce::Colour (0xffc3c3c3);
        padsBackground    = juce::Colour (0xffd8d8d8);
        sectionBackground = juce::Colour (0xffafafaf);
        lcdBackground     = juce::Colour (0xffe6e6e6);
        mainColor         = juce::Colour (0xff0e549a);
        padUsedColor      = juce::Colour (0xffcccccc);
        padEmptyColor     = juce::Colour (0xffe9e9e9);
        muteColor         = juce::Colour (0xffbb2626);
        soloColor         = juce::Colour (0xffe8b813);
        seMarkerColor     = juce::Colour (0xffe17c00);
        playHeadColor     = juce::Colour (0xffe17c00);
        // Has to come after the base colours, which it reads, and before the icon sets, which use
        // mainTextTrans.
        deriveLightColours();
    }
    else
    {
        knobMainImage = makeBuiltInKnobImage (KnobStyle::gray);
        knobGlobalVolImage = makeBuiltInKnobImage (KnobStyle::dark);

        mainBackground    = juce::Colour (0xff1a1a1a);
        headerBackground  = juce::Colour (0xff262626);
        padsBackground    = juce::Colour (0xff1a1a1a);
        sectionBackground = juce::Colour (0xff5b5b5b);
        lcdBackground     = juce::Colour (0xff1a1a1a);
        mainColor         = juce::Colour (0xff63aaf1);
        padUsedColor      = juce::Colour (0xff333333);
        padEmptyColor     = juce::Colour (0xff1d1d1d);
        muteColor         = juce::Colour (0xffd94444);
        soloColor         = juce::Colour (0xffffff64);
        seMarkerColor     = juce::Colour (0xffff8c00);
        playHeadColor     = juce::Colour (0xffff8c00);
        deriveDarkColours();
    }

    // Built from the theme's own colours: a skin file's colours never reach the icons.
    for (size_t i = 0; i < iconSets.size(); ++i)
    {
        const auto& source = iconSetSources[i];
        const auto accent = source.accent == Accent::mute ? muteColor
                          : source.accent == Accent::solo ? soloColor
                                                          : mainColor;
        iconSets[i].load (mainTextTrans, mainBackground, accent, source.svgText);
    }
}

// The order inside matters: mainText feeds mainTextTrans and altText, and padActiveColor feeds
// dropAreaColor. The results are plain copies, so they must be derived again whenever
// mainBackground or mainColor changes.
void Skin::deriveLightColours()
{
    extremeBackground = juce::Colours::white;
    extremeText       = juce::Colours::black;
    altBackground     = mainBackground.brighter (0.06f);
    tabBackground     = mainBackground.darker (0.06f);
    barBackground     = mainBackground.darker (0.15f);
    mainText          = juce::Colour (0xff1a1a1a);
    mainTextTrans     = mainText.withAlpha (0.8f);
    altText           = mainText.brighter (0.4f);
    padActiveColor    = mainColor;
    dropAreaColor     = padActiveColor.brighter (0.4f);
    alertColour       = juce::Colour (0xffdc3523);
}

// The light version with brighter and darker exchanged, so that bars and tabs still stand out when
// the background is dark.
void Skin::deriveDarkColours()
{
    extremeBackground = juce::Colours::black;
    extremeText       = juce::Colours::white;
    altBackground     = mainBackground.darker (0.06f);
    tabBackground     = mainBackground.brighter (0.06f);
    barBackground     = mainBackground.brighter (0.15f);
    mainText          = juce::Colour (0xffe6e6e6);
    mainTextTrans     = mainText.withAlpha (0.8f);
    altText           = mainText.darker (0.4f);
    padActiveColor    = mainColor;
    dropAreaColor     = padActiveColor.darker (0.4f);
    alertColour       = juce::Colour (0xffc84d37);
}

const SkinImageSet& Skin::getIconSet (int iconKind) const
{
    // Out-of-range kinds are clamped: 0 gives the first set, and a kind above numIconSets gives
    // the last.
    return iconSets[(size_t) juce::jlimit (1, numIconSets, iconKind) - 1];
}

//==============================================================================
SkinManager::SkinManager (RimbaltoAudioProcessor& owner)
    : SkinManager (owner.getAppState(), owner.getPrefTree(), getMakerDataFolder().getChildFile (StateIds::skinsFolderName))
{
    // Set after the other constructor has finished, so the first skin is chosen before the owner
    // is known here.
    processor = &owner;
}

// Works with just two trees and a folder; runApplyStep() then has no editor to refresh.
SkinManager::SkinManager (juce::ValueTree appStateToUse, juce::ValueTree prefTreeToUse, const juce::File& folder)
    : appState (std::move (appStateToUse)), prefTree (std::move (prefTreeToUse)), skinsFolder (folder)
{
    skinsFolder.createDirectory();   // a failure only means there are no user skins

    initialising = true;
    // From here on currentSkin holds a skin, which setActiveSkinAsDefault() relies on without a
    // check.
    applyDefaultSkin();
    initialising = false;
}

SkinManager::~SkinManager()
{
    spareSkin.reset();
    currentSkin.reset();
}

//==============================================================================
void SkinManager::applyDefaultSkin()
{
    chooseDefaultSkin();
    runApplyStep();
}

void SkinManager::setBuiltInSkin (bool light)
{
    chooseBuiltInSkin (light);
    runApplyStep();
}

void SkinManager::setSkin (const juce::String& skinName)
{
    // Files are tried first, then the two built-in names, then the user's default, so a state
    // naming a skin that is not installed still ends with a usable one.
    if (! chooseSkinFile (skinName))
    {
        if (skinName == lightSkinName || skinName == darkSkinName)
            chooseBuiltInSkin (skinName == lightSkinName);
        else
            chooseDefaultSkin();
    }

    runApplyStep();
}

void SkinManager::chooseDefaultSkin()
{
    const auto name = prefTree.getProperty (StateIds::DefaultSkin, darkSkinName).toString();

    // When the preferred file is gone its name is not "Light", so the dark skin is chosen. The
    // preference itself stays, and the file is used again once it is back.
    if (! chooseSkinFile (name))
        chooseBuiltInSkin (name == lightSkinName);
}

void SkinManager::chooseBuiltInSkin (bool light)
{
    // The replaced skin is destroyed here, so a reference to it must not be kept across a skin
    // change.
    currentSkin = std::make_unique<Skin> (light);
    appState.setProperty (StateIds::guiActiveSkin, light ? lightSkinName : darkSkinName, nullptr);
}

bool SkinManager::chooseSkinFile (const juce::String& skinName)
{
    const auto file = resolveSkinName (skinName);

    if (file == juce::File() || ! loadSkinFile (file))
        return false;

    // Written only after a successful load, so the recorded name and currentSkin change together.
    appState.setProperty (StateIds::guiActiveSkin, getSkinNameFor (file), nullptr);
    return true;
}

void SkinManager::runApplyStep()
{
    // During construction the look-and-feel does not exist yet and nobody listens.
    if (initialising)
        return;

    if (lookAndFeel != nullptr)
        lookAndFeel->applySkin();   // sets the colour ids, then tells the listeners
    else
        callSkinListeners();

    if (processor != nullptr)
    {
        if (auto* editor = processor->getActiveEditor())
        {
            // Comes after the look-and-feel has its new colours, because components copy them in
            // lookAndFeelChanged(); in the other order they would keep the old ones.
            editor->sendLookAndFeelChange();
            editor->repaint();
        }
    }
}

void SkinManager::callSkinListeners()
{
    listeners.call ([] (Listener& l) { l.skinChanged(); });
}

//==============================================================================
bool SkinManager::loadSkinFile (const juce::File& skinFile)
{
    // The size is checked before reading, so an oversized file is never brought into memory.
    if (! KitFileReader::isRegularFile (skinFile) || skinFile.getSize() > maxSkinFileBytes)
        return false;

    const auto text = KitImportReader::readDocumentText (skinFile);

    // JUCE's parser accepts a root start tag cut off at the end of the text: a file that does
    // not end with the close of a tag is truncated.
    if (! text.has_value() || ! text->trimEnd().endsWithChar ('>'))
        return false;

    const auto xml = KitImportReader::parseXmlText (*text, skinRootTag);

    if (xml == nullptr)
        return false;

    // Only the root's attributes that a skin has mean anything; children and other attributes
    // are ignored (and never become identifiers, which would live as long as the process).
    juce::ValueTree skinTree (skinRootTag);

    for (const auto* key : skinFileKeys)
        if (xml->hasAttribute (key->toString()))
            skinTree.setProperty (*key, xml->getStringAttribute (key->toString()), nullptr);

    if (! skinTree.isValid())
        return false;

    // Read before all else, because the theme decides each default that the file may leave out. A
    // missing attribute means dark; "1", "true" and "yes" mean light.
    const bool light = static_cast<bool> (skinTree.getProperty (StateIds::lightTheme, false));
    spareSkin = std::make_unique<Skin> (light);
    auto& skin = *spareSkin;

    // Tested for presence first, so that a missing attribute keeps the skin's own setting instead
    // of turning the needle off.
    if (skinTree.hasProperty (StateIds::knobNeedle))
        skin.knobNeedle = static_cast<bool> (skinTree.getProperty (StateIds::knobNeedle));

    if (skinTree.hasProperty (StateIds::knobArc))
        skin.knobArc = static_cast<bool> (skinTree.getProperty (StateIds::knobArc));

    const auto skinFolder = skinFile.getParentDirectory();

    for (auto [id, image] : { std::pair { &StateIds::knobMainImage, &skin.knobMainImage },
                              std::pair { &StateIds::knobGlobalVolImage, &skin.knobGlobalVolImage } })
    {
        // Each picture stands alone: one that is missing, refused or unreadable keeps the theme's
        // built-in picture and does not fail the whole skin. A file naming only knobMainImage
        // leaves knobGlobalVolImage built in.
        auto loaded = loadSkinImage (skinFolder, skinTree.getProperty (*id).toString());
        if (loaded.isValid())
            *image = loaded;
    }

    // The fallback passed along is the theme's colour as six digits, so one unusable text costs
    // only that colour.
    for (const auto& key : skinFileColours)
        if (skinTree.hasProperty (*key.id))
            skin.*key.field = readSkinColour (skinTree, *key.id, (skin.*key.field).toDisplayString (false));

    // Must follow the loop above; otherwise altBackground, dropAreaColor and the like would still
    // belong to the theme's colours.
    skin.deriveColours();

    // Nothing can fail after this point. The replaced skin stays alive in spareSkin until the next
    // file is loaded.
    std::swap (spareSkin, currentSkin);
    return true;
}

juce::Colour SkinManager::readSkinColour (const juce::ValueTree& skinTree, const juce::Identifier& colourId,
                                          const juce::String& fallbackText)
{
    // Only the last six characters count, behind an opaque alpha, read the framework's way
    // (characters that are no hexadecimal digit skipped): "#63AAF1", "63aaf1" and "8063aaf1"
    // are one colour. Skins are always opaque, whatever digits such a text shifts into the
    // alpha. Spaces around the text are no part of it.
    const auto text = skinTree.getProperty (colourId, fallbackText).toString().trim();
    const auto argb = "ff" + text.getLastCharacters (6);
    const auto opaque = [] (const juce::String& t) { return juce::Colour::fromString (t).withAlpha ((juce::uint8) 0xff); };

    // A text shorter than six characters falls back: "fff" becomes "fffff", five characters
    // instead of eight. The length is the only test, so six or more characters of any kind are
    // read as a colour.
    return argb.length() == 8 ? opaque (argb) : opaque ("FF" + fallbackText.trim());
}

juce::Image SkinManager::loadSkinImage (const juce::File& skinFolder, const juce::String& imageName)
{
    // An absolute path has to be refused here, because getChildFile() would return it as it is and
    // ignore the folder.
    if (imageName.isEmpty() || juce::File::isAbsolutePath (imageName) || imageName.containsChar (0))
        return {};

    const auto imageFile = skinFolder.getChildFile (imageName);

    // Stops names such as "../x.png", which pass the test above, and files that do not exist.
    if (! liesInside (imageFile, skinFolder))
        return {};

    return PictureReader::readFile (imageFile);
}

//==============================================================================
void SkinManager::showSkinsFolder()
{
    // Creating a folder that exists succeeds, so this also brings it back if it was deleted while
    // the program ran.
    if (skinsFolder.createDirectory())
        Launcher::openInSystem (skinsFolder);
}

void SkinManager::setActiveSkinAsDefault()
{
    const auto active = getActiveSkinName();
    const auto file = resolveSkinName (active);

    // If the active skin's file has vanished since it was loaded, the built-in skin of the same
    // theme is stored instead of a name that no longer resolves.
    if (file != juce::File())
        prefTree.setProperty (StateIds::DefaultSkin, getSkinNameFor (file), nullptr);
    else
        prefTree.setProperty (StateIds::DefaultSkin, currentSkin->lightTheme ? lightSkinName : darkSkinName, nullptr);
}

juce::Array<juce::File> SkinManager::findUserSkinFiles() const
{
    juce::Array<juce::File> skins;

    if (! skinsFolder.isDirectory())
        return skins;

    // Searches subfolders and follows links, but not in circles, so a link back to a parent folder
    // cannot make the search endless.
    for (const auto& file : skinsFolder.findChildFiles (juce::File::findFiles, true, "*" + StateIds::skinFileExt,
                                                        juce::File::FollowSymlinks::noCycles))
        if (KitFileReader::isRegularFile (file))
            skins.add (file);

    // Folder listings come in no fixed order; sorting gives callers a stable one.
    skins.sort();
    return skins;
}

juce::String SkinManager::getSkinNameFor (const juce::File& skinFile) const
{
    // A skin in a subfolder keeps the folder in its name, as in "Blue/Night" plus the extension.
    // resolveSkinName() reads it back from the same root, so the two must change together.
    return StoredPath::withForwardSlashes (skinFile.getRelativePathFrom (skinsFolder));
}

juce::File SkinManager::resolveSkinName (const juce::String& skinName) const
{
    // Names come from host states and preference files too: only files inside the skins folder.
    if (skinName.isEmpty() || juce::File::isAbsolutePath (skinName) || skinName.containsChar (0))
        return {};

    const auto file = skinsFolder.getChildFile (skinName);

    // "../x" fails the first test. A link that leads out of the folder passes it and is stopped by
    // the second where realPathOf() resolves links. Callers recognise a refusal by the empty File.
    if (! file.isAChildOf (skinsFolder) || ! liesInside (file, skinsFolder) || ! KitFileReader::isRegularFile (file))
        return {};

    return file;
}

juce::String SkinManager::getActiveSkinName() const
{
    // An unset property gives an empty text, which resolveSkinName() refuses.
    return appState.getProperty (StateIds::guiActiveSkin).toString();
}
