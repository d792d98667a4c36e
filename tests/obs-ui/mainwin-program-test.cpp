// The built program on the shared X server: once started, its main window is
// shown inside the main frame, as the X server sees it.

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <obs-config.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Read afresh from disk on each call, so a polling caller sees lines the program has just written.
// A missing folder, or one without logs, gives an empty string, which reads as "not logged yet".
std::string log_text()
{
	const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs";
	std::string text;
	for (const QFileInfo &info : QDir(folder).entryInfoList({"*.log"}, QDir::Files)) {
		std::ifstream in(info.absoluteFilePath().toStdString());
		text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	return text;
}

// Kills the program when a test is left early, since a failed ASSERT returns at once. Declare it
// after the QProcess it refers to, so that it is destroyed first, while the process object still
// exists.
struct ProgramGuard {
	QProcess &process;
	~ProgramGuard()
	{
		if (process.state() != QProcess::NotRunning) {
			process.kill();
			process.waitForFinished(5000);
		}
	}
};

// A copy of what the server said at query time; nothing updates it. The position is relative to
// the parent window, not to the screen.
struct XWindow {
	Window id = 0;
	int x = 0, y = 0, width = 0, height = 0;
	bool viewable = false;
};

// Other tests' windows come and go on the shared server between a query and
// the next request; Xlib's default handler would end this process for that.
int ignore_x_error(Display *, XErrorEvent *)
{
	return 0;
}

class XServer {
public:
	// The error handler belongs to the whole process, not to this display, and stays set after
	// this object is gone. With it, a request on a vanished window just returns a failure status,
	// which the methods below check.
	XServer() : display(XOpenDisplay(nullptr)) { XSetErrorHandler(ignore_x_error); }
	~XServer()
	{
		if (display)
			XCloseDisplay(display);
	}
	XServer(const XServer &) = delete;
	XServer &operator=(const XServer &) = delete;

	bool open() const { return display != nullptr; }
	// Needs an open display, because the macro reads through the pointer: check open() first.
	Window root() const { return DefaultRootWindow(display); }

	// Direct children only, from the bottom of the stacking order to the top. A failed query and a
	// window without children both give an empty list.
	std::vector<XWindow> children(Window parent) const
	{
		std::vector<XWindow> out;
		Window rootReturn, parentReturn, *list = nullptr;
		unsigned count = 0;
		if (!XQueryTree(display, parent, &rootReturn, &parentReturn, &list, &count))
			return out;
		for (unsigned i = 0; i < count; ++i) {
			XWindowAttributes attributes;
			if (!XGetWindowAttributes(display, list[i], &attributes))
				continue;
			// IsViewable needs the ancestors to be mapped too, so a mapped window inside a hidden
			// one does not count as shown.
			out.push_back({list[i], attributes.x, attributes.y, attributes.width, attributes.height,
				       attributes.map_state == IsViewable});
		}
		if (list)
			XFree(list);
		return out;
	}

	std::optional<long> pid(Window window) const
	{
		// True asks for an existing atom only. None means that no client has named this property
		// on the server yet, so no window can carry it.
		const Atom atom = XInternAtom(display, "_NET_WM_PID", True);
		if (atom == None)
			return std::nullopt;
		Atom type;
		int format;
		unsigned long items, after;
		unsigned char *data = nullptr;
		std::optional<long> result;
		// Xlib hands over format 32 items as longs, whatever the width of a long, hence the cast
		// below. The length of 1 counts 32-bit units, enough for one pid.
		if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
				       &data) == Success &&
		    data && items == 1 && format == 32)
			result = *reinterpret_cast<long *>(data);
		// Xlib allocates a buffer even for a property of zero length, so it is freed whether or
		// not the value was accepted.
		if (data)
			XFree(data);
		return result;
	}

	// The window's _NET_WM_WINDOW_TYPE is the named one.
	bool hasType(Window window, const char *typeName) const
	{
		const Atom property = XInternAtom(display, "_NET_WM_WINDOW_TYPE", True);
		const Atom wanted = XInternAtom(display, typeName, True);
		if (property == None || wanted == None)
			return false;
		Atom type;
		int format;
		unsigned long items, after;
		unsigned char *data = nullptr;
		bool found = false;
		// The property is a list of types in order of preference, so up to 16 atoms are read and a
		// match at any place counts.
		if (XGetWindowProperty(display, window, property, 0, 16, False, XA_ATOM, &type, &format, &items, &after,
				       &data) == Success &&
		    data && format == 32) {
			const auto *atoms = reinterpret_cast<const Atom *>(data);
			for (unsigned long i = 0; i < items; ++i)
				found = found || atoms[i] == wanted;
		}
		if (data)
			XFree(data);
		return found;
	}

	std::string name(Window window) const
	{
		char *text = nullptr;
		std::string result;
		if (XFetchName(display, window, &text) && text)
			result = text;
		if (text)
			XFree(text);
		return result;
	}

private:
	Display *display;
};

// The shown top-level window of the process, or none.
std::optional<XWindow> shown_frame(const XServer &x, qint64 pid)
{
	// A window without a pid gives an empty optional, which equals no number, so it is passed
	// over. Only children of the root are looked at: a frame reparented into a window manager's
	// decoration would not be found.
	for (const XWindow &window : x.children(x.root()))
		if (window.viewable && x.pid(window.id) == pid && x.name(window.id) == "Velto Cast")
			return window;
	return std::nullopt;
}

bool dialog_shown(const XServer &x, qint64 pid)
{
	for (const XWindow &window : x.children(x.root()))
		if (window.viewable && x.pid(window.id) == pid && x.hasType(window.id, "_NET_WM_WINDOW_TYPE_DIALOG"))
			return true;
	return false;
}

std::vector<XWindow> viewable_children(const XServer &x, Window parent)
{
	std::vector<XWindow> shown;
	for (const XWindow &window : x.children(parent))
		if (window.viewable)
			shown.push_back(window);
	return shown;
}

TEST(MainwinProgram, ShowsTheMainWindowInsideTheMainFrame)
{
	XServer x;
	ASSERT_TRUE(x.open()) << "needs the X server";

	QProcess program;
	ProgramGuard guard{program};
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(vto::test::programPath());
	program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	// The wait also ends when the program does, so an early exit fails at the state check below,
	// with its exit code, instead of using up the 60 seconds.
	const bool started = vto::test::waitUntil(
		[&] {
			return program.state() == QProcess::NotRunning ||
			       log_text().find("modules loaded: ") != std::string::npos;
		},
		60s);
	ASSERT_TRUE(started) << "start-up did not finish within the bound";
	ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();

	std::optional<XWindow> frame;
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return (frame = shown_frame(x, program.processId())).has_value(); }, 20s))
		<< "no main frame shown";
	EXPECT_EQ(frame->width, 1600);
	EXPECT_EQ(frame->height, 1000);

	// The main window is a native window deep inside the frame (its preview
	// is native), most of the frame's size, and it shows something.
	std::vector<XWindow> below = viewable_children(x, frame->id);
	// The loop walks the tree level by level, appending the children of each window to the list it
	// is reading. With the frame at 1600 by 1000, a candidate is 801 to 1579 wide and 501 to 899
	// high and has a shown child. The last match wins, so a nested candidate replaces the one
	// around it.
	std::optional<XWindow> main;
	for (size_t i = 0; i < below.size(); ++i) {
		// Copied, because the insert at the end of the loop may move the vector's storage; the
		// loop counts by index for the same reason.
		const XWindow window = below[i];
		const std::vector<XWindow> inner = viewable_children(x, window.id);
		if (window.width > frame->width / 2 && window.height > frame->height / 2 &&
		    window.width < frame->width - 20 && window.height < frame->height - 100 && !inner.empty())
			main = window;
		below.insert(below.end(), inner.begin(), inner.end());
	}
	ASSERT_TRUE(main.has_value()) << "no main window inside the frame";

	// The window announced itself in the engine's log when it was made.
	const std::string log = log_text();
	const size_t banner = log.find("\"message\":\"VeltoCast " + std::to_string(LIBOBS_API_MAJOR_VER) + ".");
	EXPECT_NE(banner, std::string::npos);
	// Searched from the banner on, so the same line earlier in the log does not count. Without a
	// banner the search starts at npos and fails as well.
	EXPECT_NE(log.find("\"message\":\"---------------------------------\"", banner), std::string::npos);

	::kill(static_cast<pid_t>(program.processId()), SIGTERM);
	ASSERT_TRUE(program.waitForFinished(30000)) << "still running after SIGTERM";
	EXPECT_EQ(program.exitCode(), 0);
}

// A stream start that fails (nothing listens on the port) leaves its error
// alert open; a close then must end the alert before it takes the window away.
TEST(MainwinProgram, TerminatingWithTheFailedStartsAlertOpenEndsCleanly)
{
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	XServer x;
	ASSERT_TRUE(x.open()) << "needs the X server";

	const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast";
	const QString profile = config + "/basic/profiles/Untitled";
	ASSERT_TRUE(QDir().mkpath(profile));
	const QByteArray service =
		QStringLiteral(R"({"type":"rtmp_custom","settings":{"server":"rtmp://127.0.0.1:%1/live","key":"k"}})")
			.arg(refusing.port())
			.toUtf8();
	ASSERT_TRUE(vto::test::writeFile(profile + "/service.json", service));
	ASSERT_TRUE(vto::test::writeFile(profile + "/basic.ini",
					 "[General]\nName=Untitled\n[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\n"
					 "OutputCY=180\n[SimpleOutput]\nPreset=ultrafast\nVBitrate=500\n"));

	QProcess program;
	ProgramGuard guard{program};
	// A returning user: the studio opens without asking for a sign-in.
	EXPECT_TRUE(vto::test::storeReturningUser());
	program.setProgram(vto::test::programPath());
	program.setArguments({"--startstreaming", "--multi"});
	program.start();
	ASSERT_TRUE(program.waitForStarted(10000));

	// Both signs are needed: the log line alone does not prove that the dialog is on screen, and
	// SIGTERM has to arrive while it is.
	const bool alerted = vto::test::waitUntil(
		[&] {
			return program.state() == QProcess::NotRunning ||
			       (log_text().find("error alert of OutputStream: code -2") != std::string::npos &&
				dialog_shown(x, program.processId()));
		},
		90s);
	ASSERT_TRUE(alerted) << "no connect-failure alert within the bound";
	ASSERT_EQ(program.state(), QProcess::Running) << "ended early with " << program.exitCode();

	::kill(static_cast<pid_t>(program.processId()), SIGTERM);
	ASSERT_TRUE(program.waitForFinished(30000)) << "still running after SIGTERM";
	// The channels are not forwarded here, unlike in the first test, so QProcess has kept the
	// error output and it can still be read after the exit.
	const std::string err = program.readAllStandardError().toStdString();
	EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err;
	EXPECT_EQ(program.exitCode(), 0);
	EXPECT_EQ(err.find("fatal signal"), std::string::npos) << err;
	// A folder that was never made counts as empty too.
	EXPECT_TRUE(QDir(config + "/crashes").isEmpty(QDir::Files)) << "a crash note was written";
}

} // namespace
