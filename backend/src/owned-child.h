#pragma once
// A program the back end runs for no longer than it runs itself.

#include <QProcess>

#include <signal.h>
#include <sys/prctl.h>

namespace vto::backend {

inline void ownChild(QProcess &process)
{
	process.setChildProcessModifier([] {
		::prctl(PR_SET_PDEATHSIG, SIGKILL);
		// The back end blocks its stop signals for its own handling: a child
		// would inherit that and ignore being ended.
		sigset_t none;
		sigemptyset(&none);
		::sigprocmask(SIG_SETMASK, &none, nullptr);
	});
}

} // namespace vto::backend
