#include "gui/kit/TLookAndFeel.h"
#include "core/StateIds.h"

TLookAndFeel::TLookAndFeel (juce::ValueTree state, SkinManager& skins)
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme()), appState (std::move (state)), skinManager (skins)
{
    skinManager.setLookAndFeel (this);
    applySkin();
}

TLookAndFeel::~TLookAndFeel()
{
    skinManager.setLookAndFeel (nullptr);
}

void TLookAndFeel::applySkin()
{
    const auto& skin = skinManager.getCurrentSkin();
    const auto transparent = juce::Colour (0x00000000);

    const std::initializer_list<std::pair<int, juce::Colour>> skinColours {
        { juce::ResizableWindow::backgroundColourId, skin.mainBackground },
        { juce::DocumentWindow::textColourId, skin.mainText },
        { juce::Label::backgroundWhenEditingColourId, skin.mainBackground },
        { juce::Label::textWhenEditingColourId, skin.mainText },
        { juce::Label::textColourId, skin.mainText },
        { juce::TextButton::textColourOffId, skin.mainTextTrans },
        { juce::TextButton::textColourOnId, skin.mainBackground },
        { juce::TextButton::buttonColourId, skin.altBackground },
        { juce::TextButton::buttonOnColourId, skin.mainColor },
        { juce::DrawableButton::backgroundColourId, transparent },
        { juce::DrawableButton::backgroundOnColourId, transparent },
        { juce::DrawableButton::textColourId, skin.mainTextTrans },
        { juce::DrawableButton::textColourOnId, skin.mainBackground },
        { juce::ToggleButton::textColourId, skin.mainText },
        { juce::ToggleButton::tickColourId, skin.mainText },
        { juce::ComboBox::backgroundColourId, skin.altBackground.withAlpha (0.6f) },
        { juce::ComboBox::textColourId, skin.mainTextTrans },
        { juce::ComboBox::buttonColourId, skin.altBackground },
        { juce::ComboBox::outlineColourId, skin.mainTextTrans },
        { juce::PopupMenu::backgroundColourId, skin.altBackground },
        { juce::PopupMenu::highlightedBackgroundColourId, skin.mainColor.withAlpha (0.9f) },
        { juce::PopupMenu::highlightedTextColourId, skin.mainBackground },
        { juce::PopupMenu::textColourId, skin.mainTextTrans },
        { juce::PopupMenu::headerTextColourId, skin.extremeText },
        { juce::CaretComponent::caretColourId, skin.mainColor },
        { juce::TextEditor::textColourId, skin.mainText },
        { juce::TextEditor::backgroundColourId, skin.mainBackground },
        { juce::TextEditor::outlineColourId, skin.mainText.withAlpha (0.1f) },
        { juce::TextEditor::highlightColourId, skin.mainColor.withAlpha (0.25f) },
        { juce::TextEditor::highlightedTextColourId, skin.mainText },
        { juce::Slider::thumbColourId, skin.mainText },
        { juce::Slider::rotarySliderFillColourId, skin.mainColor },
        { juce::Slider::textBoxTextColourId, skin.mainTextTrans },
        { juce::Slider::textBoxOutlineColourId, skin.extremeText.withAlpha (0.2f) },
        { juce::Slider::textBoxBackgroundColourId, skin.mainBackground },
        { juce::Slider::textBoxHighlightColourId, skin.lcdBackground },
        { juce::Slider::backgroundColourId, skin.extremeBackground.withAlpha (0.4f) },
        { juce::Slider::rotarySliderOutlineColourId, skin.tabBackground },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, skin.mainTextTrans },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, skin.altBackground },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, skin.mainTextTrans },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, skin.tabBackground.withAlpha (0.5f) },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, skin.mainColor },
        { juce::DirectoryContentsDisplayComponent::textColourId, skin.mainTextTrans },
        { juce::TreeView::backgroundColourId, skin.mainBackground },
        { juce::TreeView::linesColourId, skin.altBackground },
        { juce::TreeView::dragAndDropIndicatorColourId, skin.altBackground },
        { juce::TreeView::selectedItemBackgroundColourId, skin.mainBackground },
        { juce::TreeView::evenItemsColourId, skin.mainBackground },
        { juce::TreeView::oddItemsColourId, skin.mainBackground },
        { juce::ListBox::backgroundColourId, skin.lcdBackground },
        { juce::ListBox::outlineColourId, transparent },
        { juce::ListBox::textColourId, skin.mainText },
        { juce::TabbedComponent::backgroundColourId, skin.mainBackground },
        { juce::TabbedComponent::outlineColourId, skin.mainBackground },
        { juce::TabbedButtonBar::tabOutlineColourId, transparent },
        { juce::TabbedButtonBar::frontOutlineColourId, skin.mainColor },
        { juce::TabbedButtonBar::tabTextColourId, skin.mainTextTrans },
        { juce::TabbedButtonBar::frontTextColourId, skin.mainBackground },
        { juce::TooltipWindow::backgroundColourId, skin.mainBackground },
        { juce::TooltipWindow::textColourId, skin.mainText },
        { juce::TooltipWindow::outlineColourId, skin.mainText },
        { juce::AlertWindow::backgroundColourId, skin.mainBackground },
        { juce::AlertWindow::textColourId, skin.mainColor },
        { juce::AlertWindow::outlineColourId, skin.mainTextTrans },
        { juce::ProgressBar::foregroundColourId, skin.mainColor },
        { juce::ProgressBar::backgroundColourId, skin.mainBackground },
        { juce::HyperlinkButton::textColourId, skin.mainColor },
        { juce::PropertyComponent::backgroundColourId, skin.mainBackground },
        { juce::PropertyComponent::labelTextColourId, skin.mainText },
    };

    for (const auto& [colourId, colour] : skinColours)
        setColour (colourId, colour);

    skinManager.callSkinListeners();
}

juce::Font TLookAndFeel::getCustomFont (float heightFactor) const
{
    const auto fontHeight = (float) static_cast<double> (appState.getProperty (StateIds::guiFontHight, 0.0));
    return juce::Font (juce::jmax (0.0f, heightFactor * fontHeight), juce::Font::plain);
}
