# The plug-in's identity and formats for JUCE's wrappers. The shared-code target
# "Rimbalto2" is what every deliverable and every test links.
juce_add_plugin(Rimbalto2
    PRODUCT_NAME "Rimbalto2"
    COMPANY_NAME "Tavimora"
    BUNDLE_ID "com.Tavimora.Rimbalto2"
    PLUGIN_MANUFACTURER_CODE Tvmr
    PLUGIN_CODE Rblt
    VERSION 2.2.0
    FORMATS VST3 VST Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    NEEDS_CURL FALSE   # libcurl is opened at run time (cmake/JuceSettings.cmake)
    NEEDS_WEB_BROWSER FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Drum Sampler
    VST2_CATEGORY kPlugCategSynth
    COPY_PLUGIN_AFTER_BUILD ${RIMBALTO_COPY_PLUGINS}
    VST3_COPY_DIR "$ENV{HOME}/.vst3"
    VST_COPY_DIR "$ENV{HOME}/.vst")

# VST2 hosts look for the plug-in by its own name: no "lib" in front of the library.
set_target_properties(Rimbalto2_VST PROPERTIES PREFIX "")

# The VST2 wrapper compiles against our aeffectx.h (cmake/Vst2Headers.cmake), which replaced a
# link to fst's. That one had the same text as aeffect.h, which the compiler's "#pragma once"
# took for the same file, so no build record (nor ccache's) names it: the definition gives the
# wrapper's objects a new compile line once, and the dependency names the header from now on.
target_compile_definitions(Rimbalto2_VST PRIVATE RIMBALTO_VST2_OWN_PIN_FLAGS=1)
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp"
    TARGET_DIRECTORY Rimbalto2_VST
    PROPERTIES OBJECT_DEPENDS "${RIMBALTO_VST2_DIR}/pluginterfaces/vst2.x/aeffectx.h")
