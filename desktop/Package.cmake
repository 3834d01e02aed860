# The Debian package: the install rules above under /usr. The libraries' packages come from
# dpkg-shlibdeps; what the program loads at run time by other means is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME levelora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Levelora Project")
set(CPACK_PACKAGE_CONTACT "Levelora Project <levelora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "straighten tilted scans and photos")
set(CPACK_PACKAGE_DESCRIPTION
  "Levelora straightens tilted scans and photos: mark a line that ought to be level or plumb\n\
with two clicks and choose how the picture turns. It also rotates by a typed angle, trims,\n\
mirrors, flips, zooms, shows a loupe, scans through SANE and saves GIF, PNG, JPEG, BMP and TIFF.\n\
The user interface is Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://levelora.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the window system and picture plugins, the
# SVG plugin for the icons, Qt's Japanese texts, a Japanese face and the desktop's opener for the
# help document. libsane comes with the linked libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6, qt6-translations-l10n, \
fonts-ipafont-gothic, xdg-utils")
# scanimage to check a scanner, the Wayland platform plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sane-utils, qt6-wayland")
include(CPack)
