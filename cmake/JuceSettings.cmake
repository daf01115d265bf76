# Every JUCE compile setting and warning flag of the project, in one interface target.
add_library(rimbalto_juce_settings INTERFACE)

target_compile_definitions(rimbalto_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    # The update check is the only network use: libcurl (and the TLS, Kerberos and LDAP
    # libraries it brings) is opened when a check first runs, not mapped into every instance.
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_USE_MP3AUDIOFORMAT=0   # MP3 goes through libmpg123 (files/Mpg123AudioFormat)
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    # Debian's JUCE is repacked without the bundled codecs: use the system libraries.
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    DONT_SET_USING_JUCE_NAMESPACE=1
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1
    RIMBALTO_UPDATE_SERVER="${RIMBALTO_UPDATE_SERVER}"
    RIMBALTO_USER_GUIDE_URL="${RIMBALTO_USER_GUIDE_URL}"
    RIMBALTO_CONTENT_URL="${RIMBALTO_CONTENT_URL}"
    RIMBALTO_HOME_URL="${RIMBALTO_HOME_URL}"
    RIMBALTO_ABOUT_NOTICE="${RIMBALTO_ABOUT_NOTICE}")

target_compile_options(rimbalto_juce_settings INTERFACE
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(RIMBALTO_SANITIZE)
    target_compile_options(rimbalto_juce_settings INTERFACE
        -fsanitize=${RIMBALTO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(rimbalto_juce_settings INTERFACE -fsanitize=${RIMBALTO_SANITIZE})
endif()

# Relative relocations packed (DT_RELR, glibc 2.36): the plug-ins' and programs' relocation
# tables shrink from about 850 kB, read and kept resident at every load, to a few kB.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" RIMBALTO_LINKER_PACKS_RELOCS)
if(RIMBALTO_LINKER_PACKS_RELOCS)
    target_link_options(rimbalto_juce_settings INTERFACE "LINKER:-z,pack-relative-relocs")
endif()

# Every function and datum in a section of its own, and the linker drops those nothing reaches
# (about a third of the code JUCE and the instrument compile): less code to map, and the code
# that runs at start sits on fewer pages, each of which stays resident once read.
string(APPEND CMAKE_CXX_FLAGS " -ffunction-sections -fdata-sections")
string(APPEND CMAKE_C_FLAGS " -ffunction-sections -fdata-sections")
target_link_options(rimbalto_juce_settings INTERFACE "LINKER:--gc-sections")
