// The VST filter page over a fake "vst_filter" that speaks what the page
// relies on (its settings, a button, the state request and the state
// signal), with dummy plug-in files in folders named by $VST_PATH.

#include "fake-vst-filter.hpp"
#include "frame-app.hpp"

#include "common/VTOLoadingEvent.h"
#include "locale.hpp"
#include "main/ComboBoxWithIcon.h"
#include "main/VTOVstFilterView.h"

#include <harness/engine.h>
#include <harness/events.h>
#include <harness/test-env.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOCommonScrollBar.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Emits the state signal on the signal handler of filter while the source pointer inside the
// payload comes from named. Keeping the two apart lets a case send a report through the page's own
// filter that is about another source. libobs runs the connected callbacks inside this call, on
// the calling thread, so a call from a std::thread delivers the report off the UI thread.
void fake_vst_report(obs_source_t *filter, obs_source_t *named, const QString &path, int state)
{
	const QByteArray utf8 = path.toUtf8();
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", named);
	calldata_set_string(&cd, "vst_path", utf8.constData());
	calldata_set_int(&cd, "vst_state", state);
	signal_handler_signal(obs_source_get_signal_handler(filter), "vst_state_changed", &cd);
	// The setters grow a heap buffer inside cd, which is released here once the callbacks have
	// returned.
	calldata_free(&cd);
}

// Each case gets a fresh app, engine, fake state and folder tree. The order matters: the engine
// runs before the fake type is registered, and VST_PATH is set before open() builds a page, since
// the page lists what those folders hold.
class VstFilterViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// googletest runs TearDown even after a failed ASSERT in SetUp, so this flag tells it
		// whether there is an engine to shut down.
		started = true;
		// The fake's state is global to the process; without this, clicks and answers set by an
		// earlier case would leak into the next.
		g_fake_vst = {};
		fake_vst_register();
		// Only the folders the case makes: the system's own would add plug-ins.
		for (const char *system : {"/usr/lib/vst", "/usr/local/lib/vst"})
			ASSERT_FALSE(QFileInfo::exists(system)) << system;
		root = vto::test::makeTempDir("vst");
		// Each name covers one rule of the listing: Reverb exists in both folders, Comp has a
		// doubled suffix, the text file must be left out, and Zeta lies two folders down. The
		// content is no real library, so a listed file shows that the listing goes by name.
		for (const char *file : {"a/Steinberg/Reverb.so", "a/Delay.so", "a/Comp.so.so", "a/readme.txt",
					 "b/Reverb.so", "b/deep/er/Zeta.so"})
			ASSERT_TRUE(vto::test::writeFile(root + "/" + file, "not a plug-in"));
		previousPath = qgetenv("VST_PATH");
		qputenv("VST_PATH", (root + "/a:" + root + "/b").toUtf8());
	}
	void TearDown() override
	{
		// The page was built on a bare pointer to the filter, so it goes first, then the source
		// references, and the engine last.
		view.reset();
		filter = nullptr;
		other = nullptr;
		qputenv("VST_PATH", previousPath);
		if (started)
			vto::test::shutdownEngine();
	}
	// The settings are complete before the source is created, so the page meets a filter that
	// already has its stored path, as after loading. The fixture keeps ownership of the returned
	// page.
	VTOVstFilterView *open(const QString &path, bool openWhenActive = false)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "plugin_path", path.toUtf8().constData());
		obs_data_set_bool(settings, "open_when_active_vst_settings", openWhenActive);
		// The temporary owns the reference that create returned and drops it at the end of the
		// statement, after filter has taken its own.
		filter = OBSSourceAutoRelease(obs_source_create_private("vst_filter", "vst", settings)).Get();
		other = OBSSourceAutoRelease(obs_source_create_private("vst_filter", "other", nullptr)).Get();
		// This is the filter's live settings object with an added reference, not a copy, so what
		// the page writes to it is seen by the filter.
		OBSDataAutoRelease current = obs_source_get_settings(filter);
		view = std::make_unique<VTOVstFilterView>(current.Get(), filter.Get());
		view->show();
		return view.get();
	}
	Ui::VTOVstFilterView &ui() { return *view->form(); }
	QString plugin(const char *relative) const { return root + "/" + relative; }
	// Reads the stored setting back from the source. Cases compare it with the path held by the
	// fake, to tell a value that was only stored from one that reached the filter.
	QString pluginPath() const
	{
		OBSDataAutoRelease settings = obs_source_get_settings(filter);
		return QString::fromUtf8(obs_data_get_string(settings, "plugin_path"));
	}

	bool started = false;
	QString root;
	QByteArray previousPath;
	OBSSource filter;
	OBSSource other;
	std::unique_ptr<VTOVstFilterView> view;
};

TEST_F(VstFilterViewTest, PluginsAreListedSortedWithDuplicatesAfterThePlaceholder)
{
	open(QString());
	QStringList shown;
	// Text and data are joined into one string, so that two entries with the same label still
	// differ by path.
	for (int i = 0; i < ui().comboBox_vst_list->count(); ++i)
		shown << ui().comboBox_vst_list->itemText(i) + "|" + ui().comboBox_vst_list->itemData(i).toString();
	// Equal labels keep both entries, with folder a before folder b. Comp.so.so loses both
	// suffixes in its label but keeps its full path as data.
	const QStringList expected = {
		"Select a plug-in|",
		"Comp|" + plugin("a/Comp.so.so"),
		"Delay|" + plugin("a/Delay.so"),
		"Reverb|" + plugin("a/Steinberg/Reverb.so"),
		"Reverb|" + plugin("b/Reverb.so"),
		"Zeta|" + plugin("b/deep/er/Zeta.so"),
	};
	EXPECT_EQ(shown, expected);
	EXPECT_EQ(ui().comboBox_vst_list->currentIndex(), 0);
	EXPECT_TRUE(ui().frame->isHidden());
	EXPECT_FALSE(ui().btn_vst_interface->isEnabled());
}

TEST_F(VstFilterViewTest, TheStoredPluginIsSelectedWithTheStateTheFilterAnswers)
{
	// Has to be set before open(), because the page asks for the state while it is being built. No
	// queued calls are drained below, so the answer must show by the time open() returns.
	g_fake_vst.answeredState = 100;
	open(plugin("b/Reverb.so"), true);
	// Two entries are labelled Reverb, at index 3 and 4. Only a match on the whole path picks the
	// second.
	EXPECT_EQ(ui().comboBox_vst_list->currentData().toString(), plugin("b/Reverb.so")) << "case and folder matter";
	EXPECT_TRUE(ui().checkBox_open_when_activate->isChecked());
	EXPECT_FALSE(ui().frame->isHidden());
	EXPECT_EQ(ui().label_vst_tips->text(), "The plug-in is ready.");
	EXPECT_TRUE(ui().btn_vst_interface->isEnabled());
	EXPECT_FALSE(ui().comboBox_vst_list->isIconVisible());
	// Counted once the page stands. The interface button must not add to it, so the one extra
	// update below belongs to the check box.
	const int updates = fake_vst_of(filter).updates;

	ui().btn_vst_interface->click();
	EXPECT_EQ(g_fake_vst.interfaceClicks, 1);
	// The page was opened with the setting on, so a single click turns it off.
	ui().checkBox_open_when_activate->click();
	EXPECT_FALSE(fake_vst_of(filter).openWhenActive);
	EXPECT_EQ(fake_vst_of(filter).updates, updates + 1) << "building the page updated nothing";
}

TEST_F(VstFilterViewTest, AStoredPathOutsideTheFoldersSelectsThePlaceholder)
{
	// The file name equals that of two listed plug-ins, so a match by name alone would wrongly
	// select one of them.
	open(root + "/elsewhere/Reverb.so");
	EXPECT_EQ(ui().comboBox_vst_list->currentIndex(), 0);
	EXPECT_TRUE(ui().frame->isHidden());
}

TEST_F(VstFilterViewTest, ChoosingThePlaceholderStoresNothingAndHidesTheState)
{
	open(plugin("a/Delay.so"));
	ASSERT_FALSE(ui().frame->isHidden());
	ui().comboBox_vst_list->setCurrentIndex(0);
	EXPECT_EQ(pluginPath(), "");
	EXPECT_EQ(fake_vst_of(filter).path, "");
	EXPECT_TRUE(ui().frame->isHidden());
	EXPECT_FALSE(ui().btn_vst_interface->isEnabled());
	EXPECT_FALSE(ui().comboBox_vst_list->isIconVisible());

	// Index 2 is Delay, after the placeholder at 0 and Comp at 1. Choosing it again shows that the
	// page recovers from the empty choice.
	ui().comboBox_vst_list->setCurrentIndex(2);
	EXPECT_EQ(pluginPath(), plugin("a/Delay.so"));
	EXPECT_EQ(fake_vst_of(filter).path, plugin("a/Delay.so").toStdString());
}

TEST_F(VstFilterViewTest, EachReportedStateShowsItsRow)
{
	// One reported state and what the page must show for it; the four flags are the interface
	// button, the combo box icon, the loading animation with its label, and the warning property
	// of the tip.
	struct Case {
		int state;
		const char *text;
		bool button, icon, loading, warning;
	};
	// Only 100 enables the button and only 111 shows loading. 42 has no text of its own and must
	// fall back to the unknown error.
	const Case cases[] = {
		{111, "Checking the plug-in...", false, false, true, false},
		{100, "The plug-in is ready.", true, false, false, false},
		{101, "The plug-in is not built for this system's architecture.", false, true, false, true},
		{102, "The plug-in is not an audio effect.", false, true, false, true},
		{103, "The plug-in took too long to answer.", false, true, false, true},
		{104, "The plug-in is unstable and was stopped.", false, true, false, true},
		{112, "The plug-in is unstable and was stopped.", false, true, false, true},
		{105, "The file is not a VST 2 plug-in.", false, true, false, true},
		{106, "The plug-in does not support this channel layout.", false, true, false, true},
		{107, "The plug-in file could not be loaded.", false, true, false, true},
		{42, "The plug-in reported an unknown error.", false, true, false, true},
	};
	open(plugin("a/Delay.so"));
	// All rows run on the same page, so each also has to undo the one before: 100 straight after
	// 111 must stop the loading.
	for (const Case &c : cases) {
		fake_vst_report(filter, filter, plugin("a/Delay.so"), c.state);
		frame_test::drainQueuedCalls();
		EXPECT_FALSE(ui().frame->isHidden()) << c.state;
		EXPECT_EQ(ui().label_vst_tips->text(), c.text) << c.state;
		EXPECT_EQ(ui().btn_vst_interface->isEnabled(), c.button) << c.state;
		EXPECT_EQ(ui().comboBox_vst_list->isIconVisible(), c.icon) << c.state;
		EXPECT_EQ(view->loading()->isLoading(), c.loading) << c.state;
		// isHidden() reflects the label's own flag, whatever the visibility of its parents.
		EXPECT_EQ(!ui().label_loading->isHidden(), c.loading) << c.state;
		EXPECT_EQ(ui().label_vst_tips->property("warning").toBool(), c.warning) << c.state;
	}
}

TEST_F(VstFilterViewTest, AReportFromAnotherThreadForAnotherPluginOrFilterChangesNothing)
{
	g_fake_vst.answeredState = 100;
	open(plugin("a/Delay.so"));
	ASSERT_EQ(ui().label_vst_tips->text(), "The plug-in is ready.");
	// Each report is wrong in one respect only: the first names the right filter with another
	// path, the second the right path with another source. Both go through the handler the page
	// listens to.
	std::thread reporter([&] {
		fake_vst_report(filter, filter, plugin("b/Reverb.so"), 107);
		fake_vst_report(filter, other, plugin("a/Delay.so"), 107);
	});
	// Joining first ensures both reports were emitted before the queue is drained; otherwise an
	// unchanged page could just mean they came too late.
	reporter.join();
	frame_test::drainQueuedCalls();
	EXPECT_EQ(ui().label_vst_tips->text(), "The plug-in is ready.");
	EXPECT_TRUE(ui().btn_vst_interface->isEnabled());
	EXPECT_FALSE(ui().comboBox_vst_list->isIconVisible());

	// The same report for this filter and plug-in does arrive.
	std::thread own([&] { fake_vst_report(filter, filter, plugin("a/Delay.so"), 107); });
	own.join();
	frame_test::drainQueuedCalls();
	EXPECT_EQ(ui().label_vst_tips->text(), "The plug-in file could not be loaded.");
}

TEST_F(VstFilterViewTest, AShownScrollBarTakesItsWidthFromTheRightMargin)
{
	open(QString());
	const int width = ui().scrollBar->width();
	ASSERT_GT(width, 0);
	// The full right margin is 19: a bar 6 wide would leave 13. Hiding comes second and must give
	// back exactly 19, so the width may not be subtracted from the current margin.
	for (const auto &[shown, right] : {std::pair{true, 19 - width}, std::pair{false, 19}}) {
		// The signal is emitted by hand, so the case needs no content long enough to overflow.
		emit ui().scrollBar->isShowScrollBar(shown);
		EXPECT_EQ(ui().scrollAreaWidgetContents->contentsMargins(), QMargins(10, 0, right, 0)) << shown;
	}
}

TEST_F(VstFilterViewTest, AResetHidesTheStateUntilTheFilterReportsAgain)
{
	open(plugin("a/Delay.so"));
	ASSERT_FALSE(ui().frame->isHidden());
	OBSDataAutoRelease settings = obs_source_get_settings(filter);
	// Clears the filter's live settings, so the page finds no stored path when it is reset on the
	// next line.
	obs_data_clear(settings);
	view->resetSettings();
	EXPECT_EQ(ui().comboBox_vst_list->currentIndex(), 0);
	EXPECT_TRUE(ui().frame->isHidden());
	// The fake has dropped its path as well, so the reset reached the filter and not just the
	// combo box.
	EXPECT_EQ(fake_vst_of(filter).path, "");
}

} // namespace
