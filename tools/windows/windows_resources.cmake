# windows_resources(TARGET): the game's Windows resources into TARGET: the icon
# (make-ico.sh makes it from dist/icons), the version and the manifest, through
# trevlo3.rc.in. The game and the toolchain's smoke program take the same.
set(TREVLO3_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TREVLO3_ICON_PNGS)
foreach(size 16 24 32 48 256)
    list(APPEND TREVLO3_ICON_PNGS ${CMAKE_CURRENT_LIST_DIR}/../../dist/icons/trevlo3-${size}.png)
endforeach()
function(windows_resources target)
    set(TREVLO3_ICO ${CMAKE_BINARY_DIR}/trevlo3.ico)
    set(TREVLO3_MANIFEST ${CMAKE_BINARY_DIR}/trevlo3.exe.manifest)
    add_custom_command(OUTPUT ${TREVLO3_ICO}
        COMMAND sh ${TREVLO3_WINDOWS_DIR}/make-ico.sh ${TREVLO3_ICO}
        DEPENDS ${TREVLO3_WINDOWS_DIR}/make-ico.sh ${TREVLO3_ICON_PNGS})
    configure_file(${TREVLO3_WINDOWS_DIR}/trevlo3.exe.manifest.in ${TREVLO3_MANIFEST} @ONLY)
    configure_file(${TREVLO3_WINDOWS_DIR}/trevlo3.rc.in ${CMAKE_BINARY_DIR}/trevlo3.rc @ONLY)
    set_source_files_properties(${CMAKE_BINARY_DIR}/trevlo3.rc PROPERTIES
        OBJECT_DEPENDS "${TREVLO3_ICO};${TREVLO3_MANIFEST}")
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/trevlo3.rc)
endfunction()
