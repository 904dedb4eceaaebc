# A Debian package of what `cmake --install` puts in place: `cpack` in the build tree makes
# velantrix_<version>_<arch>.deb. Its Depends come from the program's libraries, plus the fonts
# it asks for by name and the one that draws the stand-ins for control bytes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velantrix)
set(CPACK_PACKAGE_VENDOR "Ulkamo")
set(CPACK_PACKAGE_CONTACT "Ulkamo <velantrix@ulkamo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scrambles and unscrambles short texts with a numeric key")
set(CPACK_PACKAGE_DESCRIPTION
    "Velantrix is a small desktop tool: type or paste a text, choose a key from 2 to 1024 and
press Encrypt; Decode turns the cipher text back. It reads and writes no file.")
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
include(CPack)
