#!/usr/bin/env bash
# Patching a game image as build scripts and hand tools do it, with real
# processes: two inserts into one file at once, a writer that changes the
# target during a slow insert, a signal after the commit, a killed insert's
# temporary, a hard-linked target, FIFOs for extract, and output errors.
# The delays come from strace's fault injection; without strace (or where it
# may not trace) those cases are skipped with the reason, failed under CI=true.
# Usage: patch_test.sh PIXORIA_CONVERT
set -uo pipefail
export LC_ALL=C.UTF-8
unset LANGUAGE

convert_program="$(readlink -f "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
run() { "$convert_program" "$@"; }

head -c 2000000 /dev/urandom >game.bin
head -c 200000 /dev/urandom >source.bin
run extract --layout 8bpp --offset 0 source.bin x.cbb || exit 1
run extract --layout 8bpp --offset 100000 source.bin y.cbb || exit 1

# Two inserts at different offsets, started together, many times: both
# changes are there, or one was refused (status 1, by its own account) and
# its change is absent.
for round in $(seq 1 25); do
  cp game.bin t.bin
  run insert --layout 8bpp --offset 1000 x.cbb t.bin 2>err1 & first=$!
  run insert --layout 8bpp --offset 900000 y.cbb t.bin 2>err2 & second=$!
  wait $first; s1=$?
  wait $second; s2=$?
  run extract --layout 8bpp --offset 1000 t.bin xa.cbb && run extract --layout 8bpp --offset 900000 t.bin ya.cbb || exit 1
  cmp -s xa.cbb x.cbb && x=applied || x=absent
  cmp -s ya.cbb y.cbb && y=applied || y=absent
  if { [ $s1 -eq 0 ] && [ $x != applied ]; } || { [ $s2 -eq 0 ] && [ $y != applied ]; } ||
    { [ $s1 -ne 0 ] && { [ $s1 -ne 1 ] || [ $x != absent ]; }; } || { [ $s2 -ne 0 ] && { [ $s2 -ne 1 ] || [ $y != absent ]; }; }; then
    fail "round $round: statuses $s1 $s2, changes $x $y: $(cat err1 err2)"
    break
  fi
done

# A hard-linked target is written in place: both names see the new bytes.
cp game.bin linked.bin
ln linked.bin other-name.bin
run insert --layout 8bpp --offset 64 x.cbb linked.bin 2>err || fail "insert into a hard-linked target: $(cat err)"
grep -q 'written in place: it has more than one name' err || fail "no line about the hard links: $(cat err)"
cmp -s linked.bin other-name.bin || fail "the other name of a hard-linked target kept the old bytes"
run extract --layout 8bpp --offset 64 other-name.bin back.cbb && cmp -s back.cbb x.cbb || fail "the hard-linked target lacks the change"

# extract reads a FIFO, /dev/stdin and <(...) as the other commands do.
run extract --layout 8bpp --offset 0 <(cat source.bin) fifo.cbb && cmp -s fifo.cbb x.cbb || fail "extract from <(...)"
run extract --layout 8bpp --offset 0 /dev/stdin stdin.cbb <source.bin && cmp -s stdin.cbb x.cbb || fail "extract from /dev/stdin"
# An endless stream with an offset beyond what a stream is read to is refused at once.
timeout 20 "$convert_program" extract --layout 8bpp --offset 0x7fffffffffff - far.cbb </dev/zero 2>err
[ $? -eq 1 ] && grep -q 'a stream is read at most' err || fail "an endless stream with a huge offset: $(cat err)"

# Every command's output write is checked.
run layouts >/dev/full 2>err && fail "layouts > /dev/full gave status 0"
run --help >/dev/full 2>/dev/null && fail "--help > /dev/full gave status 0"

if ! command -v strace >/dev/null 2>&1 || ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "strace cannot trace here: the delayed cases are skipped"
  [ "${CI:-}" = true ] && exit 1
  [ $failures -eq 0 ] && exit 77
  exit 1
fi
# The leak checker of a sanitizer build traces the process itself, which
# strace's tracing forbids.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
slowly() {  # slowly SYSCALL WHEN -- ARGS: the converter with that call delayed by 1.5 s
  local call="$1" when="$2"
  shift 3
  strace -f -qq -o /dev/null -e trace="$call" -e inject="$call:$when=1500000" "$convert_program" "$@"
}

# A writer that changes the target while insert copies it: its change is
# kept and the insert refused.
cp game.bin t.bin
slowly fsync delay_enter -- insert --layout 8bpp --offset 1000 x.cbb t.bin 2>err & slow=$!
sleep 0.6
printf 'WXYZ' | dd of=t.bin bs=1 seek=1500000 conv=notrunc status=none
wait $slow; status=$?
[ "$(dd if=t.bin bs=1 skip=1500000 count=4 status=none)" = WXYZ ] || fail "the other writer's change was lost"
[ $status -eq 1 ] && grep -q 'changed on disk' err || fail "insert over a changed target: status $status, $(cat err)"

# A second patcher waits for the lock while the first is slow, then patches
# what the first wrote: both changes are there and both say so.
cp game.bin t.bin
slowly fsync delay_enter -- insert --layout 8bpp --offset 1000 x.cbb t.bin 2>err1 & slow=$!
sleep 0.4
run insert --layout 8bpp --offset 900000 y.cbb t.bin 2>err2; s2=$?
wait $slow; s1=$?
run extract --layout 8bpp --offset 1000 t.bin xa.cbb && run extract --layout 8bpp --offset 900000 t.bin ya.cbb
[ $s1 -eq 0 ] && [ $s2 -eq 0 ] && cmp -s xa.cbb x.cbb && cmp -s ya.cbb y.cbb ||
  fail "a patcher waiting for the lock: statuses $s1 $s2, $(cat err1 err2)"

# A signal after the commit (the rename delayed on its way out): the status
# and the content agree.
cp game.bin t.bin
slowly rename delay_exit -- insert --layout 8bpp --offset 1000 x.cbb t.bin 2>err & slow=$!
sleep 0.6
pkill -TERM -x pixoria-convert
wait $slow; status=$?
run extract --layout 8bpp --offset 1000 t.bin now.cbb
if cmp -s now.cbb x.cbb; then
  [ $status -eq 0 ] || fail "the new content is in place but the status is $status"
else
  [ $status -ne 0 ] || fail "status 0 with the old content"
fi

# A killed insert leaves its temporary; the next run in that folder removes it.
cp game.bin t.bin
slowly fsync delay_enter -- insert --layout 8bpp --offset 1000 x.cbb t.bin 2>/dev/null & slow=$!
sleep 0.6
pkill -KILL -x pixoria-convert
wait $slow 2>/dev/null
ls -A | grep -q '^\.pixoria-' || echo "note: the killed insert left no temporary to clean"
run insert --layout 8bpp --offset 5000 y.cbb t.bin || fail "insert after a killed one"
! ls -A | grep '^\.pixoria-' || fail "a killed run's temporary is still there"
cmp -s t.bin game.bin && fail "the insert after a killed one wrote nothing"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all patch cases passed"
