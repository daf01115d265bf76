/*
 * Holds the fixed names and keys of the learnable controls and converts between group numbers,
 * slots and names. The private tables are filled once, on first use, and every lookup by number
 * first goes through slotOfGroup, which gives the array index for names and keys alike. The
 * position of a key in its list is also its entry index in the learn table, so the order of the
 * strings matters as much as their spelling.
 */
#include "CcGroup.h"

namespace
{
    // Indexed by slot. The numbers run on from 1 to 11 and then jump to 16, so slot + 1 is right
    // only for slots 0 to 10. slotOfGroup spells out the same mapping in the other direction, and
    // the two must agree.
    constexpr int groupNumbers[CcGroups::numGroups] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16 };

    struct GroupTables
    {
        juce::Identifier names[CcGroups::numGroups];
        juce::Array<juce::Identifier> keys[CcGroups::numGroups];
        // Returned by reference for a number that is no group, so it has to live as long as the
        // tables; noKeys does the same for key lists.
        juce::Identifier none;
        juce::Array<juce::Identifier> noKeys;

        GroupTables()
        {
            // In slot order, like groupNumbers. These strings are also the child types in a saved
            // map, so a renamed group would no longer match its children in existing files.
            const char* groupNames[] = { "Pad", "Layer", "Bus", "MasterMixSlot", "Bus1MixSlot", "Bus2MixSlot",
                                         "Bus3MixSlot", "Bus4MixSlot", "Send1", "Send2", "Unique", "Special" };

            for (int i = 0; i < CcGroups::numGroups; ++i)
                names[i] = groupNames[i];

            auto fill = [] (juce::Array<juce::Identifier>& target, std::initializer_list<const char*> list)
            {
                for (auto* k : list)
                    target.add (juce::Identifier (k));
            };

            // The 51 host parameters of a pad.
            fill (keys[0], { "Mute", "Solo", "LayersSumGain", "Volume", "Pan", "Pitch", "AmpEnvIsOn", "AmpAttack",
                             "AmpHold", "AmpDecay", "AmpSustain", "AmpRelease", "FilterEnvIsOn", "FilterEnvAmount",
                             "FilterAttack", "FilterHold", "FilterDecay", "FilterSustain", "FilterRelease",
                             "VelToAmp", "VelToPitch", "VelToFilterCut", "PadSend1", "PadSend2", "HumanizeIsOn",
                             "HumanizeVelocity", "HumanizePitch", "HumanizeTime", "HumanizePan", "HumanizeStart",
                             "DistortionIsOn", "BitCrusherBits", "BitCrusherRate", "WaveShaperDrive", "RingFreq",
                             "RingDepth", "FilterIsOn", "FilterCut", "FilterRes", "FilterDrive", "CompIsOn",
                             "CompThreshold", "CompRatio", "CompAttack", "CompRelease", "CompMakeup",
                             "TransientIsOn", "TransientAttack", "TransientSustain", "TransientGain",
                             "VelPlusMode" });

            // The layer's own parameters plus the two sample markers, which are no parameters.
            fill (keys[1], { "Mute", "Solo", "Volume", "Pan", "Pitch", "LowPass", "HighPass", "SampleOffset",
                             "StretchIsOn", "StretchRatio", "StretchPitch", "IsReverse", "IsPhaseInvert",
                             "PitchEnvIsOn", "PitchEnvP1", "PitchEnvT1", "PitchEnvP2", "PitchEnvT2",
                             "SampleStartMarker", "SampleEndMarker" });

            // The same twenty effect keys as in the pad list, from DistortionIsOn to
            // TransientGain. A key is therefore unique only within its group, and lookups need the
            // group number too.
            fill (keys[2], { "DistortionIsOn", "BitCrusherBits", "BitCrusherRate", "WaveShaperDrive", "RingFreq",
                             "RingDepth", "FilterIsOn", "FilterCut", "FilterRes", "FilterDrive", "CompIsOn",
                             "CompThreshold", "CompRatio", "CompAttack", "CompRelease", "CompMakeup",
                             "TransientIsOn", "TransientAttack", "TransientSustain", "TransientGain" });

            // Slots 3 to 7 are groups 4 to 8, the five mix slot groups.
            for (int slot = 3; slot <= 7; ++slot)
                fill (keys[slot], { "Volume", "Pan" });

            // Slots 8 and 9 are groups 9 and 10, the two sends.
            for (int slot = 8; slot <= 9; ++slot)
                fill (keys[slot], { "SendIsOn", "DelaySyncIsOn", "DelayTimeSync", "DelayTimeFree", "DelayFeedback",
                                    "DelayPPWidth", "DelayLP", "DelayHP", "DelayVolume", "ReverbPredelay",
                                    "ReverbSize", "ReverbDamp", "ReverbWidth", "ReverbLP", "ReverbVolume" });

            fill (keys[10], { "GlobalVolume" });

            fill (keys[11], { "PrevLayer", "NextLayer", "IsSlice", "PrevSlice", "NextSlice", "LoadPrevSample",
                              "ReloadSample", "LoadNextSample", "LoadRandomSample", "MidiNoteSelectPad",
                              "PlayPadOnClick", "ResetRoundRobins", "StopAllSounds", "PadPage", "SeqPage" });
        }
    };

    const GroupTables& tables()
    {
        // A function-local static is built on the first call, and C++ makes concurrent first
        // callers wait for it. The references handed out below point into this one instance.
        static const GroupTables instance;
        return instance;
    }
}

namespace CcGroups
{
    int slotOfGroup (int groupNumber) noexcept
    {
        if (groupNumber >= 1 && groupNumber <= 11)
            return groupNumber - 1;

        // Group 16 takes the last slot: 16 gives 11, while 12 to 15 and 0 give -1.
        return groupNumber == 16 ? 11 : -1;
    }

    int groupOfSlot (int slot) noexcept
    {
        return (slot >= 0 && slot < numGroups) ? groupNumbers[slot] : -1;
    }

    const juce::Identifier& nameOfGroup (int groupNumber)
    {
        auto slot = slotOfGroup (groupNumber);
        return slot >= 0 ? tables().names[slot] : tables().none;
    }

    // Compares with each of the twelve names; a null identifier equals none of them and gives -1.
    int groupOfName (const juce::Identifier& name)
    {
        for (int slot = 0; slot < numGroups; ++slot)
            if (tables().names[slot] == name)
                return groupNumbers[slot];

        return -1;
    }

    const juce::Array<juce::Identifier>& keysOfGroup (int groupNumber)
    {
        auto slot = slotOfGroup (groupNumber);
        return slot >= 0 ? tables().keys[slot] : tables().noKeys;
    }
}
