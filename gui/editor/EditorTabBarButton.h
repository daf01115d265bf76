// A tab button of the pad page's bottom tabs that opens its tab when files from the desktop or
// items from the browser are dragged over it, so the user can drop onto the tab's content. A drop
// on the button itself does nothing. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Settings;

class EditorTabBarButton final : public juce::TabBarButton,
                                 public juce::FileDragAndDropTarget,
                                 public juce::DragAndDropTarget
{
public:
    EditorTabBarButton (const juce::String& name, juce::TabbedButtonBar& bar);

    void setSettings (Settings* owner) noexcept     { settings = owner; }

    bool isInterestedInFileDrag (const juce::StringArray&) override          { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void filesDropped (const juce::StringArray&, int, int) override          {}

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDropped (const SourceDetails&) override                         {}
    bool shouldDrawDragImageWhenOver() override                              { return true; }

private:
    void openOwnTab();

    Settings* settings = nullptr;
};
