#!/usr/bin/env bash
# The built program as a pipeline runs it: exit statuses, one-line errors on
# standard error, "-" through pipes, and PNGs that ImageMagick reads and
# writes with the editor's colours and indices.
# Usage: convert_cli_test.sh PIXORIA_CONVERT SAMPLE_DIR
set -uo pipefail
# Messages (the C library's reasons among them) are compared as English text.
export LC_ALL=C.UTF-8
unset LANGUAGE

convert_program="$1"
samples="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect STATUS STDERR-PATTERN -- ARGS...  (an empty pattern wants no stderr)
  local status="$1" pattern="$2" stderr_ok
  shift 3
  "$convert_program" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ -z "$pattern" ]; then
    [ ! -s "$work/err" ] && stderr_ok=1 || stderr_ok=0
  else
    grep -qE "$pattern" "$work/err" && [ "$(wc -l <"$work/err")" -eq 1 ] && stderr_ok=1 || stderr_ok=0
  fi
  if [ "$got" -ne "$status" ] || [ "$stderr_ok" -ne 1 ]; then
    echo "FAIL: pixoria-convert $* gave status $got (wanted $status), stderr: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
}

expect 0 '' -- --version
grep -qE '^pixoria-convert [0-9]+\.[0-9]+' "$work/out" || { echo "FAIL: --version printed $(cat "$work/out")"; failures=$((failures + 1)); }
expect 0 '' -- --help
grep -q 'from-png \[--round\] IN.png OUT.cbb \[OUT.gcb\]' "$work/out" || { echo "FAIL: --help"; failures=$((failures + 1)); }
expect 2 '^pixoria-convert: no command given' --
expect 1 "^pixoria-convert: $work/missing.cbb: open: No such file or directory$" -- to-png "$work/missing.cbb" "$samples/sample.gcb" "$work/x.png"
[ ! -e "$work/x.png" ] || { echo "FAIL: a failed conversion left x.png"; failures=$((failures + 1)); }

expect 0 '' -- to-png "$samples/sample.cbb" "$samples/sample.gcb" "$work/bank.png"
# ImageMagick's view: an 8-bit palette image of 128x128 whose colour at each
# pixel is its palette entry widened from 5 to 8 bits.
info="$(identify -format '%w %h %[type] %z' "$work/bank.png" 2>&1)"
case "$info" in
  "128 128 Palette"*" 8") ;;
  *) echo "FAIL: identify says $info"; failures=$((failures + 1)) ;;
esac
# Each pixel's colour as the formats give it, worked out here from the bytes
# of the two files: bit k of pixel (x, y) lies in plane k's byte of tile
# n = 16 (y / 8) + x / 8 at row r = y % 8, bit 7 - x % 8; a GCB word holds
# red, green and blue in 5 bits each, widened as c * 8 + c / 4.
od -An -v -tu1 -w1 "$samples/sample.gcb" "$samples/sample.cbb" | awk '
  { b[NR - 1] = $1 }
  END {
    if (NR != 512 + 16384) { print "sample sizes " NR; exit 1 }
    for (i = 0; i < 256; i++) {
      w = b[2 * i] + 256 * b[2 * i + 1]
      for (c = 0; c < 3; c++) { v = int(w / 32 ^ c) % 32; rgb[i, c] = v * 8 + int(v / 4) }
    }
    for (y = 0; y < 128; y++) for (x = 0; x < 128; x++) {
      n = 16 * int(y / 8) + int(x / 8); v = 0
      for (k = 0; k < 8; k++) {
        off = 512 + (k < 4 ? 0 : 8192) + 32 * n + (k % 4 >= 2 ? 16 : 0) + 2 * (y % 8) + k % 2
        v += (int(b[off] / 2 ^ (7 - x % 8)) % 2) * 2 ^ k
      }
      print rgb[v, 0]; print rgb[v, 1]; print rgb[v, 2]
    }
  }' >"$work/expected.rgb"
convert "$work/bank.png" -depth 8 rgb:- | od -An -v -tu1 -w1 | awk '{ print $1 }' >"$work/shown.rgb"
if [ "$(wc -l <"$work/expected.rgb")" -ne $((128 * 128 * 3)) ] || ! cmp -s "$work/expected.rgb" "$work/shown.rgb"; then
  echo "FAIL: ImageMagick's colours of bank.png are not the sample files' (first difference: $(cmp "$work/expected.rgb" "$work/shown.rgb" 2>&1 | head -1))"
  failures=$((failures + 1))
fi
expect 0 '' -- from-png "$work/bank.png" "$work/back.cbb" "$work/back.gcb"
cmp -s "$work/back.cbb" "$samples/sample.cbb" || { echo "FAIL: the bank changed on its way through PNG"; failures=$((failures + 1)); }
cmp -s "$work/back.gcb" "$samples/sample.gcb" || { echo "FAIL: the palette changed on its way through PNG"; failures=$((failures + 1)); }

# --version and --help anywhere on the line; a command's own help.
expect 0 '' -- to-png a.cbb --version
grep -qE '^pixoria-convert [0-9]+\.[0-9]+' "$work/out" || { echo "FAIL: to-png --version printed $(cat "$work/out")"; failures=$((failures + 1)); }
expect 0 '' -- unsheet --help
grep -q '^Usage: pixoria-convert unsheet \[--round\] SHEET.png PALETTE.gcb BANK0.cbb' "$work/out" || { echo "FAIL: unsheet --help"; failures=$((failures + 1)); }

# "-" streams through pipes: a bank to PNG and back, a palette through GIMP's format.
"$convert_program" to-png "$samples/sample.cbb" "$samples/sample.gcb" - | "$convert_program" from-png - "$work/piped.cbb" "$work/piped.gcb"
cmp -s "$work/piped.cbb" "$samples/sample.cbb" && cmp -s "$work/piped.gcb" "$samples/sample.gcb" \
  || { echo "FAIL: a bank through a pipe changed"; failures=$((failures + 1)); }
"$convert_program" palette --format gpl "$samples/sample.gcb" - | "$convert_program" palette - "$work/piped2.gcb"
cmp -s "$work/piped2.gcb" "$samples/sample.gcb" || { echo "FAIL: a palette through a pipe changed"; failures=$((failures + 1)); }

# A sheet in the editor's layout, and back.
expect 0 '' -- sheet "$samples/sample.gcb" "$samples/sample.cbb" "$work/back.cbb" "$work/sheet.png"
[ "$(identify -format '%w %h' "$work/sheet.png")" = "512 256" ] || { echo "FAIL: the sheet is not 512x256"; failures=$((failures + 1)); }
expect 0 '' -- unsheet "$work/sheet.png" "$work/u.gcb" "$work/u0.cbb" "$work/u1.cbb"
cmp -s "$work/u1.cbb" "$samples/sample.cbb" && cmp -s "$work/u.gcb" "$samples/sample.gcb" \
  || { echo "FAIL: unsheet did not give back the banks"; failures=$((failures + 1)); }

# An indexed PNG written by ImageMagick, with a transparent colour: from-png
# names the transparent entry and goes on, and the PNG made back from the
# bank shows the same colours at every pixel (transparency aside).
convert -size 128x128 xc:'#FF0000' +antialias -fill '#0000FF' -draw 'rectangle 8,8 63,40' \
  -fill '#00FF00' -draw 'circle 90,90 100,100' -transparent '#00FF00' "PNG8:$work/magick.png"
expect 0 '^pixoria-convert: .*magick.png: tRNS: palette entry [0-9]+ is transparent; CBB and GCB keep no transparency$' -- \
  from-png "$work/magick.png" "$work/magick.cbb" "$work/magick.gcb"
expect 0 '' -- to-png "$work/magick.cbb" "$work/magick.gcb" "$work/magick-back.png"
convert "$work/magick.png" -alpha off "$work/a.ppm" && convert "$work/magick-back.png" -alpha off "$work/b.ppm"
[ "$(compare -metric AE "$work/a.ppm" "$work/b.ppm" null: 2>&1)" = "0" ] \
  || { echo "FAIL: the ImageMagick PNG came back with other colours"; failures=$((failures + 1)); }

# Light colours of an ACT file (every byte looks like text) read back.
printf '\xfa\xf0\xe6%.0s' $(seq 256) >"$work/light.act"
expect 0 '' -- palette "$work/light.act" "$work/light.gpl"
expect 0 '' -- palette "$work/light.gpl" "$work/light2.act"
cmp -s "$work/light.act" "$work/light2.act" || { echo "FAIL: a light ACT palette changed"; failures=$((failures + 1)); }

# Standard output onto an input, as a shell's >> (or < for standard input onto
# an output) makes it: refused with one line before anything is written, the
# file as it was.
same_file_case() {  # same_file_case FILE COMMAND... (the redirection is in the command)
  local file="$1" status
  shift
  cp "$samples/sample.gcb" "$work/s.gcb"
  cp "$samples/sample.cbb" "$work/s.cbb"
  "$@" 2>"$work/err"
  status=$?
  if [ "$status" -ne 2 ] || [ "$(wc -l <"$work/err")" -ne 1 ] || ! cmp -s "$work/$file" "$samples/sample.${file##*.}"; then
    echo "FAIL: $* onto $file gave status $status (wanted 2), stderr: $(cat "$work/err"), $file $(cmp -s "$work/$file" "$samples/sample.${file##*.}" && echo kept || echo changed)"
    failures=$((failures + 1))
  fi
}
same_file_case s.gcb eval '"$convert_program" palette --format gpl "$work/s.gcb" - >>"$work/s.gcb"'
same_file_case s.cbb eval '"$convert_program" to-png "$work/s.cbb" "$work/s.gcb" - >>"$work/s.cbb"'
same_file_case s.gcb eval '"$convert_program" palette --format gcb - "$work/s.gcb" <"$work/s.gcb"'
# A text that cannot be written fails: --help and --version to a full device.
for info in --help --version; do
  "$convert_program" "$info" >/dev/full 2>"$work/err"
  got=$?
  [ "$got" -eq 1 ] && grep -q '^pixoria-convert: standard output: write error$' "$work/err" \
    || { echo "FAIL: $info to /dev/full gave status $got, stderr: $(cat "$work/err")"; failures=$((failures + 1)); }
done
# Option values in any case; /dev/null stays a device (root would replace it otherwise).
expect 0 '' -- palette --format GPL "$samples/sample.gcb" "$work/upper.txt.gpl"
expect 0 '' -- to-png "$samples/sample.cbb" "$samples/sample.gcb" /dev/null
[ -c /dev/null ] || { echo "FAIL: /dev/null is no longer a device"; failures=$((failures + 1)); }
# A FIFO output is written in place, read by whoever reads it.
mkfifo "$work/fifo.png"
timeout 20 cat "$work/fifo.png" >"$work/from-fifo.png" &
expect 0 '' -- to-png "$samples/sample.cbb" "$samples/sample.gcb" "$work/fifo.png"
wait
[ -p "$work/fifo.png" ] && cmp -s "$work/from-fifo.png" "$work/bank.png" \
  || { echo "FAIL: the FIFO output was replaced or did not get the PNG"; failures=$((failures + 1)); }
# Standard output closed: the named output stays as it was.
printf 'old' >"$work/kept.cbb"
"$convert_program" from-png "$work/bank.png" "$work/kept.cbb" - >&- 2>"$work/err"
[ $? -eq 1 ] && [ "$(cat "$work/kept.cbb")" = old ] \
  || { echo "FAIL: a closed standard output left kept.cbb changed: $(cat "$work/err")"; failures=$((failures + 1)); }
[ -z "$(find "$work" -name '.pixoria-*')" ] || { echo "FAIL: temporaries left behind"; failures=$((failures + 1)); }
# Tiles at an offset of another file: the layouts listed, extract through a
# pipe as from the file, and insert changing nothing outside its range.
expect 0 '' -- layouts
[ "$(grep -cE '^(1bpp|2bpp-planes|2bpp-rows|3bpp-rows|4bpp-rows|8bpp-rows|4bpp-lo|4bpp-hi|8bpp|cbb|4bpp-sms) ' "$work/out")" -eq 11 ] \
  || { echo "FAIL: layouts printed $(cat "$work/out")"; failures=$((failures + 1)); }
head -c 70000 /dev/urandom >"$work/game.bin"
cp "$work/game.bin" "$work/game-old.bin"
expect 0 '' -- extract --layout 2bpp-planes --offset 0x1001 "$work/game.bin" "$work/tiles.cbb"
head -c 70000 "$work/game.bin" | "$convert_program" extract --layout 2bpp-planes --offset 4097 - "$work/piped-tiles.cbb"
cmp -s "$work/tiles.cbb" "$work/piped-tiles.cbb" || { echo "FAIL: extract through a pipe differs"; failures=$((failures + 1)); }
expect 0 '' -- insert --layout 2bpp-planes --offset 0x1001 --mask "$samples/sample.cbb" "$work/game.bin"
outside="$(cmp -l "$work/game-old.bin" "$work/game.bin" | awk '$1 - 1 < 4097 || $1 - 1 >= 4097 + 4096 { n++ } END { print n + 0 }')"
[ "$outside" = 0 ] && [ "$(stat -c %s "$work/game.bin")" = 70000 ] \
  || { echo "FAIL: insert changed $outside bytes outside its range"; failures=$((failures + 1)); }
expect 1 "^pixoria-convert: $work/game.bin: offset 70000 \\(0x11170\\): 256 tiles of 1bpp take 2048 bytes, but the file holds 0 from there$" -- \
  insert --layout 1bpp --offset 70000 --tiles 256 --mask "$samples/sample.cbb" "$work/game.bin"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "pixoria-convert behaves as a command line tool"
