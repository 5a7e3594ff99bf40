# `make package`: a Debian package of the programs, help file, man pages and bash
# completion. The package installs under /usr whatever prefix the build was made for:
# the programs find their help file beside them or in ../share/korven.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of an audio collection on a text screen")
set(CPACK_PACKAGE_DESCRIPTION
    "korven keeps the catalogue of an audio collection: titles (albums, tapes, discs) with\n\
their songs, artists, categories and media, browsed and edited on an 80x25 text screen,\n\
with reports and cassette labels to a printer, a file or PDF, and programs to import and\n\
export the catalogue.")
set(CPACK_PACKAGE_CONTACT "korven developers <korven@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The shared libraries the programs link are found by dpkg-shlibdeps; the fonts that PDF
# output embeds are data, named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, cups-client")
set(CPACK_STRIP_FILES ON)
include(CPack)
