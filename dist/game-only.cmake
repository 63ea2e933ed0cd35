# Included before the project when tools/package.sh configures (through
# CMAKE_PROJECT_TOP_LEVEL_INCLUDES): proves that a build of the game alone looks for
# nothing but SDL2 and libpng (with the zlib below it), so a packager needs no test
# libraries or clang.
macro(find_package package_name)
    if(NOT "${package_name}" MATCHES "^(SDL2|PNG|ZLIB)$")
        message(FATAL_ERROR "A build of the game alone looked for ${package_name}; "
                            "only SDL2 and libpng may be needed (see BUILD_TESTING).")
    endif()
    _find_package(${ARGV})
endmacro()
