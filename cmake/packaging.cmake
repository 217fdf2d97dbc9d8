# The Debian package: `cpack -G DEB` in the release build (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisolo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brisolo")
set(CPACK_PACKAGE_CONTACT "Brisolo maintainers <maintainers@users.noreply.c-seed-a1a08a70.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flash cards as a full-screen slide show")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Brisolo shows learning cards as a full-screen slide show: first the\n\
question, then the answer, in order or at random, with reveal effects\n\
and sounds. Two decks come with it; brisolo-dia makes new decks from\n\
a table or from a folder of pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends are made once the files are staged (cmake/package_depends.cmake): from the libraries
# the programs link, the libraries the program opens at first use, Qt's German texts for
# its own buttons and dialogs, a data package no library check finds, and the very Qt the
# program was built with, whose private platform interface the Wayland path asks for Qt's
# connection and window surface (Qt keeps that interface stable within a release only).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_BRISOLO_OPENED_SONAMES ${BRISOLO_OPENED_SONAMES})
set(CPACK_BRISOLO_EXTRA_DEPENDS qt6-translations-l10n "qt6-base-abi (= ${Qt6Gui_VERSION})")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_depends.cmake)
# File::MimeInfo gives xdg-open's generic lookup (a plain window manager) the deck file type;
# without it xdg-open asks `file`, which knows a deck only as a ZIP archive. Qt's Wayland
# platform: without it a GNOME or KDE Wayland session runs the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "shared-mime-info, desktop-file-utils, libfile-mimeinfo-perl, qt6-wayland")
include(CPack)
