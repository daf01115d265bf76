// The views `make screenshots` renders. Each view is registered once under a name and renders in
// both skins (dark, light) at each of its sizes, to <build>/screenshots/<name>-<skin>.png (100 %)
// and <name>-<skin>-<percent>.png (other sizes).
//
// To add views, put a .cpp in tools/screenshots/ (it joins the tool by itself) with:
//
//     #include "screenshots/ScreenshotRegistry.h"
//
//     static const ScreenshotRegistration mixerViews {
//         { "mixer", [] (ScreenshotContext& context) -> juce::Component*
//           {
//               // The editor is open at the view's size with the demo kit loaded; drive it into
//               // the state to show through "AppState" or its own functions …
//               context.processor.getAppState().setProperty (StateIds::guiActivePage, 2, nullptr);
//               return &context.editor;                 // … and render the editor,
//           } },
//         { "mixer-strip", [] (ScreenshotContext& context) -> juce::Component*
//           {
//               // … or build a view of your own: owned by the context, sized by you.
//               auto& strip = context.own (std::make_unique<PadMixerSlotComp> (context.processor, nullptr, 0));
//               strip.setSize (80, 500);
//               return &strip;
//           }, { 100 } },
//     };
//
// The third field lists the sizes in percent of 1200 × 750 (default: 100 only; the editor's pad
// page also at 50 and 200). The tool lets timers and async updates run for a moment before it
// draws, and needs no X display.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/RimbaltoAudioProcessor.h"

struct ScreenshotContext
{
    RimbaltoAudioProcessor& processor;
    juce::AudioProcessorEditor& editor;   // open at the size being rendered
    int width, height;                    // that size

    // Keeps a view alive until its picture is taken.
    template <typename ComponentType>
    ComponentType& own (std::unique_ptr<ComponentType> view)
    {
        auto& ref = *view;
        ownedViews.push_back (std::move (view));
        return ref;
    }

    // Lets timers and asynchronous updates run.
    static void settle (int milliseconds = 100);

    std::vector<std::unique_ptr<juce::Component>> ownedViews;
};

struct ScreenshotView
{
    juce::String name;
    std::function<juce::Component* (ScreenshotContext&)> show;
    std::vector<int> sizesPercent { 100 };
};

class ScreenshotRegistration
{
public:
    ScreenshotRegistration (std::initializer_list<ScreenshotView> views);
    static const std::vector<ScreenshotView>& getViews();
};
