// The views of the widget kit and the whole editor.
#include "screenshots/ScreenshotRegistry.h"
#include "screenshots/WidgetSheet.h"

static const ScreenshotRegistration kitViews {
    { "editor", [] (ScreenshotContext& context) -> juce::Component* { return &context.editor; }, { 50, 100, 200 } },
    { "widgets", [] (ScreenshotContext& context) -> juce::Component*
      {
          // Set before the sheet is built, so a constructor that reads the size finds the final
          // one. Sizes are percentages of 1200 x 750, so 200 means 2400 x 1500.
          context.processor.settings.setGuiSize (context.width, context.height);
          auto& sheet = context.own (std::make_unique<WidgetSheet> (context.processor));
          sheet.setSize (context.width, context.height);
          return &sheet;
      }, { 100, 200 } },
};
