#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack, unpacks it into a
# scratch folder and checks that every file stands in its freedesktop.org
# place and that the dependencies name the Qt 6 libraries and the fonts.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb="$(ls "$work"/out/pixoria_*.deb)"
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"

id=org.example.pixoria
for file in \
  usr/bin/pixoria usr/bin/pixoria-convert \
  usr/share/pixoria/samples/sample.gcb usr/share/pixoria/samples/sample.cbb \
  usr/share/pixoria/samples/sample.bmp usr/share/pixoria/samples/back.bmp \
  usr/share/applications/$id.desktop \
  usr/share/mime/packages/$id.xml \
  usr/share/metainfo/$id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/$id.svg \
  usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
  [ -f "$work/root/$file" ] || fail "missing /$file"
done
for program in pixoria pixoria-convert; do
  [ -x "$work/root/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
# Nothing else: no tests, benchmarks or build tools in the package.
extra="$(cd "$work/root" && find . -type f | grep -v -e '^./usr/bin/pixoria$' -e '^./usr/bin/pixoria-convert$' -e '^./usr/share/pixoria/samples/' \
  -e '^./usr/share/applications/' -e '^./usr/share/mime/packages/' -e '^./usr/share/metainfo/' \
  -e '^./usr/share/icons/hicolor/' || true)"
[ -z "$extra" ] || fail "files that do not belong: $extra"
# The PNG icons have their sizes.
for size in 16 32 48 64 128 256; do
  got="$(identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" 2>/dev/null || echo none)"
  [ "$got" = "${size}x${size}" ] || fail "icon ${size}x${size} is $got"
done

depends="$(dpkg-deb -f "$deb" Depends)"
echo "depends: $depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 fonts-ipafont-gothic qt6-translations-l10n; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done

# The menu entry takes files and starts the program in the user's folder.
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=pixoria --user-folder %F' "$work/root/usr/share/applications/$id.desktop" || fail "Exec line"
# The file types: each extension maps to its type in any case (a glob
# without the case-sensitive flag; the upper-case one folds into it).
update-mime-database "$work/root/usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
for glob in 'application/x-pixoria-cbb:\*\.cbb' 'application/x-pixoria-gcb:\*\.gcb'; do
  grep -Eq "^[0-9]+:$glob$" "$work/root/usr/share/mime/globs2" || fail "case-insensitive glob $glob"
done

# The packaged program, started as the menu entry starts it, finds the samples
# where it is installed and copies them into a new user's folder.
home="$work/home"
mkdir -p "$home"
env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  timeout 5 "$work/root/usr/bin/pixoria" --user-folder >/dev/null 2>&1 || true
for sample in sample.gcb sample.cbb sample.bmp back.bmp; do
  cmp -s "$home/.local/share/pixoria/$sample" "$work/root/usr/share/pixoria/samples/$sample" ||
    fail "the user's folder did not get $sample"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "ok: the package holds every file in its place"
