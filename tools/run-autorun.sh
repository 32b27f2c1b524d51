#!/usr/bin/env bash
# Starts the disc's Autorun.exe from its own folder, as AutoPlay would (inside a Wine session).
set -u
disc=$(cd "${1:?disc folder}" && pwd)
cd "$disc"
echo "starting $disc/Autorun.exe on DISPLAY=$DISPLAY"
wine "$disc/Autorun.exe" >"$KX_WINE_SESSION/autorun.out" 2>&1 </dev/null
echo "Autorun.exe ended with status $?"
