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
# The back-end settings of a running studio of this program (one of this
# user's: no other's environment can be read), when it names a file that is
# still there; $1 names one to find, or any when empty.
running_studio_settings() {
  for dir in /proc/[0-9]*; do
    comm=""
    read -r comm 2>/dev/null <"$dir/comm" || continue
    [ "$comm" = VeltoCast ] || continue
    [ "$(readlink "$dir/exe" 2>/dev/null)" = "$exe" ] || continue
    found="$(tr '\0' '\n' 2>/dev/null <"$dir/environ" | sed -n 's/^VELTOCAST_SERVICE_SETTINGS=//p')"
    [ -n "$found" ] || continue
    if [ -z "$1" ] || [ "$found" = "$1" ]; then
      [ -f "$found" ] && { echo "$found"; return 0; }
    fi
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
  # The data folder is locked while a studio of another run uses it: that
  # studio's own guard brings it to the front when one starts on its back end.
  if grep -q "in use by another local back end" "$work/backend.err" &&
    running="$(running_studio_settings "")"; then
    echo "VeltoCast: already running; bringing it to the front" >&2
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
while running_studio_settings "$work/service-settings.ini" >/dev/null; do
  sleep 1
done
exit "$status"
