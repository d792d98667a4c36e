#!/bin/bash
# Stops the X server that xvfb-start.sh started, and its spares, and removes
# their display files.
# Usage: xvfb-stop.sh <display-file>
set -u

# VTO_TEST_XVFB_DISPLAY_FILE, when set, names the file instead, as it does for
# the tests: a run of its own (a second copy of the suite) gets its own server.
display_file=${VTO_TEST_XVFB_DISPLAY_FILE:-${1:?usage: xvfb-stop.sh <display-file>}}
. "$(dirname "$0")/stop-process.sh"

stop_server() {
	local file=$1
	[[ -f $file ]] || return 0
	stop_own_process "$(sed -n 2p "$file" | tr -dc '0-9')" Xvfb
	rm -f "$file"
}

for ((slot = 1; slot <= 64; slot++)); do
	stop_server "$display_file.pool-$slot" &
done
stop_server "$display_file"
wait
rm -f "$display_file".pool-*.lock
exit 0
