# Checks that attack the built instrument from outside: the host-level test of the built
# plug-ins (tests/host), the end-to-end test of the standalone program (tests/e2e), the
# sessions rendered by Ardour (tests/daw), the libFuzzer targets (tests/fuzz) and the render
# benchmark against DrumGizmo (bench/render). Included once from the root CMakeLists.txt.
if(RIMBALTO_BUILD_TESTS)
    add_subdirectory(tests/host)
    add_subdirectory(tests/e2e)
    add_subdirectory(tests/daw)
endif()

if(RIMBALTO_BUILD_FUZZ AND EXISTS "${CMAKE_SOURCE_DIR}/tests/fuzz/CMakeLists.txt")
    add_subdirectory(tests/fuzz)
endif()

if(RIMBALTO_BUILD_BENCH AND EXISTS "${CMAKE_SOURCE_DIR}/bench/render/CMakeLists.txt")
    add_subdirectory(bench/render)
endif()
