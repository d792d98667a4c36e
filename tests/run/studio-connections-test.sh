#!/bin/bash
# A whole run of the studio on the local back end, started by scripts/run
# (the build as it is) with a fresh home on an X server of its own: sign-up,
# every side-bar panel opened, a scene template applied, a custom RTMP
# channel added and streamed to an nginx of the test's, and a recording.
# Every engine module the studio loads is in it. The kernel traces the
# whole process tree's connections and datagrams, and every host name the
# tree asks the resolver for is recorded; the case fails on any address but
# this machine's, on any name lookup of another host or DNS traffic, and on
# any request the local back end was asked to pass on to another host. What
# the machine's network can reach plays no part: a lookup is caught before
# it is sent. Debian's rtmp-services, which asks for a newer service list at
# every start, must have been told its update check is not sent.
# Usage: studio-connections-test.sh <source folder> <build folder> <lookup recorder>
set -u
root=${1:?usage: studio-connections-test.sh <source folder> <build folder> <lookup recorder>}
build=${2:?}
recorder=${3:?}
work=$(mktemp -d)
home="$work/home"
xvfb_pid=""
nginx_pid=""
group=""
failures=0

# The screen at each failure, kept with the rest when VTO_KEEP_WORK names a
# folder to copy the test's files to.
fail() {
	echo "FAIL ($(date +%T)): $*" >&2
	failures=$((failures + 1))
	[ -n "${DISPLAY:-}" ] && ffmpeg -loglevel quiet -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 \
		"$work/failure-$failures.png" 2>/dev/null
}

# Ends only what this test started: the run's session (studio, watchdog,
# back end, tracer), nginx and the X server.
cleanup() {
	[ -n "$group" ] && kill -TERM -- "-$group" 2>/dev/null
	local i
	for ((i = 0; i < 100; i++)); do
		[ -n "$group" ] && kill -0 -- "-$group" 2>/dev/null || break
		sleep 0.1
	done
	[ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
	[ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	[ -n "${VTO_KEEP_WORK:-}" ] && cp -r "$work" "$VTO_KEEP_WORK"
	rm -rf "$work"
}
trap cleanup EXIT

# What the run has come to, for the log of a case that fails.
step() { echo "$(date +%T) $*"; }

# Waits up to <tenths> tenths of a second for a command to succeed.
wait_for() {
	local tenths=$1
	shift
	local i
	for ((i = 0; i < tenths; i++)); do
		"$@" && return 0
		sleep 0.1
	done
	return 1
}

mkdir -p "$home" "$work/tmp" "$work/rtmp/records" "$work/rtmp/logs"
chmod 700 "$home"

# nginx with its RTMP module on a free port of the loopback.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/rtmp/nginx.conf" <<EOF
load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
daemon off;
user root;
error_log $work/rtmp/logs/error.log;
pid $work/rtmp/nginx.pid;
events { worker_connections 64; }
rtmp { server { listen 127.0.0.1:$port; application live { live on; record all; record_path $work/rtmp/records; } } }
EOF
nginx -c "$work/rtmp/nginx.conf" -p "$work/rtmp" >"$work/rtmp/out.log" 2>&1 &
nginx_pid=$!
listening() { grep -q ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp; }
wait_for 100 listening || { fail "nginx did not listen"; exit 1; }

: >"$work/displayfd"
setsid sh -c 'exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -ac 3>"$1"' xvfb "$work/displayfd" \
	</dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 100 test -s "$work/displayfd" || { fail "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/displayfd")"

# The run as a user starts it, traced: connect() and every datagram of every
# process of the tree, whatever library made it.
(cd "$work" && exec setsid env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" LANG=en_US.UTF-8 \
	XDG_RUNTIME_DIR="$home" TMPDIR="$work/tmp" QTWEBENGINE_DISABLE_SANDBOX=1 \
	VTO_RUN_AS_BUILT=1 VTO_BUILD_DIR="$build" \
	LD_PRELOAD="$recorder" VTO_LOOKUP_RECORD="$work/lookups.txt" \
	strace -f -qq --seccomp-bpf -e trace=connect,sendto,sendmsg,sendmmsg -o "$work/connections.txt" \
	"$root/scripts/run" >"$work/run.log" 2>&1 </dev/null) &
group=$!

# ---- Driving the studio (the windows keep their sizes: points within a
# window hold wherever it is) ----

# The visible window of that title: its id. By the name it shows (some
# windows set only the EWMH name).
named() {
	local id
	for id in $(xdotool search --onlyvisible --maxdepth 1 --class '^VeltoCast$' 2>/dev/null); do
		[ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
	done
	return 1
}
# Sets the variable named first to the id of the window of that title, once
# one is there; a failure when none comes.
need() {
	local id i
	for ((i = 0; i < 300; i++)); do
		id=$(named "$2") && { printf -v "$1" '%s' "$id"; return 0; }
		sleep 0.2
	done
	fail "no window \"$2\" appeared"
	return 1
}
# The studio's top-level windows on screen, their ids.
toplevels() { xdotool search --onlyvisible --maxdepth 1 --class '^VeltoCast$' 2>/dev/null | sort; }
before=""
mark() { before=$(toplevels); }
# A top-level window of a dialog's size that came since the mark (a
# tooltip is none): its id.
newcomer() {
	local id
	for id in $(comm -13 <(echo "$before") <(toplevels)); do
		geometry "$id" 2>/dev/null || continue
		[ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 60 ] && { echo "$id"; return 0; }
	done
	return 1
}
wait_newcomer() {
	local id i
	for ((i = 0; i < 200; i++)); do
		id=$(newcomer) && { echo "$id"; return 0; }
		sleep 0.1
	done
	return 1
}
gone() { ! xdotool getwindowgeometry "$1" >/dev/null 2>&1 || ! toplevels | grep -qx "$1"; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"; }
# Clicks a point in the window's own coordinates, from its left and top
# (negative: from its right or bottom).
click() {
	local id="$1" x="$2" y="$3"
	geometry "$id"
	[ "$x" -lt 0 ] && x=$((WIDTH + x))
	[ "$y" -lt 0 ] && y=$((HEIGHT + y))
	xdotool mousemove --sync $((X + x)) $((Y + y)) click 1
}
type_text() { xdotool type --delay 15 "$1"; }
# Waits until the window's picture stops changing: what a click started is drawn.
settled() {
	local id="$1" last="" now i
	geometry "$id"
	for ((i = 0; i < 40; i++)); do
		now=$(ffmpeg -loglevel quiet -f x11grab -video_size "${WIDTH}x${HEIGHT}" -i "$DISPLAY+$X,$Y" -frames:v 1 \
			-f rawvideo - 2>/dev/null | md5sum)
		[ "$now" = "$last" ] && return 0
		last="$now"
		sleep 0.2
	done
}

drive() {
	local welcome login signup launcher main chat panel dialog templates channel
	need welcome VeltoCast || return
	step "the welcome notice"
	settled "$welcome"
	click "$welcome" 448 448 # OK
	need login "Log in" || return
	settled "$login"
	click "$login" 635 503 # Sign up
	need signup "Sign up with email" || return
	settled "$signup"
	click "$signup" 364 112
	type_text "ada@example.com"
	click "$signup" 364 167
	type_text "Ada"
	click "$signup" 328 223
	type_text "studio#2027"
	click "$signup" 364 275 # Create new account
	need launcher "VELTO Launcher" || return
	settled "$launcher"
	click "$launcher" 557 612 # Hide
	need main "Velto Cast" || return
	step "signed up: the main window"
	need chat Chat || return
	settled "$main"

	# The side bar, at the frame's right edge: each panel's button, and what
	# the panel shows. The chat panel is open from the start.
	local side=-23
	mark
	click "$main" $side 300 # virtual camera: not on this machine
	dialog=$(wait_newcomer) || { fail "the virtual camera said nothing"; return; }
	xdotool key Return
	wait_for 100 gone "$dialog"
	mark
	click "$main" $side 342 # the camera app: not installed
	dialog=$(wait_newcomer) || { fail "the camera app's button said nothing"; return; }
	xdotool key Escape # "OK", not "Install now"
	wait_for 100 gone "$dialog"
	mark
	click "$main" $side 162 # dual output on: studio mode, on from the start, closes first
	dialog=$(wait_newcomer) || { fail "dual output asked nothing"; return; }
	xdotool key Return
	wait_for 100 gone "$dialog"
	settled "$main"
	click "$main" $side 162 # and off
	settled "$main"
	click "$main" $side 232 # alerts
	need panel Alert || return
	click "$main" $side 426 # drawing pen
	click "$main" $side 426 # and off
	click "$main" $side 468 # stickers
	need panel Stickers || return
	click "$main" $side 510 # GIPHY stickers
	need panel "GIPHY stickers" || return
	click "$main" $side 553 # background music
	need panel "Background music" || return
	mark
	click "$main" $side 595 # remote control
	dialog=$(wait_newcomer) || { fail "the remote control did not open"; return; }
	settled "$dialog"
	click "$main" $side 595 # and closed
	wait_for 100 gone "$dialog"

	step "side-bar panels opened"
	# A scene template installed: the second of the latest.
	click "$main" $side 383
	need templates "Scene templates" || return
	settled "$templates"
	click "$templates" 438 302 # "Studio News"
	settled "$templates"
	click "$templates" -124 163 # Install
	wait_for 300 test -f "$home/.config/VeltoCast/basic/scenes/Studio_News.json" ||
		{ fail "the template did not install"; return; }
	settled "$main"
	click "$templates" -25 23 # close

	step "a template installed"
	# A custom RTMP channel to the test's nginx, live, and a recording.
	click "$main" 1186 70 # the channel strip's RTMP tile
	need channel "Add Custom Channel" || return
	settled "$channel"
	click "$channel" 445 88 # the service
	settled "$channel"
	click "$channel" 252 179 # "Custom RTMP"
	settled "$channel"
	click "$channel" 445 143
	xdotool key ctrl+a
	type_text "rtmp://127.0.0.1:$port/live"
	click "$channel" 430 197
	type_text "connections-key"
	click "$channel" 445 252
	xdotool key ctrl+a # the field comes with the service's name
	type_text "Test nginx"
	click "$channel" 485 660 # Save
	wait_for 100 gone "$channel" || { fail "the channel was not saved"; return; }
	settled "$main"
	click "$main" 1336 -18 # Go Live
	wait_for 300 test -s "$work/rtmp/records/connections-key.flv" || { fail "the live did not reach nginx"; return; }
	step "live"
	click "$main" 1468 -18 # REC
	recording() { ls "$home"/Videos/*.mkv >/dev/null 2>&1; }
	wait_for 300 recording || { fail "no recording was made"; return; }
	local size=0
	grows() { [ "$(stat -c %s "$home"/Videos/*.mkv)" -gt 200000 ]; }
	wait_for 300 grows || fail "the recording did not grow"
	step "recording"
	click "$main" 1468 -18 # stop recording
	click "$main" 1336 -18 # End Live
	mark
	dialog=$(wait_newcomer) && xdotool key Return
	driven=1
}

started() { grep -q "using a local back end at http://127.0.0.1:" "$work/run.log"; }
wait_for 600 started || fail "scripts/run did not start the local back end"
driven=""
[ "$failures" -eq 0 ] && drive
[ -n "$driven" ] || [ "$failures" -gt 0 ] || fail "the run was not driven to its end"

# What the back end was asked to pass on, before the run's folder goes.
cat "$work"/tmp/tmp.*/backend.err >"$work/backend.err" 2>/dev/null

# ---- Judging what was traced ----
[ -s "$work/connections.txt" ] || fail "nothing was traced"
grep -q 'inet_addr("127.0.0.1")' "$work/connections.txt" || fail "the trace shows no connection to the back end"
# Any address of another machine, any DNS traffic (port 53, wherever).
outside=$(grep -E 'sa_family=AF_INET6?' "$work/connections.txt" |
	grep -vE 'sin_addr=inet_addr\("127\.|inet_pton\(AF_INET6, "(::1|::ffff:127\.[0-9.]+)"' || true)
dns=$(grep -E 'sin6?_port=htons\(53\)' "$work/connections.txt" || true)
[ -z "$outside" ] || fail "connections to other machines: $(echo "$outside" | head -5)"
[ -z "$dns" ] || fail "DNS traffic: $(echo "$dns" | head -5)"
# Names looked up: only this machine's.
names=$(sort -u "$work/lookups.txt" 2>/dev/null | grep -vxE '127\.[0-9.]+|localhost|::1|' || true)
[ -z "$names" ] || fail "host names looked up: $(echo "$names" | tr '\n' ' ')"
# Requests the back end was asked to pass on to another host.
passed=$(grep -E 'refused with 403' "$work/backend.err" || true)
[ -z "$passed" ] || fail "requests for other hosts: $(echo "$passed" | head -5)"
grep -qsF 'rtmp-services plugin] Remote update of URL' "$home"/.config/VeltoCast/logs/*.log &&
	grep -qsF 'failed: not sent: VeltoCast runs on its' "$home"/.config/VeltoCast/logs/*.log ||
	fail "rtmp-services' update check was not answered on this machine"

if [ "$failures" -ne 0 ]; then
	echo "--- run output (last lines)" >&2
	tail -30 "$work/run.log" >&2
	# A crash's note names where it happened; the folder goes with the test.
	for note in "$home"/.config/VeltoCast/crashes/*.txt; do
		[ -f "$note" ] || continue
		echo "--- $note" >&2
		head -80 "$note" >&2
	done
	exit 1
fi
echo "studio run: sign-up, side-bar panels, a template, a live and a recording; no host but this machine asked"
