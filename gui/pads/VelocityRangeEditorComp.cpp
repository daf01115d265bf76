/*
 * Shows and edits the velocity range of each of a pad's 16 possible layers, along with the pad's
 * velocity curve. The layers' parameters hold the ranges: a slider edit is written to them, and
 * changes made elsewhere come back through follower sliders attached to the same parameters. The
 * updating flag breaks that circle while the panel itself is writing or loading. The menu commands
 * read all ranges as whole numbers from 0 to 127, transform the list and write it back in one go.
 * setPad chooses the pad shown, and attachToLayers binds the followers.
 */
#include "gui/pads/VelocityRangeEditorComp.h"

#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"

namespace
{
juce::RangedAudioParameter* layerParameter (LayerProcessor* layer, const char* id)
{
    // Null for a missing layer as well as for an unknown id; setNormalised accepts that null.
    return layer != nullptr ? layer->getParameters().getParameter (id) : nullptr;
}

void setNormalised (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

// The layer's range on its slider, without notification: shown, so never written or copied.
// The parameters are independent; the slider keeps its upper thumb at or above the lower.
void showRange (LayerProcessor& layer, VelocityRangeSlider& slider)
{
    // The layer must own both parameters, as neither result is checked here.
    const double low = layerParameter (&layer, "VelocityMin")->getValue();
    const double high = layerParameter (&layer, "VelocityMax")->getValue();
    // A layer with a minimum of 0.8 and a maximum of 0.3 is shown as 0.8 to 0.8, while its
    // parameters keep their values.
    slider.setMinAndMaxValues (low, juce::jmax (low, high), juce::dontSendNotification);
}
}

VelocityRangeEditorComp::VelocityRangeEditorComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : curveButton (p, &info, ""),
      curveSlider (p, &info, "", ControlType::None, &p.settings.velocityTable, 0.5),
      menuButton (p, &info, "", ControlType::None, BinaryData::MenuIcon_svg, BinaryData::MenuIcon_svgSize),
      processor (p), infoLabel (info), appState (p.getAppState())
{
    padIndex = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    setLookAndFeel (&p.lookAndFeel);
    setOpaque (true);

    title.setText ("VELOCITY", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.getProperties().set ("fontSizeMod", 1.2);
    addAndMakeVisible (title);

    menuButton.onClick = [this] { onLayerMenuButtonClick(); };
    addAndMakeVisible (menuButton);

    curveButton.setClickingTogglesState (true);
    curveButton.onClick = [this] { onCurveToggleClicked (true); };
    addAndMakeVisible (curveButton);
    curveLabel.setText ("Pad Curve", juce::dontSendNotification);
    addAndMakeVisible (curveLabel);

    curveSlider.getProperties().set ("controlInfoObject", "PADS");
    curveSlider.getProperties().set ("controlInfoFunc", "Pad Velocity Curve");
    curveSlider.setRange (-1.0, 1.0, 0.001);
    curveSlider.setDoubleClickReturnValue (true, 0.0);
    curveSlider.onValueChange = [this]
    {
        // Until setPad has supplied a tree there is nowhere to write. The null undo manager keeps
        // curve edits out of any undo history.
        if (! updating && padTree.isValid())
            padTree.setProperty (StateIds::VelocityCurve, curveSlider.getValue(), nullptr);
    };
    addAndMakeVisible (curveSlider);

    for (int i = 0; i < 16; ++i)
    {
        auto slider = std::make_unique<VelocityRangeSlider> (p, &info);
        // JUCE tells onValueChange of a thumb later, possibly after the release; the slider
        // reports each step of the user's drag at once through onUserEdit.
        slider->onValueChange = [this, i] { onRangeSliderChanged (i, false); };
        slider->onUserEdit = [this, i] { onRangeSliderChanged (i, true); };
        // Added hidden: setPad shows a slider only when the pad has a layer at that index.
        addChildComponent (*slider);
        rangeSliders.push_back (std::move (slider));
        // Either follower refreshes the whole range, since showLayerRange reads both parameters
        // and not the follower's value.
        minimumFollowers[(size_t) i].onValueChange = [this, i] { showLayerRange (i); };
        maximumFollowers[(size_t) i].onValueChange = [this, i] { showLayerRange (i); };
    }
}

VelocityRangeEditorComp::~VelocityRangeEditorComp()
{
    // The list may still hold attachments that name the followers going with this panel (the
    // page usually clears it first): those go, the page's other controls keep theirs.
    auto& attachments = processor.dataManager.sliderAttachments;
    const auto bindsAFollower = [this] (const std::unique_ptr<OwnedSliderAttachment>& attachment)
    {
        for (size_t i = 0; i < minimumFollowers.size(); ++i)
            if (attachment->isAttachedTo (minimumFollowers[i]) || attachment->isAttachedTo (maximumFollowers[i]))
                return true;
        return false;
    };
    // This has to happen in the destructor's body, while the followers still exist, because an
    // attachment refers to its slider.
    attachments.erase (std::remove_if (attachments.begin(), attachments.end(), bindsAFollower), attachments.end());
    setLookAndFeel (nullptr);
}

PadController* VelocityRangeEditorComp::getPad() const
{
    return processor.padsManager.getPad (padIndex);
}

void VelocityRangeEditorComp::setPad (int newPadIndex)
{
    // Blocks write-backs and follower updates while the controls load; the setter restores the
    // earlier value on every return path.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    padIndex = juce::jlimit (0, 63, newPadIndex);
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    padTree = pad->getPadTree();

    for (int i = 0; i < 16; ++i)
    {
        auto& slider = *rangeSliders[(size_t) i];
        auto* layer = pad->getLayer (i);
        slider.setVisible (layer != nullptr);
        if (layer != nullptr)
            showRange (*layer, slider);
    }

    curveButton.setToggleState ((bool) padTree.getProperty (StateIds::VelocityCurveIsOn, false), juce::dontSendNotification);
    // Called with false: the curve slider is enabled to match the toggle set just before, and
    // nothing is written to the pad.
    onCurveToggleClicked (false);
    curveSlider.setCurve (pad->getOwnVelocityTable());
    curveSlider.setValue ((double) padTree.getProperty (StateIds::VelocityCurve, 0.0), juce::dontSendNotification);
}

// Only appends to the processor's shared list, so entries already there stay. It does not change
// padIndex either: the followers report by layer index, and showLayerRange looks that up in the
// pad chosen by setPad, so both calls should name the same pad.
void VelocityRangeEditorComp::attachToLayers (int padToFollow)
{
    auto* pad = processor.padsManager.getPad (juce::jlimit (0, 63, padToFollow));
    if (pad == nullptr)
        return;
    // Each attachment shows its parameter's value at once; setPad shows the ranges itself.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    auto& attachments = processor.dataManager.sliderAttachments;
    for (int i = 0; i < 16; ++i)
        if (auto* layer = pad->getLayer (i))
        {
            attachments.push_back (std::make_unique<OwnedSliderAttachment> (layer->getParameters(), "VelocityMin", minimumFollowers[(size_t) i]));
            attachments.push_back (std::make_unique<OwnedSliderAttachment> (layer->getParameters(), "VelocityMax", maximumFollowers[(size_t) i]));
        }
}

void VelocityRangeEditorComp::showLayerRange (int layerIndex)
{
    if (updating)
        return;
    auto* pad = getPad();
    if (auto* layer = pad != nullptr ? pad->getLayer (layerIndex) : nullptr)
        showRange (*layer, *rangeSliders[(size_t) layerIndex]);
}

void VelocityRangeEditorComp::onCurveToggleClicked (bool write)
{
    curveSlider.setEnabled (curveButton.getToggleState());
    // Only a real click is stored; the value loaded by setPad came from this very property.
    if (write && padTree.isValid())
        padTree.setProperty (StateIds::VelocityCurveIsOn, curveButton.getToggleState(), nullptr);
}

// Writes both ends of the layer's range, refreshes the info line and then, for a user's drag only,
// copies the moved end to the other selected layers. The slider's delayed notification also lands
// here, with userStep false, so it writes but never copies.
void VelocityRangeEditorComp::onRangeSliderChanged (int layerIndex, bool userStep)
{
    auto* pad = getPad();
    auto* layer = pad != nullptr ? pad->getLayer (layerIndex) : nullptr;
    if (layer == nullptr)
        return;

    auto& slider = *rangeSliders[(size_t) layerIndex];
    {
        // The slider already shows both values; between the two writes its followers would
        // show one new value and one old one, and move the thumb the user drags back.
        const juce::ScopedValueSetter<bool> writing (updating, true);
        setNormalised (layerParameter (layer, "VelocityMin"), (float) slider.getMinValue());
        setNormalised (layerParameter (layer, "VelocityMax"), (float) slider.getMaxValue());
    }
    infoLabel.showInfo (slider.getControlInfo());

    // Only a thumb the user drags is copied: menu operations and re-binds move no thumb.
    const int thumb = slider.getThumbBeingDragged();
    // The active layer counts as selected once there is a selection. With layer 2 active and 2 and
    // 5 selected, dragging layer 2 also changes layer 5, while dragging layer 3 changes only
    // itself.
    const int active = pad->activeLayer.load();
    const bool inSelection = layerIndex == active || pad->selectedLayers[layerIndex];
    // In JUCE, thumb 1 is the lower one, 2 the upper one and -1 means none. The inner scope has
    // ended by now, so updating again holds the value it had on entry, which is true if this call
    // came from within another write.
    if (! userStep || updating || thumb < 1 || ! inSelection || pad->selectedLayers.isZero())
        return;

    const juce::ScopedValueSetter<bool> guard (updating, true);
    const bool upper = thumb == 2;
    const double value = upper ? slider.getMaxValue() : slider.getMinValue();
    for (int i = 0; i < pad->getNumLayers(); ++i)
    {
        if (i == layerIndex || ! (i == active || pad->selectedLayers[i]))
            continue;
        auto& other = *rangeSliders[(size_t) i];
        // The last argument forbids pushing the other thumb. If the other layer shows 0.6 to 0.9
        // and 0.4 is copied to its upper end, the thumb stops at 0.6, while the parameter below
        // still gets 0.4.
        if (upper)
            other.setMaxValue (value, juce::dontSendNotification, false);
        else
            other.setMinValue (value, juce::dontSendNotification, false);
        setNormalised (layerParameter (pad->getLayer (i), upper ? "VelocityMax" : "VelocityMin"), (float) value);
    }
}

juce::PopupMenu VelocityRangeEditorComp::buildRangeMenu() const
{
    juce::PopupMenu fall, rise, menu;
    for (int n = 1; n <= 4; ++n)
    {
        // The count is encoded in the id, starting at the group's first id for n = 1.
        // handleRangeMenuChoice decodes it, so both must use the same four ids per group.
        fall.addItem (fallByFirstId + n - 1, juce::String (n));
        rise.addItem (riseByFirstId + n - 1, juce::String (n));
    }
    menu.addSubMenu ("Fall by", fall);
    menu.addSubMenu ("Rise by", rise);
    menu.addItem (resetId, "Reset");
    menu.addItem (invertId, "Invert");
    menu.addItem (removeOverlapsId, "Remove Overlaps");
    return menu;
}

void VelocityRangeEditorComp::handleRangeMenuChoice (int itemId)
{
    if (itemId >= fallByFirstId && itemId < fallByFirstId + 4)
        fallBy (itemId - fallByFirstId + 1);
    else if (itemId >= riseByFirstId && itemId < riseByFirstId + 4)
        riseBy (itemId - riseByFirstId + 1);
    else if (itemId == resetId)
        resetRanges();
    else if (itemId == invertId)
        invertRanges();
    else if (itemId == removeOverlapsId)
        removeOverlaps();
}

void VelocityRangeEditorComp::onLayerMenuButtonClick()
{
    auto* pad = getPad();
    if (pad == nullptr || pad->getNumLayers() < 1)
        return;
    // The menu answers later, when this panel may already be gone; the safe pointer is then null.
    // A result of 0 means that the menu was dismissed, so no item may use that id.
    juce::Component::SafePointer<VelocityRangeEditorComp> safe (this);
    buildRangeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton).withParentComponent (this),
                                    [safe] (int result)
                                    {
                                        if (safe != nullptr && result != 0)
                                            safe->handleRangeMenuChoice (result);
                                    });
}

// Shares out the 128 velocities from the top down, with layersPerBand neighbouring layers in each
// band. 5 layers at 2 per band make 3 bands: layers 0 and 1 get 85 to 127, layers 2 and 3 get 42
// to 84, and layer 4 gets 0 to 41.
VelocityRangeEditorComp::Ranges VelocityRangeEditorComp::fallByRanges (int numLayers, int layersPerBand)
{
    Ranges result;
    if (numLayers <= 0 || layersPerBand <= 0)
        return result;
    // Rounds up, so a last, partly filled group still gets a band of its own.
    const int bands = (numLayers + layersPerBand - 1) / layersPerBand;
    std::vector<std::pair<int, int>> bandRanges;
    int top = 127;
    for (int g = 0; g < bands; ++g)
    {
        // The first bands take one velocity more each until the remainder is used up: 128 in 3
        // bands gives 43, 43 and 42, with no gap between them.
        const int size = 128 / bands + (g < 128 % bands ? 1 : 0);
        bandRanges.push_back ({ top - size + 1, top });
        top -= size;
    }
    for (int i = 0; i < numLayers; ++i)
        result.push_back (bandRanges[(size_t) (i / layersPerBand)]);
    result.back().first = 0;   // the lowest velocities always play something
    return result;
}

VelocityRangeEditorComp::Ranges VelocityRangeEditorComp::invertedRanges (const Ranges& ranges)
{
    Ranges result;
    for (auto [low, high] : ranges)
        result.push_back ({ 127 - high, 127 - low });
    return result;
}

// Walks the ranges from the highest top downwards and separates each neighbouring pair. In 60 to
// 127 and 40 to 80 the lower range keeps its place and the upper one shrinks to 81 to 127. Three
// full ranges end as 127 to 127, 126 to 126 and 0 to 125.
VelocityRangeEditorComp::Ranges VelocityRangeEditorComp::withoutOverlaps (const Ranges& ranges)
{
    Ranges result = ranges;
    std::vector<size_t> order (result.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices and not the ranges, so every result stays at its layer's position. The stable
    // sort lets the earlier layer count as the upper one when tops are equal.
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return result[a].second > result[b].second; });

    for (size_t k = 0; k + 1 < order.size(); ++k)
    {
        auto& upper = result[order[k]];
        auto& lower = result[order[k + 1]];
        // Ranges that do not touch are left as they are, and so is a gap between them.
        if (lower.second < upper.first)
            continue;
        // Besides equal tops this catches a lower top that is now above the upper one, because the
        // previous round may have moved the upper range down.
        if (lower.second >= upper.second)
        {
            lower.first = lower.first < 2 ? 0 : lower.first - 1;
            lower.second = upper.second - 1;
        }
        // Never a range below 0 or one whose bottom lies above its top.
        lower.second = juce::jmax (0, lower.second);
        lower.first = juce::jmin (lower.first, lower.second);
        // The upper range gives way and starts just above the lower one. The limit keeps its
        // bottom from passing its top once the tops have run down to 0.
        upper.first = juce::jmin (lower.second + 1, upper.second);
    }
    return result;
}

VelocityRangeEditorComp::Ranges VelocityRangeEditorComp::readRanges() const
{
    Ranges result;
    if (auto* pad = getPad())
        for (int i = 0; i < pad->getNumLayers(); ++i)
            if (auto* layer = pad->getLayer (i))
                result.push_back ({ juce::roundToInt (layerParameter (layer, "VelocityMin")->getValue() * 127.0f),
                                    juce::roundToInt (layerParameter (layer, "VelocityMax")->getValue() * 127.0f) });
    return result;
}

// Entry i of the list goes to layer i; entries beyond the sixteenth are ignored, as there is no
// slider for them.
void VelocityRangeEditorComp::writeRanges (const Ranges& ranges)
{
    auto* pad = getPad();
    if (pad == nullptr)
        return;
    // Each parameter write can trigger a follower at once, which would show a new minimum beside
    // an old maximum. The flag holds that off, and the slider is set once at the end.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    pad->stopAllVoices();
    for (int i = 0; i < (int) ranges.size() && i < 16; ++i)
    {
        auto* layer = pad->getLayer (i);
        if (layer == nullptr)
            continue;
        const float low = (float) ranges[(size_t) i].first / 127.0f;
        const float high = (float) ranges[(size_t) i].second / 127.0f;
        // The parameters are independent; the slider would clamp one thumb against the other.
        setNormalised (layerParameter (layer, "VelocityMin"), low);
        setNormalised (layerParameter (layer, "VelocityMax"), high);
        rangeSliders[(size_t) i]->setMinAndMaxValues (low, juce::jmax (low, high), juce::dontSendNotification);
    }
}

void VelocityRangeEditorComp::fallBy (int layersPerBand)
{
    if (auto* pad = getPad())
        writeRanges (fallByRanges (pad->getNumLayers(), layersPerBand));
}

void VelocityRangeEditorComp::riseBy (int layersPerBand)
{
    if (auto* pad = getPad())
        writeRanges (invertedRanges (fallByRanges (pad->getNumLayers(), layersPerBand)));
}

void VelocityRangeEditorComp::invertRanges()   { writeRanges (invertedRanges (readRanges())); }
void VelocityRangeEditorComp::removeOverlaps() { writeRanges (withoutOverlaps (readRanges())); }

void VelocityRangeEditorComp::resetRanges()
{
    // Reads the ranges only for their number, then gives each one the full span.
    writeRanges (Ranges (readRanges().size(), { 0, 127 }));
}

void VelocityRangeEditorComp::paint (juce::Graphics& g)
{
    // Fills the whole area, as setOpaque (true) in the constructor promises JUCE.
    g.fillAll (processor.skinManager.getCurrentSkin().lcdBackground);
}

// Builds one row: title strip, gap, a padded cell per column, then the curve area. With 16 columns
// the shares add up to 19.45, so at a width of 1945 the strip gets 60, each cell 90 with 70 of it
// for the slider, and the curve area 402.5. resized relies on the strip being the first item and
// the curve area the last.
juce::FlexBox VelocityRangeEditorComp::layerColumns (const std::vector<juce::Component*>& columns)
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.alignItems = juce::FlexBox::AlignItems::stretch;
    row.items.add (juce::FlexItem().withFlex (0.6f));
    row.items.add (juce::FlexItem().withFlex (0.425f));
    for (auto* column : columns)
    {
        row.items.add (juce::FlexItem().withFlex (0.1f));
        row.items.add (juce::FlexItem (*column).withFlex (0.7f));
        row.items.add (juce::FlexItem().withFlex (0.1f));
    }
    row.items.add (juce::FlexItem().withFlex (4.025f));
    return row;
}

void VelocityRangeEditorComp::resized()
{
    const float h = (float) getHeight();
    const auto r = [] (float v) { return juce::roundToInt (v); };

    std::vector<juce::Component*> columns;
    // Hidden sliders are laid out too, so the columns do not shift with the pad's number of
    // layers.
    for (auto& slider : rangeSliders)
        columns.push_back (slider.get());
    auto row = layerColumns (columns);
    auto area = getLocalBounds().withTrimmedTop (r (0.02f * h)).withTrimmedBottom (r (0.02f * h));
    row.performLayout (area);

    // The strip: the menu button on top, the title turned to read from bottom to top.
    auto strip = row.items.getFirst().currentBounds.toNearestInt().reduced (r (0.01f * h));
    const int menuHeight = juce::jmin (strip.getHeight(), r (0.18f * h));
    menuButton.setBounds (strip.removeFromTop (menuHeight));
    const auto centre = strip.getCentre().toFloat();
    // The label gets the strip's height as its width, and the other way round. A quarter turn
    // about their common centre then makes it fill the strip, so the centre must be taken after
    // the button has been cut off.
    title.setBounds (juce::Rectangle<int> (strip.getHeight(), strip.getWidth()).withCentre (strip.getCentre()));
    title.setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));

    auto curveArea = row.items.getLast().currentBounds.toNearestInt()
                         .reduced (r (0.2f * h), r (0.1f * h));
    // The curve takes up to 60 % of the panel's height from the bottom of its area, and the toggle
    // and label share what is left above. At a height of 200 the area is 152 high, so the curve
    // gets 120 and the top part 32.
    const int c = juce::jmin (r (0.6f * h), curveArea.getHeight());
    const int topPart = curveArea.getHeight() - c;
    const int m = r (0.03f * h);
    const int x1 = curveArea.getX(), y1 = curveArea.getY(), w1 = curveArea.getWidth();
    // In a very small panel the margins can exceed the space, so every size is kept from going
    // negative.
    curveSlider.setBounds (x1 + m, y1 + topPart + m, juce::jmax (0, w1 - 2 * m), juce::jmax (0, c - 2 * m));
    const int s = juce::jmin (w1, topPart);
    curveButton.setBounds (x1 + m, y1 + m, juce::jmax (0, s - 2 * m), juce::jmax (0, topPart - 2 * m));
    curveLabel.setBounds (x1 + s, y1, juce::jmax (0, w1 - s), juce::jmax (0, topPart));
}
