#!/bin/sh
# Starts the studio. With no back end configured, a local back end of our own
# answers the studio's requests on the user's own data for as long as a studio
# of this run is running: a log-out or a restart starts the studio again on
# its own and ends the first one. scripts/run starts the build's studio with
# this script too, naming its program folder in VELTOCAST_PROGRAM_DIR.
set -eu
prefix="$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)"
bin="${VELTOCAST_PROGRAM_DIR:-$prefix/lib/veltocast/bin/64bit}"
unset VELTOCAST_PROGRAM_DIR
program="$bin/VeltoCast"
if [ ! -x "$program" ]; then
  echo "VeltoCast: the studio is not at $program" >&2
  exit 1
fi
case "${1:-}" in
# They print and end before anything asks a back end.
--help | -h | --version | -V) exec "$program" "$@" ;;
esac

settings="${VELTOCAST_SERVICE_SETTINGS:-${XDG_CONFIG_HOME:-$HOME/.config}/VeltoCast/service-settings.ini}"
# Whether the settings name a back end, read as the studio reads them: only
# [backend]'s base_url, or [dev]'s when [backend] says dev_server=true.
configured_backend() {
  [ -r "$1" ] || return 1
  awk '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    /^[ \t]*;/ { next }
    /^[ \t]*\[/ { group = trim($0); next }
    {
      at = index($0, "=")
      if (at == 0) next
      key = trim(substr($0, 1, at - 1))
      value = trim(substr($0, at + 1))
      # A value in quotes is that text; otherwise a ";" starts a comment.
      if (value ~ /^"/) {
        value = substr(value, 2)
        sub(/".*/, "", value)
      } else {
        sub(/;.*/, "", value)
      }
      value = trim(value)
      if (group == "[backend]" && key == "base_url") base = value
      else if (group == "[backend]" && key == "dev_server") dev = tolower(value)
      else if (group == "[dev]" && key == "base_url") dev_base = value
    }
    END { exit !(base != "" || ((dev == "true" || dev == "1") && dev_base != "")) }
  ' "$1"
}
if [ -n "${VELTOCAST_SERVICE_SETTINGS:-}" ] || configured_backend "$settings"; then
  exec "$program" "$@"
fi

exe="$(readlink -f "$program")"
# Whether a studio of this program runs with these back-end settings (one of
# this user's: no other's environment can be read).
studio_runs_with() {
  for dir in /proc/[0-9]*; do
    comm=""
    read -r comm 2>/dev/null <"$dir/comm" || continue
    [ "$comm" = VeltoCast ] || continue
    [ "$(readlink "$dir/exe" 2>/dev/null)" = "$exe" ] || continue
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "VELTOCAST_SERVICE_SETTINGS=$1" && return 0
  done
  return 1
}
# The settings file a running back end of this user wrote for the data
# folder it holds, when it is still there.
settings_of_backend_on() {
  for dir in /proc/[0-9]*; do
    comm=""
    read -r comm 2>/dev/null <"$dir/comm" || continue
    [ "$comm" = velto-backend ] && [ -O "$dir/cmdline" ] || continue
    found="$(tr '\0' '\n' 2>/dev/null <"$dir/cmdline" | awk -v data="$1" '
      before == "--data" && $0 == data { held = 1 }
      before == "--settings" { settings = $0 }
      { before = $0 }
      END { if (held) print settings }')"
    case "$found" in /*) [ -f "$found" ] && { echo "$found"; return 0; } ;; esac
  done
  return 1
}

data="${XDG_DATA_HOME:-$HOME/.local/share}/VeltoCast/local-backend"
work="$(mktemp -d)"
backend_pid=""
cleanup() {
  if [ -n "$backend_pid" ]; then
    kill "$backend_pid" 2>/dev/null || true
    # Its folder stays locked until it has ended: a next run waits for that.
    wait "$backend_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$bin/velto-backend" --settings "$work/service-settings.ini" --data "$data" \
  >"$work/backend.log" 2>"$work/backend.err" &
backend_pid=$!
tries=0
while [ "$tries" -lt 100 ]; do
  [ -s "$work/service-settings.ini" ] && break
  kill -0 "$backend_pid" 2>/dev/null || break
  sleep 0.1
  tries=$((tries + 1))
done
if [ ! -s "$work/service-settings.ini" ]; then
  # The folder is another run's: a studio started on that run's back end
  # brings the running studio to the front (the studio's own guard).
  if grep -q "in use by another local back end" "$work/backend.err" &&
    running="$(settings_of_backend_on "$data")"; then
    echo "VeltoCast: using the local back end already running on $data" >&2
    cleanup
    trap - EXIT
    VELTOCAST_SERVICE_SETTINGS="$running" exec "$program" "$@"
  fi
  echo "VeltoCast: the local back end did not start:" >&2
  cat "$work/backend.err" >&2
  exit 1
fi
echo "VeltoCast: using a local back end at $(head -1 "$work/backend.log" 2>/dev/null), data in $data"
status=0
VELTOCAST_SERVICE_SETTINGS="$work/service-settings.ini" "$program" "$@" || status=$?
while studio_runs_with "$work/service-settings.ini"; do
  sleep 1
done
exit "$status"
