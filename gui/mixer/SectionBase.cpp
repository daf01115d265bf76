/*
 * Connects the controls of one effect section to the pad or bus that is active in the app state. A
 * derived panel registers its controls through the setUp methods and then calls
 * finishConstruction(), which binds them and starts listening to the app state. After that
 * valueTreePropertyChanged() re-binds when the target changes, while edits in the panel flow out
 * through callbacks to the info line and, on a pad panel, to the selected pads. The shared
 * isRebinding flag keeps a re-bind from being copied as if it were an edit.
 */
#include "gui/mixer/SectionBase.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"

// With pad colours on, every call answers true and clears the flag. The first unforced call after
// the setting goes off therefore returns true with the skin's colour and sets the flag; the next
// unforced one returns false.
bool choosePadControlColour (const juce::ValueTree& prefTree, const Skin& skin, const PadController* pad, bool force,
                             bool& skinColourApplied, juce::Colour& colour)
{
    if (getBoolProperty (prefTree, StateIds::ApplyPadColorToControls))
    {
        skinColourApplied = false;
        colour = pad != nullptr ? pad->getColour() : skin.mainColor;
        return true;
    }
    if (skinColourApplied && ! force)
        return false;
    skinColourApplied = true;
    colour = skin.mainColor;
    return true;
}

SectionBase::SectionBase (RimbaltoAudioProcessor& p, InfoLabel& info, const char* key, int type)
    : processor (p),
      settings (p.settings),
      skins (p.skinManager),
      controlType (type),
      mixer (p.masterSendsManager),
      pads (p.padsManager),
      mainParameters (p.getMainApvts()),
      infoLabel (info),
      appState (p.getAppState()),
      infoObjectText (type == 1 ? "Pad" : "Bus"),
      activeTargetKey (type == 1 ? StateIds::guiActivePad : StateIds::guiActiveBus),
      sectionKey (key)
{
    // Gives targetTree its first value. Binding waits for finishConstruction(), since a virtual
    // call made here cannot reach the derived class.
    resolveTarget();
    setInterceptsMouseClicks (false, true);
    setLookAndFeel (&processor.lookAndFeel);
}

SectionBase::~SectionBase()
{
    // The panel's own controls are gone by now and took their listeners with them.
    targetTree.removeListener (this);
    appState.removeListener (this);
    setLookAndFeel (nullptr);
}

IDCarrier* SectionBase::getTarget() const
{
    const int index = (int) appState.getProperty (activeTargetKey, 0);
    if (isPadPanel())
        return juce::isPositiveAndBelow (index, 64) ? pads.getPad (index) : nullptr;
    return &mixer.getBus (index);
}

// On false targetTree keeps its former tree, so a caller that needs the current target must test
// the result. Pad numbers 0 to 63 pass the range test; -1 and 64 do not.
bool SectionBase::resolveTarget()
{
    const int index = (int) appState.getProperty (activeTargetKey, 0);
    juce::ValueTree tree;
    if (isPadPanel())
    {
        if (! juce::isPositiveAndBelow (index, 64) || pads.getPad (index) == nullptr)
            return false;
        tree = pads.getPad (index)->getPadTree();
    }
    else
    {
        tree = mixer.getBus (index).getBusTree();
    }

    // Compares the underlying node, not its contents, so resolving the same target again leaves
    // the listener alone.
    if (tree != targetTree)
    {
        targetTree.removeListener (this);
        targetTree = tree;
        targetTree.addListener (this);
    }
    return true;
}

juce::String SectionBase::getParameterId (const char* key) const
{
    auto* target = getTarget();
    return target != nullptr && target->hasParamId (key) ? target->getParamId (key) : juce::String();
}

void SectionBase::setKnobAction (KnobMainComp& knob, const char* key)
{
    // The list keeps the knob's address, and the list and both callbacks keep the raw key pointer,
    // so knob and string must live as long as the panel uses them.
    knobs.emplace_back (&knob, key);
    auto& slider = knob.getKnob();
    slider.onValueChange = [this, &slider, key] { knobValueChanged (slider, key); };
    slider.onUserEdit = [this, key] { copyParameterToSelection (key); };
}

void SectionBase::setUpKnob (KnobMainComp& knob, const char* key, const juce::String& helpText)
{
    if (! isPadPanel())
    {
        knob.getKnob().getProperties().set ("controlInfoObject", "BUS");
        knob.setKnobSizeFactor (0.9f);
    }
    knob.getKnob().getProperties().set ("controlInfoFunc", helpText);
    setKnobAction (knob, key);
    knob.getKnob().enableKey = sectionKey;
    addAndMakeVisible (knob);
}

void SectionBase::setUpHeader (SectionHeader& sectionHeader, const juce::String& helpText)
{
    header = &sectionHeader;
    auto& onButton = header->getOnButton();
    onButton.setName (juce::String (sectionKey));
    setControlInfo (onButton, infoObjectText, helpText);
    onButton.addListener (this);
    onButtonClicks = std::make_unique<UserButtonClick> (onButton, [this] { copyParameterToSelection (sectionKey); });
    addAndMakeVisible (sectionHeader);
}

void SectionBase::setUpCombo (ComboBoxNormal& combo, const juce::Identifier& key, const juce::String& helpText,
                              const juce::StringArray& items)
{
    combo.setLookAndFeel (&processor.lookAndFeel);
    setControlInfo (combo, infoObjectText, helpText);
    // Item ids start at 1 because a JUCE combo box reserves 0 for no selection; comboChanged()
    // stores the index, which starts at 0.
    combo.addItemList (items, 1);
    combo.onChange = [this, &combo, key] { comboChanged (combo, key); };
    addAndMakeVisible (combo);
}

// Belongs at the end of the derived constructor, when the controls that attachToActiveTarget()
// binds exist. The app state listener is added last, so no change of target can arrive before the
// first binding is done.
void SectionBase::finishConstruction()
{
    isRebinding = true;
    attachToActiveTarget();
    isRebinding = false;
    updateEnabledState();
    if (isPadPanel())
        applyPadColorToControls (false);
    targetTree.addListener (this);
    appState.addListener (this);
}

void SectionBase::copyParameterToSelection (const char* key)
{
    if (! isPadPanel() || pads.PadSelection.isZero() || isRebinding)
        return;
    const int activePad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    auto* pad = pads.getPad (activePad);
    if (pad == nullptr || ! pad->hasParamId (key))
        return;
    // Reads the normalised value back from the active pad's parameter, not from the control, so
    // the edit must have reached the parameter before this runs. The key is passed on instead of
    // the full id because the id is looked up per pad.
    if (auto* parameter = mainParameters.getParameter (pad->getParamId (key)))
        pads.setParameterOnSelectedPads (activePad, key, parameter->getValue());
}

void SectionBase::knobValueChanged (juce::Slider& knob, const char*)
{
    if (auto* kitKnob = dynamic_cast<Knob*> (&knob))
        infoLabel.showInfo (kitKnob->getControlInfo());
}

void SectionBase::sectionSwitched (bool)
{
    updateEnabledState();
}

// Only a click of the user's own reaches the selected pads; a switch the attachment moves (a
// re-bind, host automation) arrives in buttonClicked without a mouse.
void SectionBase::comboChanged (juce::ComboBox& combo, const juce::Identifier& key)
{
    const int index = combo.getSelectedItemIndex();
    if (index < 0)
        return;
    // The change notification is synchronous: targetPropertyChanged() has run for a new value
    // before the selected pads get theirs.
    targetTree.setProperty (key, index, nullptr);
    if (isPadPanel() && ! pads.PadSelection.isZero() && ! isRebinding)
        pads.setPropertyOnSelectedPads ((int) appState.getProperty (StateIds::guiActivePad, 0), key,
                                        (int) targetTree.getProperty (key, 0));
    if (auto* kitCombo = dynamic_cast<ComboBoxNormal*> (&combo))
        infoLabel.showInfo (kitCombo->getControlInfo());
}

void SectionBase::buttonClicked (juce::Button* button)
{
    if (header != nullptr && button == &header->getOnButton())
        sectionSwitched (button->getToggleState());
}

bool SectionBase::chooseControlColour (bool force, juce::Colour& colour)
{
    if (! isPadPanel())
    {
        colour = skins.getCurrentSkin().mainColor;
        return true;
    }
    if (getBoolProperty (settings.getPrefTree(), StateIds::ApplyPadColorToControls))
    {
        auto* pad = pads.getPad ((int) appState.getProperty (StateIds::guiActivePad, 0));
        colour = pad != nullptr ? pad->getColour() : skins.getCurrentSkin().mainColor;
        return true;
    }
    if (skinColourApplied && ! force)
        return false;
    colour = skins.getCurrentSkin().mainColor;
    return true;
}

void SectionBase::applyPadColorToControls (bool force)
{
    juce::Colour colour;
    if (chooseControlColour (force, colour))
    {
        if (header != nullptr)
            header->getOnButton().setColour (juce::TextButton::buttonOnColourId, colour);
        for (auto& [knob, key] : knobs)
            knob->getKnob().setFillColour (colour);
    }
    // chooseControlColour() reads this flag but leaves it unchanged, so it is updated here. It
    // stays false while pad colours are on, which lets the skin's colour return once they go off.
    if (isPadPanel())
        skinColourApplied = ! getBoolProperty (settings.getPrefTree(), StateIds::ApplyPadColorToControls);
}

float SectionBase::getKnobsBlockDiv() const
{
    return (float) appState.getProperty (StateIds::guiKnobsBlockDiv, 0.0);
}

int SectionBase::getHeaderHeight() const
{
    // With a block div of 4 the header is 25 high (25.4 rounded), or 20 in a panel only 20 high.
    return juce::jmin (getHeight(), juce::roundToInt (6.35f * getKnobsBlockDiv()));
}

bool SectionBase::isNarrowLayout() const
{
    const int layout = (int) appState.getProperty (StateIds::guiActivePadsLayout, 0);
    return isPadPanel() && (layout == 4 || layout == 5);
}

void SectionBase::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears changes in child trees, so the node itself is compared
    // before the property name is trusted.
    if (tree == appState)
    {
        // Pads moved, swapped or rebuilt: the same number may belong to another pad now.
        if (property == activeTargetKey || (property == StateIds::guiReconnectToPadControllers && isPadPanel()))
        {
            // Must be set before the controls take the new target's values; otherwise their
            // callbacks would copy those values to the selected pads.
            isRebinding = true;
            attachToActiveTarget();
            updateEnabledState();
            if (isPadPanel())
                applyPadColorToControls (false);
            isRebinding = false;
        }
        else if (property == StateIds::guiPadColorChanged && isPadPanel())
        {
            applyPadColorToControls (false);
        }
        else if (property == StateIds::guiActivePadsLayout && isPadPanel())
        {
            // The layout decides isNarrowLayout(), which can change while the panel's size stays
            // the same, so no resize would follow by itself.
            resized();
        }
    }
    else if (tree == targetTree)
    {
        targetPropertyChanged (property);
    }
}
