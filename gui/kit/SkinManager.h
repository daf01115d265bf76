// The skins of the editor. A `Skin` is one complete set of colours, knob images and recoloured
// icon sets; two are built in ("Dark", the default, and "Light") and users add their own as
// ".pulseskin" XML files (root "RimbaltoSkin") in the "Skins" folder of the instrument's user
// folder. `SkinManager` owns the skin in use, switches skins, records the choice in "AppState"
// ("guiActiveSkin") and, on request, in "PrefTree" ("DefaultSkin"), and after each switch has
// the look-and-feel re-read its colours, which tells every SkinManager::Listener. Skin files are
// only read, never written.
//
// Threads: message thread only (processor construction, host-state restore, editor menus). The
// audio thread never touches a skin.
#pragma once

#include <array>
#include "files/PictureReader.h"
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce { class AudioProcessor; }
class RimbaltoAudioProcessor;
class TLookAndFeel;

// The five states of one icon, in the order of juce::DrawableButton::setImages. Each state is a
// drawable of its own, parsed from the same white SVG and recoloured.
struct SkinImageSet
{
    std::unique_ptr<juce::Drawable> normal, over, down, disabled, normalOn;

    void load (juce::Colour mainTextTrans, juce::Colour mainBackground, juce::Colour accent, const char* svgText);
};

// One complete skin. Built from one of the two base themes; a skin file then overrides the knob
// options, the knob images and the 12 base colours, and the derived colours are worked out again.
struct Skin
{
    static constexpr int numIconSets = 13;

    explicit Skin (bool light);

    // Sets the colours that follow from the base ones (and the fixed ones of the theme).
    void deriveLightColours();
    void deriveDarkColours();
    void deriveColours()        { if (lightTheme) deriveLightColours(); else deriveDarkColours(); }

    // The icon set of a mute/solo or sequencer-row button: iconKind 1 to 13 (mute, solo, row
    // mute, row solo, copy, paste, clear, random, alter, shift left, shift right, up, down).
    const SkinImageSet& getIconSet (int iconKind) const;

    bool lightTheme = false;
    bool knobNeedle = true;
    bool knobArc = true;
    juce::Image knobMainImage;
    juce::Image knobGlobalVolImage;
    std::array<SkinImageSet, numIconSets> iconSets;

    juce::Colour extremeBackground, extremeText;
    juce::Colour mainBackground, altBackground, headerBackground, padsBackground, tabBackground,
                 barBackground, sectionBackground, lcdBackground;
    juce::Colour mainText, mainTextTrans, altText;
    juce::Colour mainColor, padUsedColor, padEmptyColor, padActiveColor, dropAreaColor;
    juce::Colour muteColor, soloColor, seMarkerColor, playHeadColor, alertColour;

    JUCE_DECLARE_NON_COPYABLE (Skin)
};

class SkinManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void skinChanged() = 0;
    };

    // Skin files larger than this are not skins (a real one is well under a kilobyte).
    static constexpr juce::int64 maxSkinFileBytes = 1024 * 1024;
    // Knob images: larger files, or pictures wider or higher than this, are not read.
    static constexpr juce::int64 maxImageFileBytes = PictureReader::maxFileBytes;
    static constexpr int maxImageSide = PictureReader::maxSide;

    // The processor's skin manager: the skins folder under the user folder, created here (a
    // failure is ignored), and the default skin chosen without telling anyone (the look-and-feel
    // does not exist yet and reads the skin itself when it is built).
    explicit SkinManager (RimbaltoAudioProcessor& processor);

    // A skin manager without a processor (tests, tools): the given trees and skins folder.
    SkinManager (juce::ValueTree appState, juce::ValueTree prefTree, const juce::File& skinsFolder);

    ~SkinManager();

    // The skin named by "DefaultSkin" ("Dark" when absent), then applied.
    void applyDefaultSkin();
    // A fresh built-in skin becomes the current one; "guiActiveSkin" = "Light" or "Dark"; applied.
    void setBuiltInSkin (bool light);
    // The skin menu's choice and the host-state restore: a skin file's path relative to the
    // skins folder, "Light" or "Dark". Anything else (a missing or broken file, a path outside the
    // skins folder) falls back to the default skin. Applied.
    void setSkin (const juce::String& skinName);
    // Reads a skin file into the current skin without applying it; false (and nothing changed)
    // for a file that is not a skin.
    bool loadSkinFile (const juce::File& skinFile);

    // Menu items "Show Skins Folder" and "Set as Default".
    void showSkinsFolder();
    void setActiveSkinAsDefault();

    // The user's skin files: every ".pulseskin" in the skins folder and its sub-folders, sorted.
    juce::Array<juce::File> findUserSkinFiles() const;
    // The name under which a skin file is stored in "guiActiveSkin": its path relative to the
    // skins folder, with "/" as separator.
    juce::String getSkinNameFor (const juce::File& skinFile) const;
    // The skin file a name stands for, or File() when the name is empty, leads out of the skins
    // folder or names no regular file.
    juce::File resolveSkinName (const juce::String& skinName) const;
    juce::File getSkinsFolder() const                { return skinsFolder; }
    // The value of "guiActiveSkin".
    juce::String getActiveSkinName() const;

    // The skin in use; valid until the next switch (widgets re-read it in skinChanged).
    const Skin& getCurrentSkin() const noexcept      { return *currentSkin; }

    void addListener (Listener* listener)            { listeners.add (listener); }
    void removeListener (Listener* listener)         { listeners.remove (listener); }
    // Calls skinChanged on every listener; run by the look-and-feel once its colours are set.
    void callSkinListeners();

    // The look-and-feel registers itself when it is built and leaves when it is destroyed.
    void setLookAndFeel (TLookAndFeel* lookAndFeelToUse) noexcept    { lookAndFeel = lookAndFeelToUse; }

    // A colour of a skin tree: "ff" and the last six characters of the (trimmed) text read as
    // JUCE reads a colour text, always opaque; the fallback text (RRGGBB) when the key is absent
    // or its text is shorter than six characters.
    static juce::Colour readSkinColour (const juce::ValueTree& skinTree, const juce::Identifier& colourId,
                                        const juce::String& fallbackText);

    // A knob image named in a skin file: read only from inside the skin file's folder, only from a
    // regular file, only a PNG or JPEG of sane size. An invalid image otherwise.
    static juce::Image loadSkinImage (const juce::File& skinFolder, const juce::String& imageName);

private:
    void chooseDefaultSkin();
    void chooseBuiltInSkin (bool light);
    bool chooseSkinFile (const juce::String& skinName);
    void runApplyStep();

    juce::AudioProcessor* processor = nullptr;
    juce::ValueTree appState;
    juce::ValueTree prefTree;
    juce::File skinsFolder;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<Skin> currentSkin;
    std::unique_ptr<Skin> spareSkin;   // where a skin file is built; keeps the previous one until the next load
    bool initialising = false;
    TLookAndFeel* lookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinManager)
};
