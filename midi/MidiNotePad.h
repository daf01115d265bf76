#pragma once

#include <juce_core/juce_core.h>

// What note handling reads and writes of one pad: its note and channel, the cached tree values
// that steer layer choice, chokes and links, and the note-side operations. The MIDI manager calls
// every member on the audio thread while the keyboard state delivers a block's notes, so an
// implementation uses atomics and the pad's own realtime-safe operations only.
class MidiNotePad
{
public:
    virtual ~MidiNotePad() = default;

    virtual int getMidiNote() const noexcept = 0;    // 0..127
    virtual int getMidiChannel() const noexcept = 0; // 1..16, 127 = any channel

    // False while the pad is busy with or suspended for a structural edit of its layers: its layer
    // list must then not be read, so note handling skips layer choice, chokes and links on it.
    virtual bool canTouchLayers() const noexcept = 0;

    virtual int getNumLayers() const noexcept = 0;
    // A layer's "VelocityMin" and "VelocityMax" (0..1); false when the layer does not exist.
    virtual bool getLayerVelocityRange (int layer, float& minimum, float& maximum) const noexcept = 0;

    virtual int getLayerMode() const noexcept = 0;     // "LayerMode"
    virtual int getActiveLayer() const noexcept = 0;   // "LayerIndex", -1 none
    virtual int getCutGroup() const noexcept = 0;      // "Cut"
    virtual int getChokedBy() const noexcept = 0;      // "CutBy"
    virtual int getLinkedPad() const noexcept = 0;     // "Trigger": 1..64 pad number, 0 none
    virtual bool isVelocityRestricted() const noexcept = 0; // "VelPlusMode" >= 0.5
    virtual bool isHumanizeOn() const noexcept = 0;         // "HumanizeIsOn" >= 0.5

    virtual int getRoundRobinCounter() const noexcept = 0;
    virtual void setRoundRobinCounter (int) noexcept = 0;
    virtual int getLastRandomLayer() const noexcept = 0;
    virtual void setLastRandomLayer (int) noexcept = 0;

    virtual void setLastVelocity (float velocity) noexcept = 0;
    virtual void setFlashCountdown (int polls) noexcept = 0;
    virtual void raiseNoteOnFlag() noexcept = 0;
    virtual void raiseNoteOffFlag() noexcept = 0;

    virtual void setHumanizeOffsets (float velocity, float pitch, float time, float pan, float start) noexcept = 0;
    virtual void setLayersArmed (const juce::BigInteger& layers) noexcept = 0;
    virtual void stopAllVoices() noexcept = 0;
    virtual void triggerNote (bool on, float velocity) noexcept = 0;
};

// The pads in pad order, as note handling walks them.
class MidiPadSet
{
public:
    virtual ~MidiPadSet() = default;
    virtual int getNumPads() const noexcept = 0;
    virtual MidiNotePad* getPad (int index) noexcept = 0; // nullptr when there is no such pad
};
