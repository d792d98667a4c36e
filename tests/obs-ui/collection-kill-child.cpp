// Saves a collection over and over until it is killed. Reports what it found
// on start ("loaded N") and each completed save ("saved N") on stdout.
// With "--serve" it starts one such program for each "<file>\t<config>" line
// of its input, by fork: the libraries are loaded once, not once a kill, and
// each program starts as one started anew would. It reports "child PID" when
// one starts and "ended PID" once it is gone.

#include "engine-x11-connection.hpp"
#include "window-basic-main.hpp"

#include <host-api/alert-sink.h>

#include <QApplication>
#include <QGuiApplication>

#include <obs-nix-platform.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ChildWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

int run(int argc, char **argv, const std::string &file, const std::string &config)
{
	qputenv("QT_QPA_PLATFORM", "xcb");
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return 3;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", config.c_str(), nullptr))
		return 4;

	vto::alerts::setHandler([](const vto::alerts::AlertRequest &request) {
		std::printf("alert %s\n", request.message.toUtf8().constData());
		std::fflush(stdout);
		return 0x400;
	});

	int code = 0;
	{
		ChildWindow window;
		window.InitOBSCallbacks();
		window.endStartup();
		window.Load(file.c_str(), false);

		OBSSourceAutoRelease counter = obs_get_source_by_name("Counter");
		long long n = 0;
		if (counter) {
			OBSDataAutoRelease settings = obs_source_get_settings(counter);
			n = obs_data_get_int(settings, "n");
		} else {
			OBSSceneAutoRelease current = window.GetCurrentScene();
			counter = obs_source_create("velto_counter_source", "Counter", nullptr, nullptr);
			if (current)
				obs_scene_add(current, counter);
		}
		std::printf("loaded %lld\n", n);
		std::fflush(stdout);

		for (;;) {
			++n;
			OBSDataAutoRelease settings = obs_source_get_settings(counter);
			obs_data_set_int(settings, "n", n);
			// The file grows and shrinks, so writes differ in length.
			const std::string name = "Scene " + std::to_string(n % 7);
			OBSSourceAutoRelease existing = obs_get_source_by_name(name.c_str());
			if (existing)
				obs_source_remove(existing);
			else
				obs_scene_release(obs_scene_create(name.c_str()));
			if (!window.Save(file.c_str())) {
				code = 5;
				break;
			}
			std::printf("saved %lld\n", n);
			std::fflush(stdout);
		}
	}
	obs_shutdown();
	return code;
}

// One program at a time, each a child of this single-threaded process.
int serve(int argc, char **argv)
{
	// Nothing outlives the test that started this.
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	char line[8192];
	while (std::fgets(line, sizeof line, stdin)) {
		line[std::strcspn(line, "\n")] = '\0';
		char *tab = std::strchr(line, '\t');
		if (!tab)
			return 2;
		*tab = '\0';
		const std::string file = line, config = tab + 1;
		std::fflush(stdout);
		const pid_t parent = getpid();
		const pid_t pid = fork();
		if (pid < 0)
			return 6;
		if (pid == 0) {
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			if (getppid() != parent)
				_exit(7);
			// The requests are the server's; the program reads nothing.
			const int none = open("/dev/null", O_RDONLY);
			if (none >= 0) {
				dup2(none, STDIN_FILENO);
				close(none);
			}
			std::fflush(stdout);
			_exit(run(argc, argv, file, config));
		}
		std::printf("child %d\n", int(pid));
		std::fflush(stdout);
		int status = 0;
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
		std::printf("ended %d\n", int(pid));
		std::fflush(stdout);
	}
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0)
		return serve(argc, argv);
	if (argc < 3)
		return 2;
	return run(argc, argv, argv[1], argv[2]);
}
