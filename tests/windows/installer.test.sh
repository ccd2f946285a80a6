#!/usr/bin/env bash
# The per-user Windows installer under Wine, in a fresh prefix: a silent install (/S), the files and the
# start-menu shortcut in place, the registry keys read back with `reg query` (the velkor scheme under
# HKCU\Software\Classes, the uninstall entry), the installed program started on an X display of its own and
# a second start handing it a velkor:// link (tests/windows/installed-program.mjs), and a silent uninstall
# that removes all of it but the user's data folder (VelkorAI).
#
# Wine 8's own opener does not read per-user classes: `wine start velkor://...` fails with the scheme under
# HKCU\Software\Classes and works only under HKCR. The keys stay per-user, which is right on Windows (an
# install without elevation), so the second start here runs the registered command line itself, with the
# link in place of %1, as Windows' opener does.
#
#   tests/windows/installer.test.sh BUILD_DIR [INSTALLER]     (INSTALLER: scripts/package-windows's unless given)
set -uo pipefail
cd "$(dirname "$0")/../.."
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [INSTALLER]" >&2
  exit 2
fi
mkdir -p "$1"
build_dir=$(cd "$1" && pwd)
started=$(date +%s)
if [ $# -ge 2 ]; then
  installer=$2
else
  installer=$(scripts/package-windows "$build_dir") || { echo "installer test: the installer was not built" >&2; exit 1; }
fi
# The probe that the program's run uses (tests/windows/probe.cpp).
JOBS=${JOBS:-$(nproc)} scripts/windows-build "$build_dir" velkor-probe >/dev/null ||
  { echo "installer test: the probe was not built" >&2; exit 1; }
version=$(sed -n 's/^project(velkor_desktop VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

work=$build_dir/windows/installer-test
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

trap '"$wineserver" -k >/dev/null 2>&1' EXIT
# The silent install and uninstall open no window; the program's run gets an X display of its own from the
# Windows tests' harness (tests/windows/lib/harness.mjs).
export DISPLAY=
"$wine" wineboot --init >/dev/null 2>&1

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
# A value from `reg query`: the default one when NAME is empty. Fails when the key or the value is missing.
reg_value() {
  local key=$1 name=$2 out
  if [ -z "$name" ]; then
    out=$("$wine" reg query "$key" /ve 2>/dev/null | tr -d '\r') || return 1
    sed -n 's/^    (Default)    REG_[A-Z_]*    \{0,1\}//p' <<<"$out" | head -1
  else
    out=$("$wine" reg query "$key" /v "$name" 2>/dev/null | tr -d '\r') || return 1
    sed -n "s/^    $name    REG_[A-Z_]*    \{0,1\}//p" <<<"$out" | head -1
  fi
}
equals() { [ "$1" = "$2" ] || { echo "    got: [$1]" >&2; echo "    not: [$2]" >&2; return 1; }; }

local_app_data_w=$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
local_app_data=$(winepath -u "$local_app_data_w" 2>/dev/null)
start_menu=$(winepath -u "$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)/Microsoft/Windows/"Start Menu"/Programs
install_dir_w="$local_app_data_w\\Programs\\Velkor Desktop"
install_dir=$local_app_data/Programs/"Velkor Desktop"
scheme='HKCU\Software\Classes\velkor'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkor Desktop'
exe_w="$install_dir_w\\velkor-desktop.exe"

# The install, silent: the installer returns once it is done.
"$wine" "$installer" /S
check "the silent install ends with 0" test $? -eq 0
"$wineserver" -w
for file in velkor-desktop.exe uninstall.exe licences/README.txt; do
  check "installs $file into %LOCALAPPDATA%\\Programs\\Velkor Desktop" test -f "$install_dir/$file"
done
check "the program is the built one, stripped" \
  bash -c 'cmp -s "$1" "$2" && file "$1" | grep -q stripped' _ "$install_dir/velkor-desktop.exe" "$build_dir/windows/installer/velkor-desktop.exe"
check "the start-menu shortcut" test -f "$start_menu/Velkor Desktop.lnk"
check "the scheme's name" equals "$(reg_value "$scheme" "")" "URL:Velkor Desktop"
check "the scheme is a URL protocol" bash -c '"$1" reg query "$2" /v "URL Protocol" >/dev/null 2>&1' _ "$wine" "$scheme"
check "the scheme opens the installed program with the link" \
  equals "$(reg_value "$scheme\\shell\\open\\command" "")" "\"$exe_w\" \"%1\""
check "the uninstall entry's name" equals "$(reg_value "$uninstall_key" DisplayName)" "Velkor Desktop"
check "the uninstall entry's version" equals "$(reg_value "$uninstall_key" DisplayVersion)" "$version"
check "the uninstall entry's publisher" equals "$(reg_value "$uninstall_key" Publisher)" "Velkor AI"
check "the uninstall entry's folder" equals "$(reg_value "$uninstall_key" InstallLocation)" "$install_dir_w"
check "the uninstall entry's command" \
  equals "$(reg_value "$uninstall_key" UninstallString)" "\"$install_dir_w\\uninstall.exe\""
check "the uninstall entry's silent command" \
  equals "$(reg_value "$uninstall_key" QuietUninstallString)" "\"$install_dir_w\\uninstall.exe\" /S"

# The installed program, started with the tests' page, and a second start through the scheme's command line.
probe=$build_dir/windows/tests/windows/velkor-probe.exe
VELKOR_WIN_PROGRAM="$install_dir/velkor-desktop.exe" VELKOR_WIN_PROBE=$probe VELKOR_WINE=$wine \
  VELKOR_WINESERVER=$wineserver node --test --test-reporter=spec tests/windows/installed-program.mjs
check "the installed program starts and a second start hands it a velkor:// link" test $? -eq 0
"$wineserver" -w
stored=$local_app_data/VelkorAI/state/installer-test.json
check "the program stored the page's value in its data folder VelkorAI" test -f "$stored"

# The silent uninstall: uninstall.exe hands over to a copy of itself in the temporary folder and returns, so
# the test waits for every program of the prefix to end.
"$wine" "$install_dir/uninstall.exe" /S
check "the silent uninstall ends with 0" test $? -eq 0
"$wineserver" -w
check "the uninstall removes the program's folder" test ! -e "$install_dir"
check "the uninstall removes the shortcut" test ! -e "$start_menu/Velkor Desktop.lnk"
check "the uninstall removes the scheme" bash -c '! "$1" reg query "$2" >/dev/null 2>&1' _ "$wine" "$scheme"
check "the uninstall removes the uninstall entry" bash -c '! "$1" reg query "$2" >/dev/null 2>&1' _ "$wine" "$uninstall_key"
check "the uninstall keeps the data folder VelkorAI" bash -c '[ "$(cat "$1")" = kept ]' _ "$stored"

echo "installer test: $(( $(date +%s) - started )) s"
if [ "$failures" -gt 0 ]; then
  echo "installer test: $failures check(s) failed" >&2
  exit 1
fi
echo "installer test: passed"
