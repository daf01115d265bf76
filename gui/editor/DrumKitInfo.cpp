/*
 * Previews a kit, pattern or bank file as a picture beside a text, or lets the user type the text.
 * setFile picks a picture by extension and hands it to setImage, which loads it or falls back to
 * an embedded placeholder; showFileInfo fills the text separately, so a caller wanting both calls
 * both. resized computes the picture's square and drops the scaled copy, and paint rebuilds that
 * copy when its size no longer matches. The public fields hasFile and readOnly, set from outside,
 * decide what is drawn.
 */
#include "gui/editor/DrumKitInfo.h"
#include "gui/kit/SkinManager.h"
#include "files/KitFileReader.h"
#include "files/PictureReader.h"
#include "files/ImageResampler.h"
#include "BinaryData.h"

namespace
{
    // Reads the file as XML only when it is a regular file of sane size.
    std::unique_ptr<juce::XmlElement> readInfoXml (const juce::File& file)
    {
        // The size test comes before parsing, so an oversized file is not loaded. Null also comes
        // back for malformed XML, and showFileInfo then clears the text.
        if (! KitFileReader::isRegularFile (file) || file.getSize() > DrumKitInfo::maxInfoFileBytes)
            return {};

        return juce::XmlDocument::parse (file);
    }
}

DrumKitInfo::DrumKitInfo (SkinManager& skinManager, juce::ValueTree state)
    : skins (skinManager), appState (std::move (state))
{
    picture = makePlaceholder (pictureFile);

    textBox.setMultiLine (true, true);
    textBox.setReturnKeyStartsNewLine (true);
    textBox.setScrollbarsShown (false);
    textBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    textBox.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textBox.setReadOnly (true);
    addAndMakeVisible (textBox);
    updatePlaceholder();
}

void DrumKitInfo::lookAndFeelChanged()
{
    updatePlaceholder();
}

// Setting readOnly alone changes neither the prompt nor the text box's own read-only state: a
// caller that flips it has to call this and set the box through getTextBox.
void DrumKitInfo::updatePlaceholder()
{
    const auto& skin = skins.getCurrentSkin();
    textBox.setColour (juce::TextEditor::textColourId, skin.mainText);
    textBox.applyColourToAllText (skin.mainText);
    textBox.setTextToShowWhenEmpty (readOnly ? "No info" : "Enter info...", skin.mainText.withAlpha (0.3f));
    repaint();
}

void DrumKitInfo::resized()
{
    const int W = getWidth(), H = getHeight();
    const int d = juce::jmin (W, juce::roundToInt (W * 0.5));
    const auto textArea = getLocalBounds().withTrimmedLeft (d);

    // At 600 by 200 the left half is 300 wide and the margin f is 12, leaving 276 by 176, so the
    // picture becomes a 176 square at (62, 12).
    const int f = juce::roundToInt (W * 0.02);
    const int d2 = juce::jmax (0, d - 2 * f), h2 = juce::jmax (0, H - 2 * f);
    const int s = juce::jmin (d2, h2);
    imageArea = { f + d2 / 2 - s / 2, f + h2 / 2 - s / 2, s, s };
    scaledPicture = {};

    const auto font = getLookAndFeel().getPopupMenuFont();
    const auto text = textBox.getText();
    textBox.setFont (font);
    // Emptied and refilled because setFont applies to text inserted afterwards; false keeps text
    // listeners from being notified.
    textBox.setText ({}, false);
    textBox.setText (text, false);
    textBox.setBounds (textArea.reduced (juce::jmin (f, textArea.getWidth() / 2), juce::jmin (f, textArea.getHeight() / 2)));
}

void DrumKitInfo::paint (juce::Graphics& g)
{
    const auto& skin = skins.getCurrentSkin();
    g.fillAll (skin.barBackground);

    // An editable box shows its content at once, while a read-only one stays blank until hasFile
    // is set, which neither setFile nor showFileInfo does.
    const bool showPicture = ! readOnly || hasFile;
    textBox.setVisible (showPicture);

    if (showPicture && picture.isValid() && ! imageArea.isEmpty())
    {
        if (scaledPicture.getWidth() != imageArea.getWidth() || scaledPicture.getHeight() != imageArea.getHeight())
            scaledPicture = ImageResampler (picture, imageArea.getWidth(), imageArea.getHeight());

        g.drawImageAt (scaledPicture, imageArea.getX(), imageArea.getY());
    }

    if (readOnly)
    {
        g.setColour (skin.extremeText.withAlpha (0.25f));
        g.drawHorizontalLine (getHeight() - 2, (float) getWidth() * 0.1f, (float) getWidth() * 0.9f);
    }
}

void DrumKitInfo::showFileInfo (const juce::File& file)
{
    if (auto xml = readInfoXml (file))
    {
        const auto ext = file.getFileExtension().toLowerCase();

        if (juce::StringArray { ".pulsekit", ".pulsek", ".pulsekb", ".dkt", ".geistkit", ".sfz" }.contains (ext))
        {
            textBox.setText (xml->getStringAttribute ("KitInfo"), false);
            return;
        }
        if (ext == ".pulsepat")
        {
            textBox.setText (xml->getStringAttribute ("PatName"), false);
            return;
        }
        if (ext == ".pulsebank")
        {
            textBox.setText (file.getFileNameWithoutExtension(), false);
            return;
        }
    }

    // Reached when the file could not be read as XML or has another extension; unlike the branches
    // above, this clearing notifies text listeners.
    textBox.setText ({}, true);
}

bool DrumKitInfo::isImportedKitFormat (const juce::File& file)
{
    return juce::StringArray { ".pulsek", ".pulsekb", ".dkt", ".geistkit", ".sfz" }.contains (file.getFileExtension(), false);
}

// A missing file leaves the previous picture in place. With forceKit, an imported format such as
// Rock.sfz skips its placeholder and looks for Rock.png, then Rock.jpg.
void DrumKitInfo::setFile (const juce::File& file, bool forceKit)
{
    if (! file.existsAsFile())
        return;

    if (! forceKit && isImportedKitFormat (file))
    {
        setImage (importedKit, {});
        return;
    }

    const auto ext = file.getFileExtension().toLowerCase();

    if (ext == ".pulsepat")
        setImage (pattern, {});
    else if (ext == ".pulsebank")
        setImage (patternBank, {});
    else
    {
        juce::String path;
        for (auto* pictureExt : { ".png", ".jpg" })
        {
            const auto sibling = file.withFileExtension (pictureExt);
            if (sibling.existsAsFile())
            {
                path = sibling.getFullPathName();
                break;
            }
        }
        setImage (pictureFile, path);
    }
}

// Keeps imagePath and picture in step: the path stays non-empty only when the picture was loaded
// from it, so getImagePath does not name a file that failed to decode.
void DrumKitInfo::setImage (int kind, const juce::String& picturePath)
{
    picture = {};
    scaledPicture = {};
    imagePath = picturePath;

    if (kind == pictureFile)
    {
        if (imagePath.isNotEmpty() && juce::File::isAbsolutePath (imagePath))
            picture = PictureReader::readFile (juce::File (imagePath));

        if (! picture.isValid())
        {
            imagePath = {};
            picture = makePlaceholder (pictureFile);
        }
    }
    else
    {
        imagePath = {};
        picture = makePlaceholder (kind);
    }

    repaint();
}

juce::Image DrumKitInfo::makePlaceholder (int kind)
{
    // The embedded pictures are decoded once; juce::Image shares its pixels, so every box
    // showing a placeholder holds the same picture.
    switch (kind)
    {
        case importedKit:
            return juce::ImageCache::getFromMemory (BinaryData::ImporterKit_png, BinaryData::ImporterKit_pngSize);
        case pattern:
            return juce::ImageCache::getFromMemory (BinaryData::PatternPlaceholder_png, BinaryData::PatternPlaceholder_pngSize);
        case patternBank:
            return juce::ImageCache::getFromMemory (BinaryData::PatternBankPlaceholder_png, BinaryData::PatternBankPlaceholder_pngSize);
        case pictureFile:
        default:
            return juce::ImageCache::getFromMemory (BinaryData::PulsekitPlaceholder_png, BinaryData::PulsekitPlaceholder_pngSize);
    }
}
