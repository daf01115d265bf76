# JUCE's VST2 wrapper includes "pluginterfaces/vst2.x/aeffect.h" and "aeffectx.h" from the
# folder given to juce_set_vst2_sdk_path. Debian's fst-dev provides a compatible interface
# header; present it under the names the wrapper expects, inside the build tree.
#
# fst leaves the pin-property flags at 0 (their values were unknown to its authors). With those,
# the wrapper reports no stereo pairs and no speaker arrangement, and a VST2 host sees 32 mono
# outputs. aeffectx.h therefore adds the values the VST2 interface has always used for them (one
# bit each: active 1, stereo 2, use-speaker 4) under the names the wrapper asks for. The wrapper
# also writes the pin's short label with its terminating zero, one byte more than the maximum it
# is given, into an 8-byte field: it is given 7, so the zero stays inside the field.
# RIMBALTO_VST2_PIN_DEFINITIONS is that addition on its own, for a host built from fst as well.
set(RIMBALTO_VST2_DIR "${CMAKE_BINARY_DIR}/vst2-interface")
set(_fst_dir "/usr/include/pluginterfaces/fst")
if(NOT EXISTS "${_fst_dir}/fst.h")
    message(FATAL_ERROR "fst-dev is not installed (${_fst_dir}/fst.h missing): run scripts/install-deps.sh")
endif()

set(RIMBALTO_VST2_PIN_DEFINITIONS [=[
/* Pin properties: fst declares these flags as 0. Included inside the including code's own
   namespace (JUCE's Vst2), so the names below resolve there. */
enum
{
    rimbaltoVstPinIsActive = 1 << 0,
    rimbaltoVstPinIsStereo = 1 << 1,
    rimbaltoVstPinUseSpeaker = 1 << 2,
    /* JUCE writes up to this many characters plus the terminating zero into shortLabel[8]. */
    rimbaltoVstMaxShortLabelLen = 7
};
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker
#undef kVstMaxShortLabelLen
#define kVstPinIsActive rimbaltoVstPinIsActive
#define kVstPinIsStereo rimbaltoVstPinIsStereo
#define kVstPinUseSpeaker rimbaltoVstPinUseSpeaker
#define kVstMaxShortLabelLen rimbaltoVstMaxShortLabelLen
]=])

file(MAKE_DIRECTORY "${RIMBALTO_VST2_DIR}/pluginterfaces/vst2.x")
foreach(_header aeffect.h fst.h)
    file(CREATE_LINK "${_fst_dir}/${_header}" "${RIMBALTO_VST2_DIR}/pluginterfaces/vst2.x/${_header}" SYMBOLIC)
endforeach()
# Our own aeffectx.h. A symbolic link to fst's, left by an earlier configure, is removed first
# (writing would go through it); the file is rewritten only when its text changes.
set(_aeffectx "${RIMBALTO_VST2_DIR}/pluginterfaces/vst2.x/aeffectx.h")
if(IS_SYMLINK "${_aeffectx}")
    file(REMOVE "${_aeffectx}")
endif()
file(CONFIGURE OUTPUT "${_aeffectx}"
     CONTENT "#pragma once\n#define FST2VST 1\n#include \"fst.h\"\n${RIMBALTO_VST2_PIN_DEFINITIONS}" @ONLY)
juce_set_vst2_sdk_path("${RIMBALTO_VST2_DIR}")
