# Writes the desktop entry into the install tree with Exec naming the installed program. Run by
# `cmake --install` (CMAKE_INSTALL_PREFIX and DESTDIR are those of the install).
file(READ "${VELKOR_DESKTOP_ENTRY_TEMPLATE}" entry)
set(program "${CMAKE_INSTALL_PREFIX}/${VELKOR_INSTALL_BINDIR}/velkor-desktop")

# A path of plain characters stands bare; any other is quoted, with the characters that the desktop entry
# format reserves inside quotes escaped by a backslash, then every backslash doubled for the string level.
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(exec "${program}")
else()
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(exec "\"${quoted}\"")
endif()
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${exec} %u" entry "${entry}")

set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VELKOR_INSTALL_DATAROOTDIR}/applications")
file(MAKE_DIRECTORY "${destination}")
file(WRITE "${destination}/velkor-desktop.desktop" "${entry}")
message(STATUS "Installing: ${destination}/velkor-desktop.desktop")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}/velkor-desktop.desktop")
