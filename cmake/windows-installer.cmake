# The per-user Windows installer (resources/windows/installer.nsi), made by Debian's makensis from the built
# program (stripped), its licence texts (scripts/windows-licences) and icon, with the project's version:
#
#   cmake --build build/windows --target installer
#     -> build/windows/packages/Velkor Desktop v<version>-x64-setup.exe
#
# The name is the one the updater gives an installer whose feed names none.
find_program(VELKOR_MAKENSIS makensis)
if(TARGET velkor-desktop)
  if(NOT VELKOR_MAKENSIS)
    message(FATAL_ERROR "makensis not found: the Windows installer needs Debian's nsis (scripts/debian-packages.txt)")
  endif()
  set(VELKOR_INSTALLER "${CMAKE_BINARY_DIR}/packages/Velkor Desktop v${PROJECT_VERSION}-x64-setup.exe")
  set(_licences ${CMAKE_BINARY_DIR}/installer/licences)
  # The program as shipped: without its debugging information, as the Debian package strips it.
  set(_program ${CMAKE_BINARY_DIR}/installer/velkor-desktop.exe)
  set(_script ${CMAKE_SOURCE_DIR}/resources/windows/installer.nsi)
  add_custom_command(
    OUTPUT ${VELKOR_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/installer ${CMAKE_BINARY_DIR}/packages
    COMMAND ${CMAKE_STRIP} -o ${_program} $<TARGET_FILE:velkor-desktop>
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/windows-licences ${_licences} ${VELKOR_WINDOWS_THIRD_PARTY}
    COMMAND ${VELKOR_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DPROGRAM=${_program}
            -DLICENCES=${_licences} -DICON=${CMAKE_SOURCE_DIR}/icons/icon.ico -DOUTFILE=${VELKOR_INSTALLER} ${_script}
    DEPENDS velkor-desktop ${_script} ${CMAKE_SOURCE_DIR}/scripts/windows-licences ${CMAKE_SOURCE_DIR}/icons/icon.ico
            ${CMAKE_SOURCE_DIR}/ui/package-lock.json
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Building the Windows installer"
    VERBATIM)
  add_custom_target(installer DEPENDS ${VELKOR_INSTALLER})
  # Where scripts/package-windows finds it.
  file(WRITE ${CMAKE_BINARY_DIR}/installer-path.txt "${VELKOR_INSTALLER}\n")
else()
  # Until the program itself is part of the Windows build there is nothing to install: say so.
  add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -E echo "installer: velkor-desktop.exe is not part of the Windows build yet"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
