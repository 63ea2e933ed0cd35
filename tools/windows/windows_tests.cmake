# What the Windows build's replay and unit tests (declared in CMakeLists.txt) need beside the
# native build's: GoogleTest built for Windows, programs that run alone in wine, the tests
# listed when ctest runs them through CMake's cross-compiling emulator
# (tests/windows/wine_run.sh, given by tools/build-windows.sh), so building needs no wine.
# Tests that need Linux itself stay with the native build; the window's tests under wine
# are tests/windows/*.sh.

# GoogleTest from Debian's source (the googletest package), built for Windows here; it names
# its targets as Debian's own package does (GTest::gtest, GTest::gtest_main).
set(GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# libgcc, libstdc++ and winpthread go into every program, so each runs with no DLL beside it.
add_link_options(-static)
set(TREVLO_TEST_DISCOVERY DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

# A file held by another program, for the window tests (tests/windows/game_test.sh).
add_executable(hold_file tests/windows/hold_file.cpp)
set_target_properties(hold_file PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The end of the session told to the game's window, for the same tests.
add_executable(end_session tests/windows/end_session.cpp)
set_target_properties(end_session PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The game's message box read and answered, for tests/windows/installer_test.sh.
add_executable(read_box tests/windows/read_box.cpp)
set_target_properties(read_box PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
