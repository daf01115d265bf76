// The kit info box: a picture on the left and the kit's info text on the right. Editable in the
// save-as dialog (its text and picture go into the saved kit); read-only in the browser, where it
// previews the selected kit, pattern or bank file. Files are read only when they are regular
// files of at most 4 MB. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;

class DrumKitInfo final : public juce::Component
{
public:
    // Kinds of picture for setImage.
    enum PictureKind { pictureFile = 0, importedKit = 1, pattern = 2, patternBank = 3 };

    static constexpr juce::int64 maxInfoFileBytes = 4 * 1024 * 1024;

    DrumKitInfo (SkinManager& skins, juce::ValueTree appState);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The file's info text: "KitInfo" of a kit, "PatName" of a pattern, the name of a bank.
    void showFileInfo (const juce::File& file);
    // The picture for the file: the PNG or JPG beside a kit, or the placeholder of its kind.
    void setFile (const juce::File& file, bool forceKit);
    void setImage (int kind, const juce::String& picturePath);
    void updatePlaceholder();

    static bool isImportedKitFormat (const juce::File& file);

    juce::String getInfoText() const               { return textBox.getText(); }
    void setInfoText (const juce::String& text)    { textBox.setText (text, false); }
    juce::String getImagePath() const              { return imagePath; }
    const juce::Image& getPicture() const noexcept { return picture; }
    juce::Rectangle<int> getImageArea() const      { return imageArea; }
    juce::TextEditor& getTextBox() noexcept        { return textBox; }

    bool hasFile = false;
    bool readOnly = true;

private:
    static juce::Image makePlaceholder (int kind);

    SkinManager& skins;
    juce::ValueTree appState;
    juce::Rectangle<int> imageArea;
    juce::Image picture;
    juce::Image scaledPicture;          // picture at the size of imageArea, made when either changes
    juce::TextEditor textBox;
    juce::String imagePath;
};
