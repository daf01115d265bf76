#include "gui/editor/EditorTabBarButton.h"
#include "core/Settings.h"
#include "core/StateIds.h"

EditorTabBarButton::EditorTabBarButton (const juce::String& name, juce::TabbedButtonBar& bar)
    : juce::TabBarButton (name, bar)
{
}

void EditorTabBarButton::fileDragEnter (const juce::StringArray&, int, int)
{
    openOwnTab();
}

// Only browser items open a tab: a pad or layer dragged across the tab bar is on its way
// somewhere else.
bool EditorTabBarButton::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == "Bro";
}

void EditorTabBarButton::itemDragEnter (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
        openOwnTab();
}

void EditorTabBarButton::openOwnTab()
{
    if (settings != nullptr)
        settings->getAppState().setProperty (StateIds::guiActiveBottomTab, getIndex(), nullptr);
}
