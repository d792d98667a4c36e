#pragma once
// Per-test environment: every case gets its own HOME and XDG folders (made
// by the test main, removed at exit), and the display the test asked for.

#include <QApplication>
#include <QString>

#include <chrono>
#include <functional>

namespace vto::test {

// The application object of the test process, made on first use. The cases
// of a process share it.
QApplication &app();
// Destroys the application object app() made, if any, so that a case can
// make one of its own class (there can be only one at a time).
void releaseApp();
// Runs `cleanup` once, when the running case ends, before the harness checks
// what the case left: for state a fixture keeps across its calls, such as an
// application object of its own, that must not outlive the case.
void atCaseEnd(std::function<void()> cleanup);
// Runs `cleanup` once, after the process's last case, in the reverse order
// of the calls: for what a program makes once and can never make again in
// the process (a page engine's application object). A gtest environment
// would tear it down after each run of cases, and a run in a given order
// is one run a case.
void atProcessEnd(std::function<void()> cleanup);
// Hands Qt the X server's time now, which Qt stamps its focus and clipboard
// requests with: the server ignores one stamped before another test
// process's latest, so a case that activates a window or takes the
// clipboard after a wait calls this first. (Each case starts with it.)
void freshenXTime();
// The temporary HOME of the running case.
QString tempHome();
// A new empty folder below the temporary HOME.
QString makeTempDir(const QString &prefix = "tmp");
// The build folder of the running test program.
QString buildDir();
// A path relative to the build folder, made absolute.
QString buildPath(const QString &relative);
// The build's run folder (bin/64bit, data/velto-studio, ...).
QString runDir();
// The program under test: <run>/bin/64bit/VeltoCast.
QString programPath();
// The source tree, for fixtures.
QString sourceDir();
// A path relative to the source tree, made absolute.
QString sourcePath(const QString &relative);

// Processes events until pred() holds or the timeout passes.
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout);
// Processes events until count() has stayed the same for `quiet` (things sent
// side by side still arriving), or the timeout passes.
bool waitUntilQuiet(const std::function<qsizetype()> &count, std::chrono::milliseconds quiet,
		    std::chrono::milliseconds timeout);

// How many pixels widget paints at least half opaque, drawn alone on a
// transparent image of its size.
int paintedPixels(QWidget *widget);

// Writes a file, making its folders. Returns false on failure.
bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);

// A returning user: a signed-in login record in the user cache of this
// test's configuration folder ($XDG_CONFIG_HOME/VeltoCast/user/cache, 0600),
// so that a start of the studio opens without the login window. A back end
// that cannot be reached, or none configured, keeps it. False when it
// cannot be written.
bool storeReturningUser();

// A loopback TCP port that refuses every connection while this lives. It
// is bound and not listening, so no socket on the machine can take it: a
// port that a server listened on and let go may be handed to the next
// server the case starts, which then answers what was meant to fail.
class RefusingPort {
public:
	// Who else may use the port while this lives.
	enum class Beside {
		Nobody,
		// A server of the case's own that sets SO_REUSEADDR (nginx) may
		// listen on it; no other socket is handed or can bind it.
		ReusingListener,
	};
	explicit RefusingPort(Beside beside = Beside::Nobody);
	~RefusingPort();
	RefusingPort(const RefusingPort &) = delete;
	RefusingPort &operator=(const RefusingPort &) = delete;
	// 0 when no port could be bound.
	quint16 port() const { return port_; }
	// http://127.0.0.1:<port>
	QString url() const;

private:
	int fd_ = -1;
	quint16 port_ = 0;
};

} // namespace vto::test
