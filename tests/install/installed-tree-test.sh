#!/bin/bash
# Installs the build into a temporary prefix and checks that what is there
# stands on its own: the usual layout, a desktop entry and AppStream data that
# validate, icons of the sizes they claim, and the installed launcher starting
# the local back end and the studio as far as its login window, with a fresh
# home on an X server of its own.
# Usage: installed-tree-test.sh <build folder>
set -u
build=${1:?usage: installed-tree-test.sh <build folder>}
app_id=org.veltocast.VeltoCast
work=$(mktemp -d)
prefix="$work/prefix"
xvfb_pid=""
group=""
failures=0

fail() {
	echo "FAIL: $*" >&2
	failures=$((failures + 1))
}

# Ends only what this test started: the launcher's process group, and any
# program of the installed tree that left it (the studio's watchdog).
cleanup() {
	if [ -n "$group" ]; then
		kill -TERM -- "-$group" 2>/dev/null
	fi
	local p exe
	for p in /proc/[0-9]*; do
		exe=$(readlink "$p/exe" 2>/dev/null) || continue
		case "$exe" in "$prefix"/*) kill -KILL "${p#/proc/}" 2>/dev/null ;; esac
	done
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT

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

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
	cat "$work/install.log" >&2
	fail "cmake --install failed"
	exit 1
fi

lib="$prefix/lib/veltocast"
for path in bin/veltocast lib/veltocast/bin/64bit/VeltoCast lib/veltocast/bin/64bit/velto-backend \
	lib/veltocast/bin/64bit/VeltoDaemon lib/veltocast/bin/64bit/sysprobe; do
	[ -x "$prefix/$path" ] || fail "$path is missing or not executable"
done
# Loaded from the program's own folder with the first web page.
[ -f "$lib/bin/64bit/libwebview-engine.so" ] || fail "the web page engine is missing"
[ "$(readlink "$lib/data")" = ../../share/veltocast ] || fail "lib/veltocast/data does not lead to share/veltocast"
for path in velto-studio/locale velto-backend/content velto-plugins/velto-bgm-source; do
	[ -d "$prefix/share/veltocast/$path" ] || fail "share/veltocast/$path is missing"
done
# Our modules, and none of the tests' programs.
[ -f "$lib/velto-plugins/64bit/velto-browser-source.so" ] || fail "the modules are not installed"
if ls "$lib/bin/64bit" | grep -q -- '-bench$'; then
	fail "benchmarks were installed: $(ls "$lib/bin/64bit" | grep -- '-bench$' | tr '\n' ' ')"
fi
# Nothing installed may lean on the build folder to find its libraries.
for file in "$lib"/bin/64bit/* "$lib"/velto-plugins/64bit/*; do
	if readelf -d "$file" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
		fail "$(basename "$file") searches the build folder for libraries"
	fi
done

desktop="$prefix/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry names another icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
	{ cat "$work/appstream.log" >&2; fail "metainfo does not validate"; }
[ -f "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "scalable icon missing"
for size in 16 32 48 64 128 256 512; do
	png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
	# The PNG header's width and height, read from its bytes.
	dims=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
	[ "$dims" = "${size}x${size}" ] || fail "icon ${size}x${size} is '${dims:-missing}'"
done

# The installed studio, with no build folder in sight: a fresh home, its own
# X server, the launcher's own local back end on the loopback.
mkdir -p "$work/home" "$work/run"
: >"$work/displayfd"
setsid sh -c 'exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$1"' xvfb "$work/displayfd" \
	</dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 100 test -s "$work/displayfd" || { fail "Xvfb did not start"; exit 1; }
display=":$(head -1 "$work/displayfd")"

(cd "$work/run" && exec setsid env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$display" \
	XDG_RUNTIME_DIR="$work/run" VELTOCAST_LOG_STDERR=1 QTWEBENGINE_DISABLE_SANDBOX=1 \
	"$prefix/bin/veltocast" >"$work/studio.log" 2>&1 </dev/null) &
group=$!

started() { grep -q "using a local back end at http://127.0.0.1:" "$work/studio.log"; }
wants_login() { grep -q "need login" "$work/studio.log"; }
window_shown() { DISPLAY="$display" xdotool search --onlyvisible --class VeltoCast >/dev/null 2>&1; }
wait_for 300 started || fail "the installed launcher did not start the local back end"
wait_for 600 wants_login || fail "the installed studio did not reach its login"
wait_for 300 window_shown || fail "the installed studio showed no window"
grep -q "Loading module: velto-bgm-source.so" "$work/studio.log" || fail "the installed studio did not load its modules"
grep -q "bin_path=$lib/velto-plugins/64bit/" "$work/studio.log" || fail "modules came from outside the installed tree"

if [ "$failures" -ne 0 ]; then
	echo "--- studio output (last lines)" >&2
	tail -40 "$work/studio.log" >&2
	exit 1
fi
echo "installed tree: layout, desktop entry, metainfo, icons and a start to the login window all fine"
