#!/bin/bash
# Stops the sound server that pulse-start.sh started and removes its files.
# Usage: pulse-stop.sh <server-file>
set -u

server_file=${1:?usage: pulse-stop.sh <server-file>}
term_bound_tenths=50
[[ -f $server_file ]] || exit 0
pid=$(sed -n 2p "$server_file" | tr -dc '0-9')
dir=$(sed -n 3p "$server_file")

# The pid may have been reused since: only a PulseAudio is ours to stop.
if [[ -n $pid && $(cat "/proc/$pid/comm" 2>/dev/null) == pulseaudio ]]; then
	kill -TERM "$pid" 2>/dev/null
	for ((i = 0; i < term_bound_tenths; i++)); do
		kill -0 "$pid" 2>/dev/null || break
		[[ $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) == Z ]] && break
		sleep 0.1
	done
	kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
fi
[[ $dir == /tmp/vto-pulse.* ]] && rm -rf "$dir"
rm -f "$server_file"
exit 0
