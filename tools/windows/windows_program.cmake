# trevlo3.exe as a Windows player gets it: a windowed program (no console of its own; it
# writes --help and --version into the console it was started from), the game's icon,
# version and manifest as resources, and one file with no DLL beside it.
set(windows_dir ${CMAKE_CURRENT_SOURCE_DIR}/tools/windows)
set(TREVLO3_ICO ${CMAKE_BINARY_DIR}/trevlo3.ico)
set(TREVLO3_MANIFEST ${CMAKE_BINARY_DIR}/trevlo3.exe.manifest)
add_custom_command(OUTPUT ${TREVLO3_ICO}
    COMMAND sh ${windows_dir}/make-ico.sh ${TREVLO3_ICO}
    DEPENDS ${windows_dir}/make-ico.sh)
configure_file(${windows_dir}/trevlo3.exe.manifest.in ${TREVLO3_MANIFEST} @ONLY)
configure_file(${windows_dir}/trevlo3.rc.in ${CMAKE_BINARY_DIR}/trevlo3.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/trevlo3.rc PROPERTIES
    OBJECT_DEPENDS "${TREVLO3_ICO};${TREVLO3_MANIFEST}")
target_sources(trevlo3 PRIVATE ${CMAKE_BINARY_DIR}/trevlo3.rc)
set_target_properties(trevlo3 PROPERTIES WIN32_EXECUTABLE ON)
# libgcc, libstdc++ and winpthread go in too.
target_link_options(trevlo3 PRIVATE -static)
# What the game never calls stays out: the file stays small enough to download at once.
target_link_options(trevlo3 PRIVATE -Wl,--gc-sections)
