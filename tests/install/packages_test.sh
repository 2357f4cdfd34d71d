#!/usr/bin/env bash
# The Debian packages built with CPack: vk depends on vo-dovozo and on GTK,
# vo-dovozo on no graphical library, both Depends come from dpkg-shlibdeps;
# each package holds exactly its component of the install tree; both
# install into a scratch root and remove from it without a trace; lintian
# finds no error. Skipped (status 77) where dpkg is not present.
set -euo pipefail
BUILD=$1
OUT=$2
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null || { echo "no dpkg: skipped"; exit 77; }

fail() {
  echo "$*" >&2
  exit 1
}

rm -rf "$OUT"
mkdir -p "$OUT"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 || { cat "$OUT/cpack.log" >&2; exit 1; }
vk_deb=$(ls "$OUT"/vk_*.deb)
engine_deb=$(ls "$OUT"/vo-dovozo_*.deb)

# Depends.
vk_depends=$(dpkg-deb -f "$vk_deb" Depends)
engine_depends=$(dpkg-deb -f "$engine_deb" Depends)
version=$(dpkg-deb -f "$engine_deb" Version)
case "$vk_depends" in *"vo-dovozo (= $version)"*) ;; *) fail "vk does not depend on vo-dovozo $version: $vk_depends" ;; esac
for library in libgtkmm-2.4 libgtk2.0-0 libc6; do
  case "$vk_depends" in *"$library"*) ;; *) fail "vk's Depends lack $library: $vk_depends" ;; esac
done
for library in libc6 libarchive13 zlib1g libbz2 liblzma5 libzstd1; do
  case "$engine_depends" in *"$library"*) ;; *) fail "vo-dovozo's Depends lack $library: $engine_depends" ;; esac
done
case "$engine_depends" in *gtk* | *gdk* | *pango* | *cairo* | *libx11*) fail "vo-dovozo depends on graphics: $engine_depends" ;; esac

# Each package holds what its component installs, nothing more or less.
# list_deb <deb>: its files and links, as paths under /.
list_deb() {
  dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort
}
for pair in engine:"$engine_deb" window:"$vk_deb"; do
  component=${pair%%:*}
  deb=${pair#*:}
  DESTDIR="$OUT/tree-$component" cmake --install "$BUILD" --prefix /usr --component "$component" >/dev/null
  expected=$(cd "$OUT/tree-$component" && find . ! -type d | sed 's/^\.//' | sort)
  [ "$(list_deb "$deb")" = "$expected" ] ||
    fail "$(basename "$deb") differs from the $component install tree:
$(diff <(list_deb "$deb") <(echo "$expected"))"
done

# Install into a scratch root and remove again. The scratch root has no
# libraries, so dependencies are not checked there.
root="$OUT/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg_root() {
  dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --force-script-chrootless "$@" \
    >>"$OUT/dpkg.log" 2>&1 || { cat "$OUT/dpkg.log" >&2; exit 1; }
}
dpkg_root -i "$engine_deb" "$vk_deb"
for file in usr/bin/vk usr/bin/vo-dovozo usr/share/vk/vk.hlp usr/share/applications/vk.desktop; do
  [ -f "$root/$file" ] || fail "dpkg -i did not install /$file"
done
[ "$(dpkg-query --root="$root" -W -f='${Status}' vk)" = "install ok installed" ] || fail "vk is not installed"
dpkg_root --purge vk vo-dovozo
left=$(cd "$root" && find usr -type f 2>/dev/null || true)
[ -z "$left" ] || fail "files left after removal: $left"

# lintian: no errors.
if command -v lintian >/dev/null; then
  lintian --fail-on error "$engine_deb" "$vk_deb" >"$OUT/lintian.log" 2>&1 || { cat "$OUT/lintian.log" >&2; fail "lintian finds errors"; }
fi
echo "ok"
