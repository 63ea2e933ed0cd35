# The Windows build's replay and unit tests, run in wine through CMake's cross-compiling
# emulator (tests/windows/wine_run.sh, given by tools/build-windows.sh). Tests that need
# Linux itself (the fault shim, mount namespaces, Xvfb with the native window) stay with
# the native build; the window's tests under wine are tests/windows/*.sh.
add_library(trevlo_replay STATIC tools/replay/replay_run.cpp tools/replay/png_writer.cpp)
target_link_libraries(trevlo_replay PUBLIC trevlo_record trevlo_headless_host trevlo_png)

add_executable(trevlo3-replay tools/trevlo3-replay.cpp)
target_link_libraries(trevlo3-replay PRIVATE trevlo_replay)
target_link_options(trevlo3-replay PRIVATE -static)
set_target_properties(trevlo3-replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# GoogleTest from Debian's source (the googletest package), built for Windows here.
set(GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
include(GoogleTest)
file(GLOB TEST_SOURCES CONFIGURE_DEPENDS tests/*_test.cpp tests/support/*.cpp)
# What only a POSIX system has (the XDG folders, say) is tested by the native build alone.
list(FILTER TEST_SOURCES EXCLUDE REGEX "_posix_test\\.cpp$")
add_executable(trevlo3_tests ${TEST_SOURCES})
target_compile_options(trevlo3_tests PRIVATE -Wno-shadow) # as the native unit tests
target_include_directories(trevlo3_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(trevlo3_tests PRIVATE trevlo_replay trevlo_sdl_host trevlo_command_line
                      gtest gtest_main)
target_link_options(trevlo3_tests PRIVATE -static)
set_target_properties(trevlo3_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Listed when ctest runs, so building needs no wine.
gtest_discover_tests(trevlo3_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

# A file held by another program, for the window tests (tests/windows/game_test.sh).
add_executable(hold_file tests/windows/hold_file.cpp)
target_link_options(hold_file PRIVATE -static)
set_target_properties(hold_file PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The end of the session told to the game's window, for the same tests.
add_executable(end_session tests/windows/end_session.cpp)
target_link_options(end_session PRIVATE -static)
set_target_properties(end_session PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
