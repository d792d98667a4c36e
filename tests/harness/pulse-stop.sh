#!/bin/bash
# Stops the sound server that pulse-start.sh started and removes its files.
# Usage: pulse-stop.sh <server-file>
set -u

server_file=${1:?usage: pulse-stop.sh <server-file>}
. "$(dirname "$0")/stop-process.sh"
[[ -f $server_file ]] || exit 0
dir=$(sed -n 3p "$server_file")
stop_own_process "$(sed -n 2p "$server_file" | tr -dc '0-9')" pulseaudio
[[ $dir == /tmp/vto-pulse.* ]] && rm -rf "$dir"
rm -f "$server_file"
exit 0
