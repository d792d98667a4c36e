#!/bin/bash
# Installs the build into a temporary prefix and checks that what is there
# stands on its own: the usual layout and every module's data, a desktop entry
# and AppStream data that validate, icons of the sizes they claim, the
# installed chat overlay drawing its default theme; then a user's first run of
# the installed launcher with a fresh home on an X server of its own: the
# studio reaches its login window on the launcher's local back end, the user
# signs up, logs out (the studio starts again) and logs in again on that same
# back end, and a second launch meanwhile brings the running studio forward.
# Usage: installed-tree-test.sh <build folder>
set -u
build=${1:?usage: installed-tree-test.sh <build folder>}
app_id=org.veltocast.VeltoCast
work=$(mktemp -d)
prefix="$work/prefix"
failures=0

fail() {
	echo "FAIL: $*" >&2
	failures=$((failures + 1))
}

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

. "$(dirname "$0")/studio-session.sh"
cleanup() {
	end_session "$prefix"
	rm -rf "$work"
}
trap cleanup EXIT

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
# Every data file a module has in the run folder (its locale, the overlay's
# themes) is installed with it.
while IFS= read -r file; do
	[ -f "$prefix/share/veltocast/velto-plugins/$file" ] || fail "module data share/veltocast/velto-plugins/$file is missing"
done < <(cd "$build/run/data/velto-plugins" && find . -type f | sed 's|^\./||')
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

# The installed studio, with no build folder in sight.
start_display || { fail "Xvfb did not start"; exit 1; }
# The installed overlay module draws the first theme its installed data names.
echo "$session_display" >"$work/display-file"
VTO_TEST_XVFB_DISPLAY_FILE="$work/display-file" VTO_CHAT_OVERLAY_TREE="$prefix" \
	"$build/tests/bin/plugins-velto-chatv2-source-tests" --gtest_filter='ChatOverlayTree.*' >"$work/overlay.log" 2>&1 ||
	{ tail -30 "$work/overlay.log" >&2; fail "the installed chat overlay does not draw its default theme"; }
start_studio "$work/studio.log" "$prefix/bin/veltocast"
if sign_up_log_out_and_in ada@example.com Ada 'studio#2027'; then
	grep -q "Loading module: velto-bgm-source.so" "$work/studio.log" || fail "the installed studio did not load its modules"
	grep -q "bin_path=$lib/velto-plugins/64bit/" "$work/studio.log" || fail "modules came from outside the installed tree"
	# A second launch while the studio runs: the running one is woken.
	wakeups=$(log_count "singleton instance wakeup")
	as_user "$prefix/bin/veltocast" >"$work/second.log" 2>&1 </dev/null
	grep -q "already running" "$work/second.log" || fail "a second launch did not say the studio runs: $(cat "$work/second.log")"
	wait_for 100 eval '[ "$(log_count "singleton instance wakeup")" -gt "$wakeups" ]' ||
		fail "a second launch did not bring the running studio forward"
fi

if [ "$failures" -ne 0 ]; then
	echo "--- studio output (last lines)" >&2
	tail -40 "$work/studio.log" >&2
	exit 1
fi
echo "installed tree: layout, desktop entry, metainfo, icons, sign-up, log-out and log-in on the launcher's back end all fine"
