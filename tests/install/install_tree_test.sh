#!/usr/bin/env bash
# cmake --install into a scratch prefix, and with DESTDIR under /usr: both
# trees hold the programs, every data file, the desktop entry, the theme
# icons in their sizes, the manual pages and the HTML manual. The desktop
# entry validates and the manual pages render without warnings. The prefix
# stays for the tests that run the installed programs.
set -euo pipefail
BUILD=$1
DEST=$2
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$DEST"
mkdir -p "$DEST"

fail() {
  echo "$*" >&2
  exit 1
}

cmake --install "$BUILD" --prefix "$DEST/prefix" >"$DEST/install.log" 2>&1 || { cat "$DEST/install.log" >&2; exit 1; }
DESTDIR="$DEST/destdir" cmake --install "$BUILD" --prefix /usr >"$DEST/install.log" 2>&1 ||
  { cat "$DEST/install.log" >&2; exit 1; }

SIZES="16 22 24 32 48 64 128 256"
expected=(
  bin/vk bin/vo-dovozo
  share/applications/vk.desktop
  share/icons/hicolor/scalable/apps/varkel.svg
  share/man/man1/vk.1.gz share/man/man1/vo-dovozo.1.gz
  share/doc/varkel/manual/index.html
  share/doc/vk/copyright share/doc/vk/changelog.gz
  share/doc/vo-dovozo/copyright share/doc/vo-dovozo/changelog.gz
)
for size in $SIZES; do expected+=("share/icons/hicolor/${size}x${size}/apps/varkel.png"); done
for file in "$SOURCE"/data/*; do expected+=("share/vk/$(basename "$file")"); done

# png_size <file>: "WxH" from the PNG header.
png_size() {
  local w h
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$1")
  echo "${w}x${h}"
}

for root in "$DEST/prefix" "$DEST/destdir/usr"; do
  for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "not installed: $root/$file"
  done
  [ -x "$root/bin/vk" ] && [ -x "$root/bin/vo-dovozo" ] || fail "the programs in $root/bin are not executable"
  diff -r "$SOURCE/data" "$root/share/vk" >/dev/null || fail "$root/share/vk differs from data/"
  for size in $SIZES; do
    got=$(png_size "$root/share/icons/hicolor/${size}x${size}/apps/varkel.png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
  done
done

# The desktop entry: valid, and starting vk on the folder it is given.
entry="$DEST/prefix/share/applications/vk.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects vk.desktop"
for line in "Exec=vk %f" "GenericName=File Manager" "Icon=varkel" "Terminal=false" \
    "Categories=System;FileTools;FileManager;" "MimeType=inode/directory;"; do
  grep -qxF -- "$line" "$entry" || fail "vk.desktop lacks the line: $line"
done

# The manual pages render without a warning and name their program.
for page in vk vo-dovozo; do
  file="$DEST/prefix/share/man/man1/$page.1.gz"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -A1 "^NAME" | grep -q "^ *$page " || fail "man $page has no NAME line"
done
# vk(1) covers every option, the files, the environment and remote mode.
text=$(MANWIDTH=200 man -l "$DEST/prefix/share/man/man1/vk.1.gz" 2>/dev/null | sed 's/\xe2\x80\x90/-/g')
for word in "-v file_name" "-e file_name" "-l directory" "-r directory" "-h remote_host" "-x script" \
    "EXIT STATUS" ConnectRemote vo-dovozo "~/.vkl/vk.ini" "~/.vkl/vk.hst" share/vk \
    HOME SHELL PATH TMP TEMP DELDIR DISPLAY F1; do
  grep -qF -- "$word" <<<"$text" || fail "vk(1) does not mention: $word"
done
echo "ok"
