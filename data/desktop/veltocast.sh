#!/bin/sh
# Starts the installed studio. With no back-end address configured, a local
# back end of our own answers the studio's requests for the length of the
# run, on the user's own data (as scripts/run does in a build folder).
set -eu
prefix="$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)"
bin="$prefix/lib/veltocast/bin/64bit"
program="$bin/VeltoCast"
settings="${VELTOCAST_SERVICE_SETTINGS:-${XDG_CONFIG_HOME:-$HOME/.config}/VeltoCast/service-settings.ini}"
if [ -n "${VELTOCAST_SERVICE_SETTINGS:-}" ] || grep -qs '^base_url=..*' "$settings"; then
  exec "$program" "$@"
fi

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
while [ "$tries" -lt 50 ]; do
  [ -s "$work/service-settings.ini" ] && break
  kill -0 "$backend_pid" 2>/dev/null || break
  sleep 0.1
  tries=$((tries + 1))
done
if [ ! -s "$work/service-settings.ini" ]; then
  echo "VeltoCast: the local back end did not start:" >&2
  cat "$work/backend.err" >&2
  exit 1
fi
echo "VeltoCast: using a local back end at $(head -1 "$work/backend.log" 2>/dev/null), data in $data"
status=0
VELTOCAST_SERVICE_SETTINGS="$work/service-settings.ini" "$program" "$@" || status=$?
exit "$status"
