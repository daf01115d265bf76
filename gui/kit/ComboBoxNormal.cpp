/*
 * Lets a combo box open a grouped menu in place of its flat item list and passes its texts to the
 * info line on hover. Menu and item list are separate and meet only in the item id, so a menu
 * entry needs an item with the same id to select. outputItemTexts and addOutputRoutingItems list
 * the same outputs in the same order for that reason.
 */
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/InfoLabel.h"
#include "core/RimbaltoAudioProcessor.h"

ComboBoxNormal::ComboBoxNormal (juce::ValueTree treeToKeep, InfoLabel* infoLine)
    : tree (std::move (treeToKeep)), infoLabel (infoLine)
{
    setScrollWheelEnabled (true);
    setWantsKeyboardFocus (false);
}

ControlInfo& ComboBoxNormal::getControlInfo()
{
    const auto texts = readControlInfo (*this);
    info.object = texts.object;
    info.function = texts.function;
    info.value = getText();
    return info;
}

void ComboBoxNormal::mouseMove (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseMove (e);
    if (infoLabel != nullptr && isEnabled())
        infoLabel->showInfo (getControlInfo());
}

void ComboBoxNormal::showPopup()
{
    if (popupMenu.getNumItems() == 0)
    {
        juce::ComboBox::showPopup();
        return;
    }

    // The ticks go on a copy, leaving the stored menu unchanged; the iterator also enters
    // submenus.
    auto menu = popupMenu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        it.getItem().isTicked = it.getItem().itemID == getSelectedId();

    auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth());
    // The box may be deleted while the menu is open, hence the safe pointer. A result of 0 means
    // nothing was chosen, but hidePopup still has to end the box's open state.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<ComboBoxNormal> (this)] (int chosen)
    {
        if (safe != nullptr)
        {
            if (chosen != 0)
                safe->setSelectedId (chosen, juce::sendNotificationAsync);
            safe->hidePopup();
        }
    });
}

juce::StringArray ComboBoxNormal::outputItemTexts (bool withBuses)
{
    juce::StringArray texts { "Master" };
    if (withBuses)
        for (int bus = 1; bus <= 4; ++bus)
            texts.add ("Bus " + juce::String (bus));
    for (int out = 1; out <= 16; ++out)
        texts.add ("Direct Out " + juce::String (out));
    return texts;
}

void ComboBoxNormal::addOutputRoutingItems (bool withBuses)
{
    popupMenu.clear();
    // One counter runs through the submenus: the direct outputs get ids 6 to 21 with buses and 2
    // to 17 without.
    int id = 1;
    popupMenu.addItem (id++, "Master");
    if (withBuses)
    {
        juce::PopupMenu buses;
        for (int bus = 1; bus <= 4; ++bus)
            buses.addItem (id++, "Bus " + juce::String (bus));
        popupMenu.addSubMenu ("Buses", buses);
    }
    juce::PopupMenu direct;
    for (int out = 1; out <= 16; ++out)
        direct.addItem (id++, "Out " + juce::String (out));
    popupMenu.addSubMenu ("Direct Out", direct, ! RimbaltoAudioProcessor::isStandalone());
}
