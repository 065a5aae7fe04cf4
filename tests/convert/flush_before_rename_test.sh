#!/usr/bin/env bash
# Outputs reach the disk before they take their names: in a trace of the
# converter's system calls, the file renamed onto each output was flushed
# (fsync or fdatasync on its descriptor) before that rename, for new outputs
# and for outputs replaced, and the folder was flushed after it. After a power
# cut a name then holds the whole new file, never an empty one or the old one
# of a save that was reported done. A patch in place keeps its journal's
# order: the journal and its folder flushed before the target is written,
# the target flushed before the journal goes.
# Usage: flush_before_rename_test.sh PIXORIA_CONVERT SAMPLE_DIR
set -uo pipefail
export LC_ALL=C.UTF-8
unset LANGUAGE

convert_program="$(readlink -f "$1")"
samples="$(readlink -f "$2")"

# strace is the tool, and the kernel must let it trace. Without either the
# test is skipped with the reason, but fails under CI=true.
missing() {
  echo "$1"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
command -v strace >/dev/null 2>&1 || missing "strace is missing (package strace)"
strace -qq -o /dev/null true 2>/dev/null || missing "strace cannot trace here (ptrace is not permitted)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
cd "$work" || exit 1
"$convert_program" to-png "$samples/sample.cbb" "$samples/sample.gcb" "$work/bank.png" || exit 1

# Runs the converter under strace; the trace goes to $work/trace. The leak
# checker of a sanitizer build traces the process itself, which strace's
# tracing forbids, so it is off here.
traced() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -y -qq -e trace=fsync,fdatasync,rename,renameat,renameat2 -o "$work/trace" "$convert_program" "$@"
}

# Checks the trace for one output: the last rename onto it (by whatever name
# the file had before) came after a successful flush of that file.
flushed_before_rename() {
  local target="$1" what="$2"
  local verdict
  verdict="$(perl -e '
    my ($target, $cwd) = @ARGV;
    my @lines = <STDIN>;
    # A path as the call names it: relative ones against their folder
    # descriptor (shown by -y as FD</path>) or the working folder.
    sub path { my ($dir, $name) = @_; return $name if $name =~ m{^/}; return ($dir // $cwd) . "/" . $name; }
    my ($renamed, $source);
    for my $i (0 .. $#lines) {
      my $l = $lines[$i];
      next unless $l =~ /= 0$/;
      if ($l =~ /\brename\("([^"]*)", "([^"]*)"\)/) {
        ($renamed, $source) = ($i, path(undef, $1)) if path(undef, $2) eq $target;
      } elsif ($l =~ /\brenameat2?\((?:[^<,]*<([^>]*)>|[^,]*), "([^"]*)", (?:[^<,]*<([^>]*)>|[^,]*), "([^"]*)"/) {
        ($renamed, $source) = ($i, path($1, $2)) if path($3, $4) eq $target;
      }
    }
    if (!defined $renamed) { print "no rename onto $target"; exit; }
    my $flushed = 0;
    for my $i (0 .. $renamed - 1) {
      $flushed = 1 if $lines[$i] =~ /\b(?:fsync|fdatasync)\(\d+<([^>]*)>\)\s+= 0$/ && $1 eq $source;
    }
    if (!$flushed) { print "$source was renamed onto $target without a flush before"; exit; }
    (my $folder = $target) =~ s{/[^/]*$}{};
    for my $i ($renamed + 1 .. $#lines) {
      if ($lines[$i] =~ /\bfsync\(\d+<([^>]*)>\)\s+= 0$/ && $1 eq $folder) { print "ok"; exit; }
    }
    print "the folder $folder was not flushed after the rename onto $target";
  ' "$target" "$work" <"$work/trace")"
  if [ "$verdict" = ok ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what: $verdict"
    echo "--- trace:"
    cat "$work/trace"
    failures=$((failures + 1))
  fi
}

for run in new replaced; do
  traced from-png "$work/bank.png" "$work/out.cbb" "$work/out.gcb" || { echo "FAILED: from-png ($run) failed"; exit 1; }
  flushed_before_rename "$work/out.cbb" "the bank ($run) is flushed before its rename"
  flushed_before_rename "$work/out.gcb" "the palette ($run) is flushed before its rename"
done
traced palette --format gpl "$work/out.gcb" "$work/out.gpl" || { echo "FAILED: palette failed"; exit 1; }
flushed_before_rename "$work/out.gpl" "a palette of another format is flushed before its rename"
head -c 70000 /dev/urandom >"$work/game.bin"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  strace -f -y -qq -e trace=fsync,fdatasync,pwrite64,unlink,unlinkat,rename,renameat,renameat2 -o "$work/trace" \
  "$convert_program" insert --layout 4bpp-rows --offset 100 --mask "$work/out.cbb" "$work/game.bin" ||
  { echo "FAILED: insert failed"; exit 1; }
verdict="$(perl -e '
  my ($target) = @ARGV;
  (my $folder = $target) =~ s{/[^/]*$}{};
  my @info = stat($target);
  my $journal = sprintf("%s/.pixoria-journal-%x-%x", $folder, $info[0], $info[1]);
  my @steps = (
    [qr/\b(?:fsync|fdatasync)\(\d+<\Q$journal\E>\)\s+= 0$/, "the journal flushed"],
    [qr/\bfsync\(\d+<\Q$folder\E>\)\s+= 0$/, "its folder flushed"],
    [qr/\bpwrite64\(\d+<\Q$target\E>/, "the target written"],
    [qr/\b(?:fsync|fdatasync)\(\d+<\Q$target\E>\)\s+= 0$/, "the target flushed"],
    [qr/\bunlink(?:at)?\((?:[^,]*, )?"\Q$journal\E"/, "the journal removed"]);
  my $next = 0;
  for my $line (<STDIN>) {
    last if $next == @steps;
    print("renamed: $line"), exit if $line =~ /\brename/ && $line =~ /= 0$/;
    $next++ if $line =~ $steps[$next][0];
  }
  print $next == @steps ? "ok" : "missing or out of order: $steps[$next][1]";
' "$work/game.bin" <"$work/trace")"
if [ "$verdict" = ok ]; then
  echo "ok: a patch flushes its journal, then writes and flushes the target, then removes the journal; no rename"
else
  echo "FAILED: a patch in place: $verdict"
  echo "--- trace:"
  cat "$work/trace"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
