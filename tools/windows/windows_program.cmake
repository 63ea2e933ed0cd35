# trevlo3.exe as a Windows player gets it: a windowed program (no console of its own; it
# writes --help and --version into the console it was started from), the game's icon,
# version and manifest as resources, and one file with no DLL beside it.
include(${CMAKE_CURRENT_LIST_DIR}/windows_resources.cmake)
windows_resources(trevlo3)
set_target_properties(trevlo3 PROPERTIES WIN32_EXECUTABLE ON)
# libgcc, libstdc++ and winpthread go in too.
target_link_options(trevlo3 PRIVATE -static)
# What the game never calls stays out: the file stays small enough to download at once.
target_link_options(trevlo3 PRIVATE -Wl,--gc-sections)
