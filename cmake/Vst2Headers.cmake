# JUCE's VST2 wrapper includes "pluginterfaces/vst2.x/aeffect.h" and "aeffectx.h" from the
# folder given to juce_set_vst2_sdk_path. Debian's fst-dev provides a compatible interface
# header; present it under the names the wrapper expects, inside the build tree.
set(RIMBALTO_VST2_DIR "${CMAKE_BINARY_DIR}/vst2-interface")
set(_fst_dir "/usr/include/pluginterfaces/fst")
if(NOT EXISTS "${_fst_dir}/fst.h")
    message(FATAL_ERROR "fst-dev is not installed (${_fst_dir}/fst.h missing): run scripts/install-deps.sh")
endif()
file(MAKE_DIRECTORY "${RIMBALTO_VST2_DIR}/pluginterfaces/vst2.x")
foreach(_header aeffect.h aeffectx.h fst.h)
    file(CREATE_LINK "${_fst_dir}/${_header}" "${RIMBALTO_VST2_DIR}/pluginterfaces/vst2.x/${_header}" SYMBOLIC)
endforeach()
juce_set_vst2_sdk_path("${RIMBALTO_VST2_DIR}")
