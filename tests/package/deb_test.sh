#!/usr/bin/env bash
# The packages as a player and an operator get them: CPack builds both .deb files from this build
# tree; each is unpacked with dpkg-deb -x into a folder of its own, and the programs start from
# there. The game's package carries its desktop entry and icon and names its libraries; the
# service's carries its systemd unit, pointing at where the package puts the program.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
game=$(ls "$work"/out/brinewake_*.deb 2>/dev/null | head -1)
scores=$(ls "$work"/out/brinewake-scores_*.deb 2>/dev/null | head -1)
[ -n "$game" ] || fail "no brinewake package in $(ls "$work/out")"
[ -n "$scores" ] || fail "no brinewake-scores package in $(ls "$work/out")"

# The game.
dpkg-deb -x "$game" "$work/game"
for f in usr/bin/brinewake usr/share/applications/brinewake.desktop usr/share/icons/hicolor/scalable/apps/brinewake.svg; do
  [ -e "$work/game/$f" ] || fail "brinewake package lacks /$f"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/game/usr/share/applications/brinewake.desktop" || fail "the desktop entry is not valid"
fi
version=$("$work/game/usr/bin/brinewake" --version)
[ "$version" = "brinewake $(dpkg-deb -f "$game" Version)" ] || fail "brinewake --version said '$version'"
depends=$(dpkg-deb -f "$game" Depends)
for lib in libsdl2 libsdl2-mixer libbullet fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "brinewake does not depend on $lib: $depends"
done

# The service.
dpkg-deb -x "$scores" "$work/scores"
[ -x "$work/scores/usr/bin/brinewake-scores" ] || fail "brinewake-scores package lacks /usr/bin/brinewake-scores"
unit="$work/scores/usr/lib/systemd/system/brinewake-scores.service"
[ -f "$unit" ] || fail "brinewake-scores package lacks its systemd unit"
grep -q '^ExecStart=/usr/bin/brinewake-scores' "$unit" || fail "the unit does not start /usr/bin/brinewake-scores"
"$work/scores/usr/bin/brinewake-scores" --version | grep -q '^brinewake-scores ' || fail "brinewake-scores --version"
dpkg-deb -e "$scores" "$work/scores-control"
[ -x "$work/scores-control/postinst" ] || fail "brinewake-scores has no postinst to make its user"
echo "package: $(basename "$game") and $(basename "$scores") unpack and run: $version"
