#include "gui/kit/TLookAndFeel.h"
#include "gui/kit/SliderBase.h"
#include "core/StateIds.h"
#include "BinaryData.h"

namespace
{
// Text drawn with a font that carries no typeface of its own (a component's plain
// juce::Font (height), an alert window built by JUCE) is resolved through JUCE's default
// look-and-feel. While any of ours lives, that default is this one, so such text is RoboTavi too.
struct EmbeddedFontDefaults final : public juce::LookAndFeel_V4
{
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override  { return TLookAndFeel::getEmbeddedTypeface(); }
};

int liveInstances = 0;
std::unique_ptr<EmbeddedFontDefaults> fontDefaults;

float readFloat (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return (float) static_cast<double> (tree.getProperty (key, 0.0));
}

template <typename Value>
Value readProperty (const juce::Component& component, const juce::Identifier& key, Value fallback)
{
    const auto* value = component.getProperties().getVarPointer (key);
    return value != nullptr && ! value->isVoid() ? static_cast<Value> (*value) : fallback;
}
} // namespace

TLookAndFeel::TLookAndFeel (juce::ValueTree state, SkinManager& skins)
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme()), appState (std::move (state)), skinManager (skins)
{
    setDefaultSansSerifTypeface (getEmbeddedTypeface());

    if (liveInstances++ == 0)
    {
        fontDefaults = std::make_unique<EmbeddedFontDefaults>();
        juce::LookAndFeel::setDefaultLookAndFeel (fontDefaults.get());
    }

    skinManager.setLookAndFeel (this);
    applySkin();
}

TLookAndFeel::~TLookAndFeel()
{
    skinManager.setLookAndFeel (nullptr);
    setDefaultSansSerifTypeface (nullptr);

    if (--liveInstances == 0)
    {
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == fontDefaults.get())
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        fontDefaults.reset();
    }
}

juce::Typeface::Ptr TLookAndFeel::getEmbeddedTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RoboTavi_ttf, (size_t) BinaryData::RoboTavi_ttfSize);
    return typeface;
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

//==============================================================================
float TLookAndFeel::getFontHeight() const     { return readFloat (appState, StateIds::guiFontHight); }
float TLookAndFeel::getEditorHeight() const   { return readFloat (appState, StateIds::guiSizeHeight); }

juce::Font TLookAndFeel::getCustomFont (float heightFactor) const
{
    return juce::Font (getEmbeddedTypeface()).withHeight (juce::jmax (0.0f, heightFactor * getFontHeight()));
}

juce::Typeface::Ptr TLookAndFeel::getTypefaceForFont (const juce::Font&)    { return getEmbeddedTypeface(); }
juce::Font TLookAndFeel::getTextButtonFont (juce::TextButton&, int)         { return getCustomFont (1.0f); }
juce::Font TLookAndFeel::getPopupMenuFont()                                 { return getCustomFont (1.0f); }
juce::Font TLookAndFeel::getComboBoxFont (juce::ComboBox&)                  { return getCustomFont (1.0f); }
juce::Font TLookAndFeel::getTabButtonFont (juce::TabBarButton&, float)      { return getCustomFont (1.0f); }
juce::Font TLookAndFeel::getAlertWindowTitleFont()                          { return getCustomFont (1.2f); }
juce::Font TLookAndFeel::getAlertWindowMessageFont()                        { return getCustomFont (1.0f); }
juce::Font TLookAndFeel::getAlertWindowFont()                               { return getCustomFont (1.0f); }
juce::Font TLookAndFeel::getSliderPopupFont (juce::Slider&)                 { return getCustomFont (1.0f); }
juce::Font TLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&) { return getCustomFont (1.0f); }
juce::Font TLookAndFeel::getSidePanelTitleFont (juce::SidePanel&)           { return getCustomFont (1.2f); }

juce::Font TLookAndFeel::getLabelFont (juce::Label& label)
{
    return getCustomFont (readProperty (label, StateIds::fontSizeMod, 1.0f));
}

int TLookAndFeel::getDefaultScrollbarWidth()
{
    return juce::roundToInt (getFontHeight() * 0.5f);
}

int TLookAndFeel::getTreeViewIndentSize (juce::TreeView&)
{
    return juce::roundToInt (getEditorHeight() * 0.02f);
}

int TLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (readProperty (slider, StateIds::noThumbSlider, false))
        return 0;
    return juce::jmin (slider.getWidth(), slider.getHeight());
}

//==============================================================================
void TLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (auto* kitSlider = dynamic_cast<SliderBase*> (&slider))
        kitSlider->drawSlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
    else
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

void TLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                     juce::Slider& slider)
{
    if (auto* kitSlider = dynamic_cast<SliderBase*> (&slider))
        kitSlider->drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    else
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

juce::Rectangle<int> TLookAndFeel::getTooltipBounds (const juce::String&, juce::Point<int>, juce::Rectangle<int> parentArea)
{
    const auto height = juce::jmin (parentArea.getHeight(), juce::roundToInt (parentArea.getHeight() * 0.0385f));
    return parentArea.withTop (parentArea.getBottom() - height);
}

void TLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (getPopupMenuFont());
    const auto inset = height / 2;
    g.drawFittedText (text, inset, 0, juce::jmax (0, width - 2 * inset), height, juce::Justification::centredLeft, 1);
}
