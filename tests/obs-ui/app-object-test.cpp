// The application object's own state: hotkey focus, sleep inhibition,
// update branches, the renderer and which shown windows follow the capture
// exclusion.

#include "config-paths.hpp"
#include "install-tree.hpp"
#include "obs-app.hpp"
#include "screen-utils.hpp"
#include "sleep-inhibition.hpp"
#include "update-branches.hpp"

#include <harness/test-env.h>
#include <host-api/analog.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>
#include <velto-backend/backend.h>

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <obs.h>
#include <util/base.h>

#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

using obsui_test::obsApp;
using vto::test::writeFile;

namespace {

QString config(const char *name)
{
	return QString::fromStdString(config_path_string(name));
}

// libobs' warnings of one test.
class EngineLogCapture {
public:
	// The handler in place is fetched before it is replaced, so the destructor can put it back.
	// Captures that overlap must end in reverse order, or an ended one would be installed again.
	EngineLogCapture()
	{
		base_get_log_handler(&previous, &previousParam);
		base_set_log_handler(&EngineLogCapture::handle, this);
	}
	~EngineLogCapture() { base_set_log_handler(previous, previousParam); }

	std::vector<std::string> warnings;

private:
	// Only the exact warning level is collected, so errors and information are dropped. Nothing is
	// passed on to the previous handler while a capture lives, and a message longer than 4095
	// characters is cut.
	static void handle(int level, const char *format, va_list args, void *param)
	{
		char text[4096];
		vsnprintf(text, sizeof(text), format, args);
		if (level == LOG_WARNING)
			static_cast<EngineLogCapture *>(param)->warnings.emplace_back(text);
	}

	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
};

// One configured value and the two flags expected from it.
struct FocusCase {
	const char *type; // null: the default
	bool inFocus;
	bool outOfFocus;
};

TEST(HotkeyFocus, TypeIsComparedWithoutCase)
{
	ASSERT_TRUE(obsApp().MakeUserDirs());
	ASSERT_TRUE(obsApp().InitGlobalConfig());
	config_t *c = obsApp().GlobalConfig();

	// An unknown value such as "SomethingElse" must act like the default and leave hotkeys on in
	// both states. The first value disables them in focus alone, whichever case its letters have.
	const FocusCase cases[] = {
		{nullptr, true, true},
		{"disablehotkeysinfocus", false, true},
		{"DisableHotkeysInFocus", false, true},
		{"DISABLEHOTKEYSOUTOFFOCUS", true, false},
		{"NeverDisableHotkeys", true, true},
		{"SomethingElse", true, true},
	};
	for (const FocusCase &f : cases) {
		SCOPED_TRACE(f.type ? f.type : "<default>");
		// The configuration outlives a single case, so the default has to be reached by removing
		// the value, not just by leaving it unset.
		if (f.type)
			config_set_string(c, "General", "HotkeyFocusType", f.type);
		else
			config_remove_value(c, "General", "HotkeyFocusType");
		obsApp().UpdateHotkeyFocusSetting(false);
		EXPECT_TRUE(obsApp().HotkeysEnabled());
		EXPECT_EQ(obsApp().HotkeysEnabledInFocus(), f.inFocus);
		EXPECT_EQ(obsApp().HotkeysEnabledOutOfFocus(), f.outOfFocus);
	}
}

// DisableHotkeys() turns all three states off whatever the configured type is, and updating works
// them out again from the configuration.
TEST(HotkeyFocus, DisableAndUpdateAnnounceTheChange)
{
	ASSERT_TRUE(obsApp().MakeUserDirs());
	ASSERT_TRUE(obsApp().InitGlobalConfig());
	config_set_string(obsApp().GlobalConfig(), "General", "HotkeyFocusType", "DisableHotkeysOutOfFocus");

	std::vector<bool> announced;
	// The connection is kept so that it can be cut before the test returns: the lambda refers to a
	// local vector, while the application object lives on.
	const auto connection =
		QObject::connect(&obsApp(), &OBSApp::HotKeyEnabled, [&announced](bool on) { announced.push_back(on); });

	obsApp().DisableHotkeys();
	EXPECT_FALSE(obsApp().HotkeysEnabled());
	EXPECT_FALSE(obsApp().HotkeysEnabledInFocus());
	EXPECT_FALSE(obsApp().HotkeysEnabledOutOfFocus());

	// Reaching the engine is safe before it has started.
	obsApp().UpdateHotkeyFocusSetting(true);
	EXPECT_TRUE(obsApp().HotkeysEnabled());
	// The configured type disables hotkeys out of focus only, so the update brings back the
	// general state and the in-focus one but not the third.
	EXPECT_TRUE(obsApp().HotkeysEnabledInFocus());
	EXPECT_FALSE(obsApp().HotkeysEnabledOutOfFocus());
	QObject::disconnect(connection);

	// One announcement for each of the two calls, in order, and no repeats.
	EXPECT_EQ(announced, (std::vector<bool>{false, true}));
}

// The callback hears only the changes between no holder and some holder. Here the count goes 0, 1,
// 2, 1, and the callback is told true just once.
TEST(SleepInhibition, StaysOnWhileAnyHolderIsLeft)
{
	std::vector<bool> switched;
	SleepInhibition inhibition([&switched](bool active) { switched.push_back(active); });

	inhibition.lower(); // at 0: nothing
	inhibition.raise();
	inhibition.raise();
	inhibition.lower();
	EXPECT_EQ(switched, std::vector<bool>{true});
	EXPECT_EQ(inhibition.holders(), 1);

	// The first of these calls takes the count from 1 to 0 and switches off; the second finds 0
	// and must neither go below it nor switch off again.
	inhibition.lower();
	inhibition.lower();
	EXPECT_EQ(switched, (std::vector<bool>{true, false}));
	EXPECT_EQ(inhibition.holders(), 0);

	// Counting starts again from zero, not from below it.
	inhibition.raise();
	EXPECT_EQ(switched, (std::vector<bool>{true, false, true}));
}

// Without a callback raise() is ignored, so the number of holders stays at 0.
TEST(SleepInhibition, WithoutAnInhibitorNothingCounts)
{
	SleepInhibition none;
	none.raise();
	EXPECT_EQ(none.holders(), 0);
}

TEST(UpdateBranches, OnlyWindowsBranchesFollowStableAndTheFileIsReadOnce)
{
	const QString path = config("VeltoCast/updates/branches.json");
	// One entry is marked for Windows and one is not; only the first may appear in the list.
	ASSERT_TRUE(writeFile(path, R"([
		{"name":"beta","display_name":"Beta","description":"Early builds","enabled":true,"visible":true,
		 "windows":true,"macos":false},
		{"name":"mac-only","enabled":true,"visible":true,"windows":false,"macos":true}
	])"));

	// The application keeps the list after its first read, so this has to be the first call on
	// this application object.
	const std::vector<UpdateBranch> branches = obsApp().UpdateBranches();
	ASSERT_EQ(branches.size(), 2u);
	// "stable" is not in the file. The application puts it first itself, enabled and visible, with
	// an empty display name.
	EXPECT_EQ(branches[0].name, "stable");
	EXPECT_TRUE(branches[0].displayName.isEmpty());
	EXPECT_TRUE(branches[0].isEnabled);
	EXPECT_TRUE(branches[0].isVisible);
	EXPECT_EQ(branches[1].name, "beta");
	EXPECT_EQ(branches[1].displayName, "Beta");
	EXPECT_EQ(branches[1].description, "Early builds");
	EXPECT_TRUE(branches[1].isEnabled);

	// The file now holds no branches. Finding "beta" again proves that the second call did not
	// read it.
	ASSERT_TRUE(writeFile(path, "[]"));
	const std::vector<UpdateBranch> again = obsApp().UpdateBranches();
	ASSERT_EQ(again.size(), 2u);
	EXPECT_EQ(again[1].name, "beta");
}

// The content of a branch file, the expected return value and how the warning should start.
struct BranchFileCase {
	const char *name;
	const char *text; // null: no file
	bool loaded;
	const char *warning; // start of the logged reason; null for none
};

// gtest finds this by the argument's type and shows the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const BranchFileCase &c, std::ostream *os)
{
	*os << c.name;
}

class BranchFileTest : public testing::TestWithParam<BranchFileCase> {};

TEST_P(BranchFileTest, UnusableFilesLeaveThePreviousListAndSayWhy)
{
	const BranchFileCase &c = GetParam();
	// Each case gets its own folder, so in the "missing" case no file of another case can be
	// found.
	const QString path = vto::test::makeTempDir("branches") + "/branches.json";
	if (c.text) {
		ASSERT_TRUE(writeFile(path, c.text));
	}

	// The list starts with an entry that no file contains. After a failed load it must be there
	// still, and alone.
	std::vector<UpdateBranch> branches{{"kept", {}, {}, false, false}};
	EngineLogCapture log;
	EXPECT_EQ(load_update_branches(path.toUtf8().constData(), branches), c.loaded);

	if (!c.loaded) {
		ASSERT_EQ(branches.size(), 1u);
		EXPECT_EQ(branches[0].name, "kept");
	}
	if (c.warning) {
		ASSERT_EQ(log.warnings.size(), 1u);
		// Searching backwards from position 0 matches only at the start of the text. The end of a
		// JSON library message is detail that the test leaves open.
		EXPECT_EQ(log.warnings[0].rfind(std::string("Loading branches from file failed: ") + c.warning, 0), 0u)
			<< log.warnings[0];
	} else {
		EXPECT_TRUE(log.warnings.empty());
	}
}

// The case with a wrongly typed member has a good entry first: it must not reach the list when a
// later one fails. A well-formed file without a branch for this build also counts as not loaded,
// but without a warning. The case names become test names, so they keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
	Files, BranchFileTest,
	testing::Values(BranchFileCase{"missing", nullptr, false, "Opening file failed."},
			BranchFileCase{"empty", "", false, "File empty."},
			BranchFileCase{"not_json", "{oops", false, "[json.exception.parse_error"},
			BranchFileCase{"object_not_array", R"({"name":"beta"})", false, "[json.exception.type_error"},
			BranchFileCase{"entry_not_object", R"([1])", false, "[json.exception.type_error"},
			BranchFileCase{"wrongly_typed_member", R"([{"name":"a","windows":true},{"enabled":"yes"}])",
				       false, "[json.exception.type_error"},
			BranchFileCase{"no_branch_for_this_build", R"([{"name":"mac","windows":false}])", false,
				       nullptr},
			BranchFileCase{"absent_members_take_defaults", R"([{"windows":true}])", true, nullptr}),
	[](const testing::TestParamInfo<BranchFileCase> &info) { return std::string(info.param.name); });

// A global, because the log handler is a plain function and is installed here without a parameter.
int g_renderer_notes = 0;

bool count_renderer_notes(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
			  const char *message, void *)
{
	if (std::string(message).find("Direct3D") != std::string::npos)
		++g_renderer_notes;
	return true;
}

// Three calls are made, with the value as it stands, with Direct3D and with OpenGL. All must give
// the same module, and together they may log one note about Direct3D.
TEST(RendererModule, IsOpenGLWhateverTheFileSaysAndSaysSoOnce)
{
	ASSERT_TRUE(obsApp().MakeUserDirs());
	ASSERT_TRUE(obsApp().InitGlobalConfig());
	vto_set_log_handler(count_renderer_notes, nullptr);

	EXPECT_STREQ(obsApp().RendererModule(), "libobs-opengl");
	config_set_string(obsApp().GlobalConfig(), "Video", "Renderer", "direct3d 11");
	EXPECT_STREQ(obsApp().RendererModule(), "libobs-opengl");
	config_set_string(obsApp().GlobalConfig(), "Video", "Renderer", "OpenGL");
	EXPECT_STREQ(obsApp().RendererModule(), "libobs-opengl");
	vto_reset_log_handler();

	EXPECT_EQ(g_renderer_notes, 1);
}

// Without topLevel the widget gets a parent, which makes it a child and not a window.
struct WindowCase {
	const char *name;
	Qt::WindowFlags flags;
	bool topLevel;
	bool candidate;
};

TEST(CaptureExclusion, AppliesToShownWindowsDialogsAndToolsOnly)
{
	obsApp();
	const WindowCase cases[] = {
		{"window", Qt::Window, true, true},
		{"dialog", Qt::Dialog, true, true},
		{"tool", Qt::Tool, true, true},
		{"frameless_window", Qt::Window | Qt::FramelessWindowHint, true, true},
		{"popup", Qt::Popup, true, false},
		{"tooltip", Qt::ToolTip, true, false},
		{"child", Qt::Widget, false, false},
	};
	for (const WindowCase &c : cases) {
		SCOPED_TRACE(c.name);
		// The parent is declared before the widget, so it is destroyed after it. The other way
		// round, the parent would delete a child that lives on the stack.
		QWidget parent;
		QWidget widget(c.topLevel ? nullptr : &parent, c.flags);
		// The child gets a native window as well, so it is turned down for being a child and not
		// for lacking one.
		widget.winId(); // gives it its native window
		QShowEvent show;
		EXPECT_EQ(is_capture_exclusion_candidate(&widget, &show), c.candidate);
		// Even a window that qualifies is passed over when the event is not a show event.
		QEvent other(QEvent::Hide);
		EXPECT_FALSE(is_capture_exclusion_candidate(&widget, &other));
	}

	// A top-level widget that has no native window yet.
	QWidget unmade;
	// The widget is top-level and the event is the right one, so the missing native window alone
	// decides.
	QShowEvent show;
	EXPECT_FALSE(is_capture_exclusion_candidate(&unmade, &show));
}

TEST(ScreenUtils, RectangleMustOverlapAnAvailableArea)
{
	obsApp();
	// The rectangles are placed relative to the real available area, so the test does not depend
	// on the screen's size.
	const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
	EXPECT_TRUE(is_rect_on_any_screen(QRect(area.center(), QSize(10, 10))));
	// Straddling the edge still shows part of the window.
	EXPECT_TRUE(is_rect_on_any_screen(QRect(area.right() - 5, area.top(), 100, 100)));
	EXPECT_FALSE(is_rect_on_any_screen(QRect(area.right() + 1000, area.bottom() + 1000, 100, 100)));
	// It starts 200 pixels left of the area and is 100 wide, so it ends well before the edge. The
	// rectangle that straddles the right edge above overlaps by just six columns, from right() - 5
	// to right().
	EXPECT_FALSE(is_rect_on_any_screen(QRect(area.left() - 200, area.top(), 100, 100)));
}

TEST(AppFeatureUse, RecordsOfPlugInsAndTheProgramReachTheBackEndThroughTheApplication)
{
	obsApp();
	vto::backend::Backend backend;
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// The order matters: the file is written, the variable names it, and only then does reload()
	// pick up the settings that lead to the local back end.
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	qputenv("VELTOCAST_SERVICE_SETTINGS", settings.toUtf8());
	vto::settings::reload();

	// A type the back end has no record for sends nothing.
	vto_send_analog(AnalogType(11), {{QStringLiteral("filterType"), QStringLiteral("none")}});
	vto_send_analog(ANALOG_FILTER, {{QStringLiteral("filterType"), QStringLiteral("color_filter")}});
	// Requests arrive some time after the call, so the back end is polled instead of being read at
	// once.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !backend.requestsTo("/veltopc/filter").isEmpty(); },
					 std::chrono::seconds(10)));
	const vto::backend::ReceivedRequest filter = backend.requestsTo("/veltopc/filter").first();
	EXPECT_EQ(filter.method, "POST");
	EXPECT_TRUE(filter.signatureOk);
	EXPECT_EQ(filter.json.value("filterType").toString(), "color_filter");

	// Plug-ins report from threads of their own.
	std::thread([] {
		vto_send_analog(ANALOG_SOURCE, {{QStringLiteral("sourceType"), QStringLiteral("image")}});
	}).join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !backend.requestsTo("/veltopc/source").isEmpty(); },
					 std::chrono::seconds(10)));
	EXPECT_EQ(backend.requestsTo("/veltopc/source").first().json.value("sourceType").toString(), "image");
	// Counted last, when both known records have arrived: the unknown type was sent before them,
	// and a third request here would be its own.
	EXPECT_EQ(backend.requests().size(), 2);
}

} // namespace
