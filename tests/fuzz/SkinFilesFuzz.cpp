// Skins as the skin menu applies them: a ".pulseskin" file in the skins folder (first byte even),
// or a knob picture that a fixed skin file names (first byte odd; bit 1 picks the main or the
// master-volume knob). The rest is the file. Every switch is applied to the look-and-feel, and
// the skin in use must stay whole: opaque file colours, pictures of sane size.
#include "FuzzSupport.h"

namespace
{
juce::File skinsFolder()
{
    return fuzz::processor().skinManager.getSkinsFolder();
}

juce::MemoryBlock writeImage (juce::ImageFileFormat& format, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear ({ 0, 0, width / 2, height }, juce::Colours::orange);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

void checkSkin (const Skin& skin)
{
    for (auto colour : { skin.mainBackground, skin.headerBackground, skin.padsBackground, skin.sectionBackground,
                         skin.lcdBackground, skin.mainColor, skin.padUsedColor, skin.padEmptyColor, skin.muteColor,
                         skin.soloColor, skin.seMarkerColor, skin.playHeadColor, skin.altBackground, skin.dropAreaColor })
        if (colour.getAlpha() != 0xff)
            abort();   // a colour text got through as a transparent colour

    for (const auto* image : { &skin.knobMainImage, &skin.knobGlobalVolImage })
        if (! image->isValid() || image->getWidth() > SkinManager::maxImageSide || image->getHeight() > SkinManager::maxImageSide)
            abort();
}
} // namespace

// Seeds: a skin file with every attribute, and knob pictures of each format JUCE reads.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (fuzz::seedFolder() == juce::File())
        return 0;

    const juce::String fullSkin (R"(<?xml version="1.0" encoding="UTF-8"?>
<RimbaltoSkin lightTheme="1" knobNeedle="0" knobArc="true" knobMainImage="knob.png" knobGlobalVolImage="sub/vol.png"
  mainBackground="#202020" headerBackground="#303030" padsBackground="#404040" sectionBackground="#505050"
  lcdBackground="#606060" mainColor="#63AAF1" padUsedColor="333333" padEmptyColor="1d1d1d" muteColor="80d94444"
  soloColor="#ffff64" seMarkerColor="#ff8c00" playHeadColor="#ff8c00"/>
)");
    fuzz::writeSeed ("skin", 0, juce::MemoryBlock (fullSkin.toRawUTF8(), fullSkin.getNumBytesAsUTF8()));

    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    fuzz::writeSeed ("png", 1, writeImage (png, 16, 8));
    fuzz::writeSeed ("jpeg", 3, writeImage (jpeg, 16, 8));

    // The smallest GIF: one transparent pixel.
    const unsigned char gif[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff,
                                  0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
                                  0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
                                  0x3b };
    fuzz::writeSeed ("gif", 1, juce::MemoryBlock (gif, sizeof (gif)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    auto& skins = fuzz::processor().skinManager;
    const auto folder = skinsFolder();
    folder.createDirectory();

    // Pictures that the seed skin names, so that a mutated skin file still finds them.
    static const bool picturesWritten = [&folder]
    {
        juce::PNGImageFormat png;
        const auto bytes = writeImage (png, 24, 24);
        folder.getChildFile ("knob.png").replaceWithData (bytes.getData(), bytes.getSize());
        folder.getChildFile ("sub").createDirectory();
        folder.getChildFile ("sub/vol.png").replaceWithData (bytes.getData(), bytes.getSize());
        return true;
    }();
    juce::ignoreUnused (picturesWritten);

    juce::String skinName ("Fuzz.pulseskin");

    if ((data[0] & 1) == 0)
    {
        folder.getChildFile (skinName).replaceWithData (data + 1, size - 1);
    }
    else
    {
        folder.getChildFile ("fuzz-picture").replaceWithData (data + 1, size - 1);
        skinName = "Picture.pulseskin";
        folder.getChildFile (skinName).replaceWithText ((data[0] & 2) == 0 ? R"(<RimbaltoSkin knobMainImage="fuzz-picture"/>)"
                                                                           : R"(<RimbaltoSkin knobGlobalVolImage="fuzz-picture"/>)");
    }

    skins.setSkin (skinName);
    checkSkin (skins.getCurrentSkin());

    // The choice survives the way a project stores it.
    skins.setActiveSkinAsDefault();
    skins.applyDefaultSkin();
    checkSkin (skins.getCurrentSkin());

    skins.setSkin ("Dark");
    fuzz::pumpMessages();
    return 0;
}
