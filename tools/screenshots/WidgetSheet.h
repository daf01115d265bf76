// A sheet of the stock widgets as the look-and-feel draws them (menu, combo boxes, scroll bars,
// tabs, progress bars and spinner, tick boxes, buttons, a slider, a tree, the info line, a
// tooltip, window buttons, the corner resizer), every icon of the resources recoloured as a
// button shows it, and the skin's knob pictures: the page a reviewer checks for leftovers of
// JUCE's own colours and fonts. Only for the screenshot tool.
#pragma once

#include <memory>
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"
#include "gui/kit/TooltipBox.h"

class WidgetSheet final : public juce::Component
{
public:
    explicit WidgetSheet (RimbaltoAudioProcessor& processor);
    ~WidgetSheet() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct TreeItem;

    void drawMenu (juce::Graphics&, juce::Rectangle<int> area);
    void drawIcons (juce::Graphics&, juce::Rectangle<int> area);
    void drawTitle (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area);

    RimbaltoAudioProcessor& processor;
    TLookAndFeel& lnf;
    juce::ComboBox combo, disabledCombo;
    juce::ScrollBar verticalBar { true }, horizontalBar { false };
    juce::TabbedButtonBar tabs { juce::TabbedButtonBar::TabsAtTop };
    double halfDone = 0.5, unknown = -1.0, spinning = 0.3;
    juce::ProgressBar linearProgress { halfDone }, stripes { unknown }, spinner { spinning };
    juce::ToggleButton tickedBox { "Ticked" }, emptyBox { "Not ticked" }, disabledBox { "Disabled" };
    juce::TextButton button { "Button" }, onButton { "On" };
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::TreeView tree;
    std::unique_ptr<TreeItem> treeRoot;
    InfoLabel infoLabel;
    std::unique_ptr<TooltipBox> tooltip;
    std::unique_ptr<juce::Button> minimiseButton, maximiseButton, closeButton;
    juce::Rectangle<int> menuArea, iconArea, resizerArea, knobArea;
};
