#!/usr/bin/env bash
# Patching a game image as build scripts and hand tools do it, with real
# processes: inserts killed or signalled at each step of a patch and the run
# after them, journals that are not ours, user files named like ours, other
# writers and patchers meanwhile, what a patch keeps of the file (links,
# ACLs, xattrs, owner, mode, holes), FIFOs for extract, and output errors.
# The converter stops or kills itself at a named step when told to by
# PIXORIA_TEST_PATCH_HOOK=STEP:stop|kill; a stopped run is waited for through
# /proc, so no outcome depends on timing. A killed whole-file write comes from
# strace's signal injection; without strace, setfacl or setfattr those cases
# are skipped with the reason, failed under CI=true. The cases on owners and
# ACLs need root and are skipped without it.
# Usage: patch_test.sh PIXORIA_CONVERT
set -uo pipefail
export LC_ALL=C.UTF-8
unset LANGUAGE PIXORIA_TEST_PATCH_HOOK

convert_program="$(readlink -f "$1")"
work="$(cd "$(mktemp -d)" && pwd -P)"
# Runs still stopped or running at a hook are ended at exit; only their ids
# are signalled, since other tests run the same program meanwhile.
hooked=()
cleanup() {
  local pid
  for pid in "${hooked[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
cd "$work" || exit 1
# A state folder of its own for journals kept there, so that runs of this
# test in parallel do not meet there.
export XDG_STATE_HOME="$work/state"
failures=0
skipped=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
skip() {  # skip REASON: a case left out; under CI=true that is a failure
  echo "skipped: $1"
  [ "${CI:-}" = true ] && fail "$1 (CI=true)"
  skipped=1
}
run() { "$convert_program" "$@"; }

# start VAR STEP:ACTION PROGRAM ARGS...: runs PROGRAM in the background with
# the hook set, its id in VAR and in the list the exit trap ends. PROGRAM is
# the converter or one that execs it (env, setpriv), so the id is the
# converter's own.
start() {
  local -n pid_var="$1"
  PIXORIA_TEST_PATCH_HOOK="$2" "${@:3}" &
  pid_var=$!
  hooked+=("$pid_var")
}
# finish PID: its exit status in $status, its id off the list.
finish() {
  wait "$1" 2>/dev/null
  status=$?
  local -a rest=()
  local pid
  for pid in "${hooked[@]}"; do [ "$pid" = "$1" ] || rest+=("$pid"); done
  hooked=("${rest[@]}")
}
# stopped PID WHAT: waits until the run has stopped itself at its hook (state
# T). The overall limit only fails the case; a run that ends instead fails it
# at once. On failure the run is killed and reaped.
stopped() {
  local deadline=$((SECONDS + 60)) state
  while :; do
    state="$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)"
    [ "$state" = T ] && return 0
    if [ -z "$state" ] || [ "$state" = Z ] || [ $SECONDS -ge $deadline ]; then
      fail "$2: the run did not stop at its hook (state ${state:-gone})"
      kill -KILL "$1" 2>/dev/null
      finish "$1"
      return 1
    fi
    sleep 0.02
  done
}
# expect OUT BASE [OFFSET FILE]...: OUT is BASE with each FILE laid at its offset.
expect() {
  local out="$1"
  cp "$2" "$out"
  shift 2
  while [ $# -gt 0 ]; do
    dd if="$2" of="$out" bs=65536 seek="$1" oflag=seek_bytes conv=notrunc status=none
    shift 2
  done
}
# Journals left beside the targets here or in the state folder.
journals_left() { find . -maxdepth 1 -name '.pixoria-journal-*'; find state -name '*.journal' 2>/dev/null; }
# The journal a patch keeps beside FILE, named by its device and inode.
journal_of() { printf '.pixoria-journal-%x-%x' "$(stat -c %d "$1")" "$(stat -c %i "$1")"; }

# game.bin is the image patched: a bank goes at X (or Y, or at X + 8192 to
# overlap it), a palette at PAL, where the image holds zeros so that the bit
# 15 a palette insert keeps is 0 and the words alone are the expected bytes.
X=1000 Y=900000 FAR=500000 PAL=600000
head -c 1000000 /dev/urandom >game.bin
head -c 512 /dev/zero | dd of=game.bin bs=512 seek=$PAL oflag=seek_bytes conv=notrunc status=none
head -c 200000 /dev/urandom >source.bin
run extract --layout 8bpp --offset 0 source.bin x.cbb || exit 1
run extract --layout 8bpp --offset 100000 source.bin y.cbb || exit 1
run extract-palette --offset 0 --colours 256 source.bin p.gcb || exit 1
run extract --layout 8bpp --offset $X game.bin x-old.cbb || exit 1
# The bytes each patch writes, encoded alone (TARGET -), and the files expected.
run insert --layout 8bpp x.cbb - >x.enc && run insert --layout 8bpp y.cbb - >y.enc &&
  run insert-palette p.gcb - >p.words || exit 1
expect new-x.bin game.bin $X x.enc
expect new-y.bin game.bin $Y y.enc
expect new-xy.bin game.bin $X x.enc $Y y.enc
expect new-pal.bin game.bin $PAL p.words

# An insert killed at each step, then the next run on the file: the range is
# wholly old up to range-partial and wholly new from range-written on,
# nothing else changed, no journal left, and one line saying what was done
# with the journal (none when there was none). The next run is a read (with
# the bank read checked too), an insert elsewhere, or for a palette insert a
# palette read.
patch_x=("$convert_program" insert --layout 8bpp --offset $X x.cbb t.bin)
patch_pal=("$convert_program" insert-palette --offset $PAL p.gcb t.bin)
read_x=("$convert_program" extract --layout 8bpp --offset $X t.bin read.cbb)
read_pal=("$convert_program" extract-palette --offset $PAL --colours 256 t.bin read.gcb)
patch_y=("$convert_program" insert --layout 8bpp --offset $Y y.cbb t.bin)
killed_case() {  # killed_case PATCH NEXT OLD NEW STEP LEFT LINE (PATCH, NEXT: names of the commands)
  local -n patch="$1" next="$2"
  local step="$5" left="$6" line="$7" pid want what="$2 after $1 killed at $5"
  [ "$left" = old ] && want="$3" || want="$4"
  cp game.bin t.bin
  start pid "$step:kill" "${patch[@]}" 2>/dev/null
  finish $pid
  [ $status -eq 137 ] || fail "$1 killed at $step: status $status, not killed there"
  "${next[@]}" 2>err || fail "$what: status $?, $(cat err)"
  cmp -s t.bin "$want" || fail "$what: the file is not wholly $left"
  if [ "$2" = read_x ]; then
    [ "$left" = old ] && want=x-old.cbb || want=x.cbb
    cmp -s read.cbb $want || fail "$what: the bank read is not the $left one"
  fi
  if [ "$line" = - ]; then
    [ ! -s err ] || fail "$what: unexpected words: $(cat err)"
  else
    [ "$(cat err)" = "pixoria-convert: t.bin: a patch that was killed $line" ] || fail "$what: $(cat err)"
  fi
  [ -z "$(journals_left)" ] || fail "$what left $(journals_left)"
}
cp game.bin t.bin  # t.bin keeps its inode from here on: cp writes over it
journal="$(journal_of t.bin)"
killed_steps=(  # step, what the range holds after it, the line of the next run
  "locked old -"
  "journal-partial old while writing its journal $journal had not touched the file; removed the journal"
  "journal-written old before it wrote anything left its journal $journal; removed"
  "journal-flushed old before it wrote anything left its journal $journal; removed"
  "range-partial old part way was taken back from its journal $journal: the old bytes are in place"
  "range-written new had written all its bytes; kept them and removed its journal $journal"
  "range-flushed new had written all its bytes; kept them and removed its journal $journal"
  "journal-removed new -"
)
for row in "${killed_steps[@]}"; do
  read -r step left line <<<"$row"
  killed_case patch_x read_x game.bin new-x.bin "$step" "$left" "$line"
  killed_case patch_x patch_y new-y.bin new-xy.bin "$step" "$left" "$line"
  case $step in range-partial | range-written)
    killed_case patch_pal read_pal game.bin new-pal.bin "$step" "$left" "$line" ;;
  esac
done

# A journal that is not this file's own, fresh and safe is refused: it is
# neither applied nor removed, by a read or by an insert, which puts its own
# journal in the state folder instead (seen while it is stopped) and
# applies its change. Each row makes such a journal, then names the reason.
half_patched() {  # half_patched TARGET: an insert killed half way leaves its journal
  local pid
  start pid range-partial:kill "$convert_program" insert --layout 8bpp --offset $X x.cbb "$1" 2>/dev/null
  finish $pid
}
cp game.bin u.bin
half_patched u.bin
foreign_journals=(
  "head -c 3000 /dev/urandom >$journal|not a Pixoria journal"
  "half_patched t.bin; printf Z >>t.bin|it was written when the file held 1000000 bytes; it now holds 1000001"
  "half_patched t.bin; chmod g+w $journal|others may write it"
  "half_patched t.bin; mv $journal j.bin; ln -s j.bin $journal|a symbolic link, not a journal"
  "cp $(journal_of u.bin) $journal|it is the journal of another file"
)
for row in "${foreign_journals[@]}"; do
  make="${row%%|*}" reason="${row#*|}"
  cp game.bin t.bin
  eval "$make"
  kind="$(stat -c %F $journal)" && cp $journal journal.keep && cp t.bin t.keep || { fail "$make: no journal made"; continue; }
  refusal="pixoria-convert: t.bin: not applied: $journal: $reason; left as it is"
  "${read_x[@]}" 2>err || fail "a read past a journal made by '$make': status $?, $(cat err)"
  [ "$(cat err)" = "$refusal" ] || fail "a read past a journal made by '$make': $(cat err)"
  cmp -s t.bin t.keep || fail "a journal made by '$make' was applied by a read"
  start pid journal-flushed:stop "${patch_y[@]}" 2>err
  if stopped $pid "an insert past a journal made by '$make'"; then
    [ -n "$(find state/pixoria/journals -name '*.journal' 2>/dev/null)" ] ||
      fail "an insert past a journal made by '$make' has no journal in the state folder"
    kill -CONT $pid
    finish $pid
    expect want.bin t.keep $Y y.enc
    [ $status -eq 0 ] && cmp -s t.bin want.bin ||
      fail "an insert past a journal made by '$make': status $status, $(cat err)"
    grep -qxF "$refusal" err || fail "an insert past a journal made by '$make' did not say why it left it: $(cat err)"
  fi
  [ "$(stat -c %F $journal)" = "$kind" ] && cmp -s $journal journal.keep ||
    fail "a journal made by '$make' was changed or removed"
  [ -z "$(find state -name '*.journal')" ] || fail "an insert past a journal made by '$make' left its own journal"
  rm -f $journal j.bin
done
rm -f "$(journal_of u.bin)"

# User files named like the converter's temporaries and journals, and a
# target named so, are never taken for leftovers: each write in their folder
# (whole-file writes and patches) leaves them byte for byte.
mkdir keep snap
head -c 300 /dev/urandom >keep/.pixoria-settings
head -c 300 /dev/urandom >keep/.pixoria-abcdefgh
head -c 300 /dev/urandom >keep/.other.bin.pixoria-journal
head -c 300 /dev/urandom >keep/.pixoria-journal-1-2
cp keep/.pixoria-settings keep/.pixoria-abcdefgh keep/.other.bin.pixoria-journal keep/.pixoria-journal-1-2 snap/
cp game.bin keep/.pixoria-romimage
user_files_kept() {  # user_files_kept AFTER
  local name
  for name in .pixoria-settings .pixoria-abcdefgh .other.bin.pixoria-journal .pixoria-journal-1-2; do
    cmp -s "keep/$name" "snap/$name" || fail "keep/$name was changed or removed by $1"
  done
}
writes=(
  "extract --layout 8bpp --offset 0 source.bin keep/bank.cbb"
  "insert --layout 8bpp --offset $X x.cbb keep/.pixoria-romimage"
  "insert-palette --offset $PAL p.gcb keep/.pixoria-romimage"
  "to-png x.cbb p.gcb keep/bank.png"
  "from-png keep/bank.png keep/back.cbb keep/back.gcb"
  "palette p.gcb keep/p.pal"
)
for write in "${writes[@]}"; do
  read -ra args <<<"$write"
  run "${args[@]}" 2>err || fail "$write: status $?, $(cat err)"
  user_files_kept "$write"
done
expect want.bin game.bin $X x.enc $PAL p.words
cmp -s keep/.pixoria-romimage want.bin || fail "the target .pixoria-romimage lacks its changes"

# A whole-file write killed before its rename leaves its temporary; the next
# write in that folder removes it, but not one that someone holds under a
# lock (until it is let go), one renamed since, nor the user's files.
if ! command -v strace >/dev/null 2>&1 || ! strace -qq -o /dev/null true 2>/dev/null; then
  skip "strace cannot trace here: no killed whole-file write"
else
  killed_write() {  # prints the name of the temporary it left in keep/
    local before
    before="$(ls -A keep)"
    # The leak checker of a sanitizer build traces the process itself, which
    # strace's tracing forbids.
    { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o /dev/null \
      -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:signal=KILL:when=1 \
      "$convert_program" extract --layout 8bpp --offset 0 source.bin keep/killed.cbb; } 2>/dev/null
    comm -13 <(echo "$before") <(ls -A keep)
  }
  held="$(killed_write)"
  exec 5<"keep/$held" && flock -x 5
  renamed="$(killed_write)"
  mv "keep/$renamed" keep/.pixoria-m0ved0ut
  plain="$(killed_write)"
  if ! [[ "$held $renamed $plain" =~ ^\.pixoria-[a-z0-9]{8}\ \.pixoria-[a-z0-9]{8}\ \.pixoria-[a-z0-9]{8}$ ]]; then
    fail "killed writes did not each leave one temporary: '$held' '$renamed' '$plain'"
  else
    run extract --layout 8bpp --offset 0 source.bin keep/bank.cbb || fail "a write after killed ones"
    [ ! -e "keep/$plain" ] || fail "a killed write's temporary is still there"
    [ -e "keep/$held" ] || fail "a temporary held under a lock was removed"
    [ -e keep/.pixoria-m0ved0ut ] || fail "a temporary renamed since was removed"
  fi
  exec 5<&-
  run extract --layout 8bpp --offset 0 source.bin keep/bank.cbb || fail "a write after a lock let go"
  [ ! -e "keep/$held" ] || fail "a killed write's temporary is still there once its lock was let go"
  [ -e keep/.pixoria-m0ved0ut ] || fail "a temporary renamed since was removed"
  user_files_kept "the writes after killed ones"
fi

# Another writer's bytes outside the patched bytes are kept: the insert
# writes only from its first changed byte to its last. Here the range already
# holds the bank but for 4096 bytes in its middle; while the insert is
# stopped, another program writes inside the range around them and far from
# it, and puts the modification time back.
expect before.bin new-x.bin $((X + 4096)) <(head -c 4096 /dev/urandom)
cp before.bin t.bin
start pid journal-flushed:stop "${patch_x[@]}" 2>err
if stopped $pid "an insert stopped for another writer"; then
  for at in $((X + 100)) $((X + 16000)) $FAR; do
    printf WXYZ | dd of=t.bin bs=1 seek=$at conv=notrunc status=none
  done
  touch -r before.bin t.bin
  kill -CONT $pid
  finish $pid
  cp new-x.bin want.bin
  for at in $((X + 100)) $((X + 16000)) $FAR; do
    printf WXYZ | dd of=want.bin bs=1 seek=$at conv=notrunc status=none
  done
  [ $status -eq 0 ] && cmp -s t.bin want.bin || fail "an insert with another writer meanwhile: status $status, $(cat err)"
fi

# A second patcher waits for the lock of a first one stopped after taking it
# (the second has the file open before the first goes on), then patches
# what the first wrote: its range overlaps the first's and lies on top.
cp game.bin t.bin
start first locked:stop "${patch_x[@]}" 2>err1
if stopped $first "the first of two patchers"; then
  "$convert_program" insert --layout 8bpp --offset $((X + 8192)) y.cbb t.bin 2>err2 & second=$!
  hooked+=("$second")
  deadline=$((SECONDS + 60))
  until ls -l /proc/$second/fd 2>/dev/null | grep -q " -> $work/t.bin\$"; do
    [ $SECONDS -lt $deadline ] && [ -e /proc/$second ] || { fail "the second patcher never opened the file"; break; }
    sleep 0.02
  done
  kill -CONT $first
  finish $first; s1=$status
  finish $second; s2=$status
  expect want.bin game.bin $X x.enc $((X + 8192)) y.enc
  [ $s1 -eq 0 ] && [ $s2 -eq 0 ] && cmp -s t.bin want.bin ||
    fail "a patcher waiting for the lock: statuses $s1 $s2, $(cat err1 err2)"
fi

# A first patcher that keeps the lock past the 5 s wait: the second is
# refused, naming the holder, and writes nothing; the first then applies.
cp game.bin t.bin
start first locked:stop "${patch_x[@]}" 2>err1
if stopped $first "a patcher holding the lock"; then
  "${patch_y[@]}" 2>err2; s2=$?
  [ $s2 -eq 1 ] && grep -qE '^pixoria-convert: t\.bin: lock: .*locked.* for the whole 5 s wait' err2 &&
    grep -qF "held at the end by process $first (pixoria-convert)" err2 ||
    fail "a patcher refused the lock: status $s2, $(cat err2)"
  cmp -s t.bin game.bin || fail "a patcher refused the lock wrote into the file"
  kill -CONT $first
  finish $first
  [ $status -eq 0 ] && cmp -s t.bin new-x.bin || fail "the patcher holding the lock: status $status, $(cat err1)"
fi

# A signal before the commit puts the old bytes back (status 128 + the
# signal); after it, the signal waits and the patch ends well. A background
# job of a script ignores SIGINT, so it is set back to default for the run.
signals=(  # step, signal, status, what the range holds
  "locked TERM 143 old"
  "journal-flushed INT 130 old"
  "range-partial TERM 143 old"
  "range-written HUP 129 old"
  "journal-removed TERM 0 new"
  "journal-removed INT 0 new"
)
for row in "${signals[@]}"; do
  read -r step signal want_status left <<<"$row"
  cp game.bin t.bin
  start pid "$step:stop" env --default-signal=INT "$convert_program" insert --layout 8bpp --offset $X x.cbb t.bin 2>err
  stopped $pid "SIG$signal at $step" || continue
  kill -$signal $pid
  kill -CONT $pid
  finish $pid
  [ "$left" = old ] && want=game.bin || want=new-x.bin
  [ $status -eq "$want_status" ] && cmp -s t.bin $want ||
    fail "SIG$signal at $step: status $status (not $want_status) or the range not wholly $left: $(cat err)"
  [ -z "$(journals_left)" ] || fail "SIG$signal at $step left $(journals_left)"
done

# A hard-linked target is written in place: both names see the new bytes.
expect linked.bin game.bin
ln linked.bin other-name.bin
inode="$(stat -c %i linked.bin)"
run insert --layout 8bpp --offset $X x.cbb linked.bin 2>err || fail "insert into a hard-linked target: $(cat err)"
cmp -s linked.bin new-x.bin && cmp -s other-name.bin new-x.bin && [ "$(stat -c %i linked.bin)" = "$inode" ] ||
  fail "a hard-linked target: a name lacks the change or the file was replaced"
# A patch through one name killed half way: a read through the other name
# finds the file wholly old, and a patch through it is not undone by a later
# read through the first name.
cp game.bin linked.bin
start pid range-partial:kill "$convert_program" insert --layout 8bpp --offset $X x.cbb linked.bin 2>/dev/null
finish $pid
run extract --layout 8bpp --offset $X other-name.bin read.cbb 2>err
cmp -s other-name.bin game.bin || fail "a read through another name after a kill found the range half written: $(cat err)"
run insert --layout 8bpp --offset $X y.cbb other-name.bin 2>err || fail "insert through another name after a kill: $(cat err)"
run extract --layout 8bpp --offset $X linked.bin read.cbb 2>err
expect want.bin game.bin $X y.enc
cmp -s linked.bin want.bin || fail "an insert through another name was undone by a read through the first: $(cat err)"

# /dev/fd/N naming a regular file is patched in place.
cp game.bin t.bin
inode="$(stat -c %i t.bin)"
exec 3<>t.bin
run insert --layout 8bpp --offset $X x.cbb /dev/fd/3 2>err && cmp -s t.bin new-x.bin && [ "$(stat -c %i t.bin)" = "$inode" ] ||
  fail "insert into /dev/fd/3: $(cat err)"
exec 3>&-
[ -z "$(journals_left)" ] || fail "insert into /dev/fd/3 left $(journals_left)"
# Killed half way through /dev/fd/3, where no file can be made beside it,
# the patch has its journal in the state folder; a read through the file's
# name finds it there and puts the old bytes back.
cp game.bin t.bin
exec 3<>t.bin
start pid range-partial:kill "$convert_program" insert --layout 8bpp --offset $X x.cbb /dev/fd/3 2>/dev/null
finish $pid
exec 3>&-
"${read_x[@]}" 2>err
cmp -s t.bin game.bin && grep -qF "taken back from its journal $XDG_STATE_HOME/pixoria/journals/" err ||
  fail "a read after an insert into /dev/fd/3 killed half way: $(cat err)"
[ -z "$(journals_left)" ] || fail "a read after an insert into /dev/fd/3 killed half way left $(journals_left)"

# What a patch keeps of the file, as root: owner, mode, ACL, xattrs, holes.
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: owners, ACLs and patching as another user are not checked"
  skipped=1
else
  # Mode, inode, an ACL and a user xattr.
  cp game.bin a.bin
  chmod 0640 a.bin
  have_acl=no have_xattr=no
  if command -v setfacl >/dev/null 2>&1 && command -v getfacl >/dev/null 2>&1; then
    setfacl -m u:nobody:r--,g::r-- a.bin && getfacl -p a.bin >acl.before && have_acl=yes
  else
    skip "setfacl or getfacl is missing (package acl): ACLs are not checked"
  fi
  if command -v setfattr >/dev/null 2>&1 && command -v getfattr >/dev/null 2>&1; then
    setfattr -n user.note -v hi a.bin && have_xattr=yes || skip "this file system takes no user xattr"
  else
    skip "setfattr or getfattr is missing (package attr): xattrs are not checked"
  fi
  before="$(stat -c '%a %i %U' a.bin)"
  run insert --layout 8bpp --offset $X x.cbb a.bin 2>err && cmp -s a.bin new-x.bin || fail "insert into a.bin: $(cat err)"
  [ "$(stat -c '%a %i %U' a.bin)" = "$before" ] || fail "a patch changed mode, inode or owner: $before -> $(stat -c '%a %i %U' a.bin)"
  [ $have_acl = no ] || getfacl -p a.bin | cmp -s - acl.before || fail "a patch changed the ACL: $(getfacl -p a.bin)"
  [ $have_xattr = no ] || [ "$(getfattr --only-values -n user.note a.bin 2>/dev/null)" = hi ] || fail "a patch lost a user xattr"

  # A sparse file keeps its holes: it grows on disk by the range at most.
  truncate -s 1G sparse.bin
  used="$(stat -c '%b * %B' sparse.bin)"
  run insert --layout 8bpp --offset $((512 * 1024 * 1024)) x.cbb sparse.bin 2>err || fail "insert into a sparse file: $(cat err)"
  grown=$(($(stat -c '%b * %B' sparse.bin) - used))
  [ $grown -le 16384 ] && [ "$(stat -c %s sparse.bin)" -eq 1073741824 ] || fail "a sparse file grew by $grown bytes on disk"

  # Another user patches a root-owned 0666 file in a folder they may not
  # write: the journal goes to their state folder and the file stays root's.
  # nobody runs the converter from a copy where theirs may be out of reach.
  chmod 0755 "$work"
  chmod 0644 x.cbb
  mkdir nobody-state && chown 65534 nobody-state
  nobody=(env XDG_STATE_HOME="$work/nobody-state" setpriv --reuid=65534 --regid=65534 --clear-groups)
  their_program="$convert_program"
  if ! "${nobody[@]}" test -x "$convert_program"; then
    mkdir their-bin && cp "$convert_program" their-bin/ && chmod -R a+rX their-bin
    their_program="$work/their-bin/$(basename "$convert_program")"
  fi
  cp game.bin open.bin
  chmod 0666 open.bin
  start pid journal-flushed:stop "${nobody[@]}" "$their_program" insert --layout 8bpp --offset $X x.cbb open.bin 2>err
  if stopped $pid "another user's insert"; then
    [ -n "$(find nobody-state -name '*.journal')" ] || fail "another user's journal is not in their state folder"
    kill -CONT $pid
    finish $pid
    [ $status -eq 0 ] && cmp -s open.bin new-x.bin && [ "$(stat -c '%U %a' open.bin)" = "root 666" ] ||
      fail "another user's insert into a root-owned 0666 file: status $status, $(stat -c '%U %a' open.bin), $(cat err)"
    [ -z "$(find nobody-state -name '*.journal')" ] || fail "another user's insert left its journal"
  fi

  # A user who may not write the file reads the old bytes from a killed
  # patch's journal and leaves both; once they may write it, the next read
  # puts the old bytes back.
  mkdir theirs && chown 65534 theirs
  cp game.bin theirs/t.bin
  chown 65534 theirs/t.bin
  start pid range-partial:kill "${nobody[@]}" "$their_program" insert --layout 8bpp --offset $X x.cbb theirs/t.bin 2>/dev/null
  finish $pid
  chmod 0444 theirs/t.bin
  cp theirs/t.bin t.keep
  "${nobody[@]}" "$their_program" extract --layout 8bpp --offset $X theirs/t.bin theirs/read.cbb 2>err &&
    cmp -s theirs/read.cbb x-old.cbb || fail "a reader who may not write: $(cat err)"
  their_journal="theirs/$(journal_of theirs/t.bin)"
  cmp -s theirs/t.bin t.keep && [ -e "$their_journal" ] || fail "a reader who may not write changed the file or its journal"
  chmod 0644 theirs/t.bin
  "${nobody[@]}" "$their_program" extract --layout 8bpp --offset $X theirs/t.bin theirs/read.cbb 2>err &&
    cmp -s theirs/t.bin game.bin && [ ! -e "$their_journal" ] || fail "the owner's read after a kill: $(cat err)"

  # Another user's file in a sticky, world-writable folder is patched in place.
  mkdir -m 1777 sticky
  cp game.bin sticky/t.bin
  chown 65534 sticky/t.bin
  chmod 0666 sticky/t.bin
  inode="$(stat -c %i sticky/t.bin)"
  run insert --layout 8bpp --offset $X x.cbb sticky/t.bin 2>err && cmp -s sticky/t.bin new-x.bin ||
    fail "insert into another user's file in a sticky folder: $(cat err)"
  [ "$(stat -c '%U %a %i' sticky/t.bin)" = "nobody 666 $inode" ] || fail "a file in a sticky folder: $(stat -c '%U %a %i' sticky/t.bin)"
fi

# Two inserts at different offsets, started together, many times: both
# changes are there, or one was refused (status 1, by its own account) and
# its change is absent.
for round in $(seq 1 25); do
  cp game.bin t.bin
  "${patch_x[@]}" 2>err1 & first=$!
  "${patch_y[@]}" 2>err2 & second=$!
  wait $first; s1=$?
  wait $second; s2=$?
  x=absent y=absent
  cmp -s t.bin new-xy.bin && x=applied y=applied
  cmp -s t.bin new-x.bin && x=applied
  cmp -s t.bin new-y.bin && y=applied
  if ! { cmp -s t.bin new-xy.bin || cmp -s t.bin new-x.bin || cmp -s t.bin new-y.bin || cmp -s t.bin game.bin; } ||
    { [ $s1 -eq 0 ] && [ $x != applied ]; } || { [ $s2 -eq 0 ] && [ $y != applied ]; } ||
    { [ $s1 -ne 0 ] && { [ $s1 -ne 1 ] || [ $x != absent ]; }; } || { [ $s2 -ne 0 ] && { [ $s2 -ne 1 ] || [ $y != absent ]; }; }; then
    fail "round $round: statuses $s1 $s2, changes $x $y: $(cat err1 err2)"
    break
  fi
  [ -z "$(journals_left)" ] || { fail "round $round left $(journals_left)"; break; }
done

# extract reads a FIFO, /dev/stdin and <(...) as the other commands do.
run extract --layout 8bpp --offset 0 <(cat source.bin) fifo.cbb && cmp -s fifo.cbb x.cbb || fail "extract from <(...)"
run extract --layout 8bpp --offset 0 /dev/stdin stdin.cbb <source.bin && cmp -s stdin.cbb x.cbb || fail "extract from /dev/stdin"
# An endless stream with an offset beyond what a stream is read to is refused at once.
timeout 20 "$convert_program" extract --layout 8bpp --offset 0x7fffffffffff - far.cbb </dev/zero 2>err
[ $? -eq 1 ] && grep -q 'a stream is read at most' err || fail "an endless stream with a huge offset: $(cat err)"

# Every command's output write is checked.
run layouts >/dev/full 2>err && fail "layouts > /dev/full gave status 0"
run --help >/dev/full 2>/dev/null && fail "--help > /dev/full gave status 0"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
[ $skipped -eq 0 ] || exit 77
echo "all patch cases passed"
