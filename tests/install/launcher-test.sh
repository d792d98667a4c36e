#!/bin/bash
# The launcher (data/desktop/veltocast.sh: the installed bin/veltocast, and
# what scripts/run starts) with the build's local back end and a stand-in
# studio: a copy of the shell named VeltoCast, which the launcher cannot tell
# from the studio, and which writes down the settings it was given.
# Usage: launcher-test.sh <source folder> <build folder> settings|second-launch
set -u
source_dir=${1:?usage: launcher-test.sh <source folder> <build folder> <case>}
build=${2:?usage: launcher-test.sh <source folder> <build folder> <case>}
case_name=${3:?usage: launcher-test.sh <source folder> <build folder> <case>}
launcher="$source_dir/data/desktop/veltocast.sh"
work=$(mktemp -d)
failures=0
started=()

fail() {
	echo "FAIL: $*" >&2
	failures=$((failures + 1))
}

# Ends only what this test started, and what the stand-ins left running.
cleanup() {
	local pid p exe
	for pid in "${started[@]}"; do
		kill -TERM -- "-$pid" "$pid" 2>/dev/null
	done
	for p in /proc/[0-9]*; do
		exe=$(readlink "$p/exe" 2>/dev/null) || continue
		case "$exe" in "$work"/*) kill -KILL "${p#/proc/}" 2>/dev/null ;; esac
	done
	rm -rf "$work"
}
trap cleanup EXIT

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

mkdir -p "$work/bin" "$work/home"
cp /bin/dash "$work/bin/VeltoCast"
ln -s "$build/run/bin/64bit/velto-backend" "$work/bin/velto-backend"
config="$work/home/.config/VeltoCast"
mkdir -p "$config"

# The launcher runs in a session of its own with a fresh environment; the
# stand-in runs the shell code given and its arguments.
fresh_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/home" VELTOCAST_PROGRAM_DIR="$work/bin")
launch() {
	setsid "${fresh_env[@]}" sh "$launcher" "$@"
}

# What the stand-in writes to the file named first: the settings it was
# given, their back-end address while it runs, and its own arguments.
record='s=${VELTOCAST_SERVICE_SETTINGS:-}
{
	echo "settings=$s"
	[ -n "$s" ] && sed -n "s/^base_url=/address=/p" "$s"
	echo "arguments=$*"
} >"$0.part" && mv "$0.part" "$0"'

# A back end answers at the address the stand-in was given.
answers() (
	port=${1##*:}
	exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 1
	printf 'GET /twitch/ingests HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
	read -r -t 10 reply <&3 || exit 1
	[[ $reply == "HTTP/1.1 200"* ]]
) 2>/dev/null

case "$case_name" in
settings)
	# name | settings file (none: no file) | whether a local back end starts
	# A group's name counts as written, a value in quotes as quoted, and a
	# ";" starts a comment, as in the studio's reading.
	cases=(
		"none|none|local"
		"backend_address|[backend]\nbase_url=https://api.example.org\n|outside"
		"spaced_and_quoted|[backend]\nbase_url = \"https://api.example.org\"\n|outside"
		"crlf_lines|[backend]\r\nbase_url=https://api.example.org\r\n|outside"
		"empty_address|[backend]\nbase_url=\ngateway_key=k\n|local"
		"quoted_blank|[backend]\nbase_url=\"  \"\n|local"
		"commented_out|[backend]\n;base_url=https://api.example.org\n|local"
		"only_a_comment_after|[backend]\nbase_url= ;https://api.example.org\n|local"
		"another_group|[youtube]\nbase_url=https://api.example.org\n|local"
		"group_case|[Backend]\nbase_url=https://api.example.org\n|local"
		"dev_without_switch|[dev]\nbase_url=https://dev.example.org\n|local"
		"dev_switched_on|[backend]\ndev_server=true\n[dev]\nbase_url=https://dev.example.org\n|outside"
		"dev_switched_on_as_1|[dev]\nbase_url=https://dev.example.org\n[backend]\ndev_server=1\n|outside"
		"dev_switched_off|[backend]\ndev_server=false\n[dev]\nbase_url=https://dev.example.org\n|local"
		"dev_switch_in_dev_group|[dev]\ndev_server=true\nbase_url=https://dev.example.org\n|local"
		"dev_switched_on_without_dev_address|[backend]\ndev_server=true\n[dev]\ngateway_key=k\n|local"
	)
	for row in "${cases[@]}"; do
		IFS='|' read -r name content expect <<<"$row"
		rm -f "$config/service-settings.ini" "$work/out"
		[ "$content" = none ] || printf "$content" >"$config/service-settings.ini"
		launch -c "$record" "$work/out" one "two words" >"$work/launch.log" 2>&1 </dev/null
		status=$?
		if [ "$status" -ne 0 ] || [ ! -f "$work/out" ]; then
			fail "$name: the launcher ended with $status and started no studio: $(cat "$work/launch.log")"
			continue
		fi
		grep -qx "arguments=one two words" "$work/out" || fail "$name: the studio's arguments were lost: $(cat "$work/out")"
		if [ "$expect" = local ]; then
			grep -qE '^address=http://127\.0\.0\.1:[0-9]+$' "$work/out" ||
				fail "$name: no local back end was started: $(cat "$work/out") $(cat "$work/launch.log")"
		else
			grep -qx "settings=" "$work/out" ||
				fail "$name: a local back end was started although the settings name one: $(cat "$work/out")"
		fi
	done

	# The switches that print and end start no back end, and with settings
	# named in the environment the studio is given those.
	for switch in --version -V --help -h; do
		rm -f "$work/out" "$config/service-settings.ini"
		launch "$switch" >"$work/launch.log" 2>&1 </dev/null
		grep -q "using a local back end" "$work/launch.log" && fail "$switch started a local back end"
	done
	printf '[pages]\nzibbo_api_host=http://127.0.0.1:1\n' >"$work/named.ini"
	rm -f "$work/out"
	setsid "${fresh_env[@]}" VELTOCAST_SERVICE_SETTINGS="$work/named.ini" sh "$launcher" -c "$record" "$work/out" \
		>/dev/null 2>&1 </dev/null
	grep -qx "settings=$work/named.ini" "$work/out" 2>/dev/null || fail "the settings named in the environment were not used"
	;;

second-launch)
	# A first run whose studio waits for a file.
	(exec setsid "${fresh_env[@]}" sh "$launcher" -c "$record"'
until [ -e "$0.done" ]; do sleep 0.1; done' "$work/first" >"$work/first.log" 2>&1 </dev/null) &
	started+=($!)
	wait_for 200 test -f "$work/first" || { fail "the first run's studio did not start: $(cat "$work/first.log")"; exit 1; }
	first_settings=$(sed -n 's/^settings=//p' "$work/first")
	first_address=$(sed -n 's/^address=//p' "$work/first")
	answers "$first_address" || fail "the first run's back end does not answer at '$first_address'"

	# A second launch on the same data folder goes to the running studio's
	# back end: the studio's own guard then brings that one to the front.
	launch -c "$record" "$work/second" again >"$work/second.log" 2>&1 </dev/null
	status=$?
	[ "$status" -eq 0 ] || fail "the second launch ended with $status: $(cat "$work/second.log")"
	grep -qx "settings=$first_settings" "$work/second" 2>/dev/null ||
		fail "the second launch's studio was not given the running back end's settings: $(cat "$work/second" 2>/dev/null) $(cat "$work/second.log")"
	grep -qx "arguments=again" "$work/second" 2>/dev/null || fail "the second launch lost its arguments"
	grep -q "already running" "$work/second.log" || fail "the second launch did not say why: $(cat "$work/second.log")"
	answers "$first_address" || fail "the second launch cost the first run its back end"

	# With the first studio gone, the run ends with its back end and its
	# settings.
	touch "$work/first.done"
	first_pid=${started[0]}
	wait_for 100 eval '! kill -0 "$first_pid" 2>/dev/null' || fail "the first run did not end with its studio"
	[ -e "$first_settings" ] && fail "the first run left its settings behind"
	answers "$first_address" && fail "the first run left its back end running"

	# A back end started by hand on the folder serves the launch as well;
	# one that wrote no settings cannot, and the launch fails saying why,
	# starting no studio without a back end.
	for settings in "$work/by-hand.ini" ""; do
		rm -f "$work/third" "$work/by-hand.log"
		(exec setsid "$build/run/bin/64bit/velto-backend" ${settings:+--settings "$settings"} \
			--data "$work/home/.local/share/VeltoCast/local-backend" >"$work/by-hand.log" 2>&1) &
		by_hand=$!
		started+=($by_hand)
		wait_for 100 test -s "$work/by-hand.log" || fail "the back end started by hand did not start"
		launch -c "$record" "$work/third" >"$work/third.log" 2>&1 </dev/null
		status=$?
		if [ -n "$settings" ]; then
			grep -qx "settings=$settings" "$work/third" 2>/dev/null ||
				fail "a launch beside a back end started by hand was not given its settings: $(cat "$work/third.log")"
		else
			[ "$status" -ne 0 ] || fail "a launch on a folder held by a back end with no settings succeeded"
			grep -q "in use by another local back end" "$work/third.log" ||
				fail "the failed launch does not say why: $(cat "$work/third.log")"
			[ -e "$work/third" ] && fail "a studio was started with no back end"
		fi
		kill "$by_hand" 2>/dev/null
		wait_for 100 eval '! kill -0 "$by_hand" 2>/dev/null' || fail "the back end started by hand did not end"
	done
	;;

*)
	echo "launcher-test.sh: no case $case_name" >&2
	exit 2
	;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "launcher: $case_name fine"
