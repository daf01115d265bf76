// The keys of the indexed host parameters: a parameter's id is its key followed by the owner's
// suffix (pad "Volume" of pad 13 is "Volume12"). Each key exists once, as one constant array,
// and the parameter-id maps compare keys by the constant's address: always pass these
// constants, never a string with the same characters.
#pragma once

namespace ParamKeys
{
    // The 51 parameters of a pad, in the order a stored pad lists them.
    inline constexpr char Mute[] = "Mute";
    inline constexpr char Solo[] = "Solo";
    inline constexpr char LayersSumGain[] = "LayersSumGain";
    inline constexpr char Volume[] = "Volume";
    inline constexpr char Pan[] = "Pan";
    inline constexpr char Pitch[] = "Pitch";
    inline constexpr char VelPlusMode[] = "VelPlusMode";
    inline constexpr char AmpEnvIsOn[] = "AmpEnvIsOn";
    inline constexpr char AmpAttack[] = "AmpAttack";
    inline constexpr char AmpHold[] = "AmpHold";
    inline constexpr char AmpDecay[] = "AmpDecay";
    inline constexpr char AmpSustain[] = "AmpSustain";
    inline constexpr char AmpRelease[] = "AmpRelease";
    inline constexpr char FilterEnvIsOn[] = "FilterEnvIsOn";
    inline constexpr char FilterEnvAmount[] = "FilterEnvAmount";
    inline constexpr char FilterAttack[] = "FilterAttack";
    inline constexpr char FilterHold[] = "FilterHold";
    inline constexpr char FilterDecay[] = "FilterDecay";
    inline constexpr char FilterSustain[] = "FilterSustain";
    inline constexpr char FilterRelease[] = "FilterRelease";
    inline constexpr char VelToAmp[] = "VelToAmp";
    inline constexpr char VelToPitch[] = "VelToPitch";
    inline constexpr char VelToFilterCut[] = "VelToFilterCut";
    inline constexpr char PadSend1[] = "PadSend1";
    inline constexpr char PadSend2[] = "PadSend2";
    inline constexpr char HumanizeIsOn[] = "HumanizeIsOn";
    inline constexpr char HumanizeVelocity[] = "HumanizeVelocity";
    inline constexpr char HumanizePitch[] = "HumanizePitch";
    inline constexpr char HumanizeTime[] = "HumanizeTime";
    inline constexpr char HumanizePan[] = "HumanizePan";
    inline constexpr char HumanizeStart[] = "HumanizeStart";
    inline constexpr char DistortionIsOn[] = "DistortionIsOn";
    inline constexpr char BitCrusherBits[] = "BitCrusherBits";
    inline constexpr char BitCrusherRate[] = "BitCrusherRate";
    inline constexpr char WaveShaperDrive[] = "WaveShaperDrive";
    inline constexpr char RingFreq[] = "RingFreq";
    inline constexpr char RingDepth[] = "RingDepth";
    inline constexpr char FilterIsOn[] = "FilterIsOn";
    inline constexpr char FilterCut[] = "FilterCut";
    inline constexpr char FilterRes[] = "FilterRes";
    inline constexpr char FilterDrive[] = "FilterDrive";
    inline constexpr char CompIsOn[] = "CompIsOn";
    inline constexpr char CompThreshold[] = "CompThreshold";
    inline constexpr char CompRatio[] = "CompRatio";
    inline constexpr char CompAttack[] = "CompAttack";
    inline constexpr char CompRelease[] = "CompRelease";
    inline constexpr char CompMakeup[] = "CompMakeup";
    inline constexpr char TransientIsOn[] = "TransientIsOn";
    inline constexpr char TransientAttack[] = "TransientAttack";
    inline constexpr char TransientSustain[] = "TransientSustain";
    inline constexpr char TransientGain[] = "TransientGain";

    inline constexpr const char* padKeys[] = {
        Mute, Solo, LayersSumGain, Volume, Pan, Pitch, VelPlusMode, AmpEnvIsOn, AmpAttack, AmpHold, AmpDecay,
        AmpSustain, AmpRelease, FilterEnvIsOn, FilterEnvAmount, FilterAttack, FilterHold, FilterDecay, FilterSustain,
        FilterRelease, VelToAmp, VelToPitch, VelToFilterCut, PadSend1, PadSend2, HumanizeIsOn, HumanizeVelocity,
        HumanizePitch, HumanizeTime, HumanizePan, HumanizeStart, DistortionIsOn, BitCrusherBits, BitCrusherRate,
        WaveShaperDrive, RingFreq, RingDepth, FilterIsOn, FilterCut, FilterRes, FilterDrive, CompIsOn, CompThreshold,
        CompRatio, CompAttack, CompRelease, CompMakeup, TransientIsOn, TransientAttack, TransientSustain, TransientGain
    };

    // Keys of bus, send and equaliser parameters are added here by their owners.

    // The 22 parameters of a mix bus (master and buses 1 to 4), in host-parameter order.
    inline constexpr const char* busKeys[] = {
        Volume, Pan, DistortionIsOn, BitCrusherBits, BitCrusherRate, WaveShaperDrive, RingFreq, RingDepth,
        FilterIsOn, FilterCut, FilterRes, FilterDrive, CompIsOn, CompThreshold, CompRatio, CompAttack, CompRelease,
        CompMakeup, TransientIsOn, TransientAttack, TransientSustain, TransientGain
    };

    // The 15 parameters of a send effect, in host-parameter order.
    inline constexpr char SendIsOn[] = "SendIsOn";
    inline constexpr char DelaySyncIsOn[] = "DelaySyncIsOn";
    inline constexpr char DelayTimeSync[] = "DelayTimeSync";
    inline constexpr char DelayTimeFree[] = "DelayTimeFree";
    inline constexpr char DelayFeedback[] = "DelayFeedback";
    inline constexpr char DelayPPWidth[] = "DelayPPWidth";
    inline constexpr char DelayLP[] = "DelayLP";
    inline constexpr char DelayHP[] = "DelayHP";
    inline constexpr char DelayVolume[] = "DelayVolume";
    inline constexpr char ReverbPredelay[] = "ReverbPredelay";
    inline constexpr char ReverbSize[] = "ReverbSize";
    inline constexpr char ReverbDamp[] = "ReverbDamp";
    inline constexpr char ReverbWidth[] = "ReverbWidth";
    inline constexpr char ReverbLP[] = "ReverbLP";
    inline constexpr char ReverbVolume[] = "ReverbVolume";

    inline constexpr const char* sendKeys[] = {
        SendIsOn, DelaySyncIsOn, DelayTimeSync, DelayTimeFree, DelayFeedback, DelayPPWidth, DelayLP, DelayHP,
        DelayVolume, ReverbPredelay, ReverbSize, ReverbDamp, ReverbWidth, ReverbLP, ReverbVolume
    };

    // The four parameters of each band of a pad's equaliser (tree "Equalizer"; id = key + band).
    inline constexpr char EqActive[] = "EqActive";
    inline constexpr char EqFreq[] = "EqFreq";
    inline constexpr char EqGain[] = "EqGain";
    inline constexpr char EqWidth[] = "EqWidth";

    inline constexpr const char* eqBandKeys[] = { EqActive, EqFreq, EqGain, EqWidth };
}
