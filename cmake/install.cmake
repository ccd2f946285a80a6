# Install rules and the Debian package. The program carries its page and its Gradle wrapper template inside the
# binary, so an install is the binary, the bridge's web-process extension, the desktop entry (which registers
# the velkor:// scheme) and the icons.
#
#   cmake --install build --prefix P     the files under P (scripts/install adds the desktop's registration)
#   cpack --config build/CPackConfig.cmake   the .deb, installing under /usr
include(GNUInstallDirs)

if(TARGET velkor-desktop)
  install(TARGETS velkor-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS velkor_bridge_extension LIBRARY DESTINATION ${VELKOR_WEB_EXTENSION_INSTALL_DIR})

  # The desktop entry is written at install time, when the final prefix is known: its Exec line names the
  # installed program by its absolute path, so the entry works whether or not the prefix's bin is on PATH.
  install(CODE "
    set(VELKOR_DESKTOP_ENTRY_TEMPLATE \"${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/velkor-desktop.desktop\")
    set(VELKOR_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(VELKOR_INSTALL_DATAROOTDIR \"${CMAKE_INSTALL_DATAROOTDIR}\")
  ")
  install(SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/write-desktop-entry.cmake)

  # hicolor theme sizes from the application icons; the 256 px icon is the @2x of 128.
  set(_icons ${CMAKE_CURRENT_SOURCE_DIR}/icons)
  foreach(pair "32x32.png|32x32" "128x128.png|128x128" "128x128@2x.png|256x256")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 file)
    list(GET pair 1 size)
    install(FILES ${_icons}/${file} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}/apps
            RENAME velkor-desktop.png)
  endforeach()
  install(FILES ${_icons}/icon.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
          RENAME velkor-desktop.svg)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkor-desktop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Crie mods de Minecraft com IA e gere o .jar localmente")
set(CPACK_PACKAGE_CONTACT "Velkor Desktop <desktop@velkor.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# Dependencies come from the shared libraries the binary links (dpkg-shlibdeps), plus what no library names:
# a colour emoji font, which the page's console and messages use (without one they show as boxes).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji")
# The desktop database and the icon cache are refreshed by their own packages' triggers on these folders; the
# package activates them explicitly, so the scheme handler is registered as soon as it is unpacked.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/debian-triggers ${CMAKE_BINARY_DIR}/debian/triggers COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/triggers)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
