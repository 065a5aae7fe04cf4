#!/usr/bin/env bash
# Tilemaps through the built program as a pipeline runs it: a picture that
# ImageMagick drew cut by png-to-map, drawn back by map-to-png with the map
# read through a pipe and the PNG written to one, the same colours at every
# pixel; and a picture of no whole cells refused in one line, nothing written.
# Usage: map_cli_test.sh PIXORIA_CONVERT
set -uo pipefail
export LC_ALL=C.UTF-8

convert_program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

convert -size 96x64 xc:'#FF0000' +antialias -fill '#0000FF' -draw 'circle 40,30 60,44' \
  -fill '#000000' -draw 'rectangle 8,8 23,15' "PNG8:$work/in.png"
"$convert_program" png-to-map --map-format index16 "$work/in.png" "$work/in.map" "$work/in.gcb" "$work/in.cbb" 2>"$work/err" \
  || fail "png-to-map: $(cat "$work/err")"
"$convert_program" map-to-png --map-format index16 --width 12 --height 8 --palette "$work/in.gcb" - "$work/in.cbb" - \
  <"$work/in.map" | convert - -alpha off "$work/back.ppm" || fail "map-to-png through pipes"
convert "$work/in.png" -alpha off "$work/in.ppm"
[ "$(compare -metric AE "$work/in.ppm" "$work/back.ppm" null: 2>&1)" = "0" ] || fail "the picture came back with other colours"

convert -size 100x64 xc:'#FF0000' "PNG8:$work/odd.png"
"$convert_program" png-to-map --map-format sms "$work/odd.png" "$work/odd.map" "$work/odd.gcb" "$work/odd.cbb" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "pixoria-convert: $work/odd.png: size: 100x64 pixels; a map's picture is whole cells of 8x8 pixels" ] \
  || fail "a picture of no whole cells gave status $status: $(cat "$work/err")"
[ -z "$(find "$work" -name 'odd.*' ! -name odd.png)" ] || fail "a refused png-to-map wrote files"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "png-to-map and map-to-png behave as command line tools"
