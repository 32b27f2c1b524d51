#!/usr/bin/env bash
# Proves that each file is a PE32 i386 binary importing only DLLs that every Windows has.
set -u
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|msvcrt|winmm|version|shlwapi|uuid)\.dll$'
status=0
for f in "$@"; do
  if ! objdump=$(i686-w64-mingw32-objdump -p "$f" 2>&1); then
    echo "FAIL $f: not readable as PE: $objdump"; status=1; continue
  fi
  if ! grep -q 'file format pei-i386' <<<"$objdump"; then
    echo "FAIL $f: not a PE32 i386 file"; status=1; continue
  fi
  dlls=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$objdump" | sort -u)
  bad=$(grep -v -E "$allowed" <<<"$dlls" || true)
  if [ -n "$bad" ]; then
    echo "FAIL $f imports non-system DLLs: $(tr '\n' ' ' <<<"$bad")"; status=1
  else
    echo "ok   $f: PE32 i386, imports $(tr '\n' ' ' <<<"$dlls")"
  fi
done
[ $# -gt 0 ] || { echo "no files given"; status=1; }
exit $status
