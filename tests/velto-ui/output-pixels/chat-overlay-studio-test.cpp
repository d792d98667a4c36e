// The chat overlay in the whole studio: added with the chat panel's "Add a
// chat to the screen" while live, it shows the live chat's lines, which a
// fake of the chat service publishes on the live's MQTT topic, in the
// preview and in the frames of a recording made with the REC button; a
// theme picked on its page shows there too, and a theme saved from the page
// comes back when picked. Nothing it invents goes out.

#include "studio-pixels-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/Chat/ChatSourceButton.h"
#include "main/VTOBasic.h"
#include "main/VTOChatTemplateButton.h"
#include "main/VTOMainView.h"
#include "virtual-template/VTOChatTemplateDataHelper.h"
#include "window-basic-preview.hpp"

#include <harness/mqtt-broker.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <host-api/window-config.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs.hpp>

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace std::chrono_literals;

namespace output_pixels {
namespace {

constexpr int k_live_lines = 14;
constexpr const char *k_broker_password = "Chat-Overlay-Broker-1";

// The message colour of a theme the studio ships (the first, which a new
// overlay takes, when id is 0).
QColor theme_message_colour(int id = 0)
{
	QFile file(vto::test::sourcePath("backend/content/library/parts/chatv2source/chatv2source.json"));
	EXPECT_TRUE(file.open(QIODevice::ReadOnly));
	const QJsonArray themes = QJsonDocument::fromJson(file.readAll()).object().value("default_template").toArray();
	for (const QJsonValue &theme : themes) {
		if (id && theme.toObject().value("itemId").toInt() != id)
			continue;
		return QColor(theme.toObject()
				      .value("properties")
				      .toObject()
				      .value("chat_text_color_properties")
				      .toObject()
				      .value("message_text_color")
				      .toObject()
				      .value("default_color_rgb_code")
				      .toString());
	}
	ADD_FAILURE() << "no theme " << id;
	return {};
}

double share_near(const QImage &picture, const QColor &colour, int tolerance = 40)
{
	const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
	if (rgb.isNull() || rgb.width() == 0 || rgb.height() == 0)
		return 0;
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

// A band of the overlay (fractions of its height) in a frame's pixels.
QImage band(const QImage &frame, const QRectF &overlay, const QSize &canvas, double from, double to)
{
	const double sx = double(frame.width()) / canvas.width(), sy = double(frame.height()) / canvas.height();
	const QRectF area(overlay.x() * sx, (overlay.y() + overlay.height() * from) * sy, overlay.width() * sx,
			  overlay.height() * (to - from) * sy);
	return frame.copy(area.toAlignedRect().intersected(frame.rect()));
}

class ChatOverlayStudioTest : public StudioPixelsTest {
protected:
	obs_source_t *overlay() const
	{
		OBSSceneAutoRelease scene = studio()->GetCurrentScene();
		obs_sceneitem_t *item = scene ? obs_scene_find_source(scene, "Chat") : nullptr;
		return item ? obs_sceneitem_get_source(item) : nullptr;
	}
	static QString shownLines(obs_source_t *source)
	{
		OBSDataAutoRelease out = obs_data_create();
		vto_source_get_private_data(source, out);
		return QString::fromUtf8(obs_data_get_string(out, "lines"));
	}
	// The overlay's place on the canvas, as its item is laid.
	QRectF overlayArea() const
	{
		OBSSceneAutoRelease scene = studio()->GetCurrentScene();
		obs_sceneitem_t *item = obs_scene_find_source(scene, "Chat");
		vec2 pos, scale;
		obs_sceneitem_get_pos(item, &pos);
		obs_sceneitem_get_scale(item, &scale);
		obs_source_t *source = obs_sceneitem_get_source(item);
		return QRectF(pos.x, pos.y, obs_source_get_width(source) * scale.x,
			      obs_source_get_height(source) * scale.y);
	}
};

// A visible tile of the chat page by the theme it stands for.
ChatTemplate *theme_tile(QWidget *properties, int id)
{
	for (ChatTemplate *tile : properties->findChildren<ChatTemplate *>())
		if (tile->isVisible() && tile->property("ID").toInt() == id)
			return tile;
	return nullptr;
}

// The chat page's tab (0 themes, 1 functions, 2 font and colour) or, by
// name, its theme group's tab.
QAbstractButton *page_tab(QWidget *properties, int index)
{
	const QList<QPushButton *> tabs = properties->findChildren<QPushButton *>(QStringLiteral("TMTabButton"));
	return index < tabs.size() && tabs[index]->isVisible() ? tabs[index] : nullptr;
}

QAbstractButton *group_tab(QWidget *properties, const char *name)
{
	for (QPushButton *tab : properties->findChildren<QPushButton *>(QStringLiteral("TMTabTemplistBtn")))
		if (tab->isVisible() && tab->property("customName").toString() == QLatin1String(name))
			return tab;
	return nullptr;
}

TEST_F(ChatOverlayStudioTest, AddedWhileLiveItShowsTheChatServicesLinesAndItsTheme)
{
	vto::test::RtmpServer rtmp;
	ASSERT_TRUE(rtmp.start()) << rtmp.errorLog().toStdString();
	vto::test::MqttBroker broker;
	ASSERT_TRUE(broker.start("client", k_broker_password));
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, QStringLiteral("[mqtt]\nhost=127.0.0.1\nport=%1\npassword=%2\n")
							   .arg(broker.port())
							   .arg(k_broker_password)
							   .toUtf8()));
	vto::settings::useFile(settings);
	startStudio("[SimpleOutput]\nFilePath=" + recordDir.toStdString() + "\n");
	ASSERT_FALSE(HasFatalFailure());
	VTOBasic *window = studio();
	VTOPlatformApi *api = VTOPlatformApi::instance();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();

	// On air as a live's start leaves the studio: a custom RTMP channel
	// streaming to nginx, its session's MQTT client subscribed to the chat.
	const QString uuid = QStringLiteral("{chat-overlay-channel}");
	store->addChannelInfo(QVariantMap{{channel_data::g_channelUUID, uuid},
					  {channel_data::g_data_type, channel_data::RTMPType},
					  {"channel_name", "Overlay"},
					  {channel_data::g_channelStatus, channel_data::Valid},
					  {channel_data::g_channelUserStatus, channel_data::Enabled},
					  {channel_data::g_channelRtmpUrl, rtmp.url("live")},
					  {channel_data::g_streamKey, "chat"}},
			      false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(uuid); }, 5s));
	api->onActive(uuid);
	ASSERT_TRUE(startStream(rtmp, QStringLiteral("chat")));
	api->setLiveStatusForTesting(VTOPlatformApi::Living);
	api->startMqttOfOutput(DualOutputHorizontal);
	const QString topic = QStringLiteral("velto/live/1/pub/chat");
	ASSERT_TRUE(broker.waitSubscribed(topic, 10s)) << broker.log().toStdString();

	const bool added = runScript(
		{
			{"the side bar's chat button",
			 [this] {
				 for (QWidget *top : QApplication::topLevelWidgets())
					 for (ChatSourceButton *button : top->findChildren<ChatSourceButton *>())
						 if (button->isVisible())
							 return true;
				 QAbstractButton *chat = sideBarButton(WindowConfigEnum::ChatConfig);
				 if (!chat)
					 return false;
				 clickLater(chat);
				 return true;
			 }},
			{"the chat panel's add button",
			 [] {
				 // The chat panel floats beside the frame at first.
				 QList<ChatSourceButton *> buttons;
				 for (QWidget *top : QApplication::topLevelWidgets())
					 buttons += top->findChildren<ChatSourceButton *>();
				 for (ChatSourceButton *button : buttons) {
					 if (!button->isVisible())
						 continue;
					 QPointer<ChatSourceButton> guarded(button);
					 QTimer::singleShot(0, button, [guarded] {
						 if (guarded)
							 QTest::mouseClick(guarded, Qt::LeftButton, {},
									   guarded->rect().center());
					 });
					 return true;
				 }
				 return false;
			 }},
			{"the new source's name",
			 [] {
				 QWidget *dialog = visibleWindowNamed("OBSBasicSourceSelect");
				 if (!dialog)
					 return false;
				 clickLater(dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
						    ->button(QDialogButtonBox::Ok));
				 return true;
			 }},
			{"its properties",
			 [] {
				 QWidget *properties = visibleWindowNamed("OBSBasicProperties");
				 if (!properties)
					 return false;
				 clickLater(properties->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
						    ->button(QDialogButtonBox::Ok));
				 return true;
			 }},
			{"the properties closed", [] { return !visibleWindowNamed("OBSBasicProperties"); }},
		},
		30s);
	ASSERT_TRUE(added);
	obs_source_t *chat = overlay();
	ASSERT_NE(chat, nullptr) << "no chat overlay in the scene";
	EXPECT_STREQ(obs_source_get_id(chat), "velto_chatv2_source");
	if (window->IsPreviewProgramMode()) {
		auto *apply = window->findChild<QPushButton *>(QStringLiteral("horApplyBtn"));
		ASSERT_NE(apply, nullptr);
		QTest::mouseClick(apply, Qt::LeftButton);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				OBSSource program = window->GetProgramSource();
				return program && obs_scene_find_source(obs_scene_from_source(program), "Chat");
			},
			10s));
	}
	ASSERT_TRUE(waitEngineFrames(2));
	const QSize canvas = canvasSize();
	const int fps = framesPerSecond();
	EXPECT_EQ(shownLines(chat), "[]") << "invented chat goes out";

	// The service's chat, over MQTT, more lines than the box's foot holds.
	// Its themes fade a line out after ten seconds: each look is checked on
	// lines of its own.
	int round = 0;
	const auto publish = [&] {
		++round;
		QJsonArray lines;
		for (int i = 0; i < k_live_lines; ++i)
			lines.append(QJsonObject{{"livePlatform", "CUSTOM"},
						 {"nickname", QStringLiteral("Mina%1").arg(i)},
						 {"text", QStringLiteral("WWWW MMMM %1-%2").arg(round).arg(i)}});
		const QString last = QStringLiteral("Mina%1 WWWW MMMM %2-%1").arg(k_live_lines - 1).arg(round);
		return vto::test::mqttPublish(broker.port(), "client", k_broker_password, topic,
					      QJsonDocument(lines).toJson(QJsonDocument::Compact)) &&
		       vto::test::waitUntil([&] { return shownLines(chat).contains(last); }, 10s) &&
		       waitEngineFrames(2);
	};
	ASSERT_TRUE(publish()) << shownLines(chat).toStdString();

	// In the preview, as the screen shows it, and in a recording: the lines
	// climb the box.
	const QColor message = theme_message_colour();
	auto *preview = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	ASSERT_NE(preview, nullptr);
	const auto previewBand = [&](double from, double to) {
		const QRectF shown = fittedCanvas(preview->size(), canvas, 10);
		const QImage screen = vto::test::grabOnScreen(preview);
		return band(screen.copy(shown.toAlignedRect()), overlayArea(), canvas, from, to);
	};
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			frame()->raise();
			return share_near(previewBand(0.35, 0.55), message) > 0.01 &&
			       share_near(previewBand(0.8, 1.0), message) > 0.01;
		},
		10s))
		<< "the preview does not show the lines";
	QRectF area = overlayArea();
	ASSERT_TRUE(publish());
	const QList<QImage> live = vto::test::decodeFrames(recordWithButton(fps), 1, fps);
	ASSERT_GE(live.size(), fps / 2);
	for (const QImage &frame : live) {
		EXPECT_GT(share_near(band(frame, area, canvas, 0.35, 0.55), message), 0.01)
			<< "the live lines do not climb the box";
		EXPECT_GT(share_near(band(frame, area, canvas, 0.8, 1.0), message), 0.01);
		EXPECT_LT(share_near(band(frame, area, canvas, 0.8, 1.0), message), 0.3) << "words, not boxes";
	}

	// Its page: Bubble picked, a size changed on the functions tab and saved
	// as a theme of the user's, another theme, then the user's theme again.
	VTOChatTemplateDataHelper &helper = VTOChatTemplateDataHelper::instance();
	const qsizetype themesBefore = helper.getCustomTemplates().size();
	const auto applied = [chat] {
		OBSDataAutoRelease now = obs_source_get_settings(chat);
		return std::pair{obs_data_get_int(now, "chatAppliedTemplate"), obs_data_get_int(now, "chatWidth")};
	};
	int mine = 0;
	QWidget *page = nullptr;
	const auto click = [](QAbstractButton *button) {
		if (button)
			QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
		return button != nullptr;
	};
	const bool themed = runScript(
		{
			{"the properties open",
			 [&] {
				 if (!visibleWindowNamed("OBSBasicProperties"))
					 QTimer::singleShot(0, window,
							    [window, chat] { window->CreatePropertiesWindow(chat); });
				 return true;
			 }},
			{"Bubble",
			 [&] {
				 page = visibleWindowNamed("OBSBasicProperties");
				 return page && click(theme_tile(page, 1002));
			 }},
			{"Bubble taken", [&] { return applied().first == 1002; }},
			{"the functions tab", [&] { return click(page_tab(page, 1)); }},
			{"a wider box",
			 [&] {
				 auto *width = page->findChild<QSpinBox *>(QStringLiteral("widthSpinBox"));
				 if (!width || !width->isVisible())
					 return false;
				 width->setValue(400);
				 return true;
			 }},
			{"the save-theme button",
			 [&] {
				 auto *save = page->findChild<QPushButton *>(QStringLiteral("CtChatSaveButton"));
				 if (!save || !save->isVisible() || !save->isEnabled() || applied().second != 400)
					 return false;
				 clickLater(save);
				 return true;
			 }},
			{"its name",
			 [&] {
				 auto *name = qobject_cast<QDialog *>(visibleWindowNamed("VTONameDialog"));
				 if (!name)
					 return false;
				 name->accept();
				 return true;
			 }},
			{"saved",
			 [&] {
				 const QJsonArray themes = helper.getCustomTemplates();
				 if (themes.size() != themesBefore + 1)
					 return false;
				 mine = themes.last().toObject().value("itemId").toInt();
				 return true;
			 }},
			{"the themes tab", [&] { return click(page_tab(page, 0)); }},
			{"the first theme", [&] { return click(theme_tile(page, 1000)); }},
			{"the first theme taken",
			 [&] {
				 return applied() == std::pair<long long, long long>{1000, 330};
			 }},
			{"the user's themes", [&] { return click(group_tab(page, "my")); }},
			{"the saved theme", [&] { return click(theme_tile(page, mine)); }},
			{"the saved theme taken",
			 [&] {
				 return applied() == std::pair<long long, long long>{mine, 400};
			 }},
			{"OK",
			 [&] {
				 clickLater(page->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
						    ->button(QDialogButtonBox::Ok));
				 return true;
			 }},
			{"the properties closed", [] { return !visibleWindowNamed("OBSBasicProperties"); }},
		},
		60s);
	ASSERT_TRUE(themed);

	// Bubble's white boxes behind black words in what goes out: most of the
	// foot of the box, where the first theme's white words were a little.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(chat) == 400u; }, 10s));
	ASSERT_TRUE(publish());
	area = overlayArea();
	const QList<QImage> bubbles = vto::test::decodeFrames(recordWithButton(fps), 1, fps);
	ASSERT_GE(bubbles.size(), fps / 2);
	for (const QImage &frame : bubbles) {
		EXPECT_GT(share_near(band(frame, area, canvas, 0.8, 1.0), message), 0.3)
			<< "no bubbles; shown " << shownLines(chat).left(80).toStdString() << " at " << area.x() << ","
			<< area.y() << " " << area.width() << "x" << area.height();
	}

	api->stopMqtt(DualOutputBoth);
	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	stopStream();
	vto::settings::useFile({});
}

} // namespace
} // namespace output_pixels
