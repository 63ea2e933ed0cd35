# The game library, one definition for every build of the game: the native and the Windows
# program, the web page and its replay for node, the fuzz targets. It is the picture, the
# services the game is written against and everything above them up to the shell; it never
# includes SDL, emscripten or a system header of a host.

# The game's rooms from the floor up. Every .cpp in one of them is part of the game: a file
# added to a room is built from the next build on, with no list to edit. The layout's rules
# (tests/layout/check_layout.py) hold their own rooms to these.
set(TREVLO_GAME_ROOMS numeric picture platform world weather frame game shell)

get_filename_component(TREVLO_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# trevlo_for_this_system(LIST_VARIABLE): where operating systems differ, one file per system
# stands behind one header (NAME_posix.cpp and NAME_windows.cpp, their tests
# NAME_posix_test.cpp and NAME_windows_test.cpp); the list keeps those of the system the
# build is for.
function(trevlo_for_this_system list_variable)
    if(WIN32)
        set(other posix)
    else()
        set(other windows)
    endif()
    set(files ${${list_variable}})
    list(FILTER files EXCLUDE REGEX "_${other}(_test)?\\.cpp$")
    set(${list_variable} ${files} PARENT_SCOPE)
endfunction()

# trevlo_game_library(NAME): the game as the static library NAME.
function(trevlo_game_library name)
    set(patterns)
    foreach(room ${TREVLO_GAME_ROOMS})
        list(APPEND patterns ${TREVLO_SOURCE_ROOT}/${room}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    trevlo_for_this_system(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${TREVLO_SOURCE_ROOT})
    # The game's arithmetic is single precision and exact to the rules: no fast-math and no
    # contraction into fused multiply-adds, in the game and in everything built on it, so
    # every build computes the same traces and pictures.
    target_compile_options(${name} PUBLIC -fno-fast-math -ffp-contract=off)
endfunction()
