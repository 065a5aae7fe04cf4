#!/usr/bin/env bash
# Runs the PrintQueue window test through a real print queue: a private cupsd
# (started here, without systemd) with the CUPS-PDF printer as its default
# printer at 600 dpi. The printer writes its PDF into a folder of our own,
# which the test reads back. Where cupsd cannot run here, says why and runs the
# same test on QPrinter's own PDF output instead, but fails under CI=true.
#
# Usage: print_queue.sh path/to/window_tests
set -uo pipefail
# lpstat's answers are read as text: in English whatever the caller's locale.
export LC_ALL=C.UTF-8
unset LANGUAGE

tests="$1"
work="$(mktemp -d)"
name="PixoriaTest$$"
conf="/etc/cups/cups-pdf-${name}.conf"
cupsd_pid=""

cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -f "$conf"
  rm -rf "$work"
}
trap cleanup EXIT

fallback() {
  if [ "${CI:-}" = true ]; then
    echo "print_queue: no CUPS queue ($1); under CI=true the real queue must run"
    exit 1
  fi
  echo "print_queue: no CUPS queue ($1); printing to QPrinter's PDF output instead"
  exec_test env -u PIXORIA_PRINT_QUEUE_OUT
}

exec_test() {
  "$@" "$tests" --gtest_filter='PrintQueue.*'
  exit $?
}

start_queue() {
  local backend=/usr/lib/cups/backend/cups-pdf
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  [ -x /usr/sbin/cupsd ] || { echo "cupsd is not installed (Debian package cups)"; return 1; }
  command -v lpadmin >/dev/null || { echo "lpadmin is not installed (cups-client)"; return 1; }
  [ -e "$backend" ] && [ -e "$ppd" ] || { echo "the CUPS-PDF printer is not installed (printer-driver-cups-pdf)"; return 1; }
  # The PDF backend runs as root and reads its settings from /etc/cups.
  [ "$(id -u)" -eq 0 ] || { echo "the CUPS-PDF backend needs cupsd to run as root"; return 1; }

  # Filters run as the lp user: they must reach the spool.
  chmod 755 "$work"
  mkdir -p "$work/etc" "$work/spool/tmp" "$work/cache" "$work/state" "$work/log" "$work/out" "$work/home"
  chmod 1777 "$work/spool/tmp" "$work/out"
  cat >"$work/etc/cupsd.conf" <<CONF
Listen $work/cups.sock
Browsing Off
WebInterface No
LogLevel info
DefaultAuthType None
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CONF
  printf 'Out %s\nLabel 0\n' "$work/out" >"$conf" || { echo "cannot write $conf"; return 1; }

  /usr/sbin/cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
  cupsd_pid=$!
  for _ in $(seq 50); do
    [ -S "$work/cups.sock" ] && break
    kill -0 "$cupsd_pid" 2>/dev/null || { echo "cupsd ended at start: $(tail -n 3 "$work/log/error_log" 2>/dev/null)"; return 1; }
    sleep 0.2
  done
  [ -S "$work/cups.sock" ] || { echo "cupsd did not open its socket"; return 1; }

  export CUPS_SERVER="$work/cups.sock"
  # Our own client settings and home, so no lpoptions elsewhere picks another default.
  mkdir -p "$work/client"
  export CUPS_SERVERROOT="$work/client" HOME="$work/home"
  lpadmin -p "$name" -E -v "cups-pdf:/${name}" -P "$ppd" -o Resolution=600dpi 2>/dev/null ||
    { echo "lpadmin could not add the PDF printer"; return 1; }
  lpadmin -d "$name" || { echo "lpadmin could not make the PDF printer the default"; return 1; }
  [ "$(lpstat -d)" = "system default destination: $name" ] || { echo "the PDF printer is not the default"; return 1; }
  return 0
}

if ! start_queue >"$work/start.log" 2>&1; then
  fallback "$(tail -n 1 "$work/start.log")"
fi
echo "print_queue: printing through cupsd with the CUPS-PDF printer $name as the default printer"
exec_test env PIXORIA_PRINT_QUEUE_OUT="$work/out"
