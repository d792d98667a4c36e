// The editable-list row: adding through the menu and the dialogs, moving,
// removing and hidden entries, over Debian's slide show and a fake source.

#include "properties-view-editable-list.hpp"
#include "properties-view-fixture.hpp"
#include "qt-wrappers.hpp"

#include <harness/test-env.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <graphics/graphics.h>
#include <graphics/vec4.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Drives the list through its widgets and checks the stored settings. Widgets are looked up at
// each call, so the helpers follow the view when its container is rebuilt.
class EditableListTest : public obsui_test::ViewTest {
protected:
	bool withVideo() const override { return true; }

	QListWidget *list() { return view->Container()->findChild<QListWidget *>(); }
	QPushButton *button(const char *themeId)
	{
		// The buttons are told apart by their themeID property. Null when no button has that id.
		for (auto *b : view->Container()->findChildren<QPushButton *>())
			if (b->property("themeID").toString() == themeId)
				return b;
		return nullptr;
	}
	// Clicks while answer handles each modal window or popup as it shows.
	bool clickAnswering(QPushButton *b, const std::function<bool(QWidget *)> &answer)
	{
		// click() does not return while a menu or modal dialog it opened is up, so the answer
		// comes from a timer that fires inside that nested event loop. answer returns false for a
		// window it does not handle and is asked again 20 ms later. It may also be called again
		// after returning true, as the timer runs until click() returns.
		bool answered = false;
		QTimer poll;
		poll.setInterval(20);
		QObject::connect(&poll, &QTimer::timeout, [&] {
			// A dialog opened from a menu shows while the menu is still up.
			QWidget *w = QApplication::activeModalWidget();
			if (!w)
				w = QApplication::activePopupWidget();
			if (w && answer(w))
				answered = true;
		});
		poll.start();
		QTimer limit;
		limit.setSingleShot(true);
		// After ten seconds the popup and then the modal window are closed, so a window nobody
		// answered ends in a false result and not in a test that hangs.
		QObject::connect(&limit, &QTimer::timeout, [] {
			if (QWidget *popup = QApplication::activePopupWidget())
				popup->close();
			if (QWidget *modal = QApplication::activeModalWidget())
				modal->close();
		});
		limit.start(10000);
		b->click();
		poll.stop();
		return answered;
	}
	// Reads the entries from the settings, not from the widget, in their stored order. A star
	// marks a selected entry and a tilde a hidden one, so a selected "a" reads "a*" and a hidden
	// "c" reads "c~".
	std::vector<std::string> stored(const char *name = "items")
	{
		std::vector<std::string> values;
		OBSDataArrayAutoRelease array = obs_data_get_array(settings(), name);
		for (size_t i = 0; i < obs_data_array_count(array); ++i) {
			OBSDataAutoRelease item = obs_data_array_item(array, i);
			std::string value = obs_data_get_string(item, "value");
			if (obs_data_get_bool(item, "selected"))
				value += "*";
			if (obs_data_get_bool(item, "hidden"))
				value += "~";
			values.push_back(value);
		}
		return values;
	}
};

// The source's centre pixel as drawn now, as 0xRRGGBB; none when it has no size.
std::optional<uint32_t> centreColour(obs_source_t *source)
{
	const uint32_t width = obs_source_get_width(source);
	const uint32_t height = obs_source_get_height(source);
	if (!width || !height)
		return std::nullopt;
	std::optional<uint32_t> colour;
	// The gs_ calls need the graphics context, which is held until everything created here has
	// been destroyed again.
	obs_enter_graphics();
	gs_texrender_t *render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(width, height, GS_RGBA);
	if (render && stage && gs_texrender_begin(render, width, height)) {
		vec4 clear;
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		gs_ortho(0.0f, float(width), 0.0f, float(height), -100.0f, 100.0f);
		gs_blend_state_push();
		// One and zero make the source's pixels replace the target's, alpha included, so the
		// colour read back is not mixed with the cleared background.
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
		obs_source_video_render(source);
		gs_blend_state_pop();
		gs_texrender_end(render);
		gs_stage_texture(stage, gs_texrender_get_texture(render));
		uint8_t *data = nullptr;
		uint32_t linesize = 0;
		if (gs_stagesurface_map(stage, &data, &linesize)) {
			// Rows are linesize bytes apart, which can be more than width * 4. For a 16 x 16
			// picture this is row 8, 32 bytes in. The bytes are red, green, blue and alpha in that
			// order, so pure blue gives 0x0000ff.
			const uint8_t *p = data + (height / 2) * linesize + (width / 2) * 4;
			colour = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
			gs_stagesurface_unmap(stage);
		}
	}
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(render);
	obs_leave_graphics();
	return colour;
}

// Builds settings whose "items" array has one object per pair, with its text in "value" and its
// hidden flag in "hidden". No entry starts out selected.
OBSDataAutoRelease entries(std::initializer_list<std::pair<const char *, bool>> values)
{
	OBSDataAutoRelease data = obs_data_create();
	OBSDataArrayAutoRelease array = obs_data_array_create();
	for (const auto &[value, hidden] : values) {
		OBSDataAutoRelease item = obs_data_create();
		obs_data_set_string(item, "value", value);
		obs_data_set_bool(item, "hidden", hidden);
		obs_data_array_push_back(array, item);
	}
	obs_data_set_array(data, "items", array);
	return data;
}

obs_properties_t *strings_list()
{
	obs_properties_t *props = obs_properties_create();
	obs_properties_add_editable_list(props, "items", "Items", OBS_EDITABLE_LIST_TYPE_STRINGS, nullptr, nullptr);
	return props;
}

TEST_F(EditableListTest, UpAndDownMoveSelectedRowsAndKeepHiddenOnes)
{
	OBSDataAutoRelease initial = entries({{"a", false}, {"b", false}, {"c", true}, {"d", false}, {"e", false}});
	viewOf(strings_list, "vto_props_test_source", initial);
	QListWidget *l = list();
	ASSERT_NE(l, nullptr);
	ASSERT_EQ(l->count(), 5);
	EXPECT_TRUE(l->item(2)->isHidden());
	// Rows 0 and 1 are already packed at the top and stay. Row 3, "d", moves up by one stored
	// place and so passes the hidden "c": a b c d e becomes a b d c e.
	for (int row : {0, 1, 3})
		l->item(row)->setSelected(true);
	button("upArrowIconSmall")->click();
	EXPECT_EQ(stored(), (std::vector<std::string>{"a*", "b*", "d*", "c~", "e"}));
	EXPECT_EQ(changes, 1);

	l->clearSelection();
	l->item(4)->setSelected(true);
	button("downArrowIconSmall")->click();
	// Nothing moves, yet the list is written and committed.
	EXPECT_EQ(stored(), (std::vector<std::string>{"a", "b", "d", "c~", "e*"}));
	EXPECT_EQ(changes, 2);

	// With nothing selected the button removes no entry, yet it counts as a change, as the move
	// above did.
	l->clearSelection();
	button("removeIconSmall")->click();
	EXPECT_EQ(stored().size(), 5u);
	EXPECT_EQ(changes, 3);
	l->item(0)->setSelected(true);
	button("removeIconSmall")->click();
	EXPECT_EQ(stored(), (std::vector<std::string>{"b", "d", "c~", "e"}));
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies >= 1; }, 2s));
}

TEST_F(EditableListTest, AStringsListAddsThroughTheTextDialogAtOnce)
{
	viewOf(strings_list);
	// Starts as true so that the check below also fails if the dialog was never looked at. The
	// loop then sets it again if any button is named "Browse", which a list of plain strings must
	// not offer.
	bool browse = true;
	const bool answered = clickAnswering(button("addIconSmall"), [&](QWidget *w) {
		auto *dialog = qobject_cast<EditableItemDialog *>(w);
		if (!dialog)
			return false;
		browse = false;
		for (auto *b : dialog->findChildren<QPushButton *>())
			browse |= b->text() == "Browse";
		dialog->Edit()->setText("new entry");
		dialog->accept();
		return true;
	});
	ASSERT_TRUE(answered);
	EXPECT_FALSE(browse);
	EXPECT_EQ(stored(), (std::vector<std::string>{"new entry"}));
	EXPECT_EQ(changes, 1);

	// An empty text adds nothing.
	clickAnswering(button("addIconSmall"), [](QWidget *w) {
		auto *dialog = qobject_cast<EditableItemDialog *>(w);
		if (dialog)
			dialog->accept();
		return dialog != nullptr;
	});
	EXPECT_EQ(stored().size(), 1u);
	EXPECT_EQ(changes, 1);
}

TEST_F(EditableListTest, TheSlideShowTakesFilesAddedThroughTheMenuAndTheFileDialog)
{
	const QString folder = vto::test::makeTempDir("images");
	// One colour per file lets the drawn centre pixel tell which of the two is shown.
	for (const auto &[name, colour] : {std::pair{"one.png", Qt::red}, std::pair{"two.png", Qt::blue}}) {
		QImage image(16, 16, QImage::Format_RGB32);
		image.fill(colour);
		ASSERT_TRUE(image.save(folder + "/" + name));
	}
	source = obs_source_create("slideshow", "slides", nullptr, nullptr);
	ASSERT_NE(source.Get(), nullptr);
	OBSDataAutoRelease sourceSettings = obs_source_get_settings(source);
	// Built by hand over a real slide show: the properties come from the source itself, and each
	// apply is counted and passed on to it with obs_source_update.
	view.reset(new VTOPropertiesView(
		sourceSettings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
		[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
		[this](void *o, obs_data_t *data) {
			++applies;
			obs_source_update(static_cast<obs_source_t *>(o), data);
		}));
	QObject::connect(view.get(), &OBSPropertiesView::Changed, view.get(), [this] { ++changes; });
	drain();
	QPushButton *add = button("addIconSmall");
	ASSERT_NE(add, nullptr);

	QStringList menuEntries;
	QString asked;
	set_file_dialog_answer_for_tests(
		[&](const char *kind, const QString &, const QString &, const QString &filter) {
			asked = QString::fromLatin1(kind) + ":" + filter;
			// two.png comes first on purpose: the stored list has to keep the order of the answer,
			// which differs from the order of the names.
			return QStringList{folder + "/two.png", folder + "/one.png"};
		});
	vto::test::atCaseEnd([] { set_file_dialog_answer_for_tests(nullptr); });
	clickAnswering(add, [&](QWidget *w) {
		auto *menu = qobject_cast<QMenu *>(w);
		// The list of entries doubles as a guard: once it is filled, later polls leave the menu
		// alone and "Add Files" is triggered a single time.
		if (!menu || !menuEntries.isEmpty())
			return false;
		for (QAction *action : menu->actions())
			menuEntries << action->text();
		// "Add Files", after this poll has returned.
		if (QAction *first = menu->actions().value(0))
			QMetaObject::invokeMethod(first, &QAction::trigger, Qt::QueuedConnection);
		// Posted after the trigger, so the action runs first and the menu closes next.
		QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
		return true;
	});
	drain();
	EXPECT_EQ(menuEntries.size(), 2);
	EXPECT_TRUE(asked.startsWith("files:")) << asked.toStdString();
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies >= 1; }, 5s));
	OBSDataAutoRelease now = obs_source_get_settings(source);
	OBSDataArrayAutoRelease files = obs_data_get_array(now, "files");
	ASSERT_EQ(obs_data_array_count(files), 2u);
	OBSDataAutoRelease first = obs_data_array_item(files, 0);
	EXPECT_EQ(QFileInfo(QString::fromUtf8(obs_data_get_string(first, "value"))).fileName(), "two.png");
	EXPECT_EQ(changes, 1);
	// The show draws the first file of its list.
	EXPECT_TRUE(vto::test::waitUntil([&] { return centreColour(source) == 0x0000ffu; }, 5s))
		<< std::hex << centreColour(source).value_or(0xdeadbeef);

	// The second file up: the show's list starts with it.
	list()->clearSelection();
	list()->item(1)->setSelected(true);
	button("upArrowIconSmall")->click();
	// Read after the click, so the wait is for an apply that comes later, from the event loop.
	const int before = applies;
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies > before; }, 5s));
	OBSDataAutoRelease reordered = obs_source_get_settings(source);
	OBSDataArrayAutoRelease after = obs_data_get_array(reordered, "files");
	OBSDataAutoRelease head = obs_data_array_item(after, 0);
	EXPECT_EQ(QFileInfo(QString::fromUtf8(obs_data_get_string(head, "value"))).fileName(), "one.png");
	EXPECT_TRUE(obs_data_get_bool(head, "selected"));
	EXPECT_EQ(changes, 2);
	// and draws it.
	EXPECT_TRUE(vto::test::waitUntil([&] { return centreColour(source) == 0xff0000u; }, 5s))
		<< std::hex << centreColour(source).value_or(0xdeadbeef);
}

} // namespace
} // namespace obsui_test
