// The chat overlay's resizable view window on the engine with the studio's
// own chat source: the window shows what the overlay draws, not a black box.

#include "edit-actions-fixture.hpp"

#include "../plugins/plugin-modules.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "main/VTOBasicProperties.h"
#include "main/VTOChatTemplateButton.h"
#include "window-projector.hpp"

#include <harness/frames.h>

#include <host-api/alert-sink.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTODialogView.h>

#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace obsui_edit_test::chat_overlay_view {
namespace {

using namespace std::chrono_literals;

// The message colour of the first theme the studio ships: the sample
// conversation a new overlay shows is written in it.
QColor first_theme_message_colour()
{
	QFile file(vto::test::sourcePath("backend/content/library/parts/chatv2source/chatv2source.json"));
	EXPECT_TRUE(file.open(QIODevice::ReadOnly));
	const QJsonObject first =
		QJsonDocument::fromJson(file.readAll()).object().value("default_template").toArray().first().toObject();
	return QColor(first.value("properties")
			      .toObject()
			      .value("chat_text_color_properties")
			      .toObject()
			      .value("message_text_color")
			      .toObject()
			      .value("default_color_rgb_code")
			      .toString());
}

double share_near(const QImage &picture, const QColor &colour, int tolerance = 16)
{
	if (picture.isNull())
		return 0;
	const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
	long long hits = 0;
	for (int y = 0; y < rgb.height(); ++y) {
		const uchar *line = rgb.constScanLine(y);
		for (int x = 0; x < rgb.width(); ++x)
			hits += std::abs(line[3 * x] - colour.red()) <= tolerance &&
				std::abs(line[3 * x + 1] - colour.green()) <= tolerance &&
				std::abs(line[3 * x + 2] - colour.blue()) <= tolerance;
	}
	return double(hits) / double(rgb.width() * rgb.height());
}

class ChatOverlayViewTest : public EditActionsTest {
protected:
	void SetUp() override
	{
		EditActionsTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		ASSERT_NE(vto::test::loadStudioModule("velto-chatv2-source"), nullptr);
		// The signals the overlay reports on, as the studio declares them.
		vto_declare_global_signals();
	}
};

TEST_F(ChatOverlayViewTest, TheViewWindowShowsTheOverlayAtItsSize)
{
	OBSDataAutoRelease initial = obs_data_create();
	obs_data_set_int(initial, "chatWidth", 400);
	obs_data_set_int(initial, "chatHeight", 300);
	OBSSourceAutoRelease source = obs_source_create("velto_chatv2_source", "Chat", initial, nullptr);
	ASSERT_NE(source, nullptr);
	obs_sceneitem_t *item = obs_scene_add(scene, source);
	ASSERT_TRUE(listed({item}));
	selectRows({item});

	window().OnResizeCTClicked();
	VTODialogView *view = window().ChatTemplateView();
	ASSERT_NE(view, nullptr);
	ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
	EXPECT_EQ(view->size(), QSize(400, 336));
	auto *projector = view->findChild<OBSProjector *>();
	ASSERT_NE(projector, nullptr);

	// Nothing is live: the sample conversation, in the theme's message colour.
	const QColor message = first_theme_message_colour();
	QImage shown;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			shown = vto::test::grabOnScreen(projector);
			return share_near(shown, message) > 0.003;
		},
		10s))
		<< "the view shows no text of the overlay; share " << share_near(shown, message);
	// The lines sit at the bottom of the overlay, as in the preview.
	const int h = shown.height();
	EXPECT_GT(share_near(shown.copy(0, h / 2, shown.width(), h / 2), message),
		  share_near(shown.copy(0, 0, shown.width(), h / 4), message));

	// A size changed on the page reaches the open window: the overlay tells
	// the studio (message 13, code 4), whose controller has the window
	// follow.
	struct Heard {
		obs_source_t *source;
		std::atomic<int> resized{0};
	} heard{source.Get()};
	const auto listen = [](void *data, calldata_t *cd) {
		auto *h = static_cast<Heard *>(data);
		if (calldata_ptr(cd, "source") == h->source && calldata_int(cd, "message") == 13 &&
		    calldata_int(cd, "sub_code") == 4)
			++h->resized;
	};
	signal_handler_connect(obs_get_signal_handler(), "source_notify", listen, &heard);
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	obs_data_set_int(settings, "chatWidth", 520);
	obs_data_set_int(settings, "chatHeight", 250);
	obs_source_update(source, settings);
	EXPECT_TRUE(vto::test::waitUntil([&] { return heard.resized > 0; }, 10s))
		<< "the studio is not told; width " << obs_source_get_width(source);
	signal_handler_disconnect(obs_get_signal_handler(), "source_notify", listen, &heard);
	window().resizeCTView();
	EXPECT_EQ(view->size(), QSize(520, 286));

	view->close();
	obs_sceneitem_remove(item);
}

void send(obs_source_t *source, const QJsonObject &message)
{
	vto_source_update_extern_params_json(source, QJsonDocument(message).toJson(QJsonDocument::Compact).constData(),
					     0);
}

void send_line(obs_source_t *source, const QString &text)
{
	send(source, QJsonObject{{"type", "chat"},
				 {"data", QJsonObject{{"messages", QJsonArray{QJsonObject{{"platform", "Twitch"},
											  {"nickname", "ana"},
											  {"message", text}}}}}}});
}

// What outputs show of the chat.
QString shown_lines(obs_source_t *source)
{
	OBSDataAutoRelease out = obs_data_create();
	vto_source_get_private_data(source, out);
	return QString::fromUtf8(obs_data_get_string(out, "lines"));
}

long long setting(obs_source_t *source, const char *row, const char *key)
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	if (!row)
		return obs_data_get_int(settings, key);
	OBSDataAutoRelease object = obs_data_get_obj(settings, row);
	return obs_data_get_int(object, key);
}

// The page's tab (0 themes, 1 functions, 2 font and colour), shown.
bool show_tab(QWidget *page, int index)
{
	const QList<QPushButton *> tabs = page->findChildren<QPushButton *>(QStringLiteral("TMTabButton"));
	if (index >= tabs.size() || !tabs[index]->isVisible())
		return false;
	if (!tabs[index]->isChecked())
		QTest::mouseClick(tabs[index], Qt::LeftButton, {}, tabs[index]->rect().center());
	return tabs[index]->isChecked();
}

template<typename W> W *shown(QWidget *page, const char *name, int index = -1)
{
	for (W *widget : page->findChildren<W *>(QString::fromLatin1(name)))
		if (widget->isVisible() && (index < 0 || widget->property("index").toInt() == index))
			return widget;
	return nullptr;
}

// What of the page is shown, for a failure.
std::string shown_of(QWidget *page)
{
	QStringList names;
	for (QWidget *widget : page->findChildren<QWidget *>())
		if (widget->isVisible() && !widget->objectName().isEmpty())
			names << widget->objectName() +
					 (widget->property("ID").isValid()
						  ? QStringLiteral("#%1").arg(widget->property("ID").toInt())
						  : QString());
	return names.join(QLatin1Char(' ')).toStdString();
}

ChatTemplate *theme_tile(QWidget *page, int id)
{
	for (ChatTemplate *tile : page->findChildren<ChatTemplate *>())
		if (tile->isVisible() && tile->property("ID").toInt() == id)
			return tile;
	return nullptr;
}

// The overlay's own page in the properties window, edited as a user edits
// it (a theme tile, a row's spin boxes and check box, Restore Defaults,
// which clears every row) while a thread of the case sends chat lines and
// the engine draws the overlay in the program and in the page's preview (a
// thread sanitizer run of this case reports nothing): each edit is taken,
// and the last theme and line show in what goes out.
TEST_F(ChatOverlayViewTest, ItsPageIsEditedWhileLinesArriveOnAnotherThreadAndTheEngineDraws)
{
	OBSSourceAutoRelease source = obs_source_create("velto_chatv2_source", "Chat", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	obs_sceneitem_t *item = obs_scene_add(scene, source);
	ASSERT_TRUE(listed({item}));
	send(source, QJsonObject{{"type", "setting"}, {"data", QJsonObject{{"isShowFake", false}}}});
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &request) {
		return int(request.buttons & QDialogButtonBox::Yes ? QDialogButtonBox::Yes : QDialogButtonBox::Discard);
	});
	// The studio's front-end table, through which the page finds its themes.
	const std::unique_ptr<OBSFrontendCallbacks, void (*)(OBSFrontendCallbacks *)> table(
		CreateFrontendCallbacks(&window()), RetireFrontendCallbacks);
	window().CreatePropertiesWindow(source);
	QPointer<VTOBasicProperties> page = qobject_cast<VTOBasicProperties *>(window().PropertiesWindow());
	ASSERT_NE(page, nullptr);
	const std::shared_ptr<void> closed(nullptr, [&](void *) {
		if (page)
			page->close();
		EXPECT_TRUE(vto::test::waitUntil([&] { return !page; }, 5s)) << "the window stays";
		vto::alerts::clearHandler();
	});
	ASSERT_TRUE(QTest::qWaitForWindowExposed(page, 5000));

	std::atomic<bool> stop{false};
	std::atomic<int> sent{0};
	std::thread sender([&] {
		while (!stop)
			send_line(source, QStringLiteral("WWWWWW %1").arg(++sent));
	});
	// Ended on every way out of the case.
	const std::unique_ptr<std::thread, std::function<void(std::thread *)>> joined(&sender, [&](std::thread *t) {
		stop = true;
		if (t->joinable())
			t->join();
	});
	const auto frames_pass = [] {
		const uint64_t until = obs_get_total_frames() + 2;
		return vto::test::waitUntil([&] { return obs_get_total_frames() >= until; }, 5s);
	};

	struct Edit {
		const char *name;
		int tab;
		std::function<bool(QWidget *, int)> act; // false while its widget is not shown
		std::function<bool(obs_source_t *, int)> taken;
	};
	bool wrapped = false;
	const Edit edits[] = {
		{"the bubble theme's tile", 0,
		 [](QWidget *p, int) {
			 ChatTemplate *tile = theme_tile(p, 1002);
			 if (tile)
				 QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
			 return tile != nullptr;
		 },
		 [](obs_source_t *s, int) { return setting(s, nullptr, "chatAppliedTemplate") == 1002; }},
		{"the font size", 2,
		 [](QWidget *p, int round) {
			 auto *size = shown<QSpinBox>(p, "spinBox", 1);
			 if (size)
				 size->setValue(16 + round);
			 return size != nullptr;
		 },
		 [](obs_source_t *s, int round) { return setting(s, "Chat.Font", "chatFontSize") == 16 + round; }},
		{"the wrap box", 1,
		 [&wrapped](QWidget *p, int) {
			 auto *wrap = shown<QCheckBox>(p, "CTOptionCheckWarp");
			 if (!wrap)
				 return false;
			 wrapped = !wrap->isChecked();
			 QTest::mouseClick(wrap, Qt::LeftButton, {}, wrap->rect().center());
			 return true;
		 },
		 [&wrapped](obs_source_t *s, int) {
			 OBSDataAutoRelease settings = obs_source_get_settings(s);
			 OBSDataAutoRelease options = obs_data_get_obj(settings, "Chat.Options");
			 return obs_data_get_bool(options, "isCheckChatWrap") == wrapped;
		 }},
		{"the box width", 1,
		 [](QWidget *p, int round) {
			 auto *width = shown<QSpinBox>(p, "widthSpinBox");
			 if (width)
				 width->setValue(340 + 10 * round);
			 return width != nullptr;
		 },
		 [](obs_source_t *s, int round) { return obs_source_get_width(s) == uint32_t(340 + 10 * round); }},
		{"the first theme's tile", 0,
		 [](QWidget *p, int) {
			 ChatTemplate *tile = theme_tile(p, 1000);
			 if (tile)
				 QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
			 return tile != nullptr;
		 },
		 [](obs_source_t *s, int) { return setting(s, nullptr, "chatAppliedTemplate") == 1000; }},
		{"Restore Defaults", -1,
		 [](QWidget *p, int) {
			 QAbstractButton *reset = static_cast<VTOBasicProperties *>(p)->ButtonBox()->button(
				 QDialogButtonBox::RestoreDefaults);
			 if (reset)
				 reset->click();
			 return reset != nullptr;
		 },
		 [](obs_source_t *s, int) {
			 OBSDataAutoRelease settings = obs_source_get_settings(s);
			 return !obs_data_has_user_value(settings, "Chat.Font") && obs_source_get_width(s) == 330u;
		 }},
	};
	for (int round = 0; round < 3; ++round) {
		for (const Edit &edit : edits) {
			SCOPED_TRACE(testing::Message() << edit.name << ", round " << round);
			ASSERT_TRUE(page);
			ASSERT_TRUE(vto::test::waitUntil(
				[&] { return (edit.tab < 0 || show_tab(page, edit.tab)) && edit.act(page, round); },
				10s))
				<< "not shown; shown: " << shown_of(page);
			EXPECT_TRUE(vto::test::waitUntil([&] { return edit.taken(source, round); }, 10s))
				<< "not taken";
			EXPECT_TRUE(frames_pass());
		}
	}
	// The last edit, Bubble's white boxes over the Text theme's white words,
	// while lines still arrive.
	const auto drawn_white = [&] {
		return share_near(
			vto::test::renderSource(source, obs_source_get_width(source), obs_source_get_height(source)),
			Qt::white, 24);
	};
	const double words = drawn_white();
	ASSERT_TRUE(vto::test::waitUntil([&] { return show_tab(page, 0) && edits[0].act(page, 0); }, 10s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return edits[0].taken(source, 0); }, 10s));
	const int before = sent;
	EXPECT_TRUE(vto::test::waitUntil([&] { return sent > before + 5; }, 10s)) << "the sender stopped";
	stop = true;
	sender.join();
	EXPECT_TRUE(frames_pass());
	send_line(source, QStringLiteral("WWWWWW last"));
	EXPECT_TRUE(shown_lines(source).contains(QStringLiteral("WWWWWW last")));
	double boxes = 0;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			boxes = drawn_white();
			return boxes > 0.1 && boxes > 2 * words;
		},
		10s))
		<< "the last theme does not show: white " << boxes << ", with the Text theme " << words;

	obs_sceneitem_remove(item);
}

} // namespace
} // namespace obsui_edit_test::chat_overlay_view
