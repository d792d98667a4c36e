// The Hotkeys page over a real main window and libobs: built on its first
// selection from the engine's front-end, output and source hotkeys, grouped
// and sorted, pairs marked, rebuilt when hotkeys come and go, dual output's
// tabs, and a changed binding saved to the profile and firing afterwards.

#include "settings-dialog-fixture.hpp"

#include "hotkey-edit.hpp"
#include "locale.hpp"
#include "main/VTOOutputHandler.h"
#include "window-basic-main-outputs.hpp"

#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QAction>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

using namespace settings_dialog_test;

namespace {

// Runs the Hotkeys page of a real settings dialog against hotkeys registered in libobs. The tests
// put "hkt" in their descriptions and object names, which lets the helpers pick their rows out
// from those of the engine and the fixture. A test registers hotkeys through the fixture, opens
// the page, and compares its rows as text or reaches a row's widgets through its label. Page
// building, rebuilding and deletion go through the event loop, so tests wait for a condition
// instead of reading the result at once. TearDown unregisters what was registered before it
// releases the owners.
obs_key_combination_t hkt_key(obs_key_t key, uint32_t modifiers = 0)
{
	obs_key_combination_t combo = {};
	combo.modifiers = modifiers;
	combo.key = key;
	return combo;
}

// The page's rows as text: "# name" for a header, the label's full name for
// a row, "H: " / "V: " before the rows of a dual-output tab. Only what
// carries the marker is kept, so the engine's own hotkeys stay out of it.
void hkt_walk(QFormLayout *form, const QString &prefix, std::vector<std::string> &out)
{
	for (int row = 0; row < form->rowCount(); ++row) {
		QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
		QLayoutItem *span = form->itemAt(row, QFormLayout::SpanningRole);
		// An item in the label column means a two-column row. Headers and tab groups span both
		// columns and are handled in the other branch.
		if (label) {
			auto *hotkeyLabel = qobject_cast<OBSHotkeyLabel *>(label->widget());
			if (!hotkeyLabel)
				continue;
			const QString name = hotkeyLabel->property("fullName").toString();
			if (name.contains(QStringLiteral("hkt")))
				out.push_back((prefix + name).toStdString());
		} else if (span && span->widget()) {
			// A tab group is walked by calling this function on each tab's own form: the first
			// tab's rows get "H: ", any later tab's "V: ".
			if (auto *tabs = qobject_cast<QTabWidget *>(span->widget())) {
				for (int tab = 0; tab < tabs->count(); ++tab)
					hkt_walk(qobject_cast<QFormLayout *>(tabs->widget(tab)->layout()),
						 tab == 0 ? QStringLiteral("H: ") : QStringLiteral("V: "), out);
			} else if (auto *header = qobject_cast<QLabel *>(span->widget())) {
				if (header->text().contains(QStringLiteral("hkt")))
					out.push_back("# " + header->text().toStdString());
			}
		}
	}
}

// Searches all widgets below the form's parent, so rows inside tab groups are found too. It
// compares the whole uncut name and returns the first match, or null for a missing form or name.
OBSHotkeyLabel *hkt_label(QFormLayout *form, const QString &fullName)
{
	if (!form)
		return nullptr;
	for (OBSHotkeyLabel *label : form->parentWidget()->findChildren<OBSHotkeyLabel *>())
		if (label->property("fullName").toString() == fullName)
			return label;
	return nullptr;
}

// Atomic because libobs can call hotkey callbacks from its own hotkey thread while the test reads
// the count.
std::atomic<int> hkt_presses{0};

// A key stroke arrives as a press and a release; counting presses makes one stroke one.
void hkt_count(void *, obs_hotkey_id, obs_hotkey_t *, bool pressed)
{
	if (pressed)
		++hkt_presses;
}

class HotkeysPageTest : public SettingsDialogTest {
protected:
	void TearDown() override
	{
		// Hotkeys go before the sources and outputs that own them, so no id is unregistered after
		// its owner was released here.
		for (obs_hotkey_id id : registered)
			obs_hotkey_unregister(id);
		for (obs_hotkey_pair_id id : pairs)
			obs_hotkey_pair_unregister(id);
		objects.clear();
		outputs.clear();
		// The item texts some cases set are libobs' own, for every later item:
		// back to the front end's.
		obs_hotkeys_set_sceneitem_hotkeys_translations(lookup_text("SceneItemShow").toUtf8().constData(),
							       lookup_text("SceneItemHide").toUtf8().constData());
		SettingsDialogTest::TearDown();
	}

	// Remembers the id for TearDown. A test that unregisters a hotkey itself has to take the id
	// out of the list again.
	obs_hotkey_id frontend(const char *name, const char *description)
	{
		registered.push_back(obs_hotkey_register_frontend(name, description, hkt_count, nullptr));
		return registered.back();
	}
	// The returned pointer is borrowed: the list holds the reference until TearDown, so callers
	// must not release it.
	obs_source_t *source(const char *name)
	{
		objects.emplace_back(obs_source_create("color_source", name, nullptr, nullptr));
		return objects.back();
	}
	obs_hotkey_id sourceHotkey(obs_source_t *source, const char *name, const char *description)
	{
		registered.push_back(obs_hotkey_register_source(source, name, description, hkt_count, nullptr));
		return registered.back();
	}
	obs_hotkey_id outputHotkey(const char *output, const char *description)
	{
		// The output is created just to own a hotkey; its name is what the page shows as the
		// group's header.
		outputs.emplace_back(obs_output_create("ffmpeg_muxer", output, nullptr, nullptr));
		registered.push_back(
			obs_hotkey_register_output(outputs.back(), "hkt.output", description, hkt_count, nullptr));
		return registered.back();
	}

	// Opens the page and waits for its rows.
	void showPage(OBSBasicSettings &dialog)
	{
		dialog.form()->listWidget->setCurrentRow(OBSBasicSettings::HotkeysRow);
		// Returning means that the container exists, not that the last row is made: a long page
		// adds rows in later turns, so tests with many rows wait for the complete list as well. A
		// failure here ends this helper, not the test that called it.
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.hotkeysLoaded && dialog.hotkeysContainer; },
						 std::chrono::seconds(10)));
	}
	std::vector<std::string> rows(OBSBasicSettings &dialog)
	{
		// Without a form the result is an empty list, so a comparison fails cleanly instead of
		// following a null pointer.
		std::vector<std::string> out;
		if (dialog.hotkeysForm)
			hkt_walk(dialog.hotkeysForm, QString(), out);
		return out;
	}

	std::vector<obs_hotkey_id> registered;
	// Pairs are kept apart from single hotkeys because libobs hands out a separate kind of id for
	// them, with its own unregister call.
	std::vector<obs_hotkey_pair_id> pairs;
	std::vector<OBSSourceAutoRelease> objects;
	std::vector<OBSOutputAutoRelease> outputs;
};

TEST_F(HotkeysPageTest, NothingIsBuiltUntilThePageIsFirstSelected)
{
	frontend("hkt.first", "hkt first");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	EXPECT_FALSE(dialog->hotkeysLoaded);
	EXPECT_TRUE(dialog->hotkeys.empty());
	EXPECT_TRUE(dialog->findChildren<OBSHotkeyWidget *>().isEmpty());
	EXPECT_EQ(ui->hotkeyFormLayout->indexOf(ui->pleaseWaitLabel), 0);

	dialog->show();
	// Selecting another page first shows that the trigger is this page's selection and not the
	// dialog being shown.
	ui->listWidget->setCurrentRow(OBSBasicSettings::VideoRow);
	QCoreApplication::processEvents();
	EXPECT_TRUE(dialog->findChildren<OBSHotkeyWidget *>().isEmpty());

	ui->listWidget->setCurrentRow(OBSBasicSettings::HotkeysRow);
	// Checked before any event is processed, so the cursor has to change during the selection
	// itself.
	EXPECT_TRUE(dialog->testAttribute(Qt::WA_SetCursor)) << "the busy cursor while it builds";
	EXPECT_EQ(dialog->cursor().shape(), Qt::BusyCursor);
	showPage(*dialog);
	EXPECT_EQ(rows(*dialog), std::vector<std::string>{"hkt first"});
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->cursor().shape() != Qt::BusyCursor; },
					 std::chrono::seconds(5)));
	// The container has taken the place of the waiting label in the layout: one row, and index -1
	// for the label.
	EXPECT_EQ(ui->hotkeyFormLayout->rowCount(), 1);
	EXPECT_EQ(ui->hotkeyFormLayout->indexOf(ui->pleaseWaitLabel), -1);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return dialog->hotkeysContainer->isVisible() && !ui->pleaseWaitLabel->isVisible(); },
		std::chrono::seconds(5)));
	EXPECT_EQ(ui->hotkeyScrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
	EXPECT_TRUE(vto::test::waitUntil([&] { return ui->hotkeyScrollArea->verticalScrollBar()->isVisible(); },
					 std::chrono::seconds(5)));
	EXPECT_FALSE(ui->pushButton->isEnabled());
	EXPECT_FALSE(ui->hotkeyFilterReset->isEnabled());
	// Filling the rows sets their keys; if that counted as a change, opening the page would
	// already leave something to apply.
	EXPECT_FALSE(dialog->hotkeysChanged) << "building marks nothing";
	OBSHotkeyLabel *label = hkt_label(dialog->hotkeysForm, "hkt first");
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->bindingWidget->accessibleName(), QStringLiteral("hkt first"));
	// Label and widget refer to each other: the filter, the pair marks and these tests go from one
	// to the other.
	EXPECT_EQ(label->bindingWidget->nameLabel.data(), label);
	EXPECT_EQ(label->bindingWidget->settingsDialog, dialog.get());
}

TEST_F(HotkeysPageTest, GroupsFollowInOrderUnderHeadersStablySorted)
{
	// Registered with z before a, so the expected order shows that front-end hotkeys keep their
	// registration order while the outputs below, b before a, are sorted.
	frontend("hkt.zfront", "hkt z front");
	frontend("hkt.afront", "hkt a front");
	outputHotkey("hkt-out-b", "hkt out b");
	outputHotkey("hkt-out-a", "hkt out a");
	// Two sources of one name: one header, the first registered first.
	sourceHotkey(source("hkt-src-same"), "hkt.s1", "hkt same first");
	sourceHotkey(source("hkt-src-alpha"), "hkt.s2", "hkt alpha");
	sourceHotkey(source("hkt-src-same"), "hkt.s3", "hkt same second");
	OBSSceneAutoRelease sceneB = obs_scene_create("hkt-scene-b");
	sourceHotkey(obs_scene_get_source(sceneB), "hkt.scene", "hkt scene own");

	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	const std::vector<std::string> expected = {
		"hkt z front",    "hkt a front", // front end, in registration order
		"# hkt-out-a",    "hkt out a",      "# hkt-out-b",     "hkt out b",
		"# hkt-scene-b",  "hkt scene own",  "# hkt-src-alpha", "hkt alpha",
		"# hkt-src-same", "hkt same first", "hkt same second",
	};
	// The two sources named "hkt-src-same" share one header, and a source registered between them
	// does not separate them. Their rows stay in registration order, which needs a stable sort.
	EXPECT_EQ(rows(*dialog), expected);

	QLabel *header = nullptr;
	for (QLabel *label : dialog->hotkeysContainer->findChildren<QLabel *>())
		if (label->text() == QLatin1String("hkt-out-a"))
			header = label;
	ASSERT_NE(header, nullptr);
	EXPECT_EQ(header->styleSheet(), QStringLiteral("font-weight: bold;"));
	EXPECT_EQ(header->property("useFor").toString(), QStringLiteral("QGroupBox"));
	EXPECT_EQ(hkt_label(dialog->hotkeysForm, "hkt out a")->property("useFor").toString(),
		  QStringLiteral("FormLabelRole"));
	// Finds the page's entry by its widget rather than by hotkey id, so it also shows that the
	// visible row and the entry belong together.
	auto entryOf = [&](const char *name) {
		OBSHotkeyWidget *widget = hkt_label(dialog->hotkeysForm, name)->bindingWidget;
		return std::find_if(dialog->hotkeys.begin(), dialog->hotkeys.end(),
				    [widget](const OBSBasicSettings::HotkeyEntry &e) { return e.widget == widget; });
	};
	ASSERT_NE(entryOf("hkt z front"), dialog->hotkeys.end());
	EXPECT_TRUE(entryOf("hkt z front")->isFrontend);
	ASSERT_NE(entryOf("hkt out a"), dialog->hotkeys.end());
	EXPECT_FALSE(entryOf("hkt out a")->isFrontend);
	EXPECT_FALSE(entryOf("hkt alpha")->isFrontend);
}

TEST_F(HotkeysPageTest, PairsAreMarkedWithThePartnersNameAndLongNamesCut)
{
	pairs.push_back(obs_hotkey_pair_register_frontend("hkt.start", "hkt Start", "hkt.stop", "hkt Stop", nullptr,
							  nullptr, nullptr, nullptr));
	// 4 characters plus 90 make 94, above the limit of 80, so the label is expected to show the
	// first 80 and "...", 83 in all.
	const std::string longName = "hkt " + std::string(90, 'x');
	frontend("hkt.long", longName.c_str());

	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	OBSHotkeyLabel *start = hkt_label(dialog->hotkeysForm, "hkt Start");
	OBSHotkeyLabel *stop = hkt_label(dialog->hotkeysForm, "hkt Stop");
	ASSERT_TRUE(start && stop);
	EXPECT_EQ(start->text(), QStringLiteral("hkt Start *"));
	EXPECT_EQ(stop->text(), QStringLiteral("hkt Stop *"));
	const QString pair = lookup_text("Basic.Settings.Hotkeys.Pair");
	EXPECT_EQ(start->toolTip(), pair.arg(QStringLiteral("hkt Stop")));
	EXPECT_EQ(stop->toolTip(), pair.arg(QStringLiteral("hkt Start")));
	// Each half points to the other's label, so a change of one can reach the other in both
	// directions.
	EXPECT_EQ(start->pairLabel.data(), stop);
	EXPECT_EQ(stop->pairLabel.data(), start);

	OBSHotkeyLabel *cut = hkt_label(dialog->hotkeysForm, QString::fromStdString(longName));
	ASSERT_NE(cut, nullptr);
	EXPECT_EQ(cut->text(), QString::fromStdString(longName.substr(0, 80) + "..."));
	EXPECT_EQ(cut->toolTip(), QString::fromStdString(longName));
	// The cut name also has a tool tip, so the missing partner is what tells it apart from a pair.
	EXPECT_EQ(cut->pairLabel.data(), nullptr);
}

TEST_F(HotkeysPageTest, HotkeysComingAndGoingWhileThePageShowsRebuildIt)
{
	const obs_hotkey_id going = frontend("hkt.going", "hkt going");
	frontend("hkt.staying", "hkt staying");
	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	ASSERT_EQ(rows(*dialog), (std::vector<std::string>{"hkt going", "hkt staying"}));

	// The guarded pointer turns null when the old container is destroyed, so waiting for that
	// shows a real rebuild rather than an update in place.
	QPointer<QWidget> first = dialog->hotkeysContainer;
	obs_hotkey_unregister(going);
	// The hotkey was the first one registered, so its id is at the front. Left in the list, it
	// would be unregistered a second time in TearDown.
	registered.erase(registered.begin());
	ASSERT_TRUE(vto::test::waitUntil([&] { return first.isNull(); }, std::chrono::seconds(5)));
	EXPECT_EQ(rows(*dialog), std::vector<std::string>{"hkt staying"});

	// Registered while another page shows: rebuilt on the next selection.
	dialog->form()->listWidget->setCurrentRow(OBSBasicSettings::GeneralRow);
	QPointer<QWidget> second = dialog->hotkeysContainer;
	frontend("hkt.new", "hkt new");
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->hotkeyReloadPending; }, std::chrono::seconds(5)));
	// While another page shows, the change is just noted: the same container is still there,
	// although the pending flag is set.
	EXPECT_EQ(dialog->hotkeysContainer.data(), second.data());
	dialog->form()->listWidget->setCurrentRow(OBSBasicSettings::HotkeysRow);
	// Both conditions are needed, as the old container can be gone before the new one exists.
	ASSERT_TRUE(vto::test::waitUntil([&] { return second.isNull() && dialog->hotkeysContainer; },
					 std::chrono::seconds(5)));
	EXPECT_EQ(rows(*dialog), (std::vector<std::string>{"hkt staying", "hkt new"}));
}

// More rows than the page makes before it shows and than the old page loses
// in one turn: the new page shows at once, its later rows follow, and the
// old page leaves the layout at once and goes whole, never saved.
TEST_F(HotkeysPageTest, ARebuiltLongPageShowsEveryRowAndItsOldRowsAllGo)
{
	std::vector<std::string> expected;
	for (int i = 0; i < 260; ++i) {
		// The number is padded to three digits in the visible name but not in the hotkey's name:
		// row 7 is "hkt row 007" and "hkt.row.7".
		char name[32];
		std::snprintf(name, sizeof(name), "hkt row %03d", i);
		frontend(("hkt.row." + std::to_string(i)).c_str(), name);
		expected.push_back(name);
	}
	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	ASSERT_TRUE(vto::test::waitUntil([&] { return rows(*dialog) == expected; }, std::chrono::seconds(10)));

	QPointer<QWidget> old = dialog->hotkeysContainer;
	// The last row is the one most likely to be left over if the old page is taken down in
	// portions, so its label is watched separately.
	QPointer<OBSHotkeyLabel> oldLast = hkt_label(dialog->hotkeysForm, "hkt row 259");
	ASSERT_TRUE(oldLast);
	OBSHotkeyEdit *stale = oldLast->bindingWidget->bindingEdits[0];
	// Leaves an unsaved key on the old page. If a save still reached the old rows, F7 would turn
	// up in the profile at the end.
	stale->HandleNewKey(hkt_key(OBS_KEY_F7));

	frontend("hkt.row.new", "hkt row new");
	expected.push_back("hkt row new");
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->hotkeysContainer != old; }, std::chrono::seconds(5)));
	Ui::OBSBasicSettings *ui = dialog->form();
	// The old container may already be destroyed at this point; if it still exists, it has to be
	// hidden and out of the layout.
	if (old) {
		EXPECT_TRUE(old->isHidden());
		EXPECT_EQ(ui->hotkeyFormLayout->indexOf(old), -1);
	}
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return dialog->hotkeysContainer->isVisible(); }, std::chrono::seconds(5)));
	ASSERT_TRUE(vto::test::waitUntil([&] { return rows(*dialog) == expected && old.isNull(); },
					 std::chrono::seconds(10)));
	EXPECT_TRUE(oldLast.isNull());

	dialog->saveHotkeySettings();
	const char *saved = config_get_string(profile, "Hotkeys", "hkt.row.259");
	// A missing value passes as well as one without F7, since either shows that the old row's key
	// was not saved.
	EXPECT_TRUE(!saved || !std::strstr(saved, "F7")) << saved;
}

// Sees the page's rows first shown and first painted: how many exist then,
// and where the last of them ends in the view.
class HktFirstPaint : public QObject {
public:
	// Installed on the application because the container to watch does not exist until the page is
	// opened. The destructor takes it off again, so the filter does not outlive the dialog
	// reference it holds.
	explicit HktFirstPaint(OBSBasicSettings &dialog) : dialog(dialog) { qApp->installEventFilter(this); }
	~HktFirstPaint() override { qApp->removeEventFilter(this); }
	bool seen() const { return rowsMade >= 0; }
	// -1 means not observed yet, which keeps it apart from a page that really showed with 0 rows.
	int rowsAtShow = -1;
	int rowsMade = -1;
	int lastRowBottom = -1;
	int viewHeight = -1;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		// After the first paint has been recorded, later events are ignored, so the numbers stay
		// those of that moment.
		if (seen() || !dialog.hotkeysContainer || watched != dialog.hotkeysContainer.data())
			return false;
		if (event->type() == QEvent::Show && rowsAtShow < 0)
			rowsAtShow = static_cast<int>(dialog.hotkeys.size());
		if (event->type() != QEvent::Paint)
			return false;
		// The filter runs before the container handles the paint event, so this counts the rows
		// that exist as the painting begins.
		rowsMade = static_cast<int>(dialog.hotkeys.size());
		QWidget *view = dialog.form()->hotkeyScrollArea->viewport();
		viewHeight = view->height();
		// Each row's lower edge is mapped into the viewport's coordinates and the largest kept. A
		// value of at least the view's height means that no empty strip was left at the bottom.
		for (const auto &entry : dialog.hotkeys)
			if (entry.widget)
				lastRowBottom =
					std::max(lastRowBottom,
						 entry.widget->mapTo(view, QPoint(0, entry.widget->height())).y());
		// False lets the event go on to its receiver; true would swallow it and the page would not
		// be painted.
		return false;
	}

private:
	OBSBasicSettings &dialog;
};

// The page is painted as soon as it shows, full with the rows in view; the
// rows out of view are made after that paint, not before it.
TEST_F(HotkeysPageTest, ALongPageIsFirstPaintedFullBeforeItsRowsOutOfViewAreMade)
{
	// Has to exceed the number of rows made before the first show, or the test could not tell
	// early rows from late ones.
	constexpr int count = 300;
	std::vector<std::string> expected;
	for (int i = 0; i < count; ++i) {
		char name[32];
		std::snprintf(name, sizeof(name), "hkt long %03d", i);
		frontend(("hkt.long." + std::to_string(i)).c_str(), name);
		expected.push_back(name);
	}
	auto dialog = makeDialog();
	dialog->show();
	// Created before the page is opened, since the first show and paint can happen while showPage
	// is still waiting.
	const HktFirstPaint paint(*dialog);
	showPage(*dialog);
	ASSERT_TRUE(vto::test::waitUntil([&] { return paint.seen(); }, std::chrono::seconds(10)));
	EXPECT_LT(paint.rowsMade, count);
	// Equal counts mean that no row was added between the show and the paint, so the first picture
	// was not held up by more rows.
	EXPECT_EQ(paint.rowsMade, paint.rowsAtShow);
	EXPECT_GT(paint.viewHeight, 0);
	EXPECT_GE(paint.lastRowBottom, paint.viewHeight) << paint.rowsMade << " rows made";
	EXPECT_TRUE(vto::test::waitUntil([&] { return rows(*dialog) == expected; }, std::chrono::seconds(10)));
}

// libobs signals an unregistration while the hotkey is still in its list,
// with the hotkey itself as "key": the page rebuilt then leaves it out.
TEST_F(HotkeysPageTest, AHotkeyBeingUnregisteredIsLeftOutOfTheRebuiltPage)
{
	const obs_hotkey_id going = frontend("hkt.going", "hkt going");
	frontend("hkt.staying", "hkt staying");
	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	ASSERT_EQ(rows(*dialog), (std::vector<std::string>{"hkt going", "hkt staying"}));

	// The id goes in and the hotkey's pointer comes out through the callback's single data
	// argument; the pointer stays null if no id matches.
	struct Found {
		obs_hotkey_id id;
		obs_hotkey_t *hotkey = nullptr;
	} found{going};
	obs_enum_hotkeys(
		[](void *data, obs_hotkey_id id, obs_hotkey_t *hotkey) {
			auto *f = static_cast<Found *>(data);
			if (id == f->id)
				f->hotkey = hotkey;
			return true;
		},
		&found);
	ASSERT_NE(found.hotkey, nullptr);
	QPointer<QWidget> first = dialog->hotkeysContainer;
	calldata_t params;
	calldata_init(&params);
	calldata_set_ptr(&params, "key", found.hotkey);
	// Sent by hand instead of unregistering, so the hotkey stays in libobs' list throughout the
	// rebuild and has to be left out because of the signal alone.
	signal_handler_signal(obs_get_signal_handler(), "hotkey_unregister", &params);
	calldata_free(&params);
	ASSERT_TRUE(vto::test::waitUntil([&] { return first.isNull() && dialog->hotkeysContainer; },
					 std::chrono::seconds(5)));
	EXPECT_EQ(rows(*dialog), std::vector<std::string>{"hkt staying"});
}

TEST_F(HotkeysPageTest, ASourceHidesTheHotkeysItsSettingsName)
{
	struct Case {
		const char *source;
		bool invisible;
		bool listed;
	};
	// Both sources carry the same list of names; just the flag differs, so the second case shows
	// that a list without the flag hides nothing.
	const Case cases[] = {{"hkt-hiding", true, false}, {"hkt-not-hiding", false, true}};
	for (const Case &c : cases) {
		obs_source_t *owner = source(c.source);
		OBSDataAutoRelease priv = obs_source_get_private_settings(owner);
		obs_data_set_bool(priv, "hotkey_invisible", c.invisible);
		OBSDataArrayAutoRelease list = obs_data_array_create();
		OBSDataAutoRelease item = obs_data_create();
		obs_data_set_string(item, "hotkey_name", "hkt.hidden");
		obs_data_array_push_back(list, item);
		obs_data_set_array(priv, "invisible_lists", list);
		sourceHotkey(owner, "hkt.hidden", (std::string("hkt hidden of ") + c.source).c_str());
		// Its name begins with the hidden name and must still be listed, which a comparison by
		// prefix would get wrong.
		sourceHotkey(owner, "hkt.hidden.not", (std::string("hkt kept of ") + c.source).c_str());
		EXPECT_EQ(OBSBasicSettings::isSourceHotkeyHidden(owner, "hkt.hidden"), c.invisible);
		EXPECT_FALSE(OBSBasicSettings::isSourceHotkeyHidden(owner, "hkt.hidden.not"));
		EXPECT_FALSE(OBSBasicSettings::isSourceHotkeyHidden(owner, "hkt.hidde")) << "whole names only";
	}
	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	const std::vector<std::string> expected = {"# hkt-hiding", "hkt kept of hkt-hiding", "# hkt-not-hiding",
						   "hkt hidden of hkt-not-hiding", "hkt kept of hkt-not-hiding"};
	EXPECT_EQ(rows(*dialog), expected);
}

TEST_F(HotkeysPageTest, WithDualOutputItemHotkeysSplitIntoTheScenesTabs)
{
	// "%1" stands for the item's name, so the item's two hotkeys read "hkt show 'hkt-item'" and
	// "hkt hide 'hkt-item'". The texts carry the marker, or the row helpers would pass these rows
	// over.
	obs_hotkeys_set_sceneitem_hotkeys_translations("hkt show '%1'", "hkt hide '%1'");
	OBSSceneAutoRelease hscene = obs_scene_create("hkt-dual");
	obs_source_t *item = source("hkt-item");
	// Adding the item makes libobs register its show and hide hotkeys on the scene; they are the
	// rows the first tab is expected to hold.
	obs_sceneitem_t *horizontal = obs_scene_add(hscene, item);
	ASSERT_TRUE(vto_set_dual_output_on(true, kCy, kCx));
	ASSERT_NE(vto_vertical_scene_add(hscene, item, horizontal), nullptr);
	sourceHotkey(obs_scene_get_source(hscene), "hkt.own", "hkt scene own");
	OBSSceneAutoRelease vscene = vto_create_vertical_scene("hkt-vertical-scene");
	sourceHotkey(obs_scene_get_source(vscene), "hkt.vscene", "hkt vertical scene own");

	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	const std::vector<std::string> out = rows(*dialog);
	// The fixture's own scene has tabs of its own.
	QTabWidget *tabs = nullptr;
	// Chosen by a row that names this test's item, so the result does not depend on the order in
	// which the groups are found.
	for (QTabWidget *candidate : dialog->hotkeysContainer->findChildren<QTabWidget *>())
		for (OBSHotkeyLabel *label : candidate->findChildren<OBSHotkeyLabel *>())
			if (label->property("fullName").toString().contains(QStringLiteral("hkt-item")))
				tabs = candidate;
	ASSERT_NE(tabs, nullptr);
	ASSERT_EQ(tabs->count(), 2);
	EXPECT_EQ(tabs->tabText(0), lookup_text("DualOutput.Settings.Video.Horizontal"));
	EXPECT_EQ(tabs->tabText(1), lookup_text("DualOutput.Settings.Video.Vertical"));
	auto tabRows = [&](int tab) {
		std::vector<QString> names;
		auto *form = qobject_cast<QFormLayout *>(tabs->widget(tab)->layout());
		for (int row = 0; row < form->rowCount(); ++row)
			if (QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole))
				if (auto *l = qobject_cast<OBSHotkeyLabel *>(label->widget()))
					names.push_back(l->property("fullName").toString());
		return names;
	};
	const std::vector<QString> horizontalRows = tabRows(0);
	const std::vector<QString> verticalRows = tabRows(1);
	// Two per tab: show and hide for the one item on each canvas.
	ASSERT_EQ(horizontalRows.size(), 2u);
	ASSERT_EQ(verticalRows.size(), 2u);
	EXPECT_EQ(horizontalRows[0], QStringLiteral("hkt show 'hkt-item'"));
	EXPECT_EQ(horizontalRows[1], QStringLiteral("hkt hide 'hkt-item'"));
	for (const QString &name : verticalRows)
		EXPECT_TRUE(name.contains(QStringLiteral("vertical"))) << name.toStdString();

	// The scene's own hotkey stays in the main form under its header, after
	// the tabs its items' first hotkey made; the vertical scene is not listed.
	const std::vector<std::string> expected = {"# hkt-dual",
						   "H: hkt show 'hkt-item'",
						   "H: hkt hide 'hkt-item'",
						   "V: " + verticalRows[0].toStdString(),
						   "V: " + verticalRows[1].toStdString(),
						   "hkt scene own"};
	EXPECT_EQ(out, expected);
	// The label search covers the whole page, tabs included, so null means that the vertical
	// scene's own hotkey appears nowhere.
	EXPECT_EQ(hkt_label(dialog->hotkeysForm, "hkt vertical scene own"), nullptr);
}

TEST_F(HotkeysPageTest, WithoutDualOutputNoTabsAppear)
{
	obs_hotkeys_set_sceneitem_hotkeys_translations("hkt show '%1'", "hkt hide '%1'");
	OBSSceneAutoRelease hscene = obs_scene_create("hkt-single");
	obs_source_t *item = source("hkt-item");
	obs_sceneitem_t *horizontal = obs_scene_add(hscene, item);
	// A twin made while dual output was on keeps its hotkeys in libobs;
	// with it off they are not offered.
	ASSERT_TRUE(vto_set_dual_output_on(true, kCy, kCx));
	ASSERT_NE(vto_vertical_scene_add(hscene, item, horizontal), nullptr);
	// Turned off after the twin exists, so its hotkeys are still registered when the page is built
	// and have to be filtered out.
	ASSERT_TRUE(vto_set_dual_output_on(false));
	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	// Checked across the whole container, so the fixture's own scene must not have tabs either.
	EXPECT_TRUE(dialog->hotkeysContainer->findChildren<QTabWidget *>().isEmpty());
	const std::vector<std::string> expected = {"# hkt-single", "hkt show 'hkt-item'", "hkt hide 'hkt-item'"};
	EXPECT_EQ(rows(*dialog), expected);
}

TEST_F(HotkeysPageTest, DuplicatesAreMarkedWithTheDialogsIconExceptForAPair)
{
	const obs_hotkey_id one = frontend("hkt.one", "hkt one");
	const obs_hotkey_id two = frontend("hkt.two", "hkt two");
	obs_key_combination_t f8 = hkt_key(OBS_KEY_F8);
	// Both get F8 before the dialog exists, so the conflict has to be found while the page is
	// built and not through an edit.
	obs_hotkey_load_bindings(one, &f8, 1);
	obs_hotkey_load_bindings(two, &f8, 1);
	pairs.push_back(obs_hotkey_pair_register_frontend("hkt.on", "hkt on", "hkt.off", "hkt off", nullptr, nullptr,
							  nullptr, nullptr));
	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	EXPECT_FALSE(dialog->hotkeyConflictIcon.isNull()) << "the warning image ships with the dialog";

	OBSHotkeyEdit *first = hkt_label(dialog->hotkeysForm, "hkt one")->bindingWidget->bindingEdits[0];
	OBSHotkeyEdit *second = hkt_label(dialog->hotkeysForm, "hkt two")->bindingWidget->bindingEdits[0];
	ASSERT_TRUE(first->duplicateMark() && second->duplicateMark());
	EXPECT_TRUE(first->duplicateMark()->isVisible());
	// Copies of a QIcon share its cache key, so equal keys show that the mark uses the dialog's
	// image and not one loaded again.
	EXPECT_EQ(first->duplicateMark()->icon().cacheKey(), dialog->hotkeyConflictIcon.cacheKey());

	// The pair's halves share a key without a mark; freeing "two" clears
	// the first mark.
	OBSHotkeyEdit *on = hkt_label(dialog->hotkeysForm, "hkt on")->bindingWidget->bindingEdits[0];
	OBSHotkeyEdit *off = hkt_label(dialog->hotkeysForm, "hkt off")->bindingWidget->bindingEdits[0];
	on->HandleNewKey(hkt_key(OBS_KEY_F9));
	off->HandleNewKey(hkt_key(OBS_KEY_F9));
	// Null rather than hidden: for a pair that shares F9 no mark is created in the first place.
	EXPECT_EQ(on->duplicateMark(), nullptr);
	EXPECT_EQ(off->duplicateMark(), nullptr);
	// Its mark asks the page for every row of that key.
	QSignalSpy filtered(dialog->form()->hotkeyFilterInput, &OBSHotkeyEdit::KeyChanged);
	// Put in so that there is a text to clear; triggering the mark is expected to empty it, since
	// a leftover text would hide other rows on the key.
	dialog->form()->hotkeyFilterSearch->setText(QStringLiteral("something"));
	first->duplicateMark()->trigger();
	EXPECT_TRUE(dialog->form()->hotkeyFilterSearch->text().isEmpty());
	EXPECT_TRUE(dialog->form()->hotkeyFilterInput->combo == f8);
	EXPECT_GE(filtered.count(), 1);

	// With "two" unbound, F8 has one user left, so the mark on the other row has to go without
	// that row being touched.
	second->ClearKey();
	EXPECT_FALSE(first->duplicateMark()->isVisible());
	EXPECT_TRUE(dialog->ScanDuplicateHotkeys(dialog->hotkeysForm) == false);
}

TEST_F(HotkeysPageTest, AChangedFrontEndBindingIsSavedToTheProfileAndFires)
{
	const obs_hotkey_id id = frontend("hkt.fire", "hkt fire");
	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	OBSHotkeyWidget *widget = hkt_label(dialog->hotkeysForm, "hkt fire")->bindingWidget;
	ASSERT_NE(widget, nullptr);
	EXPECT_EQ(widget->hotkeyId, id);
	QPushButton *apply = dialog->applyButton();
	EXPECT_FALSE(apply->isEnabled());

	widget->bindingEdits[0]->HandleNewKey(hkt_key(OBS_KEY_F7, INTERACT_CONTROL_KEY));
	EXPECT_TRUE(dialog->hotkeysChanged);
	// Apply lights up with the first change and stays lit after the reset below, while the page's
	// own changed flag follows the current state.
	EXPECT_TRUE(apply->isEnabled());
	// Set back: the mark clears, Apply stays.
	widget->bindingEdits[0]->ResetKey();
	EXPECT_FALSE(dialog->hotkeysChanged);
	EXPECT_TRUE(apply->isEnabled());
	widget->bindingEdits[0]->HandleNewKey(hkt_key(OBS_KEY_F7, INTERACT_CONTROL_KEY));
	ASSERT_TRUE(dialog->hotkeysChanged);

	// Holds the edit across the save: if saving rebuilt the row, the pointer would be null or
	// differ from the new one.
	const QPointer<OBSHotkeyEdit> edit = widget->bindingEdits[0];
	dialog->saveHotkeySettings();
	EXPECT_EQ(widget->bindingEdits[0], edit) << "the rows stay";
	// The saved key becomes the new baseline, so a later save does not treat it as a change again.
	EXPECT_FALSE(widget->HasChanges());

	const char *saved = config_get_string(profile, "Hotkeys", "hkt.fire");
	ASSERT_NE(saved, nullptr);
	// The profile stores the hotkey as JSON text with an array "bindings", where each entry names
	// its key and has one flag per modifier.
	OBSDataAutoRelease data = obs_data_create_from_json(saved);
	OBSDataArrayAutoRelease bindings = obs_data_get_array(data, "bindings");
	ASSERT_EQ(obs_data_array_count(bindings), 1u);
	OBSDataAutoRelease binding = obs_data_array_item(bindings, 0);
	EXPECT_STREQ(obs_data_get_string(binding, "key"), "OBS_KEY_F7");
	EXPECT_TRUE(obs_data_get_bool(binding, "control"));
	// This name was never registered, and null shows that the save does not write entries for
	// names it does not know.
	EXPECT_EQ(config_get_string(profile, "Hotkeys", "hkt.other"), nullptr);

	// The dialog is closed first, so the key reaches the hotkey through the binding libobs holds
	// and not through the page.
	dialog.reset();
	// The counter is shared by all tests of the program, so it has to be cleared before the count
	// means anything.
	hkt_presses = 0;
	obs_hotkey_inject_event(hkt_key(OBS_KEY_F7, INTERACT_CONTROL_KEY), true);
	obs_hotkey_inject_event(hkt_key(OBS_KEY_F7, INTERACT_CONTROL_KEY), false);
	EXPECT_EQ(hkt_presses.load(), 1);
}

TEST_F(HotkeysPageTest, WithoutVisitingThePageSavingWritesNoBinding)
{
	frontend("hkt.quiet", "hkt quiet");
	auto dialog = makeDialog();
	// Saving runs although the page was never built, so there is no row to take a binding from and
	// the profile must stay without the key.
	dialog->saveHotkeySettings();
	EXPECT_EQ(config_get_string(profile, "Hotkeys", "hkt.quiet"), nullptr);
	EXPECT_TRUE(dialog->hotkeys.empty());
}

class HotkeysReplayBufferTest : public HotkeysPageTest {
protected:
	// Written to the profile rather than set later, because the window decides from it whether the
	// simple output gets a replay buffer.
	void writeProfile() override { set("SimpleOutput", "RecRB", int64_t(1)); }
};

TEST_F(HotkeysReplayBufferTest, TheReplayBuffersHotkeysAreSavedWithThePage)
{
	window->SetScene(scene);
	// Rebuilds the output handler from the profile; the replay buffer is read from that handler
	// next, so this has to come first.
	window->ResetOutputs();
	ASSERT_NE(window->OutputHandler(), nullptr);
	obs_output_t *replay = window->OutputHandler()->horizontalHandler()->replayBuffer.get();
	ASSERT_NE(replay, nullptr);
	ASSERT_STREQ(obs_output_get_id(replay), "replay_buffer");
	// The replay buffer's own save hotkey, bound to F11.
	struct Find {
		obs_output_t *output;
		obs_hotkey_id id = OBS_INVALID_HOTKEY_ID;
	} find{replay};
	obs_enum_hotkeys(
		[](void *data, obs_hotkey_id id, obs_hotkey_t *key) {
			auto *f = static_cast<Find *>(data);
			if (obs_hotkey_get_registerer_type(key) == OBS_HOTKEY_REGISTERER_OUTPUT) {
				// The registerer is a weak reference. The strong one taken here is released by the
				// wrapper at the end of the block, so the search does not keep outputs alive.
				OBSOutputAutoRelease owner = obs_weak_output_get_output(
					static_cast<obs_weak_output_t *>(obs_hotkey_get_registerer(key)));
				if (owner.Get() == f->output)
					f->id = id;
			}
			return true;
		},
		&find);
	ASSERT_NE(find.id, OBS_INVALID_HOTKEY_ID);
	obs_key_combination_t f11 = hkt_key(OBS_KEY_F11);
	obs_hotkey_load_bindings(find.id, &f11, 1);

	auto dialog = makeDialog();
	// The page has not been opened, so the binding can reach the profile only from the output
	// itself and not from a row.
	dialog->saveHotkeySettings();
	const char *saved = config_get_string(profile, "Hotkeys", "ReplayBuffer");
	ASSERT_NE(saved, nullptr);
	OBSDataAutoRelease data = obs_data_create_from_json(saved);
	ASSERT_NE(data.Get(), nullptr);
	bool sawF11 = false;
	// Advancing replaces the item handle and sets it to null after the last one, which ends the
	// loop. The loop accepts whatever name the binding is stored under.
	for (obs_data_item_t *item = obs_data_first(data); item; obs_data_item_next(&item)) {
		OBSDataArrayAutoRelease bindings = obs_data_item_get_array(item);
		for (size_t i = 0; i < obs_data_array_count(bindings); ++i) {
			OBSDataAutoRelease binding = obs_data_array_item(bindings, i);
			sawF11 |= std::string(obs_data_get_string(binding, "key")) == "OBS_KEY_F11";
		}
	}
	EXPECT_TRUE(sawF11) << saved;
}

} // namespace

namespace {

// The full names of the page's test rows whose label and bindings are both
// shown, sorted.
std::vector<std::string> hkt_shown(OBSBasicSettings &dialog)
{
	std::vector<std::string> names;
	if (!dialog.hotkeysContainer)
		return names;
	for (OBSHotkeyLabel *label : dialog.hotkeysContainer->findChildren<OBSHotkeyLabel *>()) {
		const QString name = label->property("fullName").toString();
		if (!name.contains(QStringLiteral("hkt")))
			continue;
		const bool labelShown = !label->isHidden();
		const bool fieldShown = label->bindingWidget && !label->bindingWidget->isHidden();
		// A row hidden by halves would otherwise look like a hidden one; this reports it even when
		// the final list happens to be right.
		EXPECT_EQ(labelShown, fieldShown) << "label and bindings of " << name.toStdString();
		if (labelShown && fieldShown)
			names.push_back(name.toStdString());
	}
	// The order of the widget search is of no interest here. The sort goes by byte value, so
	// capitals come first: "hkt Alpha start" before "hkt alpha stop".
	std::sort(names.begin(), names.end());
	return names;
}

// One row made by hand, as the page loader makes them, into a form.
OBSHotkeyLabel *hkt_hand_row(OBSBasicSettings &dialog, QFormLayout *form, const QString &name,
			     std::vector<obs_key_combination_t> combos)
{
	auto *label = new OBSHotkeyLabel;
	label->setProperty("fullName", name);
	label->setText(name);
	// The invalid id marks a row without a hotkey in libobs behind it; the combinations are passed
	// in directly instead of being loaded.
	auto *widget = new OBSHotkeyWidget(nullptr, OBS_INVALID_HOTKEY_ID, name.toStdString(), &dialog, combos);
	label->bindingWidget = widget;
	widget->nameLabel = label;
	// Adding the row gives both widgets to the form's parent, which deletes them with the page;
	// the returned pointer must not be used after that.
	form->addRow(label, widget);
	return label;
}

// Asks for the internal flag and for the visible mark together, so the two cannot drift apart
// unnoticed. The mark may not exist at all, which the middle condition covers.
bool hkt_marked(OBSHotkeyLabel *label)
{
	OBSHotkeyEdit *edit = label->bindingWidget->bindingEdits[0];
	return edit->duplicate && edit->duplicateMark() && edit->duplicateMark()->isVisible();
}

TEST_F(HotkeysPageTest, TheTextFiltersByFullNameInAnyCaseAndAKeyNarrowsIt)
{
	obs_key_combination_t ctrlF1 = hkt_key(OBS_KEY_F1, INTERACT_CONTROL_KEY);
	obs_key_combination_t f1 = hkt_key(OBS_KEY_F1);
	const obs_hotkey_id start = frontend("hkt.start", "hkt Alpha start");
	const obs_hotkey_id stop = frontend("hkt.stop", "hkt alpha stop");
	const obs_hotkey_id beta = frontend("hkt.beta", "hkt beta");
	// Only its full name holds the word: the label shows the name cut at 80.
	const std::string longName = "hkt " + std::string(90, 'x') + " omega";
	frontend("hkt.long", longName.c_str());
	obs_hotkey_load_bindings(start, &ctrlF1, 1);
	obs_hotkey_load_bindings(stop, &f1, 1);
	obs_hotkey_load_bindings(beta, &ctrlF1, 1);

	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	Ui::OBSBasicSettings *ui = dialog->form();
	const std::vector<std::string> all = {"hkt Alpha start", "hkt alpha stop", "hkt beta", longName};
	ASSERT_EQ(hkt_shown(*dialog), all);

	ui->hotkeyFilterSearch->setText(QStringLiteral("ALPHA"));
	EXPECT_EQ(hkt_shown(*dialog), (std::vector<std::string>{"hkt Alpha start", "hkt alpha stop"}));
	EXPECT_TRUE(ui->pushButton->isEnabled());
	EXPECT_FALSE(ui->hotkeyFilterReset->isEnabled());
	ui->hotkeyFilterSearch->setText(QStringLiteral("Omega"));
	EXPECT_EQ(hkt_shown(*dialog), std::vector<std::string>{longName});

	// Ctrl+F1, not F1 alone: the modifiers count.
	ui->hotkeyFilterSearch->setText(QStringLiteral("alpha"));
	ui->hotkeyFilterInput->HandleNewKey(ctrlF1);
	// Both filters have to match: "hkt beta" has the key but not the text, "hkt alpha stop" the
	// text but F1 without Ctrl.
	EXPECT_EQ(hkt_shown(*dialog), std::vector<std::string>{"hkt Alpha start"});
	EXPECT_TRUE(ui->hotkeyFilterReset->isEnabled());

	// Emptying the text keeps the key.
	ui->pushButton->click();
	EXPECT_TRUE(ui->hotkeyFilterSearch->text().isEmpty());
	EXPECT_FALSE(ui->pushButton->isEnabled());
	EXPECT_EQ(dialog->focusWidget(), ui->hotkeySearchLabel);
	// The key alone decides now, so "hkt beta" returns while "hkt alpha stop", bound to plain F1,
	// stays out.
	EXPECT_EQ(hkt_shown(*dialog), (std::vector<std::string>{"hkt Alpha start", "hkt beta"}));

	ui->hotkeyFilterReset->click();
	EXPECT_TRUE(obs_key_combination_is_empty(ui->hotkeyFilterInput->combo));
	EXPECT_FALSE(ui->hotkeyFilterReset->isEnabled());
	EXPECT_EQ(hkt_shown(*dialog), all);

	// A binding changed on the page counts as it stands, not as loaded.
	ui->hotkeyFilterInput->HandleNewKey(f1);
	EXPECT_EQ(hkt_shown(*dialog), std::vector<std::string>{"hkt alpha stop"});
	// "hkt beta" was loaded with Ctrl+F1 and now holds F1 on the page, unsaved. The text set next
	// matches every test row and serves to run the filter again.
	hkt_label(dialog->hotkeysForm, "hkt beta")->bindingWidget->bindingEdits[0]->HandleNewKey(f1);
	ui->hotkeyFilterSearch->setText(QStringLiteral("hkt"));
	EXPECT_EQ(hkt_shown(*dialog), (std::vector<std::string>{"hkt alpha stop", "hkt beta"}));
}

TEST_F(HotkeysPageTest, TwoHotkeysOnOneKeyAreBothMarkedUntilOneIsRebound)
{
	obs_key_combination_t ctrlF1 = hkt_key(OBS_KEY_F1, INTERACT_CONTROL_KEY);
	obs_key_combination_t f1 = hkt_key(OBS_KEY_F1);
	const obs_hotkey_id one = frontend("hkt.one", "hkt one");
	const obs_hotkey_id two = frontend("hkt.two", "hkt two");
	const obs_hotkey_id plain = frontend("hkt.plain", "hkt plain");
	obs_hotkey_load_bindings(one, &ctrlF1, 1);
	obs_hotkey_load_bindings(two, &ctrlF1, 1);
	obs_hotkey_load_bindings(plain, &f1, 1);
	// A show/hide pair may share its key.
	pairs.push_back(obs_hotkey_pair_register_frontend("hkt.show", "hkt show", "hkt.hide", "hkt hide", nullptr,
							  nullptr, nullptr, nullptr));
	obs_key_combination_t f4 = hkt_key(OBS_KEY_F4);
	// Registering a pair returns one id for both halves, while bindings are loaded per hotkey, so
	// the halves' own ids are looked up by name.
	struct Halves {
		obs_hotkey_id show = OBS_INVALID_HOTKEY_ID;
		obs_hotkey_id hide = OBS_INVALID_HOTKEY_ID;
	} halves;
	obs_enum_hotkeys(
		[](void *data, obs_hotkey_id id, obs_hotkey_t *key) {
			auto *h = static_cast<Halves *>(data);
			const std::string name = obs_hotkey_get_name(key);
			if (name == "hkt.show")
				h->show = id;
			else if (name == "hkt.hide")
				h->hide = id;
			return true;
		},
		&halves);
	ASSERT_NE(halves.show, OBS_INVALID_HOTKEY_ID);
	ASSERT_NE(halves.hide, OBS_INVALID_HOTKEY_ID);
	const obs_hotkey_id showId = halves.show, hideId = halves.hide;
	obs_hotkey_load_bindings(showId, &f4, 1);
	// Both halves get the same key through libobs, so the exception for pairs is tested on loaded
	// bindings and not on keys typed into the page.
	obs_hotkey_load_bindings(hideId, &f4, 1);

	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	OBSHotkeyLabel *first = hkt_label(dialog->hotkeysForm, "hkt one");
	OBSHotkeyLabel *second = hkt_label(dialog->hotkeysForm, "hkt two");
	ASSERT_TRUE(first && second);
	EXPECT_TRUE(hkt_marked(first));
	EXPECT_TRUE(hkt_marked(second));
	EXPECT_FALSE(hkt_marked(hkt_label(dialog->hotkeysForm, "hkt plain"))) << "F1 without Ctrl";
	EXPECT_FALSE(hkt_marked(hkt_label(dialog->hotkeysForm, "hkt show")));
	EXPECT_FALSE(hkt_marked(hkt_label(dialog->hotkeysForm, "hkt hide")));

	// Ctrl+F3 is used by no other row, so the new key clears both marks and causes no new
	// conflict.
	second->bindingWidget->bindingEdits[0]->HandleNewKey(hkt_key(OBS_KEY_F3, INTERACT_CONTROL_KEY));
	EXPECT_FALSE(hkt_marked(first));
	EXPECT_FALSE(hkt_marked(second));
	EXPECT_FALSE(dialog->ScanDuplicateHotkeys(dialog->hotkeysForm));
}

// Groups of tab pages: the scan reaches into a two-tab group only (the
// dual-output pair of canvases), the filter into every group.
TEST_F(HotkeysPageTest, TwoTabGroupsAreScannedAndAnyGroupIsFiltered)
{
	obs_key_combination_t ctrlF1 = hkt_key(OBS_KEY_F1, INTERACT_CONTROL_KEY);
	const struct {
		int tabs;
		bool scanned;
	} cases[] = {{2, true}, {3, false}};
	// Each round builds its own dialog and registers "hkt.main" anew, so nothing from the two-tab
	// case carries over into the three-tab one.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.tabs);
		const obs_hotkey_id main = frontend("hkt.main", "hkt main");
		obs_hotkey_load_bindings(main, &ctrlF1, 1);
		auto dialog = makeDialog();
		dialog->show();
		showPage(*dialog);

		auto *tabs = new QTabWidget;
		std::vector<OBSHotkeyLabel *> tabRows;
		for (int tab = 0; tab < c.tabs; ++tab) {
			auto *page = new QWidget;
			auto *form = new QFormLayout(page);
			tabs->addTab(page, QString::number(tab));
			// The last tab's row shares the main row's key.
			std::vector<obs_key_combination_t> combos;
			// Putting the shared key in the last tab, index 1 of 2 or 2 of 3, shows that the scan
			// looks beyond the first tab.
			if (tab == c.tabs - 1)
				combos.push_back(ctrlF1);
			tabRows.push_back(
				hkt_hand_row(*dialog, form, QStringLiteral("hkt Tab%1 row").arg(tab), combos));
		}
		// A single widget spans both columns, the same shape in which the page adds its own tab
		// groups, and the form's parent takes ownership.
		dialog->hotkeysForm->addRow(tabs);
		OBSHotkeyLabel *mainRow = hkt_label(dialog->hotkeysForm, "hkt main");
		ASSERT_NE(mainRow, nullptr);

		// The rows were added by hand after the page's own scan, so this call is what brings them
		// into the comparison.
		EXPECT_EQ(dialog->ScanDuplicateHotkeys(dialog->hotkeysForm), c.scanned);
		EXPECT_EQ(hkt_marked(mainRow), c.scanned);
		EXPECT_EQ(hkt_marked(tabRows.back()), c.scanned);

		Ui::OBSBasicSettings *ui = dialog->form();
		ui->hotkeyFilterSearch->setText(QStringLiteral("tab"));
		std::vector<std::string> expected;
		for (int tab = 0; tab < c.tabs; ++tab)
			expected.push_back("hkt Tab" + std::to_string(tab) + " row");
		// "hkt main" does not contain "tab", and the rows appear in both rounds, so the filter
		// looks into groups that the scan leaves alone.
		EXPECT_EQ(hkt_shown(*dialog), expected);
		ui->hotkeyFilterSearch->setText(QString());
		ui->hotkeyFilterInput->HandleNewKey(ctrlF1);
		// In sorted order, "T" comes before "m" by byte value, so the tab's row is first.
		expected = {"hkt Tab" + std::to_string(c.tabs - 1) + " row", "hkt main"};
		EXPECT_EQ(hkt_shown(*dialog), expected);

		// The dialog goes first, so unregistering does not make a page rebuild. The list is then
		// emptied, since TearDown would otherwise unregister the same id again.
		dialog.reset();
		obs_hotkey_unregister(main);
		registered.clear();
	}
}

TEST_F(HotkeysPageTest, ARowsConflictMarkShowsEveryRowOnItsKey)
{
	obs_key_combination_t f8 = hkt_key(OBS_KEY_F8);
	obs_key_combination_t f9 = hkt_key(OBS_KEY_F9);
	const obs_hotkey_id one = frontend("hkt.one", "hkt one");
	const obs_hotkey_id two = frontend("hkt.two", "hkt two");
	const obs_hotkey_id other = frontend("hkt.other", "hkt other");
	obs_hotkey_load_bindings(one, &f8, 1);
	obs_hotkey_load_bindings(two, &f8, 1);
	obs_hotkey_load_bindings(other, &f9, 1);
	auto dialog = makeDialog();
	dialog->show();
	showPage(*dialog);
	Ui::OBSBasicSettings *ui = dialog->form();

	// Filtered by a text and another key before.
	ui->hotkeyFilterSearch->setText(QStringLiteral("other"));
	ui->hotkeyFilterInput->HandleNewKey(f9);
	// Both filters are active and hide the two conflicting rows, so the mark has to replace the
	// key and drop the text for them to appear.
	ASSERT_EQ(hkt_shown(*dialog), std::vector<std::string>{"hkt other"});

	OBSHotkeyEdit *edit = hkt_label(dialog->hotkeysForm, "hkt one")->bindingWidget->bindingEdits[0];
	ASSERT_NE(edit->duplicateMark(), nullptr);
	// Created after the filter was set up, so its count starts with the mark's own request.
	QSignalSpy announced(ui->hotkeyFilterInput, &OBSHotkeyEdit::KeyChanged);
	edit->duplicateMark()->trigger();
	EXPECT_TRUE(ui->hotkeyFilterSearch->text().isEmpty());
	EXPECT_FALSE(ui->pushButton->isEnabled());
	EXPECT_TRUE(ui->hotkeyFilterInput->combo == f8);
	EXPECT_TRUE(ui->hotkeyFilterReset->isEnabled());
	// Exactly one: clearing the text and setting the key may not announce the key twice, or the
	// page would filter more often than needed.
	EXPECT_EQ(announced.count(), 1);
	EXPECT_EQ(hkt_shown(*dialog), (std::vector<std::string>{"hkt one", "hkt two"}));

	// Asked again for the key it already holds: still announced.
	edit->duplicateMark()->trigger();
	// The key did not change, yet a second announcement is expected, so the edit must not skip the
	// signal when the value is equal.
	EXPECT_EQ(announced.count(), 2);
	EXPECT_EQ(hkt_shown(*dialog), (std::vector<std::string>{"hkt one", "hkt two"}));
}

} // namespace
