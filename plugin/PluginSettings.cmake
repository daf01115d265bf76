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
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Drum Sampler
    VST2_CATEGORY kPlugCategSynth
    COPY_PLUGIN_AFTER_BUILD ${RIMBALTO_COPY_PLUGINS}
    VST3_COPY_DIR "$ENV{HOME}/.vst3"
    VST_COPY_DIR "$ENV{HOME}/.vst")

# VST2 hosts look for the plug-in by its own name: no "lib" in front of the library.
set_target_properties(Rimbalto2_VST PROPERTIES PREFIX "")
