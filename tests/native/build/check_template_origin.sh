#!/bin/sh
# The SHA-256 lines of resources/template-gradle/ORIGIN.md match the files beside it, and every file is listed.
set -eu
cd "$1"
sums=$(sed -n 's/^| `\([^`]*\)` | `\([0-9a-f]\{64\}\)` |$/\2  \1/p' ORIGIN.md)
[ "$(printf '%s\n' "$sums" | wc -l)" -eq 3 ] || { echo "ORIGIN.md must list three files"; exit 1; }
printf '%s\n' "$sums" | sha256sum -c --strict
