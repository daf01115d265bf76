/*
 * Shows a value tree of CC assignments as tree view rows and keeps the two in step. Each item
 * listens to its own node; opening an item creates the items for the node's children, and closing
 * it deletes them. A click on the cross only removes the node from its parent, and the parent's
 * item hears of that and rebuilds its rows.
 */
#include "gui/editor/CcListItem.h"
#include "midi/CcGroup.h"

CcListItem::CcListItem (juce::ValueTree treeNode, const std::array<juce::Colour, 3>* rowColours)
    : node (std::move (treeNode)), colours (rowColours)
{
    isGroup = CcGroups::groupOfName (node.getType()) >= 0;
    node.addListener (this);
}

CcListItem::~CcListItem()
{
    node.removeListener (this);
}

bool CcListItem::mightContainSubItems()
{
    // Asks the node, not the items: a closed row has no sub-items, yet must still offer to open.
    return node.getNumChildren() > 0;
}

void CcListItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen && getNumSubItems() == 0)
        refreshSubItems();
    else if (! isNowOpen)
        clearSubItems();
}

void CcListItem::refreshSubItems()
{
    clearSubItems();
    for (auto child : node)
        addSubItem (new CcListItem (child, colours));
}

float CcListItem::viewFontHeight (float fallback) const
{
    if (auto* view = getOwnerView())
        return (float) view->getProperties().getWithDefault ("guiFontHight", fallback);
    return fallback;
}

int CcListItem::getItemHeight() const
{
    // A font height of 20 gives a row of 24; without a view or its property, 22 gives 26.
    return juce::roundToInt (viewFontHeight (22.0f) * 1.2f);
}

void CcListItem::paintItem (juce::Graphics& g, int width, int height)
{
    juce::Font font (viewFontHeight (15.0f));
    if (auto* view = getOwnerView())
        font = view->getLookAndFeel().getPopupMenuFont().withHeight (viewFontHeight (15.0f));
    g.setFont (font);

    g.setColour ((*colours)[isGroup ? 0 : 1]);
    g.drawText (node.getType().toString(), 4, 0, juce::roundToInt (0.6f * (float) width), height,
                juce::Justification::centredLeft, true);
    if (isGroup)
        return;

    g.drawText (" [CC " + node.getProperty ("CC").toString() + "]", juce::roundToInt (0.65f * (float) width), 0,
                juce::roundToInt (0.25f * (float) width), height, juce::Justification::centredLeft, false);
    g.setColour ((*colours)[2]);
    g.drawText ("X", juce::Rectangle<float> (crossStart * (float) width, 0.0f, (float) width - crossStart * (float) width,
                                             (float) height), juce::Justification::centred, false);
}

void CcListItem::itemClicked (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    const int rowWidth = e.eventComponent != nullptr ? e.eventComponent->getWidth() : getItemWidth();
    // In a row 200 wide the cross starts at 184, so a press at 185 or beyond removes the
    // assignment.
    if (juce::roundToInt (e.getMouseDownPosition().x) > juce::roundToInt ((float) rowWidth * crossStart))
        removeAssignment();
}

void CcListItem::removeAssignment()
{
    if (isGroup)
        return;
    auto parent = node.getParent();
    // The parent's item rebuilds its rows within this call and so deletes this item: keep it the
    // last step and touch no member afterwards.
    if (parent.isValid())
        parent.removeChild (node, nullptr);
}

void CcListItem::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree == node)
        repaintItem();
}

void CcListItem::childrenChanged (juce::ValueTree& parent)
{
    // A value tree listener also hears of changes deeper down; those belong to the item of that
    // node.
    if (parent != node)
        return;
    // Rows are rebuilt before opening, so itemOpennessChanged finds them and does not build them
    // again.
    refreshSubItems();
    treeHasChanged();
    setOpen (true);
}
