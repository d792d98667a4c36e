#!/bin/bash
# Starts the sound server of one ctest run: PulseAudio on a socket of its
# own, so that the engine's sound code meets a server, never the user's. Its
# one device, a sink that plays into nothing, is suspended: no sound flows,
# so the engine's PulseAudio module, whose recording stream was used after
# its release when a source changed its device on a loaded machine, gets no
# data to read. (A server without any device crashes that module when it
# looks up the default device.)
# Usage: pulse-start.sh <server-file>
# Writes "unix:<socket>", the server's pid and its folder as the file's lines.
set -u

server_file=${1:?usage: pulse-start.sh <server-file>}
ready_bound_tenths=100

here=$(cd "$(dirname "$0")" && pwd)
# A file left by a run that did not clean up names a server nobody stops.
"$here/pulse-stop.sh" "$server_file" || true

if ! command -v pulseaudio >/dev/null; then
	echo "pulse-start: pulseaudio is not installed (scripts/setup installs it)" >&2
	exit 1
fi
mkdir -p "$(dirname "$server_file")" || exit 1
# Short and outside the build folder: a socket's path has at most 107 bytes.
dir=$(mktemp -d /tmp/vto-pulse.XXXXXX) || exit 1
cat >"$dir/server.pa" <<PA
load-module module-null-sink sink_name=silence
suspend-sink silence 1
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
PA
# Every client reads this one: one without a cookie writes one into its home.
head -c 256 /dev/urandom >"$dir/cookie"

# Its own session and no inherited pipes, as for the X servers; its home is
# its folder, so that nothing of the user's sound set-up is read or written.
setsid env HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir" \
	pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 \
	--use-pid-file=no --realtime=no --high-priority=no --log-target=stderr \
	</dev/null >"$dir/log" 2>&1 &
pid=$!

for ((i = 0; i < ready_bound_tenths; i++)); do
	if [[ -S $dir/native ]]; then
		printf 'unix:%s\n%s\n%s\n' "$dir/native" "$pid" "$dir" >"$server_file.new" &&
			mv -f "$server_file.new" "$server_file"
		echo "PulseAudio ready on $dir/native (pid $pid)"
		exit 0
	fi
	kill -0 "$pid" 2>/dev/null || break
	sleep 0.1
done

echo "pulse-start: PulseAudio did not become ready; its log:" >&2
cat "$dir/log" >&2
kill -KILL "$pid" 2>/dev/null
rm -rf "$dir"
exit 1
