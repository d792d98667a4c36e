#!/bin/bash
# Stops the X server that xvfb-start.sh started, and its spares, and removes
# their display files.
# Usage: xvfb-stop.sh <display-file>
set -u

# VTO_TEST_XVFB_DISPLAY_FILE, when set, names the file instead, as it does for
# the tests: a run of its own (a second copy of the suite) gets its own server.
display_file=${VTO_TEST_XVFB_DISPLAY_FILE:-${1:?usage: xvfb-stop.sh <display-file>}}
term_bound_tenths=50

stop_server() {
	local file=$1 pid i
	[[ -f $file ]] || return 0
	pid=$(sed -n 2p "$file" | tr -dc '0-9')

	# The pid may have been reused since: only an Xvfb is ours to stop.
	if [[ -n $pid && $(cat "/proc/$pid/comm" 2>/dev/null) == Xvfb ]]; then
		kill -TERM "$pid" 2>/dev/null
		for ((i = 0; i < term_bound_tenths; i++)); do
			kill -0 "$pid" 2>/dev/null || break
			[[ $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) == Z ]] && break
			sleep 0.1
		done
		if kill -0 "$pid" 2>/dev/null && [[ $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) != Z ]]; then
			kill -KILL "$pid" 2>/dev/null
		fi
	fi
	rm -f "$file"
}

for ((slot = 1; slot <= 64; slot++)); do
	stop_server "$display_file.pool-$slot" &
done
stop_server "$display_file"
wait
rm -f "$display_file".pool-*.lock
exit 0
