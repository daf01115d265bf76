/*
 * Draws the editor's standard controls from two sources: colours that applySkin copies from the
 * current skin into JUCE colour ids, and heights read from appState at each call, so a new font
 * height takes effect at the next layout or paint. Fonts are built on one embedded typeface,
 * scaled by getCustomFont. Sliders derived from SliderBase are sent back to their own drawing
 * hooks, and properties set on a component adjust labels, combo boxes and slider layouts. Statics
 * hold a font fallback shared by all instances in the process, and the last instance destroyed
 * takes it down.
 */
#include "gui/kit/TLookAndFeel.h"
#include "gui/kit/SliderBase.h"
#include "core/StateIds.h"
#include "gui/kit/DocWindowButton.h"
#include "gui/kit/FocusCaret.h"
#include "BinaryData.h"

namespace
{
// Text drawn with a font that carries no typeface of its own (a component's plain
// juce::Font (height), an alert window built by JUCE) is resolved through JUCE's default
// look-and-feel. Once an editor has been made, and while any of ours lives, that default is this
// one, so such text is RoboTavi too.
struct EmbeddedFontDefaults final : public juce::LookAndFeel_V4
{
    // Ignores the requested name and style, so a request for a bold font gets the same typeface.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override  { return TLookAndFeel::getEmbeddedTypeface(); }
};

// Counts the living TLookAndFeel objects, several of which can share one process, so that the
// destructor knows when the fallback below has no user left.
int liveInstances = 0;
std::unique_ptr<EmbeddedFontDefaults> fontDefaults;

// A missing property reads as 0, so a size built on it shrinks to nothing.
float readFloat (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return (float) static_cast<double> (tree.getProperty (key, 0.0));
}

// Reads an optional setting of one component. An absent or void property gives the fallback, while
// one that holds 0 or false counts as set and is converted to the fallback's type.
template <typename Value>
Value readProperty (const juce::Component& component, const juce::Identifier& key, Value fallback)
{
    const auto* value = component.getProperties().getVarPointer (key);
    return value != nullptr && ! value->isVoid() ? static_cast<Value> (*value) : fallback;
}
} // namespace

// The base class starts from JUCE's dark scheme, which stays in force for the colour ids applySkin
// does not list. appState is a handle to shared tree data, so changes made elsewhere are seen here
// without being passed on.
TLookAndFeel::TLookAndFeel (juce::ValueTree state, SkinManager& skins)
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme()), appState (std::move (state)), skinManager (skins)
{
    // The embedded typeface is made at its first use (getTypefaceForFont): making it has FreeType
    // scan every font on the system, which would delay every instance's start, and hosts make
    // instances that never draw. Fonts cached before come from this look again.
    juce::Typeface::clearTypefaceCache();

    ++liveInstances;
    skinManager.setLookAndFeel (this);
    applySkin();
}

TLookAndFeel::~TLookAndFeel()
{
    // Taken out of the manager first, so that it keeps no pointer to an object that is going away.
    skinManager.setLookAndFeel (nullptr);
    setDefaultSansSerifTypeface (nullptr);

    // The decrement stands first so that it runs even when no fallback was ever made. With two
    // instances alive, the first one destroyed brings the count to 1 and leaves the fallback in
    // place; the second brings it to 0 and removes it.
    if (--liveInstances == 0 && fontDefaults != nullptr)
    {
        // Another look may have become the default since, and that one is left alone. Passing
        // nullptr returns JUCE to its own default, and this has to happen before the reset so that
        // the default is not an object being deleted.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == fontDefaults.get())
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        fontDefaults.reset();
    }
}

void TLookAndFeel::makeDefaultForText()
{
    // The first call installs the fallback; later calls from any instance end here until the last
    // instance's destructor has cleared it.
    if (fontDefaults != nullptr)
        return;

    fontDefaults = std::make_unique<EmbeddedFontDefaults>();
    juce::LookAndFeel::setDefaultLookAndFeel (fontDefaults.get());
}

juce::Typeface::Ptr TLookAndFeel::getEmbeddedTypeface()
{
    // A function-local static: made once, on the first call, and then shared by all instances and
    // by the fallback look.
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RoboTavi_ttf, (size_t) BinaryData::RoboTavi_ttfSize);
    return typeface;
}

// Copies the skin's colours into the colour ids and then tells the listeners. The ids hold copies
// that do not follow the skin by themselves, so this has to run again after a skin change. A
// colour set on a component itself still wins when that component is asked for it.
void TLookAndFeel::applySkin()
{
    const auto& skin = skinManager.getCurrentSkin();
    const auto transparent = juce::Colour (0x00000000);

    // One row per colour id; the loop below sets them in order, so if an id stood here twice the
    // later row would win.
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

    // This comes last on purpose: listeners such as SvgButton rebuild their icons from findColour
    // and would pick up the previous skin's colours if they were called before the loop.
    skinManager.callSkinListeners();
}

//==============================================================================
float TLookAndFeel::getFontHeight() const     { return readFloat (appState, StateIds::guiFontHight); }
float TLookAndFeel::getEditorHeight() const   { return readFloat (appState, StateIds::guiSizeHeight); }

// Scales the GUI font height: with 20 in the state, a factor of 1.2 gives 24. The jmax turns a
// negative product into 0.
juce::Font TLookAndFeel::getCustomFont (float heightFactor) const
{
    return juce::Font (getEmbeddedTypeface()).withHeight (juce::jmax (0.0f, heightFactor * getFontHeight()));
}

juce::Typeface::Ptr TLookAndFeel::getTypefaceForFont (const juce::Font&)    { return getEmbeddedTypeface(); }
// The heights JUCE passes to some of these are ignored, so the text follows the GUI font height
// and not the size of the control.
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
    // The font set on the label itself is not used. The property is a factor: 0.8 at a font height
    // of 20 gives 16, and a label without it gets the full 20.
    return getCustomFont (readProperty (label, StateIds::fontSizeMod, 1.0f));
}

int TLookAndFeel::getDefaultScrollbarWidth()
{
    return juce::roundToInt (getFontHeight() * 0.5f);
}

int TLookAndFeel::getTreeViewIndentSize (juce::TreeView&)
{
    // Two percent of the editor's height: 600 gives 12 pixels per tree level.
    return juce::roundToInt (getEditorHeight() * 0.02f);
}

// Returns the whole shorter side of the slider, which getSliderLayout halves for its mixer
// sliders. With the noThumbSlider property it is 0, so no room is kept for a thumb.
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
    // The cast is a dynamic one because a plain juce::Slider can arrive here too; it keeps JUCE's
    // stock drawing.
    if (auto* kitSlider = dynamic_cast<SliderBase*> (&slider))
        kitSlider->drawSlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
    else
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

void TLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                     juce::Slider& slider)
{
    // The same split as for rotary sliders. SliderBase's own hook is empty, so a kit slider that
    // does not override drawLinearSlider shows nothing here.
    if (auto* kitSlider = dynamic_cast<SliderBase*> (&slider))
        kitSlider->drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    else
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

// Places the tip as a full-width strip along the bottom edge instead of next to the mouse. In an
// area from 0 to 600 the height 600 * 0.0385 rounds to 23, so the strip runs from 577 to 600.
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
    // Half the strip's height stays free at each end, 11 pixels for a strip of 23; the jmax below
    // keeps the text width from going negative when the strip is very narrow.
    const auto inset = height / 2;
    g.drawFittedText (text, inset, 0, juce::jmax (0, width - 2 * inset), height, juce::Justification::centredLeft, 1);
}

//==============================================================================
void TLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                                  int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    // The thumb only, on no track; it fades a little under the mouse.
    const auto thumb = isVertical ? juce::Rectangle<int> (x + 1, thumbStart + 1, juce::jmax (0, width - 2), juce::jmax (0, thumbSize - 2))
                                  : juce::Rectangle<int> (thumbStart + 1, y + 1, juce::jmax (0, thumbSize - 2), juce::jmax (0, height - 2));
    g.setColour (getSkin().mainColor.withAlpha (isMouseOver ? 0.3f : 0.5f));
    // The thumb was taken one pixel in on each side, so a bar 10 wide with a thumb 40 long fills 8
    // by 38.
    g.fillRoundedRectangle (thumb.toFloat(), 2.0f);
}

void TLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                bool ticked, bool isEnabled, bool, bool)
{
    // No tick mark: the fill shows the state.
    const juce::Rectangle<float> box (x, y, w, h);
    // Half a pixel outside the box: the one-pixel line is centred on this path, so it covers the
    // pixel around the fill and none of the fill itself.
    const auto outline = box.expanded (0.5f);
    const auto outlineColour = component.findColour (juce::TextButton::textColourOffId);

    // A disabled box ends at a faint outline, with no fill for either state.
    if (! isEnabled)
    {
        g.setColour (outlineColour.withAlpha (0.3f));
        g.drawRoundedRectangle (outline, 2.0f, 1.0f);
        return;
    }

    // Asked of the component and not of this look, so a colour set on one button changes that box
    // alone.
    g.setColour (component.findColour (ticked ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillRoundedRectangle (box, 2.0f);

    if (! ticked)
    {
        g.setColour (outlineColour.withAlpha (0.5f));
        g.drawRoundedRectangle (outline, 2.0f, 1.0f);
    }
}

void TLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto font = getCustomFont (1.0f);
    // The smaller limit wins, so the box fits a low button and stays near the text size in a tall
    // one. A button 30 high with a font of 20 gives min (21, 22) = 21, which makes boxY 4.5 and
    // textX 33.
    const auto boxSize = juce::jmin ((float) button.getHeight() * 0.7f, font.getHeight() * 1.1f);
    const auto boxY = ((float) button.getHeight() - boxSize) * 0.5f;

    drawTickBox (g, button, 2.0f, boxY, boxSize, boxSize, button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    const auto textX = juce::roundToInt (boxSize + 2.0f + font.getHeight() * 0.5f);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().withTrimmedLeft (textX).withTrimmedRight (2),
                      juce::Justification::centredLeft, 1);
}

// Draws one row by cutting pieces off r: the icon or tick column on the left, the arrow on the
// right, and the text gets what remains. The order of the cuts makes the layout, so a new element
// has to take its share before the text is drawn.
void TLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                      bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                      const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                      const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Centres the one-pixel line: in a separator 9 high, 4 pixels are skipped, the line takes
        // the fifth and 4 remain below.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);

    // A row that cannot be chosen goes to the other branch even under the mouse, so it gets no
    // highlight and stays half faded.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // An item's own colour counts only in this branch; a highlighted row uses the highlight
        // text colour, which belongs to the fill behind it.
        const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
        g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // Side padding of a twentieth of the row, up to 5 pixels: 3 for a row 60 wide, 5 from 100 on.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    // Rows fit a little more text than JUCE's: the font may take up to 1/1.2 of the row.
    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) r.getHeight() / 1.2f;
    // Combo box rows are 1.3 font heights high. A font of 20 gives 26, the pixel taken off above
    // and below leaves 24, and 24 / 1.2 is 20, so the font just fits; in lower rows it shrinks.
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // Cut off even when there is neither icon nor tick, so that the texts of plain and ticked rows
    // start at the same place.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // Sized from the full popup font even when the row's font was shrunk: an ascent of 15
        // gives an arrow 9 high and 5.4 wide. Cutting its column off r keeps the item text clear
        // of it.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The font is a copy, so the item's own font keeps its size: 20 gives a shortcut of 15,
        // drawn at the right end of the area the item text starts in.
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

// Makes popup menus children of the plugin editor where one can be found, instead of separate
// desktop windows. A parent named in the options wins over that.
juce::Component* TLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* target = options.getTargetComponent())
    {
        // The target itself is tested first, because findParentComponentOfClass starts at the
        // parent and would miss an editor passed as the target.
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (target))
            return editor;
        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;
    }

    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

// A flat fill with one line along the bottom. No arrow is drawn, so the button rectangle and the
// pressed state JUCE passes are not used.
void TLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    const auto line = box.findColour (juce::ComboBox::outlineColourId);
    g.setColour (box.isEnabled() ? line : line.withAlpha (0.5f));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

// The label stays one pixel inside the box, which leaves the bottom line of drawComboBox
// uncovered. In the browser, a box of 200 by 24 keeps its text between 24 and 176.
void TLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();

    if (readProperty (box, StateIds::comboBoxInBrowser, false))
        label.setBounds (h, 1, w - 2 * h, h - 2);   // room for the browser's buttons at both ends
    else
        label.setBounds (1, 1, w - 2, h - 2);

    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
}

juce::PopupMenu::Options TLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // A stored count below 1 becomes 1. It is set below as both the minimum and the maximum, so
    // JUCE cannot choose another number of columns by itself.
    const auto columns = juce::jmax (1, readProperty (box, StateIds::comboBoxColumns, 1));
    const auto widthFactor = readProperty (box, StateIds::comboBoxPopupMenuWidth, 1.0f);
    // A stored 0 opens the menu upwards; a box without the property opens it downwards.
    const auto direction = readProperty (box, StateIds::comboBoxDirection, 1) == 0
                               ? juce::PopupMenu::Options::PopupDirection::upwards
                               : juce::PopupMenu::Options::PopupDirection::downwards;

    // The target component does two jobs: it places the menu at the box, and
    // getParentComponentForMenuOptions starts from it to find the editor. The width factor sets a
    // lower limit only: 1.5 on a box 100 wide asks for at least 150.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (juce::roundToInt ((float) box.getWidth() * widthFactor))
        .withMinimumNumColumns (columns)
        .withMaximumNumColumns (columns)
        .withStandardItemHeight (juce::roundToInt (getFontHeight() * 1.3f))
        .withPreferredPopupDirection (direction);
}

juce::Label* TLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the label and deletes it, so each call has to return a new
    // one.
    auto* label = new SliderLabelComp();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    // Text, background and outline are each set under a Label id and a TextEditor id, so the box
    // looks the same while a value is typed. They are read from the slider once, when the box is
    // made.
    const auto textColour = slider.findColour (juce::Slider::textBoxTextColourId);
    const auto backgroundColour = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outlineColour = slider.findColour (juce::Slider::textBoxOutlineColourId);
    label->setColour (juce::Label::textColourId, textColour);
    label->setColour (juce::TextEditor::textColourId, textColour);
    label->setColour (juce::Label::backgroundColourId, backgroundColour);
    label->setColour (juce::TextEditor::backgroundColourId, backgroundColour);
    label->setColour (juce::Label::outlineColourId, outlineColour);
    label->setColour (juce::TextEditor::outlineColourId, outlineColour);
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    return label;
}

juce::Slider::SliderLayout TLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // A mixer slider gets the whole component as its track area; the text box bounds stay empty,
    // so no text box takes room from it.
    if (readProperty (slider, StateIds::mixerSlider, false))
    {
        juce::Slider::SliderLayout layout;
        layout.sliderBounds = slider.getLocalBounds();
        // Leaves room at both ends for the thumb. A horizontal slider of 200 by 30 has a thumb
        // radius of 30, so the indent is 15 and the track 170 wide; the jmin below stops the two
        // indents from taking more than the whole length.
        const auto indent = (int) ((float) getSliderThumbRadius (slider) * 0.5f);

        if (slider.isHorizontal())
            layout.sliderBounds.reduce (juce::jmin (indent, layout.sliderBounds.getWidth() / 2), 0);
        else if (slider.isVertical())
            layout.sliderBounds.reduce (0, juce::jmin (indent, layout.sliderBounds.getHeight() / 2));

        return layout;
    }

    auto layout = juce::LookAndFeel_V2::getSliderLayout (slider);
    // In a very small slider the space taken for the text box can exceed the component, which
    // would leave a negative size.
    layout.sliderBounds.setSize (juce::jmax (0, layout.sliderBounds.getWidth()), juce::jmax (0, layout.sliderBounds.getHeight()));
    return layout;
}

void TLookAndFeel::drawCornerResizer (juce::Graphics& g, int, int, bool, bool)
{
    g.setColour (findColour (juce::TextButton::textColourOffId));
    // Six dots of 2 by 2 form a triangle in the lower right of a 16-pixel square. The positions
    // are fixed, so the size JUCE passes has no effect.
    for (auto [x, y] : { std::pair { 14, 8 }, { 11, 11 }, { 14, 11 }, { 8, 14 }, { 11, 14 }, { 14, 14 } })
        g.drawRect (x, y, 2, 2, 1);
}

void TLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                               bool drawTitleTextOnLeft)
{
    if (w * h == 0)
        return;

    g.fillAll (window.findColour (juce::ResizableWindow::backgroundColourId));

    // The title follows the bar and not the GUI font height: a bar 30 high gives 19.5.
    const auto font = getCustomFont (1.0f).withHeight ((float) h * 0.65f);
    g.setFont (font);

    auto textW = font.getStringWidth (window.getName());
    auto iconW = 0;
    auto iconH = 0;

    if (icon != nullptr && icon->isValid())
    {
        iconH = (int) font.getHeight();
        // Keeps the icon's proportions and adds a gap of 4: an icon of 32 by 16 drawn 19 high
        // takes 38 + 4 = 42. The isValid test has already ruled out a zero height in the division.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // From here textW covers icon and title together, so both are centred as one block and limited
    // to the title space.
    textW = juce::jmin (titleSpaceW, textW + iconW);
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    // Centring uses the whole window, so the block can run past the title space and is then moved
    // back. With w 400, textW 100 and a title space from 10 to 240, textX goes from 150 to 140.
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr && icon->isValid())
    {
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        // The icon's share is taken off both values, so the title starts after it while the right
        // edge stays where it was.
        textX += iconW;
        textW -= iconW;
    }

    g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}

juce::Button* TLookAndFeel::createDocumentWindowButton (int buttonType)
{
    return DocWindowButton::create (buttonType);
}

// Without overlap the equal widths from getTabButtonBestWidth add up to the bar.
int TLookAndFeel::getTabButtonOverlap (int)    { return 0; }

int TLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    auto& bar = button.getTabbedButtonBar();
    // Equal shares: a bar 300 wide with four tabs gives 75 each. The division drops the rest, so
    // 100 over three tabs gives 33 and leaves one pixel; the jmax covers a bar without tabs.
    return bar.getWidth() / juce::jmax (1, bar.getNumTabs());
}

void TLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    const auto on = button.getToggleState();
    g.setColour (on ? findColour (juce::TabbedButtonBar::frontOutlineColourId) : button.getTabBackgroundColour());
    g.fillRect (button.getActiveArea());

    // The front tab is tested before the mouse, so hovering over it does not give its text the
    // accent colour that fills the tab.
    const auto textColour = button.isFrontTab() ? findColour (juce::TabbedButtonBar::frontTextColourId)
                          : isMouseOver ? findColour (juce::TabbedButtonBar::frontOutlineColourId)
                                        : findColour (juce::TabbedButtonBar::tabTextColourId);

    const auto textArea = button.getTextArea();
    g.setColour (textColour);
    g.setFont (getTabButtonFont (button, (float) textArea.getHeight()));
    g.drawFittedText (button.getButtonText().trim(), juce::Rectangle<int> (textArea.getWidth(), textArea.getHeight()),
                      juce::Justification::centred, 1);
}

void TLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                             bool isOpen, bool)
{
    g.setColour (getSkin().mainColor.withAlpha (0.8f));
    // The sign's height is the width of its box, independent of the GUI font height.
    g.setFont (juce::Font (getEmbeddedTypeface()).withHeight (area.getWidth()));
    g.drawText (isOpen ? "-" : "+", area, juce::Justification::centred, false);
}

void TLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height, double progress,
                                    const juce::String& text)
{
    // The shape picks the style: an exactly square bar becomes a spinner, which takes no progress
    // value, while one of 40 by 39 is drawn as a linear bar.
    if (width == height)
        drawSpinner (g, juce::Rectangle<int> (width, height).toFloat().reduced (2.0f), text);
    else
        drawLinearProgress (g, width, height, progress, text);
}

void TLookAndFeel::drawSpinner (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text)
{
    // One turn per 3.6 s; the arc grows to 315 degrees over the second quarter and shrinks over
    // the second half while the whole ring turns.
    const auto degrees = (float) ((juce::Time::getMillisecondCounter() / 10) % 360);
    const auto n = degrees / 360.0f;
    auto start = degrees;
    auto end = degrees + 22.5f;

    // The end runs ahead while the start keeps its pace: the arc is 22.5 degrees long at n = 0.25,
    // 180 at 0.375 and close to 337.5 just before 0.5.
    if (n >= 0.25f && n < 0.5f)
        end = degrees + 22.5f + 315.0f * (4.0f * n - 1.0f);
    else if (n >= 0.5f)
    {
        end = degrees + 22.5f + 315.0f;
        // Now the start catches up with the end: the length is 337.5 degrees at n = 0.5, which
        // meets the branch above without a jump, then 180 at 0.75 and close to 22.5 near 1.
        start = end - 22.5f - 315.0f * (1.0f - (2.0f * n - 1.0f));
    }

    const auto stroke = bounds.getWidth() * 0.1f;
    const auto centre = bounds.getCentre();
    // The radius of 0.4 plus half the stroke of 0.1 reaches 0.45 of the width, so a square ring
    // stays inside its bounds.
    const auto rx = bounds.getWidth() * 0.4f;
    const auto ry = bounds.getHeight() * 0.4f;

    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    g.setColour (findColour (juce::ProgressBar::backgroundColourId));
    g.strokePath (ring, juce::PathStrokeType (stroke));

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, juce::degreesToRadians (start), juce::degreesToRadians (end), true);
    // This extra turn closes the loop. As n nears 1 the start nears 675 degrees and the rotation
    // 405, together 1080 or three full turns, so the arc ends where the next cycle begins at n =
    // 0.
    arc.applyTransform (juce::AffineTransform::rotation (n * 2.25f * juce::MathConstants<float>::pi, centre.x, centre.y));
    g.setColour (findColour (juce::ProgressBar::foregroundColourId));
    g.strokePath (arc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (text.isNotEmpty())
    {
        g.setColour (findColour (juce::TextButton::textColourOffId));
        g.setFont (getPopupMenuFont().italicised());
        g.drawText (text, bounds, juce::Justification::centred, false);
    }
}

void TLookAndFeel::drawLinearProgress (juce::Graphics& g, int width, int height, double progress, const juce::String& text)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    const auto corner = (float) height * 0.1f;
    const auto foreground = findColour (juce::ProgressBar::foregroundColourId);

    g.setColour (findColour (juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle (bounds, corner);

    {
        // Confines the clip to this block: the rounded outline cuts the fill and the stripes at
        // the corners, while the text further down is drawn without it.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (bounds, corner);
        g.reduceClipRegion (outline);

        // Anything outside 0 to 1, NaN included, counts as unknown and goes to the stripes.
        if (progress >= 0.0 && progress <= 1.0)
        {
            g.setColour (foreground);
            // A bar 200 wide at 0.25 is filled for 50 pixels.
            g.fillRoundedRectangle (bounds.withWidth ((float) (width * progress)), corner);
        }
        else
        {
            // Unknown progress: stripes of the foreground colour slide to the right.
            const auto stripe = (float) height * 2.0f;
            // The offset counts within one stripe period of twice the height, so the pattern
            // repeats without a jump: a bar 20 high has 40 steps of 15 ms, a cycle of 0.6 s.
            const auto offset = (float) ((juce::Time::getMillisecondCounter() / 15) % (juce::uint32) juce::jmax (1, height * 2));
            juce::Path stripes;
            // Each stripe leans back to the left by half a period, so the loop goes one period
            // past the right edge to keep the last corner covered.
            for (auto x = -offset; x < (float) width + stripe; x += stripe)
                stripes.addQuadrilateral (x, 0.0f, x + stripe * 0.5f, 0.0f, x, (float) height, x - stripe * 0.5f, (float) height);

            g.setColour (foreground.withMultipliedAlpha (0.85f));
            g.fillPath (stripes);
        }
    }

    if (text.isNotEmpty())
    {
        g.setColour (findColour (juce::Label::textColourId));
        g.setFont (getCustomFont (1.0f).withHeight ((float) height * 0.6f));
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }
}

juce::CaretComponent* TLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller takes ownership of the new caret.
    return new FocusCaret (keyFocusOwner);
}
