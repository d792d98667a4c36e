# Sourced by the stop scripts of the tests' servers.

# Stops the process <pid> if its name is still <name>: the pid may have been
# reused since the server started. TERM first; KILL after five seconds.
stop_own_process() {
	local pid=$1 name=$2 i
	[[ -n $pid && $(cat "/proc/$pid/comm" 2>/dev/null) == "$name" ]] || return 0
	kill -TERM "$pid" 2>/dev/null
	for ((i = 0; i < 50; i++)); do
		kill -0 "$pid" 2>/dev/null || return 0
		[[ $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) == Z ]] && return 0
		sleep 0.1
	done
	kill -KILL "$pid" 2>/dev/null
	return 0
}
