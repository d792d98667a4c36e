/*
 * Starts programs as separate processes and hands back a handle that carries the new pid. Both
 * public creators go through create_process, which prepares arguments, file actions and signal
 * settings, then clones a short-lived go-between that spawns the program and reports through a
 * Launch on the caller's stack. Failures return null and leave an errno value in a per-thread
 * variable, which vto_last_error reads. A successful launch does not reset that variable, so it
 * means something only after a failure.
 */
#include "libbasekit/basekit.h"
#include "process-private.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

thread_local int t_last_error = 0;

// What the go-between leaves in the memory it shares with us.
struct Launch {
	const char *program = nullptr;
	char *const *argv = nullptr;
	const posix_spawn_file_actions_t *actions = nullptr;
	const posix_spawnattr_t *attributes = nullptr;
	bool ownSession = false;
	pid_t pid = 0;
	// An errno value, 0 when the spawn worked. posix_spawn returns its error instead of setting
	// errno.
	int error = 0;
};

// Runs in a go-between that shares our memory and stops us until it ends, so
// that starting a program from a large process copies none of its pages. The
// program it starts is its child, not ours, and lives on after both of us.
int run_go_between(void *data)
{
	auto *launch = static_cast<Launch *>(data);
	// A freshly cloned process leads no process group, so setsid can succeed here. The program
	// inherits the session without being its leader.
	if (launch->ownSession)
		::setsid();
	pid_t pid = 0;
	launch->error =
		::posix_spawn(&pid, launch->program, launch->actions, launch->attributes, launch->argv, environ);
	// The pid is kept only on success, so create_process can take a positive value as a started
	// program.
	launch->pid = launch->error == 0 ? pid : 0;
	::_exit(0);
}

class SpawnSetup {
public:
	SpawnSetup()
	{
		::posix_spawn_file_actions_init(&actions);
		::posix_spawnattr_init(&attributes);
	}
	~SpawnSetup()
	{
		::posix_spawn_file_actions_destroy(&actions);
		::posix_spawnattr_destroy(&attributes);
	}
	// A copy would destroy the same spawn objects twice.
	SpawnSetup(const SpawnSetup &) = delete;
	SpawnSetup &operator=(const SpawnSetup &) = delete;

	posix_spawn_file_actions_t actions;
	posix_spawnattr_t attributes;
};

vto_process_t *create_process(const QString &program, const QStringList &args, const QString &workingDir,
			      bool ownSession, bool nullChannels)
{
	if (program.isEmpty()) {
		t_last_error = EINVAL;
		return nullptr;
	}

	const QByteArray path = QFile::encodeName(program);
	const QByteArray dir = QFile::encodeName(workingDir);
	// argv will point into these buffers, so they are all filled before the first pointer is taken
	// and must outlive the clone. Program "/bin/ls" with the argument "-l" gives {"/bin/ls", "-l",
	// nullptr}.
	std::vector<QByteArray> bytes;
	bytes.reserve(args.size());
	for (const QString &arg : args)
		bytes.push_back(arg.toLocal8Bit());
	std::vector<char *> argv;
	argv.push_back(const_cast<char *>(path.constData()));
	for (QByteArray &b : bytes)
		argv.push_back(b.data());
	argv.push_back(nullptr);

	SpawnSetup setup;
	// Holds the first error. Each later step is skipped once it is set, so the caller sees the
	// cause and not a follow-up.
	int failed = 0;
	if (nullChannels)
		for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
			failed =
				failed ? failed
				       : ::posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", O_RDWR, 0);
	if (!failed && !dir.isEmpty())
		failed = ::posix_spawn_file_actions_addchdir_np(&setup.actions, dir.constData());
	// The program's sockets and files are none of the new process's business.
	if (!failed)
		failed = ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
	// The go-between is cloned with every signal blocked and a mask survives exec, so the program
	// needs an explicit empty one. An ignored SIGPIPE would survive exec too, hence the reset to
	// default.
	sigset_t none;
	sigemptyset(&none);
	sigset_t defaults;
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGPIPE);
	if (!failed)
		failed = ::posix_spawnattr_setsigmask(&setup.attributes, &none);
	if (!failed)
		failed = ::posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
	// Without these flags posix_spawn ignores the mask and the default set stored above.
	if (!failed)
		failed = ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
	if (failed) {
		t_last_error = failed;
		return nullptr;
	}

	Launch launch;
	launch.program = path.constData();
	launch.argv = argv.data();
	launch.actions = &setup.actions;
	launch.attributes = &setup.attributes;
	launch.ownSession = ownSession;

	// The go-between gets a stack of its own; our handlers must not run on it.
	constexpr size_t k_stack = 256 * 1024;
	void *stack = ::mmap(nullptr, k_stack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
	if (stack == MAP_FAILED) {
		t_last_error = errno;
		return nullptr;
	}
	sigset_t all;
	sigset_t previous;
	sigfillset(&all);
	::pthread_sigmask(SIG_SETMASK, &all, &previous);
	// The stack grows downwards, so clone gets its upper end. CLONE_VFORK holds this thread until
	// the go-between exits, which keeps launch, argv and setup alive for as long as they are used.
	const pid_t middle = ::clone(run_go_between, static_cast<char *>(stack) + k_stack,
				     CLONE_VM | CLONE_VFORK | SIGCHLD, &launch);
	// Saved at once, because the calls that follow may change errno.
	const int cloneError = errno;
	::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
	if (middle > 0) {
		int status = 0;
		// Reaps the go-between so that it leaves no zombie; a signal only restarts the wait.
		while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
		}
	}
	::munmap(stack, k_stack);

	if (middle < 0) {
		t_last_error = cloneError;
		return nullptr;
	}
	if (launch.error != 0 || launch.pid <= 0) {
		t_last_error = launch.error != 0 ? launch.error : ECHILD;
		return nullptr;
	}
	auto *process = new vto_process;
	process->pid = launch.pid;
	return process;
}

} // namespace

// A detached program gets both its own session and /dev/null as its three standard channels;
// otherwise it shares ours.
vto_process_t *vto_process_create(const QString &program, const QStringList &args, const QString &workingDir,
				  bool detached)
{
	return create_process(program, args, workingDir, detached, detached);
}

// Keeps our standard channels, unlike a detached start, and stays in our working directory.
vto_process_t *vto_process_create_in_own_session(const QString &program, const QStringList &args)
{
	return create_process(program, args, QString(), true, false);
}

// Releases the handle only: the program is neither signalled nor waited for. Null is accepted.
void vto_process_destroy(vto_process_t *process)
{
	if (process && process->pidfd >= 0)
		::close(process->pidfd);
	delete process;
}

qint64 vto_process_id(const vto_process_t *process)
{
	return process ? process->pid : 0;
}

int vto_last_error()
{
	return t_last_error;
}

qint64 vto_current_process_id()
{
	return ::getpid();
}

void vto_set_last_error(int error)
{
	t_last_error = error;
}
