# `make deb`: a Debian package of the install tree under /usr, built by CPack. Its
# dependencies are computed from the binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velinto-server)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_CONTACT "Quorvane <velinto@quorvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chat relay server with an operator window or without one")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Velinto Server relays chat between clients on a local network: screen names, chat with\n"
    "everybody, private messages. The operator window logs the traffic, lists the users and\n"
    "kicks or messages them; the same server runs headless as a systemd service. Includes the\n"
    "terminal chat client velinto-chat.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# Installed with DESTDIR under the prefix /usr, so that the units and the desktop entry name
# /usr/bin, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, so no library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
