#!/bin/bash
# Starts the X server shared by the XVFB tests of one ctest run.
# Usage: xvfb-start.sh <display-file> [--pool]
# Writes ":<n>" and the server's pid as the first two lines of <display-file>.
# With --pool it also starts VTO_TEST_XVFB_POOL spare servers (by default two
# more than cores, as many as ctest runs tests at once; at most 64), written
# to <display-file>.pool-<i> the same way: a test process takes one no other
# holds, so that no other process takes its focus or moves its pointer.
set -u

# VTO_TEST_XVFB_DISPLAY_FILE, when set, names the file instead, as it does for
# the tests: a run of its own (a second copy of the suite) gets its own server.
display_file=${VTO_TEST_XVFB_DISPLAY_FILE:-${1:?usage: xvfb-start.sh <display-file> [--pool]}}
pool=0
if [[ ${2:-} == --pool ]]; then
	pool=${VTO_TEST_XVFB_POOL:-$(($(nproc) + 2))}
	((pool > 64)) && pool=64
fi
ready_bound_tenths=100

here=$(cd "$(dirname "$0")" && pwd)
# A file left by a run that did not clean up names a server nobody stops.
"$here/xvfb-stop.sh" "$display_file" || true

mkdir -p "$(dirname "$display_file")" || exit 1

# Starts one server and writes its display file; 1 when it does not start.
start_server() {
	local file=$1
	local log="$file.log" fd_file="$file.fd" pid_file="$file.pid"
	local i pid number
	rm -f "$fd_file" "$pid_file"

	# Its own session and no inherited pipes: ctest waits on a test's output,
	# and the server must outlive this script.
	: >"$fd_file"
	setsid sh -c 'echo $$ >"$1"; exec 3>>"$2"; exec Xvfb -displayfd 3 -screen 0 1920x1080x24 \
		-nolisten tcp -noreset -ac +extension GLX' xvfb "$pid_file" "$fd_file" \
		</dev/null >"$log" 2>&1 &

	for ((i = 0; i < ready_bound_tenths; i++)); do
		pid=$(cat "$pid_file" 2>/dev/null)
		# Xvfb writes "<n>\n" once it accepts clients.
		number=
		if (($(wc -l <"$fd_file") > 0)); then
			number=$(head -n 1 "$fd_file" | tr -dc '0-9')
		fi
		if [[ -n $pid && -n $number ]]; then
			printf ':%s\n%s\n' "$number" "$pid" >"$file.new" && mv -f "$file.new" "$file"
			rm -f "$fd_file" "$pid_file"
			echo "Xvfb ready on :$number (pid $pid)"
			return 0
		fi
		if [[ -n $pid ]] && ! kill -0 "$pid" 2>/dev/null; then
			break
		fi
		sleep 0.1
	done

	echo "xvfb-start: Xvfb did not become ready; its log ($log):" >&2
	cat "$log" >&2 2>/dev/null
	pid=$(cat "$pid_file" 2>/dev/null)
	[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null
	rm -f "$fd_file" "$pid_file"
	return 1
}

start_server "$display_file" || exit 1
# A spare that does not start only leaves its processes on the shared server.
spares=()
for ((slot = 1; slot <= pool; slot++)); do
	start_server "$display_file.pool-$slot" &
	spares+=($!)
done
# Not a bare wait: that would wait for the shared server too.
((${#spares[@]} == 0)) || wait "${spares[@]}"
exit 0
