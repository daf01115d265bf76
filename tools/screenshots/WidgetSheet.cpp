/*
 * Builds one page on which a skin can be judged: live widgets in fixed states, parts painted by
 * calling the look-and-feel directly, and the icons from the binary resources. The constructor
 * creates the widgets and sets their states, resized() places them and stores the rectangles for
 * everything that isn't a component, and paint() fills those rectangles. The sheet therefore needs
 * a size before it can show anything. The look-and-feel belongs to the processor, which must
 * outlive the sheet.
 */
#include "screenshots/WidgetSheet.h"
#include "files/ImageResampler.h"
#include "core/StateIds.h"
#include "BinaryData.h"

struct WidgetSheet::TreeItem final : public juce::TreeViewItem
{
    // Builds its own subtree: the root at depth 0 gets three children and each of those three
    // more, 13 items in all, with texts such as "Kits / 1 / 3". addSubItem takes ownership, so
    // holding the root is enough.
    TreeItem (juce::String textToShow, int depth) : text (std::move (textToShow))
    {
        if (depth < 2)
            for (int i = 1; i <= 3; ++i)
                addSubItem (new TreeItem (text + " / " + juce::String (i), depth + 1));
    }

    bool mightContainSubItems() override                 { return getNumSubItems() > 0; }
    int getItemHeight() const override
    {
        // An item has no owner view until its root is set on a tree, hence the fallback of 20.
        auto* owner = getOwnerView();
        auto* lookAndFeel = owner != nullptr ? dynamic_cast<TLookAndFeel*> (&owner->getLookAndFeel()) : nullptr;
        return lookAndFeel != nullptr ? juce::roundToInt (lookAndFeel->getFontHeight() * 1.5f) : 20;
    }
    void paintItem (juce::Graphics& g, int width, int height) override
    {
        auto* lookAndFeel = dynamic_cast<TLookAndFeel*> (&getOwnerView()->getLookAndFeel());
        if (lookAndFeel == nullptr)
            return;
        g.setColour (lookAndFeel->findColour (juce::ListBox::textColourId));
        g.setFont (lookAndFeel->getCustomFont (1.0f));
        g.drawText (text, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
    }

    juce::String text;
};

WidgetSheet::WidgetSheet (RimbaltoAudioProcessor& p)
    : processor (p), lnf (p.lookAndFeel), infoLabel (p, p.getAppState())
{
    setLookAndFeel (&lnf);

    for (auto* box : { &combo, &disabledCombo })
    {
        box->addItemList ({ "Master", "Bus 1", "Bus 2", "Bus 3", "Bus 4", "Out 1", "Out 2" }, 1);
        // Item ids start at 1, so id 2 selects "Bus 1".
        box->setSelectedId (2, juce::dontSendNotification);
        addAndMakeVisible (*box);
    }
    disabledCombo.setEnabled (false);

    // The limits come first because the current range is clipped to them. The second argument is a
    // size, not an end: the thumbs cover 20 to 50 and 50 to 75.
    verticalBar.setRangeLimits (0.0, 100.0);
    verticalBar.setCurrentRange (20.0, 30.0);
    horizontalBar.setRangeLimits (0.0, 100.0);
    horizontalBar.setCurrentRange (50.0, 25.0);
    addAndMakeVisible (verticalBar);
    addAndMakeVisible (horizontalBar);

    for (auto name : { "PADS", "LAYERS", "MIXER", "SEQUENCE" })
        tabs.addTab (name, lnf.getSkin().tabBackground, -1);
    tabs.setCurrentTabIndex (1);
    addAndMakeVisible (tabs);

    // The bars refer to the sheet's double members: 0.5 draws a half-filled bar, while -1.0 lies
    // outside 0 to 1 and gives the moving display for unknown progress.
    linearProgress.setTextToDisplay ("50 %");
    for (auto* bar : { &linearProgress, &stripes, &spinner })
        addAndMakeVisible (*bar);

    tickedBox.setToggleState (true, juce::dontSendNotification);
    disabledBox.setEnabled (false);
    onButton.setClickingTogglesState (true);
    onButton.setToggleState (true, juce::dontSendNotification);
    // The list type is spelled out because toggle and text buttons have no common type that could
    // be deduced.
    for (auto* b : std::initializer_list<juce::Component*> { &tickedBox, &emptyBox, &disabledBox, &button, &onButton })
        addAndMakeVisible (*b);

    // The range is set before the value, as -6 would be clamped to 0 in the slider's default
    // range.
    slider.setRange (-60.0, 6.0, 0.1);
    slider.setValue (-6.0, juce::dontSendNotification);
    slider.setTextValueSuffix (" dB");
    addAndMakeVisible (slider);

    // The tree view doesn't own its root, so the sheet holds it. With the root and its first child
    // open, seven rows show: the root, its three children and the three items under the first.
    treeRoot = std::make_unique<TreeItem> ("Kits", 0);
    tree.setRootItem (treeRoot.get());
    treeRoot->setOpen (true);
    treeRoot->getSubItem (0)->setOpen (true);
    tree.setDefaultOpenness (false);
    addAndMakeVisible (tree);

    addAndMakeVisible (infoLabel);
    ControlInfo info { "PAD", "Filter Cutoff", "1234.5678 Hz" };
    infoLabel.showInfo (info);

    // The look-and-feel hands over new buttons that the caller must own. resized() uses all three
    // without a test.
    minimiseButton.reset (lnf.createDocumentWindowButton (juce::DocumentWindow::minimiseButton));
    maximiseButton.reset (lnf.createDocumentWindowButton (juce::DocumentWindow::maximiseButton));
    closeButton.reset (lnf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    for (auto* b : { minimiseButton.get(), maximiseButton.get(), closeButton.get() })
        addAndMakeVisible (b);

    tooltip = std::make_unique<TooltipBox> (this, 1000);

    // Children added after the look-and-feel was set re-read their colours from it.
    sendLookAndFeelChange();
}

WidgetSheet::~WidgetSheet()
{
    // treeRoot is declared after tree and so destroyed before it, which would leave the view
    // pointing at a dead item. The root is therefore detached first.
    tree.setRootItem (nullptr);
    tooltip.reset();
    setLookAndFeel (nullptr);
}

void WidgetSheet::resized()
{
    // Only the height sets the scale: 375 gives 0.5 and turns the 180 x 26 combo box into 90 x 13.
    // The rightmost areas end at 1180, so the sheet has to keep the 1200 x 750 proportions.
    const auto u = (float) getHeight() / 750.0f;   // everything in proportion to the 100 % sheet
    auto scaled = [u] (int x, int y, int w, int h)
    {
        return juce::Rectangle<int> (juce::roundToInt ((float) x * u), juce::roundToInt ((float) y * u),
                                     juce::roundToInt ((float) w * u), juce::roundToInt ((float) h * u));
    };

    infoLabel.setBounds (scaled (20, 12, 560, 34));
    menuArea = scaled (20, 80, 260, 230);
    combo.setBounds (scaled (320, 80, 180, 26));
    disabledCombo.setBounds (scaled (320, 120, 180, 26));
    tabs.setBounds (scaled (320, 170, 400, 30));
    verticalBar.setBounds (scaled (540, 80, 10, 70));
    horizontalBar.setBounds (scaled (570, 80, 150, 10));
    linearProgress.setBounds (scaled (320, 220, 180, 18));
    stripes.setBounds (scaled (320, 250, 180, 18));
    spinner.setBounds (scaled (540, 215, 50, 50));
    tickedBox.setBounds (scaled (760, 80, 160, 24));
    emptyBox.setBounds (scaled (760, 108, 160, 24));
    disabledBox.setBounds (scaled (760, 136, 160, 24));
    button.setBounds (scaled (760, 176, 90, 28));
    onButton.setBounds (scaled (860, 176, 90, 28));
    slider.setBounds (scaled (760, 220, 300, 26));
    // The text box inside the slider has a pixel size of its own that setBounds doesn't scale.
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, juce::roundToInt (80.0f * u), juce::roundToInt (22.0f * u));
    tree.setBounds (scaled (20, 340, 260, 200));
    minimiseButton->setBounds (scaled (1000, 80, 26, 26));
    maximiseButton->setBounds (scaled (1032, 80, 26, 26));
    closeButton->setBounds (scaled (1064, 80, 26, 26));
    resizerArea = scaled (1110, 80, 18, 18);
    knobArea = scaled (1000, 130, 180, 70);
    iconArea = scaled (320, 300, 860, 390);

    // The tip is put up by this call, without a hovering mouse. Its position is in screen
    // coordinates, so it is derived from where the sheet is.
    tooltip->displayTip (getScreenPosition() + juce::Point<int> (10, 10),
                         "Tooltip: the bottom strip of the editor, whatever the mouse position");
}

// Puts the title above the area, not in it. At a font height of 20 the strip is 24 high and moves
// up 26, ending 2 pixels above the area. It keeps the area's width, so a narrow area cuts the
// text.
void WidgetSheet::drawTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (lnf.getSkin().altText);
    g.setFont (lnf.getCustomFont (0.85f));
    g.drawText (text, area.withHeight (juce::roundToInt (lnf.getFontHeight() * 1.2f)).translated (0, -juce::roundToInt (lnf.getFontHeight() * 1.3f)),
                juce::Justification::bottomLeft, false);
}

void WidgetSheet::drawMenu (juce::Graphics& g, juce::Rectangle<int> area)
{
    {
        // The background call takes only a width and a height and draws from the origin, so the
        // origin is moved for it. The state is restored before the items, whose rows are in the
        // sheet's coordinates.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (area.getTopLeft());
        lnf.drawPopupMenuBackground (g, area.getWidth(), area.getHeight());
    }

    struct Item { const char* text; const char* shortcut; bool separator, active, highlighted, ticked, subMenu; };
    // Between them the rows show the plain, highlighted, separator, submenu, ticked and disabled
    // states.
    const Item items[] {
        { "New Kit", "", false, true, false, false, false },
        { "Load/Import DrumKit...", "CTRL+O", false, true, true, false, false },
        { "Save DrumKit", "CTRL+S", false, true, false, false, false },
        { "", "", true, true, false, false, false },
        { "Skins", "", false, true, false, false, true },
        { "Show Tips", "", false, true, false, true, false },
        { "Check for Updates", "", false, false, false, false, false },
    };

    const auto rowHeight = juce::roundToInt (lnf.getFontHeight() * 1.6f);
    const auto separatorHeight = rowHeight / 2;
    // Rows are cut off the top of what is left. At a font height of 20, six rows of 32 and a
    // separator of 16 take 208 of the 222 pixels available at full size.
    auto rows = area.reduced (2, 4);

    for (const auto& item : items)
    {
        const auto row = rows.removeFromTop (item.separator ? separatorHeight : rowHeight);
        lnf.drawPopupMenuItem (g, row, item.separator, item.active, item.highlighted, item.ticked, item.subMenu,
                               item.text, item.shortcut, nullptr, nullptr);
    }
}

void WidgetSheet::drawIcons (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto& skin = lnf.getSkin();
    const auto cell = juce::roundToInt ((float) area.getWidth() / 10.0f);
    const auto iconSize = juce::roundToInt ((float) cell * 0.4f);
    // Counts the icons drawn, not the resources visited, so skipped entries leave no hole in the
    // grid or in the cycle of states. Index 12 lands in column 2 of row 1 with state 0.
    int index = 0;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);
        if (! name.endsWith ("_svg"))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
        if (drawable == nullptr)
            continue;

        // Alternate the states a button shows: idle, hovered, on.
        const auto state = index % 3;
        // Only pure white is replaced, so other colours in a drawing stay. State 2 takes the
        // background colour because a filled box in the main colour is drawn behind it.
        drawable->replaceColour (juce::Colours::white, state == 0 ? skin.mainTextTrans : state == 1 ? skin.mainColor : skin.mainBackground);

        auto cellArea = juce::Rectangle<int> (area.getX() + (index % 10) * cell, area.getY() + (index / 10) * cell, cell, cell);
        // A full-size cell is 86 wide and its icon 34. Moving the icon up by an eighth, 10 pixels,
        // keeps it clear of the label in the bottom third. Logos get nearly the full cell width.
        auto iconBox = cellArea.withSizeKeepingCentre (name.startsWith ("RimbaltoLogo") ? cell - 8 : iconSize, iconSize)
                           .translated (0, -cell / 8).toFloat();
        if (state == 2)
        {
            g.setColour (skin.mainColor);
            g.fillRoundedRectangle (iconBox.expanded (4.0f), 3.0f);
        }
        drawable->drawWithin (g, iconBox, juce::RectanglePlacement::centred, 1.0f);

        g.setColour (skin.altText);
        g.setFont (lnf.getCustomFont (0.55f));
        g.drawFittedText (name.upToLastOccurrenceOf ("_svg", false, false), cellArea.removeFromBottom (cell / 3),
                          juce::Justification::centredTop, 1, 0.8f);
        ++index;
    }
}

void WidgetSheet::paint (juce::Graphics& g)
{
    const auto& skin = lnf.getSkin();
    g.fillAll (skin.mainBackground);

    drawTitle (g, "Popup menu", menuArea);
    drawMenu (g, menuArea);
    drawTitle (g, "Combo boxes, scroll bars", combo.getBounds());
    drawTitle (g, "Tick boxes, buttons, slider", tickedBox.getBounds());
    drawTitle (g, "Tree", tree.getBounds());
    // A button is too narrow for this title, so the width is extended to the sheet's right edge.
    drawTitle (g, "Window buttons, resizer, knobs", minimiseButton->getBounds().withWidth (getWidth() - minimiseButton->getX()));
    drawTitle (g, "Icons (idle, hovered, on)", iconArea);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (resizerArea.getTopLeft());
        lnf.drawCornerResizer (g, resizerArea.getWidth(), resizerArea.getHeight(), false, false);
    }

    const auto side = knobArea.getHeight();
    auto knobs = knobArea;
    for (const auto& picture : { skin.knobMainImage, skin.knobGlobalVolImage })
    {
        const auto scaled = ImageResampler (picture, side, side);
        if (scaled.isValid())
            g.drawImageAt (scaled, knobs.getX(), knobs.getY());
        // Moves on even if a picture was invalid, so the second knob keeps its place: 70 + 17 = 87
        // pixels along at full size.
        knobs.removeFromLeft (side + side / 4);
    }

    drawIcons (g, iconArea);
}
