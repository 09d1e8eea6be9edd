#!/bin/sh
# Installs the build into a temporary prefix, checks the layout a desktop expects, and runs
# the installed game headless from another folder: it must find its own assets (not the
# checkout's) and play. Then, with its assets gone, it must say where it looked.
#   install_test.sh BUILD_DIR
set -eu
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/ragyard share/ragyard/manifest.json share/applications/ragyard.desktop \
         share/icons/hicolor/256x256/apps/ragyard.png share/icons/hicolor/48x48/apps/ragyard.png \
         share/man/man6/ragyard.6 share/doc/ragyard/README.md; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q '^Exec=ragyard' "$prefix/share/applications/ragyard.desktop" || { echo "the menu entry runs no ragyard"; exit 1; }
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$prefix/share/applications/ragyard.desktop"; fi

mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
env -u RAGYARD_ASSETS "$prefix/bin/ragyard" --headless --frames 30 --data-dir "$tmp/data" --dump state.json \
  >"$tmp/out.txt" 2>&1 || { cat "$tmp/out.txt"; echo "the installed game failed"; exit 1; }
grep -q "sprites and .* sounds from $prefix/share/ragyard" "$tmp/out.txt" ||
  { cat "$tmp/out.txt"; echo "the installed game did not load its own assets"; exit 1; }
grep -q '"people"' state.json || { echo "no dump"; exit 1; }

# Without its assets (and pointed at an empty folder) it says where it looked.
mkdir -p "$tmp/empty"
RAGYARD_ASSETS="$tmp/empty" "$prefix/bin/ragyard" --headless --frames 2 --data-dir "$tmp/data" >"$tmp/out2.txt" 2>&1 || true
grep -q "no manifest.json in $tmp/empty" "$tmp/out2.txt" || { cat "$tmp/out2.txt"; echo "no word of where it looked"; exit 1; }
echo "installed into $prefix and played from $tmp/elsewhere"
