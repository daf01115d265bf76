// The one look-and-feel of the editor, owned by the processor and built right after the skin
// manager, so it outlives every editor and component. It takes about 70 JUCE colour ids from the
// current skin (the others keep LookAndFeel_V4's dark scheme), draws every text in the embedded
// "RoboTavi" typeface at a height that follows the editor ("guiFontHight" in "AppState", read on
// every call, so fonts follow a resize without notification), and replaces the drawing and layout
// of the stock JUCE components so they look flat and follow the skin.
//
// Widgets steer it through properties set on themselves: "fontSizeMod" (Label: factor on the
// font height), "noThumbSlider" and "mixerSlider" (Slider), "comboBoxDirection",
// "comboBoxColumns", "comboBoxPopupMenuWidth" and "comboBoxInBrowser" (ComboBox).
//
// Message thread only; holds no state besides the colour ids.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/SkinManager.h"

class TLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Registers with the skin manager and applies its current skin (nobody listens yet).
    TLookAndFeel (juce::ValueTree appState, SkinManager& skinManager);
    ~TLookAndFeel() override;

    // [message] Makes text that no component gave a typeface (plain juce::Font (height), an
    // alert window built by JUCE) RoboTavi too, through JUCE's default look-and-feel, for as long
    // as any instance lives. Called when an editor is made: setting JUCE's default brings up its
    // desktop, which on Linux opens the display and asks the desktop settings (a child process),
    // work that an instance a host only renders with must not pay.
    void makeDefaultForText();

    // Copies the current skin's colours into the colour ids, then tells every skin listener.
    // Run at construction and by the skin manager after each switch.
    void applySkin();

    // The font of every text: RoboTavi, plain, factor × "guiFontHight" high (JUCE's smallest
    // height before the editor sets the key).
    juce::Font getCustomFont (float heightFactor) const;
    // "guiFontHight" and "guiSizeHeight" as they are now (0 when absent).
    float getFontHeight() const;
    float getEditorHeight() const;

    // The embedded typeface, created on first use and shared by every instance for the life of
    // the process.
    static juce::Typeface::Ptr getEmbeddedTypeface();

    SkinManager& getSkinManager() noexcept          { return skinManager; }
    const Skin& getSkin() const noexcept            { return skinManager.getCurrentSkin(); }

    // Text boxes' carets blink only while their box has the keyboard focus (gui/kit/FocusCaret).
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    //==============================================================================
    // Fonts, typefaces and sizes
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getSidePanelTitleFont (juce::SidePanel&) override;
    int getDefaultScrollbarWidth() override;
    int getTreeViewIndentSize (juce::TreeView&) override;
    int getSliderThumbRadius (juce::Slider&) override;

    //==============================================================================
    // Sliders draw themselves: the kit's SliderBase gets every argument unchanged (a slider
    // that is not one draws as LookAndFeel_V4 draws it).
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    //==============================================================================
    // Tooltips: a strip across the bottom of the editor, whatever the mouse position.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    // Drawing and layout of the stock components: flat, skin-coloured.
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Toggle buttons: the tick box and the text in the editor's font, sized with the editor.
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    // Menus open inside the plug-in window: the options' parent, else the editor the target sits in.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    int getTabButtonOverlap (int tabDepth) override;   // flat tabs side by side
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

    // The text box of sliders: a label that swallows the mouse wheel, so turning the wheel over
    // a value never scrolls what lies behind it.
    class SliderLabelComp final : public juce::Label
    {
    public:
        SliderLabelComp() : juce::Label ({}, {}) {}
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    };

private:
    void drawSpinner (juce::Graphics&, juce::Rectangle<float> bounds, const juce::String& text);
    void drawLinearProgress (juce::Graphics&, int width, int height, double progress, const juce::String& text);

    juce::ValueTree appState;
    SkinManager& skinManager;
};
