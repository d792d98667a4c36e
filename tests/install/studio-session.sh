# The installed studio as a user meets it, for the install tests (sourced):
# started through its launcher with a fresh home on an X server of its own,
# driven with xdotool at points in each window's own coordinates (the
# windows keep their sizes wherever they are placed).
# Needs from the test: $work, fail, wait_for.

session_display=""
session_xvfb=""
session_group=""
session_log=""

# Ends what the session started: the launcher's process group, then any
# program of the installed tree that left it (a restarted studio runs in a
# session of its own, and so does its watchdog), then the X server.
end_session() {
	local tree=$1 p exe
	[ -n "$session_group" ] && kill -TERM -- "-$session_group" 2>/dev/null
	for p in /proc/[0-9]*; do
		exe=$(readlink "$p/exe" 2>/dev/null) || continue
		case "$exe" in "$tree"/*) kill -KILL "${p#/proc/}" 2>/dev/null ;; esac
	done
	[ -n "$session_xvfb" ] && kill "$session_xvfb" 2>/dev/null
	session_group=""
	session_xvfb=""
}

start_display() {
	: >"$work/displayfd"
	setsid sh -c 'exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -ac 3>"$1"' xvfb "$work/displayfd" \
		</dev/null >"$work/xvfb.log" 2>&1 &
	session_xvfb=$!
	wait_for 100 test -s "$work/displayfd" || return 1
	session_display=":$(head -1 "$work/displayfd")"
}

# Runs a command as the session's user: no variable of the test's own.
as_user() {
	env -i PATH="${session_path:-/usr/bin:/bin}" HOME="$work/home" DISPLAY="$session_display" \
		XDG_RUNTIME_DIR="$work/run" VELTOCAST_LOG_STDERR=1 QTWEBENGINE_DISABLE_SANDBOX=1 "$@"
}

# start_studio LOG COMMAND...: the launcher in a session of its own.
start_studio() {
	session_log=$1
	shift
	mkdir -p "$work/home" "$work/run"
	chmod 700 "$work/home" "$work/run"
	(cd "$work/run" && exec setsid env -i PATH="${session_path:-/usr/bin:/bin}" HOME="$work/home" \
		DISPLAY="$session_display" XDG_RUNTIME_DIR="$work/run" VELTOCAST_LOG_STDERR=1 \
		QTWEBENGINE_DISABLE_SANDBOX=1 "$@" >"$session_log" 2>&1 </dev/null) &
	session_group=$!
}

in_log() { grep -q -- "$1" "$session_log"; }
log_count() { grep -c -- "$1" "$session_log"; }

# The visible window of the studio with that title, within the bound.
studio_window() {
	local title=$1 tenths=${2:-600} i id
	for ((i = 0; i < tenths; i += 2)); do
		for id in $(DISPLAY="$session_display" xdotool search --onlyvisible --class '^VeltoCast$' 2>/dev/null); do
			if [ "$(DISPLAY="$session_display" xdotool getwindowname "$id" 2>/dev/null)" = "$title" ]; then
				echo "$id"
				return 0
			fi
		done
		sleep 0.2
	done
	echo "FAIL: no window \"$title\"; shown: $(DISPLAY="$session_display" xdotool search --onlyvisible \
		--class '^VeltoCast$' getwindowname %@ 2>/dev/null | sort -u | tr '\n' ',')" >&2
	return 1
}

click_in() {
	local id=$1 x=$2 y=$3 X Y
	eval "$(DISPLAY="$session_display" xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y)=')"
	DISPLAY="$session_display" xdotool mousemove $((X + x)) $((Y + y)) click 1
}

# click_until ID X Y CONDITION...: clicks until the condition holds; a click
# that comes before the window takes input is repeated.
click_until() {
	local id=$1 x=$2 y=$3 round
	shift 3
	for round in 1 2 3; do
		click_in "$id" "$x" "$y"
		wait_for 100 "$@" && return 0
	done
	return 1
}

type_in() {
	local id=$1 x=$2 y=$3 text=$4
	click_in "$id" "$x" "$y"
	sleep 0.2
	DISPLAY="$session_display" xdotool type --delay 15 "$text"
}

window_shown() { studio_window "$1" 1 >/dev/null 2>&1; }

visible_windows() { DISPLAY="$session_display" xdotool search --onlyvisible --class '^VeltoCast$' 2>/dev/null | sort; }
appeared_since() { [ -n "$(visible_windows | comm -13 "$1" -)" ]; }

# pick_from_menu ID MENU_X MENU_Y ITEM_X ITEM_Y WINDOW: opens the menu, waits
# for it to show, picks the item, until the window of that title shows.
pick_from_menu() {
	local id=$1 round
	for round in 1 2 3; do
		visible_windows >"$work/windows-before"
		click_in "$id" "$2" "$3"
		wait_for 50 appeared_since "$work/windows-before" || continue
		click_in "$id" "$4" "$5"
		wait_for 100 window_shown "$6" && return 0
	done
	return 1
}

# The studio's output from its second start on.
since_restart() { awk '/VELTO APP Startup/ { n++ } n >= 2' "$session_log"; }

# The address of the local back end the launcher started.
session_backend() {
	sed -n 's|^VeltoCast: using a local back end at \(http://127\.0\.0\.1:[0-9]*\).*|\1|p' "$session_log" | head -1
}

# Signs up in the login window, logs out from the main window's menu and logs
# in again in the studio that comes back; fails unless each studio asked the
# launcher's back end. The last step a test reaches is named in its failure.
sign_up_log_out_and_in() {
	local email=$1 nick=$2 password=$3 backend id
	wait_for 300 in_log "using a local back end at http://127.0.0.1:" ||
		{ fail "the launcher did not start the local back end"; return 1; }
	backend=$(session_backend)
	wait_for 600 in_log "need login" || { fail "the studio did not reach its login"; return 1; }
	# A fresh start shows the back end's welcome notice first.
	id=$(studio_window VeltoCast) || { fail "no welcome notice"; return 1; }
	click_until "$id" 448 448 window_shown "Log in" || { fail "the welcome notice did not close"; return 1; }
	id=$(studio_window "Log in") || return 1
	click_until "$id" 635 503 window_shown "Sign up with email" || { fail "no sign-up form"; return 1; }
	id=$(studio_window "Sign up with email") || return 1
	type_in "$id" 364 112 "$email"
	type_in "$id" 364 167 "$nick"
	type_in "$id" 328 223 "$password"
	click_until "$id" 364 275 in_log "POST $backend/velto_pc/velto-auth-api/auth/email/v2/simple/join.* 200 " ||
		{ fail "signing up did not reach the back end at $backend"; return 1; }
	# The start-up guide over the main window.
	id=$(studio_window "VELTO Launcher") || { fail "signed up, the main window did not open"; return 1; }
	click_until "$id" 557 612 eval '! window_shown "VELTO Launcher"' || { fail "the start-up guide did not close"; return 1; }

	id=$(studio_window "Velto Cast") || return 1
	pick_from_menu "$id" 30 20 54 308 Confirm || { fail "Log out in the main menu asked nothing"; return 1; }
	id=$(studio_window Confirm) || return 1
	click_until "$id" 67 62 eval '[ "$(log_count "VELTO APP Startup")" -ge 2 ]' ||
		{ fail "logging out did not start the studio again"; return 1; }

	# The studio that came back asks the same back end from its first request.
	wait_for 600 eval 'since_restart | grep -q "GET $backend/velto_pc/velto-sync-api/appInit.* 200 "' ||
		{ fail "the studio that came back did not reach its local back end at $backend"; return 1; }
	id=$(studio_window "Log in") || { fail "the studio that came back showed no login"; return 1; }
	click_until "$id" 578 427 window_shown "Log in with email" || { fail "no e-mail log-in"; return 1; }
	id=$(studio_window "Log in with email") || return 1
	type_in "$id" 364 110 "$email"
	type_in "$id" 348 174 "$password"
	click_until "$id" 364 236 in_log "POST $backend/velto_pc/velto-auth-api/auth/email/v2/simple/login.* 200 " ||
		{ fail "logging in again did not reach the back end at $backend"; return 1; }
	studio_window "VELTO Launcher" >/dev/null || { fail "logged in again, the main window did not open"; return 1; }
	return 0
}
