# SPDX-License-Identifier: MIT
# A Debian package of what `cmake --install` puts in place: `cpack` in the build tree makes
# velantrix_<version>_<arch>.deb, its version the project's. Its Depends come from the program's
# libraries, plus the fonts it asks for by name and the one that draws the stand-ins for control
# bytes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velantrix)
set(CPACK_PACKAGE_VENDOR "Ulkamo")
set(CPACK_PACKAGE_CONTACT "Ulkamo <velantrix@ulkamo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scramble and unscramble short texts with a numeric key")
# The long description as Debian wants it: lines under 80 characters, a lone "." between
# paragraphs; CPack puts the summary above it as the synopsis and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velantrix is a small desktop tool: type or paste a text, choose a key from 2
to 1024 and press Encrypt; Decode turns the cipher text back with the same
key. The cipher text has exactly the length of the plain text.
.
Velantrix reads and writes no file and never touches the network.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELANTRIX_AUTHOR_WEB_ADDRESS}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's libraries come from the shared-library scan; on Debian 12 libqt6gui6 holds the X11
# platform plug-in (Wayland sessions reach it through XWayland).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-freefont-ttf")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")

# What Debian asks of every package's documentation: the copyright in the machine-readable
# format, its licence text taken from LICENSE, and the changelog compressed without a time stamp.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*)" found "${licence}")
if(NOT found)
    message(FATAL_ERROR "LICENSE: no \"Copyright (c)\" line followed by the licence text")
endif()
set(VELANTRIX_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(VELANTRIX_LICENCE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/app/package/copyright.in copyright @ONLY)

add_custom_command(OUTPUT changelog.gz
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh
        ${PROJECT_SOURCE_DIR}/app/package/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/app/package/changelog VERBATIM)
add_custom_target(velantrix_changelog ALL DEPENDS changelog.gz)

include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velantrix)
include(CPack)
