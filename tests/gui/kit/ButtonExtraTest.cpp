// The kit's buttons: the info-line value of toggling and push buttons, the learn menu per
// control type, learn -> CC -> parameter -> clear end to end, the parameter binding as host
// gestures, and the icon colours per skin and state.
#include <gtest/gtest.h>

#include "gui/kit/ControlType.h"
#include "gui/kit/MidiLearnMenu.h"
#include "gui/kit/RimbaltoLogoButton.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/TavimoraImage.h"
#include "gui/kit/TavimoraLogoButton.h"
#include "gui/kit/TextButton.h"
#include "core/ParamKeys.h"
#include "KitWidgetTestSupport.h"
#include <BinaryData.h>

namespace
{
// The colour tests draw a button's drawable into a picture and compare single pixels with the
// skin's colours, so they need an icon with a known solid area. This white square runs from 2 to
// 22 in a box of 24, which leaves the centre covered well away from any soft edge.
const char* const squareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="#fff" d="M2 2h20v20H2z"/></svg>)";
// The length without the closing zero.
const int squareSvgSize = (int) std::strlen (squareSvg);

juce::Colour pixelAt (const juce::Drawable* drawable, int x, int y)
{
    // Cleared on creation, so places the drawable does not cover stay transparent instead of
    // holding leftovers.
    juce::Image image (juce::Image::ARGB, 48, 24, true);
    {
        // The inner scope ends the Graphics before the pixel is read, so that all drawing has
        // reached the image.
        juce::Graphics g (image);
        drawable->draw (g, 1.0f);
    }
    return image.getPixelAt (x, y);
}

juce::Colour centrePixel (const juce::Drawable* drawable)
{
    // The middle of the 24 by 24 icon, which is drawn at its own size from the top left corner.
    return pixelAt (drawable, 12, 12);
}

// Equal within rounding of the alpha round trip through a premultiplied picture.
bool sameColour (juce::Colour a, juce::Colour b)
{
    // A translucent pixel is stored multiplied by its alpha and loses a little on the way back.
    // With truncation, a channel of 100 at alpha 191 is stored as 74 and comes back as 98, which
    // is off by 2 and still counts as equal.
    const auto close = [] (int x, int y) { return std::abs (x - y) <= 3; };
    return close (a.getAlpha(), b.getAlpha()) && close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen())
           && close (a.getBlue(), b.getBlue());
}

class ButtonTest : public KitWidgetFixture {};
}

TEST_F (ButtonTest, InfoValueShowsOnOffOnlyForEnabledToggles)
{
    TextButton toggle (*processor, nullptr, ParamKeys::Mute, ControlType::Pad, "M");
    toggle.setClickingTogglesState (true);
    setControlInfo (toggle, "PAD", "Mute");
    toggle.setToggleState (true, juce::dontSendNotification);
    auto& info = toggle.getControlInfo();
    EXPECT_EQ (info.object, "PAD");
    EXPECT_EQ (info.function, "Mute");
    EXPECT_EQ (info.value, "ON");
    toggle.setToggleState (false, juce::dontSendNotification);
    // Asked for again after the state change, so the test does not rely on what an earlier call
    // returned.
    EXPECT_EQ (toggle.getControlInfo().value, "OFF");

    TextButton push (*processor, nullptr, "Save");
    // A push button has no on or off state to report, so its value stays empty.
    EXPECT_EQ (push.getControlInfo().value, "");

    // Found disabled once, a button never shows a value again.
    toggle.setEnabled (false);
    // This call does more than check the empty value: it is the one that finds the button
    // disabled, which the check after re-enabling depends on.
    EXPECT_EQ (toggle.getControlInfo().value, "");
    toggle.setEnabled (true);
    EXPECT_EQ (toggle.getControlInfo().value, "");
}

TEST_F (ButtonTest, LearnMenuOnlyForNamedLearnableButtons)
{
    struct Case { const char* name; int type; bool hasMenu; };
    // The name and the type both count: "Mute" gets a menu as a Pad control but not as None or
    // PadSlot, and a Sequencer control gets none even with a name.
    for (const auto& c : { Case { "Mute", ControlType::Pad, true }, Case { "Mute", ControlType::None, false },
                           Case { "", ControlType::Pad, false }, Case { "SeqPlay", ControlType::Sequencer, false },
                           Case { "Mute", ControlType::PadSlot, false }, Case { "StopAllSounds", ControlType::Special, true } })
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.type));
        TextButton button (*processor, nullptr, c.name, c.type, "B");
        EXPECT_EQ (button.buildMidiLearnMenu().getNumItems() > 0, c.hasMenu);
    }
}

TEST_F (ButtonTest, LearnThenCcTogglesParameterThenClearRemovesIt)
{
    TextButton mute (*processor, nullptr, ParamKeys::Mute, ControlType::Pad, "M");
    mute.setClickingTogglesState (true);
    mute.attachToParameter (processor->getMainApvts(), "Mute0");
    auto* parameter = processor->getMainApvts().getParameter ("Mute0");
    ASSERT_NE (parameter, nullptr);

    auto menu = mute.buildMidiLearnMenu();
    EXPECT_EQ (menuTexts (menu), juce::StringArray ({ "MIDI CC: --", "Learn" }));
    // The first line only reports the assigned controller and cannot be chosen.
    EXPECT_FALSE (readMenu (menu)[0].enabled);

    // Arms learning for this button, so the next controller message sets the assignment.
    mute.handleMidiLearnChoice (MidiLearnMenu::learnItemId);
    sendCc (20, 0);                     // learnt, not applied
    EXPECT_EQ (parameter->getValue(), 0.0f);

    menu = mute.buildMidiLearnMenu();
    // "Clear" is offered only while a controller is assigned.
    EXPECT_EQ (menuTexts (menu), juce::StringArray ({ "MIDI CC: 20", "Learn", "Clear" }));

    // 127 is the top controller value and takes the parameter to its maximum of 1.
    sendCc (20, 127);
    EXPECT_EQ (parameter->getValue(), 1.0f);
    EXPECT_TRUE (mute.getToggleState());   // the announcement reaches the button

    mute.handleMidiLearnChoice (MidiLearnMenu::clearItemId);
    EXPECT_EQ (menuTexts (mute.buildMidiLearnMenu()), juce::StringArray ({ "MIDI CC: --", "Learn" }));
    sendCc (20, 0);                     // the removal reaches the audio side
    sendCc (20, 0);
    // The parameter still stands at 1 from before. Under a live assignment a controller value of 0
    // would have switched it off, so an unchanged 1 shows that the link is gone.
    EXPECT_EQ (parameter->getValue(), 1.0f);
}

TEST_F (ButtonTest, ClickOnBoundButtonIsOneHostGesture)
{
    TextButton solo (*processor, nullptr, ParamKeys::Solo, ControlType::Pad, "S");
    solo.setClickingTogglesState (true);
    solo.attachToParameter (processor->getMainApvts(), "Solo3");
    auto* parameter = processor->getMainApvts().getParameter ("Solo3");
    // Created after the attachment and before the click, so it records only what the click causes.
    GestureRecorder gestures (*processor);

    solo.triggerClick();
    // The click is posted as a message, so the gesture happens during the pump.
    pumpMessages (20);
    EXPECT_EQ (parameter->getValue(), 1.0f);
    EXPECT_TRUE (gestures.oneGestureOn (*dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)));

    // A binding to an id the tree lacks leaves the button unbound.
    solo.attachToParameter (processor->getMainApvts(), "NoSuchParameter");
    // The failed attachment also ends the earlier one to "Solo3"; the button does not fall back to
    // it.
    EXPECT_FALSE (solo.isAttached());
}

TEST_F (ButtonTest, SvgIconColoursFollowSkinAndState)
{
    for (const bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        // The skin is set before the button is created, so its icons are first built in this
        // skin's colours.
        processor->skinManager.setBuiltInSkin (light);
        SvgButton button (*processor, nullptr, "Icon", ControlType::None, squareSvg, squareSvgSize);
        const auto& skin = processor->skinManager.getCurrentSkin();

        EXPECT_TRUE (sameColour (centrePixel (button.getNormalImage()), button.findColour (juce::TextButton::textColourOffId)));
        EXPECT_TRUE (sameColour (centrePixel (button.getOverImage()), skin.mainColor));
        // Pressed icons move away from the hover colour by the same amount in both skins, brighter
        // on light and darker on dark.
        const auto pressed = light ? skin.mainColor.brighter (0.4f) : skin.mainColor.darker (0.4f);
        EXPECT_TRUE (sameColour (centrePixel (button.getDownImage()), pressed));
        EXPECT_TRUE (sameColour (centrePixel (button.getOnImage()), skin.mainBackground));
        EXPECT_TRUE ((bool) button.getProperties()["hideBackground"]);

        // A pad colour tints hovered and pressed icons.
        button.setIconColour (juce::Colours::red);
        EXPECT_TRUE (sameColour (centrePixel (button.getOverImage()), juce::Colours::red));
        // The tint also becomes the button's colour for the on state, not only that of its icons.
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colours::red);
    }

    // A skin switch rebuilds a living button's icons.
    processor->skinManager.setBuiltInSkin (false);
    SvgButton button (*processor, nullptr, "Icon", ControlType::None, squareSvg, squareSvgSize);
    // The button is already alive here. Its icons are rebuilt within this call, so the check needs
    // no pump.
    processor->skinManager.setBuiltInSkin (true);
    EXPECT_TRUE (sameColour (centrePixel (button.getOverImage()), processor->skinManager.getCurrentSkin().mainColor));
}

TEST_F (ButtonTest, LogosFollowTheSkin)
{
    const auto render = [] (const juce::Drawable* drawable)
    {
        // Every logo is drawn into a cleared picture of the same size, which is what lets
        // sameImage compare two of them pixel by pixel.
        juce::Image image (juce::Image::ARGB, 128, 32, true);
        juce::Graphics g (image);
        drawable->draw (g, 1.0f);
        return image;
    };
    const auto renderSvg = [&] (const char* data, int size)
    {
        // The temporary drawable lives until the end of the full expression, so the raw pointer
        // stays valid while render uses it.
        return render (juce::Drawable::createFromImageData (data, (size_t) size).get());
    };
    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        // Looping over the size of a is enough, since both pictures come from render. The
        // comparison is exact because equal drawables go through the same drawing steps.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // A point the white product logo covers fully.
    const auto logo = renderSvg (BinaryData::RimbaltoLogo_svg, BinaryData::RimbaltoLogo_svgSize);
    juce::Point<int> covered { -1, -1 };
    // Finding a point sets covered.x, which ends both loops. Only opaque pure white is accepted,
    // so a soft edge pixel, which would blend the colour with the background, is never chosen.
    for (int y = 0; y < logo.getHeight() && covered.x < 0; ++y)
        for (int x = 0; x < logo.getWidth() && covered.x < 0; ++x)
            if (logo.getPixelAt (x, y) == juce::Colours::white)
                covered = { x, y };
    // Without a covered point the colour checks below would read outside the picture.
    ASSERT_GE (covered.x, 0);

    for (const bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        processor->skinManager.setBuiltInSkin (light);
        const auto main = processor->skinManager.getCurrentSkin().mainColor;

        RimbaltoLogoButton product (*processor, nullptr, "", ControlType::None);
        EXPECT_TRUE (sameColour (render (product.getNormalImage()).getPixelAt (covered.x, covered.y), main));
        // Hovering keeps the main colour and lowers its opacity to three quarters.
        EXPECT_TRUE (sameColour (render (product.getOverImage()).getPixelAt (covered.x, covered.y), main.withAlpha (0.75f)));

        // The maker's icons keep their own colours, one pair per kind of skin.
        const auto idle = light ? renderSvg (BinaryData::TavimoraIconAlt_svg, BinaryData::TavimoraIconAlt_svgSize)
                                : renderSvg (BinaryData::TavimoraIcon_svg, BinaryData::TavimoraIcon_svgSize);
        const auto hovered = light ? renderSvg (BinaryData::TavimoraIconOverAlt_svg, BinaryData::TavimoraIconOverAlt_svgSize)
                                   : renderSvg (BinaryData::TavimoraIconOver_svg, BinaryData::TavimoraIconOver_svgSize);
        TavimoraLogoButton maker (*processor, nullptr, "", ControlType::None);
        EXPECT_TRUE (sameImage (render (maker.getNormalImage()), idle));
        EXPECT_TRUE (sameImage (render (maker.getOverImage()), hovered));
        // Makes sure the two source pictures differ. If they were alike, the checks above could
        // not tell a normal icon from a hovered one.
        EXPECT_FALSE (sameImage (idle, hovered));

        TavimoraImage image (*processor);
        // An ASSERT, because render dereferences the pointer in the next check.
        ASSERT_NE (image.getLogo(), nullptr);
        EXPECT_TRUE (sameImage (render (image.getLogo()), idle));
    }

    // A living picture follows a switch.
    processor->skinManager.setBuiltInSkin (false);
    // Built under the dark skin and then kept while the skin changes, so the light logo can only
    // come from the picture following the switch.
    TavimoraImage image (*processor);
    processor->skinManager.setBuiltInSkin (true);
    EXPECT_TRUE (sameImage (render (image.getLogo()),
                            renderSvg (BinaryData::TavimoraIconAlt_svg, BinaryData::TavimoraIconAlt_svgSize)));
}
