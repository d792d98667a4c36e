// The filters window and its filter rows over real engine sources and
// Debian's filters, with video on the shared X server.

#include "properties-fixture.hpp"

#include "clickable-label.hpp"
#include "focus-list.hpp"
#include "locale.hpp"
#include "main/VTOFiltersItemView.h"
#include "main/VTOPropertiesView.h"
#include "qt-display.hpp"
#include "window-basic-filters.hpp"
#include "window-basic-main.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOColorDialogView.h>

#include <obs-frontend-api.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// "main/filters" log lines.
class FiltersLog {
public:
	// Registers a static function with this object as its param, so the object must stay in place
	// until the destructor resets the handler. Lines logged before construction are not recorded,
	// which is why the tests create the log after the row they watch.
	FiltersLog() { vto_set_log_handler(&FiltersLog::handle, this); }
	~FiltersLog() { vto_reset_log_handler(); }
	// Returns a copy made under the lock, so a caller can walk the lines while another thread goes
	// on logging.
	std::vector<std::string> lines() const
	{
		std::lock_guard lock(mutex);
		return recorded;
	}
	// Counts lines, not occurrences: a line that holds the text twice adds one. The match may sit
	// anywhere in the line and is case-sensitive.
	int countContaining(const std::string &text) const
	{
		int n = 0;
		for (const std::string &line : lines())
			if (line.find(text) != std::string::npos)
				++n;
		return n;
	}

private:
	// Runs on the thread that logs, hence the lock around the append. Lines of other modules and
	// lines with a null module are dropped, and a null message is kept as an empty string, so it
	// still counts as a line.
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<FiltersLog *>(param);
		if (module && std::string(module) == "main/filters") {
			std::lock_guard lock(self->mutex);
			self->recorded.emplace_back(message ? message : "");
		}
		return true;
	}
	mutable std::mutex mutex;
	std::vector<std::string> recorded;
};

// Both overrides are read by PropertiesTest::SetUp. The extra modules load inside its video
// branch, so withVideo() has to stay true for the filters used here to be registered.
class FiltersEngineTest : public PropertiesTest {
protected:
	bool withVideo() const override { return true; }
	std::vector<std::string> extraModules() const override { return {"obs-filters", "obs-ffmpeg"}; }

	// The filter starts without a parent. Tests that need it on a source add it with
	// obs_source_filter_add, while the row tests use it alone.
	OBSSourceAutoRelease filter(const char *id, const char *name)
	{
		return obs_source_create_private(id, name, nullptr);
	}
	// White by default, so a multiplying filter shows its own colour unchanged in the preview.
	OBSSourceAutoRelease colorSource(const char *name, uint32_t color = 0xFFFFFFFF)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", color);
		obs_data_set_int(settings, "width", 200);
		obs_data_set_int(settings, "height", 200);
		return makeSource("color_source", name, settings);
	}
};

// ---- the filter rows ----

using FilterRowTest = FiltersEngineTest;

// Takes one row through three widths: at 150 the name ends in an ellipsis, at 300 it shows more
// characters, and at 2000 it shows in full.
TEST_F(FilterRowTest, ALongNameIsElidedWithTheFullNameAsToolTipAndShowsMoreOnceWider)
{
	const QString full = QStringLiteral("A filter with a name much longer than any row can show at once");
	OBSSourceAutoRelease f = filter("color_filter_v2", full.toUtf8().constData());
	VTOFiltersItemView row(f);
	// The window's sheet fixes the row at 210 pixels; a wider list needs
	// the row without it.
	row.setStyleSheet(QString());
	row.resize(150, 38);
	row.show();
	QLabel *label = row.form().nameLabel;
	// U+2026 is the single ellipsis character, not three dots. The check polls, so the label may
	// get its text after show() has returned.
	ASSERT_TRUE(vto::test::waitUntil([&] { return label->text().endsWith(QChar(0x2026)); }, 2s))
		<< label->text().toStdString();
	const QString narrow = label->text();
	EXPECT_EQ(label->toolTip(), full);
	row.resize(300, 38);
	// Compares lengths only, because how many characters fit in 300 pixels depends on the font.
	ASSERT_TRUE(vto::test::waitUntil([&] { return label->text().size() > narrow.size(); }, 2s));
	EXPECT_EQ(label->toolTip(), full);
	row.resize(2000, 38);
	EXPECT_TRUE(vto::test::waitUntil([&] { return label->text() == full; }, 2s));
}

// The engine calls come from a worker while the row lives on the UI thread, so the changes have to
// cross threads before the widgets show them.
TEST_F(FilterRowTest, EnableAndRenameFromAnotherThreadUpdateTheRowWithoutAUiStep)
{
	OBSSourceAutoRelease f = filter("color_filter_v2", "tint");
	VTOFiltersItemView row(f);
	ASSERT_TRUE(row.form().visibleButton->isChecked());
	// Created after the row, so whatever building the row logs is not counted. The list must stay
	// empty because a change made in the engine is not a user's step.
	FiltersLog log;
	std::thread([&] {
		obs_source_set_enabled(f, false);
		obs_source_set_name(f, "renamed");
	}).join();
	// Waits for the rename, which the worker issues second. The check box is then read without a
	// wait of its own, so the enable change has to arrive no later than the rename.
	ASSERT_TRUE(vto::test::waitUntil([&] { return row.form().nameLabel->toolTip() == "renamed"; }, 5s));
	EXPECT_FALSE(row.form().visibleButton->isChecked());
	EXPECT_EQ(row.form().nameLabel->property("status").toString(), "invisible.unselected");
	EXPECT_TRUE(log.lines().empty());

	// The status joins two independent parts, visibility and selection. Selecting the disabled row
	// changes the second part and leaves "invisible" as it was.
	row.SetSelectedState(true);
	EXPECT_EQ(row.form().nameLabel->property("status").toString(), "invisible.selected");
}

// The engine state and the log are read right after click() with no event processing between, so
// the row has to do both inside the click.
TEST_F(FilterRowTest, ACheckBoxClickLogsTheStepAndTheFilterFollows)
{
	OBSSourceAutoRelease f = filter("color_filter_v2", "tint");
	VTOFiltersItemView row(f);
	FiltersLog log;
	row.form().visibleButton->click();
	EXPECT_FALSE(obs_source_enabled(f));
	EXPECT_EQ(log.countContaining("[color_filter_v2 : tint] visibility button: unchecked"), 1);
	row.form().visibleButton->click();
	EXPECT_TRUE(obs_source_enabled(f));
	// Still 1 after two clicks: the first line reads "button: unchecked", and the searched
	// "button: checked" does not occur in it, because "un" follows the space.
	EXPECT_EQ(log.countContaining("[color_filter_v2 : tint] visibility button: checked"), 1);
	// The label's status is read after queued events have run, unlike the engine state above.
	drain();
	EXPECT_EQ(row.form().nameLabel->property("status").toString(), "visible.unselected");
}

// Hover is simulated with events sent straight to the row, so the test does not depend on where
// the real pointer is. The row must be shown first, since isVisible() is false for a child of a
// hidden window.
TEST_F(FilterRowTest, TheButtonsShowOnlyWhileThePointerIsOverTheRow)
{
	OBSSourceAutoRelease f = filter("color_filter_v2", "tint");
	VTOFiltersItemView row(f);
	row.show();
	EXPECT_FALSE(row.form().visibleButton->isVisible());
	EXPECT_FALSE(row.form().advButton->isVisible());
	QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row.mapToGlobal(QPointF(5, 5)));
	QCoreApplication::sendEvent(&row, &enter);
	EXPECT_TRUE(row.form().visibleButton->isVisible());
	EXPECT_TRUE(row.form().advButton->isVisible());
	EXPECT_EQ(row.property("status").toString(), "hover");
	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(&row, &leave);
	EXPECT_FALSE(row.form().visibleButton->isVisible());
	EXPECT_FALSE(row.form().advButton->isVisible());
	EXPECT_EQ(row.property("status").toString(), "normal");
}

// The expected total of 2 is one signal for the press and one for the double click, so the release
// between them must add none.
TEST_F(FilterRowTest, APressAndADoubleClickEachEmitCurrentItemChanged)
{
	OBSSourceAutoRelease f = filter("color_filter_v2", "tint");
	VTOFiltersItemView row(f);
	QSignalSpy spy(&row, &VTOFiltersItemView::CurrentItemChanged);
	const QPointF at(5, 5);
	QMouseEvent press(QEvent::MouseButtonPress, at, row.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
			  Qt::NoModifier);
	QCoreApplication::sendEvent(&row, &press);
	EXPECT_EQ(row.property("status").toString(), "pressed");
	// The held-buttons argument is NoButton here, because Qt reports the state after the release,
	// while the button that caused the event is still the left one.
	QMouseEvent release(QEvent::MouseButtonRelease, at, row.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
			    Qt::NoModifier);
	QCoreApplication::sendEvent(&row, &release);
	QMouseEvent dbl(QEvent::MouseButtonDblClick, at, row.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
			Qt::NoModifier);
	QCoreApplication::sendEvent(&row, &dbl);
	ASSERT_EQ(spy.count(), 2);
	EXPECT_EQ(spy[0][0].value<VTOFiltersItemView *>(), &row);
}

// Argument 1 of the signal is the flag under test: false for color_filter_v2 and true for
// async_delay_filter.
TEST_F(FilterRowTest, TheMenuButtonsSignalCarriesTrueExactlyForAsyncFilters)
{
	for (const auto &[id, async] : {std::pair{"color_filter_v2", false}, std::pair{"async_delay_filter", true}}) {
		OBSSourceAutoRelease f = filter(id, "f");
		ASSERT_NE(f.Get(), nullptr) << id;
		VTOFiltersItemView row(f);
		QSignalSpy spy(&row, &VTOFiltersItemView::OnCreateCustomContextMenu);
		row.form().advButton->click();
		ASSERT_EQ(spy.count(), 1) << id;
		EXPECT_EQ(spy[0][1].toBool(), async) << id;
	}
}

// An item delegate normally takes Tab as the end of editing and closes the editor. Here the same
// editor must still be open on the same index afterwards.
TEST_F(FilterRowTest, TabStaysInTheNameEditor)
{
	QListWidget list;
	list.setItemDelegate(new VTOFiltersItemDelegate(&list));
	auto *item = new QListWidgetItem(QStringLiteral("tint"));
	// Without this flag editItem() would open no editor, as list items are not editable by
	// default.
	item->setFlags(item->flags() | Qt::ItemIsEditable);
	list.addItem(item);
	list.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
	list.editItem(item);
	// The QPointer turns null if the editor is destroyed, so the checks after the key press can
	// tell a deleted editor from an open one without touching freed memory.
	QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(list.indexWidget(list.model()->index(0, 0)));
	ASSERT_NE(editor, nullptr);
	EXPECT_EQ(editor->selectedText(), "tint");
	EXPECT_EQ(editor->width(), list.width());
	QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
	QCoreApplication::sendEvent(editor, &tab);
	drain();
	ASSERT_FALSE(editor.isNull());
	EXPECT_TRUE(editor->isVisible());
	EXPECT_EQ(list.indexWidget(list.model()->index(0, 0)), editor.data());
}

// ---- the window ----

class TestWindow : public OBSBasic {
public:
	// Makes the inherited call reachable for the fixture, which ends the deferral by hand after
	// registering the callbacks.
	void endStartup() { EndStartupDeferral(); }
};

// Builds a main window over the running engine for each test. Setup goes engine, alert handler,
// window; teardown goes the other way, so the window is gone before the engine stops.
class FiltersWindowTest : public FiltersEngineTest {
protected:
	void SetUp() override
	{
		FiltersEngineTest::SetUp();
		// A failed ASSERT in the base SetUp() leaves that function only. Without this check a main
		// window would be built over an engine that may not have started.
		if (HasFatalFailure())
			return;
		// Answers an alert at once with Discard, whatever it asks, so no dialog waits for a user.
		vto::alerts::setHandler(
			[](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Discard); });
		// The plain pointer is kept because main has the base type, which does not offer
		// endStartup(). Ownership goes to main on the next line.
		auto *window = new TestWindow;
		main.reset(window);
		window->InitOBSCallbacks();
		window->endStartup();
	}

	void TearDown() override
	{
		VTOColorDialogView::setAnswerForTests(nullptr);
		// main can be null here: GoogleTest runs TearDown() after a fatal failure in SetUp() too,
		// and the shutdown test resets main itself.
		if (main) {
			main->ClearSceneData();
			main.reset();
		}
		vto::alerts::clearHandler();
		FiltersEngineTest::TearDown();
	}

	// Returns null when there is no filters window or it has another type, so callers check the
	// result before use. The pointer is owned elsewhere and dangles once the window is closed and
	// deleted.
	OBSBasicFilters *open(obs_source_t *source)
	{
		main->CreateFiltersWindow(source);
		drain();
		return qobject_cast<OBSBasicFilters *>(main->FiltersWindow());
	}
	// Each row keeps its filter under Qt::UserRole. The row must be in 0 to count() - 1, because
	// item() returns null outside that range and is used unchecked.
	OBSSource filterAt(QListWidget *list, int row)
	{
		return list->item(row)->data(Qt::UserRole).value<OBSSource>();
	}
	// Reads the colour shown at the centre of the preview. The window is raised first because the
	// pixel comes from the screen, where a window on top would be sampled instead.
	QColor sample(OBSBasicFilters *window)
	{
		window->raise();
		OBSQTDisplay *preview = window->form().preview;
		const QPoint at = preview->mapToGlobal(QPoint(preview->width() / 2, preview->height() / 2));
		// Window 0 stands for the whole screen, so the grab holds the video as it is displayed.
		const QImage grab = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
		// The position is in logical pixels and the image in device pixels. At a ratio of 2, the
		// point (400, 300) is read at (800, 600).
		return grab.pixelColor(at * grab.devicePixelRatio());
	}

	// Owns the main window. Null until SetUp() has created it and after a test has shut it down.
	std::unique_ptr<OBSBasic> main;
};

// What one source type should show. A null asyncTitle means that the title is not checked, which
// suits sources whose first pane is hidden.
struct PaneCase {
	const char *id;
	bool asyncPane;
	bool effectPane;
	const char *asyncTitle;
};

TEST_F(FiltersWindowTest, ThePanesFollowTheSourcesOutputFlags)
{
	// Covers the four combinations of the two panes. ffmpeg_source and vto_props_av_source both
	// show two panes but differ in the title of the first.
	static const PaneCase cases[] = {
		{"ffmpeg_source", true, true, "Basic.Filters.AsyncFilters"},
		{"vto_props_av_source", true, true, "Basic.Filters.AudioFilters"},
		{"image_source", false, true, nullptr},
		{"vto_props_audio_source", true, false, "Basic.Filters.AudioFilters"},
		{"vto_props_test_source", false, false, nullptr},
	};
	for (const PaneCase &c : cases) {
		OBSSourceAutoRelease source = makeSource(c.id, c.id);
		ASSERT_NE(source.Get(), nullptr) << c.id;
		OBSBasicFilters *window = open(source);
		ASSERT_NE(window, nullptr) << c.id;
		// isHidden() tells a widget's own state, whereas isVisible() would also be false when a
		// parent is not shown.
		EXPECT_EQ(!window->form().asyncWidget->isHidden(), c.asyncPane) << c.id;
		EXPECT_EQ(!window->form().effectWidget->isHidden(), c.effectPane) << c.id;
		// The separator belongs between two panes: ffmpeg_source shows it, while
		// vto_props_audio_source, with the first pane alone, does not.
		EXPECT_EQ(!window->form().separatorLine->isHidden(), c.asyncPane && c.effectPane) << c.id;
		if (c.asyncTitle) {
			EXPECT_EQ(window->form().asyncLabel->text(), lookup_text(c.asyncTitle)) << c.id;
		}
		window->close();
		// The next case must start without a window, or open() could hand back the one that is
		// still closing.
		ASSERT_TRUE(vto::test::waitUntil([&] { return main->FiltersWindow() == nullptr; }, 5s)) << c.id;
	}
}

// Follows one filter from the engine to the screen: the worker's add makes a row, the row becomes
// current, its property view opens, and a colour picked there changes the drawn pixels.
TEST_F(FiltersWindowTest, AFilterAddedFromAWorkerAppearsLastBecomesCurrentAndItsViewEditsThePreview)
{
	OBSSourceAutoRelease source = colorSource("white");
	OBSSourceAutoRelease first = filter("color_filter_v2", "first");
	// Added before the window opens, so this row comes from the initial fill and the later one
	// from the engine's notice.
	obs_source_filter_add(source, first);
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	QListWidget *effects = window->form().effectFilters;
	ASSERT_EQ(effects->count(), 1);
	EXPECT_TRUE(window->form().asyncWidget->isHidden());
	window->resize(930, 700);
	window->raise();
	// Sampling makes sense only once the preview has a display and the draw callback is
	// registered.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return window->form().preview->GetDisplay() && window->DrawCallbackActive(); }, 10s));
	// The margins leave room for small differences in the displayed colour, so the test does not
	// need an exact 255.
	auto white = [](const QColor &c) { return c.red() > 220 && c.green() > 220 && c.blue() > 220; };
	ASSERT_TRUE(vto::test::waitUntil([&] { return white(sample(window)); }, 10s))
		<< sample(window).name().toStdString();

	OBSSourceAutoRelease added = filter("color_filter_v2", "added");
	std::thread([&] { obs_source_filter_add(source, added); }).join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return effects->count() == 2; }, 5s));
	EXPECT_EQ(filterAt(effects, 1).Get(), added.Get());
	EXPECT_EQ(effects->currentRow(), 1);
	auto *view = qobject_cast<OBSPropertiesView *>(window->PropertiesView());
	ASSERT_NE(view, nullptr);
	EXPECT_EQ(view->GetObject(), added.Get());
	drain();

	// The view's multiply colour turns the white source green.
	VTOColorDialogView::setAnswerForTests([](const QColor &, QWidget *, const QString &,
						 QColorDialog::ColorDialogOptions) { return QColor(0, 255, 0); });
	// Keeps the first button with this text, as a filter can have more than one colour property.
	QPushButton *select = nullptr;
	for (QPushButton *b : view->Container()->findChildren<QPushButton *>())
		if (b->text() == lookup_text("Basic.PropertiesWindow.SelectColor") && !select)
			select = b;
	ASSERT_NE(select, nullptr);
	select->click();
	// White multiplied by (0, 255, 0) gives (0, 255, 0): green is above 200, red and blue are
	// below 60.
	auto green = [](const QColor &c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
	EXPECT_TRUE(vto::test::waitUntil([&] { return green(sample(window)); }, 10s))
		<< sample(window).name().toStdString();

	// The shown filter again builds nothing; the other one a new view.
	QPointer<QWidget> shown = window->PropertiesView();
	window->on_effectFilters_GotFocus();
	EXPECT_EQ(window->PropertiesView(), shown.data());
	effects->setCurrentRow(0);
	// Needed before the next comparison: if the old view has been destroyed, shown is null, and a
	// missing new view would otherwise look the same as a kept one.
	ASSERT_NE(window->PropertiesView(), nullptr);
	EXPECT_NE(window->PropertiesView(), shown.data());
	EXPECT_EQ(qobject_cast<OBSPropertiesView *>(window->PropertiesView())->GetObject(), first.Get());
}

// Starts with the rows a, b. Moving b up gives b, a, and removing both leaves the empty state.
TEST_F(FiltersWindowTest, ReorderAndRemovalInTheEngineMoveAndDropTheRows)
{
	OBSSourceAutoRelease source = colorSource("white");
	OBSSourceAutoRelease a = filter("color_filter_v2", "a");
	OBSSourceAutoRelease b = filter("color_filter_v2", "b");
	obs_source_filter_add(source, a);
	obs_source_filter_add(source, b);
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	QListWidget *effects = window->form().effectFilters;
	ASSERT_EQ(effects->count(), 2);
	EXPECT_EQ(filterAt(effects, 0).Get(), a.Get());

	obs_source_filter_set_order(source, b, OBS_ORDER_MOVE_UP);
	drain();
	EXPECT_EQ(filterAt(effects, 0).Get(), b.Get());
	EXPECT_EQ(filterAt(effects, 1).Get(), a.Get());
	// Taking an item out of a QListWidget drops its row widget, so a moved row needs a widget
	// again.
	EXPECT_NE(effects->itemWidget(effects->item(0)), nullptr);

	// Both removals happen before events are processed, so the window handles them back to back.
	obs_source_filter_remove(source, a);
	obs_source_filter_remove(source, b);
	drain();
	EXPECT_EQ(effects->count(), 0);
	// An empty list gives way to its description label, and no property view may remain for a
	// filter that is gone.
	EXPECT_TRUE(effects->isHidden());
	EXPECT_FALSE(window->form().effectEmptyDesLabel->isHidden());
	EXPECT_EQ(window->form().effectEmptyDesLabel->text(), lookup_text("Basic.Filters.Empty"));
	EXPECT_EQ(window->PropertiesView(), nullptr);
}

TEST_F(FiltersWindowTest, TheTitleFollowsARenameARemovalClosesAndClosingSaves)
{
	OBSSourceAutoRelease source = colorSource("before");
	OBSBasicFilters *window = open(source);
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(window->windowTitle(), lookup_text("Basic.Filters.Title").arg("before"));
	obs_source_set_name(source, "after");
	drain();
	EXPECT_EQ(window->windowTitle(), lookup_text("Basic.Filters.Title").arg("after"));

	// Taken just before the removal, so saves caused by opening or renaming do not count. The
	// check below accepts more than one further save.
	const int saves = main->ProjectSaveCount();
	obs_source_remove(source);
	ASSERT_TRUE(vto::test::waitUntil([&] { return main->FiltersWindow() == nullptr; }, 5s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return main->ProjectSaveCount() > saves; }, 5s));
}

// Goes through three ways to ask for the window: directly, by the OpenFilters method invoked by
// name, and through the front-end API.
TEST_F(FiltersWindowTest, OpeningAnotherClosesTheFirstAndTheMixerAndFrontEndReachIt)
{
	OBSSourceAutoRelease one = colorSource("one");
	OBSSourceAutoRelease two = colorSource("two");
	// A QPointer, because opening the second window deletes this one and the test waits for it to
	// turn null.
	QPointer<OBSBasicFilters> first = open(one);
	ASSERT_NE(first, nullptr);
	OBSBasicFilters *second = open(two);
	ASSERT_NE(second, nullptr);
	EXPECT_TRUE(vto::test::waitUntil([&] { return first.isNull(); }, 5s));
	EXPECT_EQ(second->GetSource().Get(), two.Get());

	QMetaObject::invokeMethod(main.get(), "OpenFilters", Q_ARG(OBSSource, OBSSource(one)));
	drain();
	auto *third = qobject_cast<OBSBasicFilters *>(main->FiltersWindow());
	ASSERT_NE(third, nullptr);
	EXPECT_EQ(third->GetSource().Get(), one.Get());
	// The open window shows one, so a close request for two must leave it alone. The drain gives a
	// queued close the chance to run before the check.
	main->CloseFiltersWindowFor(two);
	drain();
	EXPECT_NE(main->FiltersWindow(), nullptr);
	main->CloseFiltersWindowFor(one);
	EXPECT_TRUE(vto::test::waitUntil([&] { return main->FiltersWindow() == nullptr; }, 5s));

	// A plug-in's request through the front-end API.
	obs_frontend_open_source_filters(two);
	ASSERT_TRUE(vto::test::waitUntil([&] { return main->FiltersWindow() != nullptr; }, 5s));
	EXPECT_EQ(qobject_cast<OBSBasicFilters *>(main->FiltersWindow())->GetSource().Get(), two.Get());
}

// Checks that a window destroyed without an accepted close first stops drawing and then lets go of
// its source.
TEST_F(FiltersWindowTest, AWindowDestroyedWhileItDrawsRemovesTheCallbackBeforeTheRelease)
{
	// The main window's shutdown deletes the window with it; the window may
	// get no accepted close first (its close refused, or deleted outright).
	for (const bool shutdown : {false, true}) {
		OBSSourceAutoRelease source = colorSource("drawn");
		OBSBasicFilters *window = open(source);
		ASSERT_NE(window, nullptr);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return window->form().preview->GetDisplay() && window->DrawCallbackActive(); }, 10s));
		// Both counters are static and run on across windows, so they are compared with their
		// values before the destruction, not with zero.
		const int releasedBefore = OBSBasicFilters::SourcesReleasedWhileDrawing();
		const int lateBefore = OBSBasicFilters::DrawCallsAfterRemoval();
		if (shutdown) {
			// Refusing the close keeps the window alive through ClearSceneData(), as the assertion
			// below confirms, so it is main.reset() that destroys it.
			window->setCloseEventCallback([](QCloseEvent *) { return false; });
			main->ClearSceneData();
			ASSERT_EQ(main->FiltersWindow(), window);
			main.reset();
		} else {
			delete window;
		}
		EXPECT_EQ(OBSBasicFilters::SourcesReleasedWhileDrawing(), releasedBefore) << shutdown;
		// Lets the engine render at least 5 more frames, from 100 to 105 for instance, so a
		// callback left registered would have time to be called and counted.
		const uint32_t frames = obs_get_total_frames();
		ASSERT_TRUE(vto::test::waitUntil([&] { return obs_get_total_frames() >= frames + 5; }, 5s));
		EXPECT_EQ(OBSBasicFilters::DrawCallsAfterRemoval(), lateBefore) << shutdown;
	}
}

} // namespace
} // namespace obsui_test
