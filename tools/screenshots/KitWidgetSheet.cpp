/*
 * Builds one component that shows the kit's controls side by side in fixed states, and registers
 * it as a view. The constructor creates the controls through place() and their labels through
 * caption(), both with bounds on a 1200 x 750 layout. Those bounds are only stored: setSize()
 * triggers resized(), which passes them through scaled() and applies them, and paintOverChildren()
 * scales the labels the same way, so text and controls stay aligned. The call-out and its content
 * are held apart from the placed controls and follow their own path in resized() and the
 * destructor.
 */
#include "screenshots/KitWidgetSheet.h"
#include "screenshots/ScreenshotRegistry.h"

#include "gui/kit/AlertPopup.h"
#include "gui/kit/BottomTabBackground.h"
#include "gui/kit/CallOutPopup.h"
#include "gui/kit/ColorSelector.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/FileDropArea.h"
#include "gui/kit/FillerComp.h"
#include "gui/kit/GradientLine.h"
#include "gui/kit/HeaderBackground.h"
#include "gui/kit/HostTempoLabel.h"
#include "gui/kit/KnobMainComp.h"
#include "gui/kit/MidiLed.h"
#include "gui/kit/RimbaltoLogoButton.h"
#include "gui/kit/SectionBackground.h"
#include "gui/kit/SectionHeader.h"
#include "gui/kit/SlopeSlider.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/TavimoraImage.h"
#include "gui/kit/TavimoraLogoButton.h"
#include "gui/kit/TextButton.h"
#include "gui/kit/TextSlider.h"
#include "core/ParamKeys.h"
#include "core/StateIds.h"
#include "BinaryData.h"

namespace
{
enum class State { enabled, disabled, on, over, down };
// The constructor reads states[i] and stateNames[i] with the same index and a written-out count of
// 5, so a new state has to go into both arrays, in the same place, and into that loop.
constexpr State states[] { State::enabled, State::disabled, State::on, State::over, State::down };
const char* const stateNames[] { "enabled", "disabled", "on", "over", "down" };

void applyState (juce::Button& button, State state)
{
    button.setClickingTogglesState (true);
    button.setEnabled (state != State::disabled);
    button.setToggleState (state == State::on, juce::dontSendNotification);
    // Hover and press normally follow the mouse, so they are forced here. Both leave the toggle
    // off, because only State::on sets it, and each column shows a single state.
    if (state == State::over)
        button.setState (juce::Button::buttonOver);
    if (state == State::down)
        button.setState (juce::Button::buttonDown);
}
}

// Takes ownership of the component, makes it a visible child and records its unscaled bounds. The
// returned reference stays valid as more controls are added: the vectors may move their pointers,
// but the component itself stays where it is.
template <typename ComponentType>
ComponentType& KitWidgetSheet::place (std::unique_ptr<ComponentType> component, juce::Rectangle<int> bounds)
{
    // The reference has to be taken first, because the unique_ptr is empty once it has been moved
    // into owned.
    auto& ref = *component;
    addAndMakeVisible (ref);
    placed.push_back ({ &ref, bounds });
    owned.push_back (std::move (component));
    return ref;
}

void KitWidgetSheet::caption (const juce::String& text, juce::Rectangle<int> bounds)
{
    captions.emplace_back (text, bounds);
}

KitWidgetSheet::KitWidgetSheet (RimbaltoAudioProcessor& p)
    : processor (p)
{
    // Children without a look-and-feel of their own find this one through their parent. The sheet
    // only borrows it from the processor, so the destructor has to detach it.
    setLookAndFeel (&processor.lookAndFeel);
    auto& appState = processor.getAppState();
    // Set before the HostTempoLabel further down is built on this same tree.
    appState.setProperty (StateIds::stateHostBpm, 128.0, nullptr);

    // Placed first because JUCE draws later children in front; added after the controls, it would
    // lie over them.
    place (std::make_unique<SectionBackground> (processor), { 10, 10, 1180, 730 });

    // Buttons in each state.
    for (int i = 0; i < 5; ++i)
    {
        // Columns are 110 apart, so i = 3 puts "over" at x = 150 + 330 = 480. The three buttons of
        // a column use the same step.
        caption (stateNames[i], { 150 + i * 110, 24, 100, 18 });
        auto& text = place (std::make_unique<TextButton> (processor, nullptr, ParamKeys::Mute, ControlType::Pad, "MUTE"),
                            { 150 + i * 110, 46, 90, 26 });
        applyState (text, states[i]);
        auto& icon = place (std::make_unique<SvgButton> (processor, nullptr, "Menu", ControlType::None,
                                                         BinaryData::MenuIcon_svg, BinaryData::MenuIcon_svgSize),
                            { 150 + i * 110, 82, 30, 30 });
        applyState (icon, states[i]);
        auto& solo = place (std::make_unique<TextButton> (processor, nullptr, ParamKeys::Solo, ControlType::Pad, "S"),
                            { 190 + i * 110, 82, 30, 30 });
        solo.setAccentColour (processor.skinManager.getCurrentSkin().soloColor);
        applyState (solo, states[i]);
    }
    caption ("TextButton", { 24, 46, 120, 26 });
    caption ("SvgButton", { 24, 84, 120, 26 });

    // Logos.
    caption ("Logos", { 720, 24, 200, 18 });
    place (std::make_unique<RimbaltoLogoButton> (processor, nullptr, "", ControlType::None), { 720, 46, 150, 28 });
    applyState (place (std::make_unique<RimbaltoLogoButton> (processor, nullptr, "", ControlType::None), { 880, 46, 150, 28 }),
                State::over);
    place (std::make_unique<TavimoraLogoButton> (processor, nullptr, "", ControlType::None), { 720, 82, 30, 30 });
    applyState (place (std::make_unique<TavimoraLogoButton> (processor, nullptr, "", ControlType::None), { 760, 82, 30, 30 }),
                State::over);
    place (std::make_unique<TavimoraImage> (processor, 0.5f), { 1060, 30, 100, 100 });

    // Knobs and sliders (their blocks are sized from "guiKnobsBlockDiv", set with the size).
    caption ("Knob: vector, bidirectional, picture, disabled; KnobMainComp", { 24, 140, 600, 18 });
    const auto knob = [this] (bool image, double value, bool bidirectional, bool enabled, int x)
    {
        auto& block = place (std::make_unique<KnobMainComp> (processor, nullptr, "VOLUME", ParamKeys::Volume, ControlType::Pad, image),
                             { x, 162, 90, 110 });
        auto& k = block.getKnob();
        // The range comes before the value, because a JUCE slider limits a new value to the range
        // it has at that moment.
        k.setRange (0.0, 1.0);
        k.setValue (value, juce::dontSendNotification);
        k.getProperties().set ("bidirectSlider", bidirectional);
        // Set on the block rather than on the knob: a JUCE child counts as disabled while its
        // parent is, so the whole block changes together.
        block.setEnabled (enabled);
    };
    knob (false, 0.7, false, true, 24);
    knob (false, 0.3, true, true, 124);
    knob (true, 0.6, false, true, 224);
    knob (true, 0.6, false, false, 324);
    knob (false, 0.6, false, false, 424);

    caption ("TextSlider", { 560, 140, 200, 18 });
    for (int i = 0; i < 2; ++i)
    {
        auto& slider = place (std::make_unique<TextSlider> (processor, nullptr, "SeqVelocity", ControlType::Sequencer, 1.0),
                              { 560 + i * 90, 170, 80, 26 });
        slider.setRange (0.0, 127.0, 1.0);
        slider.setValue (100.0, juce::dontSendNotification);
        slider.setEnabled (i == 0);
    }
    caption ("SlopeSlider", { 760, 140, 300, 18 });
    for (int i = 0; i < 2; ++i)
    {
        auto& slope = place (std::make_unique<SlopeSlider> (processor, nullptr, "VelocityCurve", ControlType::None,
                                                            &processor.settings.velocityTable, 0.5),
                             { 760 + i * 140, 162, 130, 100 });
        slope.setValue (0.45, juce::dontSendNotification);
        slope.setEnabled (i == 0);
    }

    // Small widgets.
    caption ("MidiLed off, lit; HostTempoLabel; AlertPopup", { 24, 290, 600, 18 });
    place (std::make_unique<MidiLed> (processor), { 24, 312, 44, 44 });
    auto& lit = place (std::make_unique<MidiLed> (processor), { 80, 312, 44, 44 });
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
    // The message goes through the manager first, and then the second light's timer callback is
    // called by hand, so it reacts without waiting for its timer. The first light gets no such
    // call.
    processor.midiManager.processMidiInput (midi, false);
    lit.timerCallback();
    place (std::make_unique<HostTempoLabel> (appState), { 140, 320, 130, 26 });
    auto& alert = place (std::make_unique<AlertPopup> (processor), { 290, 300, 276, 70 });
    alert.showAlert ("Couldn't read from the specified file!", 0, false);

    caption ("SectionHeader off, on, without switch; ComboBoxNormal enabled, disabled", { 600, 290, 580, 18 });
    for (int i = 0; i < 3; ++i)
    {
        // Row 0 has its switch off and row 1 has it on. Row 2 passes a null key to get a header
        // without a switch; getOnButton() is still called there and sets the toggle to off.
        auto& header = place (std::make_unique<SectionHeader> (processor, nullptr, "FILTER", i < 2 ? ParamKeys::FilterIsOn : nullptr,
                                                               ControlType::Pad),
                              { 600, 312 + i * 34, 200, 32 });
        header.getOnButton().setToggleState (i == 1, juce::dontSendNotification);
    }
    for (int i = 0; i < 2; ++i)
    {
        auto& box = place (std::make_unique<ComboBoxNormal> (appState, nullptr), { 820 + i * 170, 316, 160, 26 });
        // Item ids count up from 1, since JUCE keeps 0 for "nothing selected". Id 2 is therefore
        // "Bus 1", the second entry.
        box.addItemList ({ "Master", "Bus 1", "Out 1" }, 1);
        box.setSelectedId (2, juce::dontSendNotification);
        box.setEnabled (i == 0);
    }

    // Backgrounds and overlays.
    caption ("HeaderBackground, GradientLine, BottomTabBackground, FillerComp, FileDropArea", { 24, 420, 800, 18 });
    place (std::make_unique<HeaderBackground> (processor), { 24, 442, 300, 44 });
    place (std::make_unique<GradientLine>(), { 24, 486, 300, 10 });
    place (std::make_unique<BottomTabBackground> (processor, true), { 24, 510, 300, 140 });
    // The three columns of this block end on the same line, y = 650: 510 + 140 for the tab
    // background, 442 + 208 here and 550 + 100 for the second drop area.
    place (std::make_unique<FillerComp> (processor.skinManager.getCurrentSkin().padsBackground), { 340, 442, 60, 208 });
    place (std::make_unique<FileDropArea> (processor, "ADD SAMPLE", "REPLACE SAMPLE"), { 420, 442, 240, 100 });
    place (std::make_unique<FileDropArea> (processor, "LOAD PATTERN", "IMPORT MIDI"), { 420, 550, 240, 100 })
        .setShownText (1);

    caption ("ColorSelector; CallOutPopup below its target", { 700, 420, 480, 18 });
    // Asked for at 750, the height of the unscaled layout, because place() stores unscaled bounds.
    // Passing the real height here would scale the selector twice.
    const auto selectorSize = ColorSelector::getSizeForEditorHeight (750);
    auto& selector = place (std::make_unique<ColorSelector> (processor.settings.padPalette),
                            selectorSize.withPosition (700, 450));
    selector.setCurrentColour (juce::Colour (0xff3d8eff), juce::dontSendNotification);

    // A call-out as it opens under a colour button (not modal here: nothing to click).
    auto& target = place (std::make_unique<TextButton> (processor, nullptr, "COLOR"), { 900, 450, 90, 26 });
    target.setAccentColour (juce::Colour (0xff3d8eff));
    auto content = std::make_unique<ColorSelector> (processor.settings.padPalette);
    content->setSize (selectorSize.getWidth(), selectorSize.getHeight());
    content->setCurrentColour (juce::Colour (0xffe53935), juce::dontSendNotification);
    // Moved into the member before the call-out is built, because the call-out refers to the
    // content without owning it. The member is a plain Component pointer, so the calls that need
    // ColorSelector come first.
    callOutContent = std::move (content);
    callOut = std::make_unique<CallOutPopup> (*callOutContent, juce::Rectangle<int> (900, 450, 90, 26), this);

    // setLookAndFeel() ran while the sheet was still empty, so the change is announced again now
    // that the children exist.
    sendLookAndFeelChange();
}

KitWidgetSheet::~KitWidgetSheet()
{
    // The call-out goes before the content it refers to, and the children go while the processor's
    // look-and-feel is still attached. From owned.clear() on, the pointers in placed dangle, so
    // nothing after it may trigger a layout.
    callOut.reset();
    callOutContent.reset();
    owned.clear();
    setLookAndFeel (nullptr);
}

// Scales by height alone, so the sheet has to keep the 1200 : 750 shape for the right-hand
// controls to fit. At height 1500 the factor is 2, and { 900, 450, 90, 26 } becomes { 1800, 900,
// 180, 52 }.
juce::Rectangle<int> KitWidgetSheet::scaled (juce::Rectangle<int> r) const
{
    const auto u = (float) getHeight() / 750.0f;
    return { juce::roundToInt ((float) r.getX() * u), juce::roundToInt ((float) r.getY() * u),
             juce::roundToInt ((float) r.getWidth() * u), juce::roundToInt ((float) r.getHeight() * u) };
}

void KitWidgetSheet::resized()
{
    // Written before the loop, so the knob blocks find the new value when setBounds() lays them
    // out. It is 6.0 at height 750 and 12.0 at 1500.
    processor.getAppState().setProperty (StateIds::guiKnobsBlockDiv, 6.0 * getHeight() / 750.0, nullptr);
    for (auto& p : placed)
        p.component->setBounds (scaled (p.bounds));

    if (callOut != nullptr)
    {
        const auto size = ColorSelector::getSizeForEditorHeight (getHeight());
        // The content gets its size before updatePosition(), which has to fit the call-out around
        // it. The cast is needed because the member is a Component pointer; it would throw if
        // another type were stored there.
        callOutContent->setSize (size.getWidth(), size.getHeight());
        dynamic_cast<CallOutPopup&> (*callOut).updatePosition (scaled ({ 900, 450, 90, 26 }), getLocalBounds());
    }
}

void KitWidgetSheet::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

// The labels are drawn after the children, since the section background covers nearly the whole
// sheet and would hide text drawn in paint(). A label too long for its bounds ends in an ellipsis.
void KitWidgetSheet::paintOverChildren (juce::Graphics& g)
{
    g.setColour (processor.skinManager.getCurrentSkin().altText);
    g.setFont (processor.lookAndFeel.getCustomFont (0.85f));
    for (const auto& [text, bounds] : captions)
        g.drawText (text, scaled (bounds), juce::Justification::centredLeft, true);
}

static const ScreenshotRegistration kitWidgetViews {
    { "widget-kit", [] (ScreenshotContext& context) -> juce::Component*
      {
          context.processor.settings.setGuiSize (context.width, context.height);
          // The context keeps the sheet alive after this lambda returns, until renderView has
          // taken its picture and clears the owned views.
          auto& sheet = context.own (std::make_unique<KitWidgetSheet> (context.processor));
          sheet.setSize (context.width, context.height);
          return &sheet;
      }, { 100, 200 } },
};
