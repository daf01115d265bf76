/*
 * Draws a menu item from two copies of one picture and makes the menu that lists them all. The
 * constructor colours one copy for the normal state and one for the highlighted state; paint then
 * only chooses which is visible. The popup asks for the ideal size, taken from the stored window
 * size, and resized scales both copies alike. The position of a picture in the list decides its
 * menu id.
 */
#include "gui/sequencer/SeqRowPresetMenuItem.h"
#include "BinaryData.h"
#include "core/StateIds.h"
#include "gui/kit/SkinManager.h"

SeqRowPresetMenuItem::SeqRowPresetMenuItem (std::pair<const char*, int> picture, juce::ValueTree state, SkinManager& skins)
    : juce::PopupMenu::CustomComponent (true), appState (std::move (state))
{
    const bool light = skins.getCurrentSkin().lightTheme;
    // The pictures' white is replaced: on a light skin it becomes black normally and stays white
    // while highlighted; on a dark skin it is the other way round.
    const auto contrast = light ? juce::Colours::black : juce::Colours::white;
    const auto inverse = light ? juce::Colours::white : juce::Colours::black;
    // The data is parsed twice because replaceColour alters the drawable itself, so one object
    // could not hold both colourings.
    normal = juce::Drawable::createFromImageData (picture.first, (size_t) picture.second);
    highlighted = juce::Drawable::createFromImageData (picture.first, (size_t) picture.second);
    // Data that cannot be read as an image gives null; the item then has no figure but still
    // works.
    if (normal != nullptr)
    {
        normal->replaceColour (juce::Colours::white, contrast);
        addAndMakeVisible (*normal);
    }
    if (highlighted != nullptr)
    {
        highlighted->replaceColour (juce::Colours::white, inverse);
        // Added hidden; paint shows it once the item is highlighted.
        addChildComponent (*highlighted);
    }
}

void SeqRowPresetMenuItem::paint (juce::Graphics& g)
{
    const bool on = isItemHighlighted();
    if (on)
        g.fillAll (getLookAndFeel().findColour (juce::TextButton::buttonOnColourId));
    // Exactly one copy is shown at a time, as the two lie on top of each other.
    if (normal != nullptr)
        normal->setVisible (! on);
    if (highlighted != nullptr)
        highlighted->setVisible (on);
}

void SeqRowPresetMenuItem::resized()
{
    // Fit the whole 97 × 16 canvas, not the drawn content, so every figure keeps the same cell size.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit ({ 0.0f, 0.0f, 97.0f, 16.0f }, getLocalBounds().toFloat());
    // The scale is the smaller of the two ratios: in 194 × 40 the canvas is doubled to 194 × 32
    // and starts 4 pixels down.
    for (auto* d : { normal.get(), highlighted.get() })
        if (d != nullptr)
            d->setTransform (transform);
}

void SeqRowPresetMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // A tenth of the stored width and a fortieth of the height: 1200 × 800 gives 120 × 20. Without
    // stored sizes both are 0.
    idealWidth = juce::roundToInt (0.1f * (float) appState.getProperty (StateIds::guiSizeWidth, 0.0f));
    idealHeight = juce::roundToInt (0.025f * (float) appState.getProperty (StateIds::guiSizeHeight, 0.0f));
}

std::vector<std::pair<const char*, int>> SeqRowPresetMenuItem::getRowPresetImages()
{
    // The order must stay fixed, since addPresetItems derives the ids from it.
    return { { BinaryData::RowPreset1_svg, BinaryData::RowPreset1_svgSize },   { BinaryData::RowPreset2_svg, BinaryData::RowPreset2_svgSize },
             { BinaryData::RowPreset3_svg, BinaryData::RowPreset3_svgSize },   { BinaryData::RowPreset4_svg, BinaryData::RowPreset4_svgSize },
             { BinaryData::RowPreset5_svg, BinaryData::RowPreset5_svgSize },   { BinaryData::RowPreset6_svg, BinaryData::RowPreset6_svgSize },
             { BinaryData::RowPreset7_svg, BinaryData::RowPreset7_svgSize },   { BinaryData::RowPreset8_svg, BinaryData::RowPreset8_svgSize },
             { BinaryData::RowPreset9_svg, BinaryData::RowPreset9_svgSize },   { BinaryData::RowPreset10_svg, BinaryData::RowPreset10_svgSize },
             { BinaryData::RowPreset11_svg, BinaryData::RowPreset11_svgSize }, { BinaryData::RowPreset12_svg, BinaryData::RowPreset12_svgSize },
             { BinaryData::RowPreset13_svg, BinaryData::RowPreset13_svgSize }, { BinaryData::RowPreset14_svg, BinaryData::RowPreset14_svgSize },
             { BinaryData::RowPreset15_svg, BinaryData::RowPreset15_svgSize }, { BinaryData::RowPreset16_svg, BinaryData::RowPreset16_svgSize },
             { BinaryData::RowPreset17_svg, BinaryData::RowPreset17_svgSize }, { BinaryData::RowPreset18_svg, BinaryData::RowPreset18_svgSize },
             { BinaryData::RowPreset19_svg, BinaryData::RowPreset19_svgSize }, { BinaryData::RowPreset20_svg, BinaryData::RowPreset20_svgSize } };
}

void SeqRowPresetMenuItem::addPresetItems (juce::PopupMenu& menu, juce::ValueTree appState, SkinManager& skins)
{
    const auto pictures = getRowPresetImages();
    // Ids start at 1 because a popup returns 0 when nothing is chosen.
    for (int i = 0; i < (int) pictures.size(); ++i)
        menu.addCustomItem (i + 1, std::make_unique<SeqRowPresetMenuItem> (pictures[(size_t) i], appState, skins), nullptr, "Row Preset");
}
