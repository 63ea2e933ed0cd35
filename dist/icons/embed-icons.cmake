# Run at build time (cmake -DOUTPUT=FILE -DSIZES="32;64;128" -DICONS=FOLDER -P ...): the
# icon's PNGs as C++ byte arrays, so the window shows the same icon as the desktop menu,
# from the build tree and from the package alike. The window decodes them with libpng.
set(text "// Made from dist/icons/trevlo3-SIZE.png by dist/icons/embed-icons.cmake; do not edit.\n")
foreach(size ${SIZES})
    file(READ ${ICONS}/trevlo3-${size}.png bytes HEX)
    string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
    string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
    string(APPEND text "constexpr unsigned char ICON_PNG_${size}[] = {\n    ${bytes}\n};\n")
endforeach()
string(APPEND text "constexpr WindowIconPng WINDOW_ICON_PNGS[] = {\n")
foreach(size ${SIZES})
    string(APPEND text "    {${size}, ICON_PNG_${size}, sizeof ICON_PNG_${size}},\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
