// The chat overlay in the whole studio: added with the chat panel's "Add a
// chat to the screen", it shows its sample conversation while nothing is
// live and the live chat's lines while live, in the frames of a recording
// made with the REC button.

#include "studio-pixels-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/Chat/ChatSourceButton.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <harness/test-env.h>
#include <host-api/window-config.h>
#include <libobs-vto/private-data.h>

#include <obs.hpp>

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace output_pixels {
namespace {

constexpr int k_live_lines = 14;

// The message colour of the first theme the studio ships, which a new
// overlay takes.
QColor first_theme_message_colour()
{
	QFile file(vto::test::sourcePath("backend/content/library/parts/chatv2source/chatv2source.json"));
	EXPECT_TRUE(file.open(QIODevice::ReadOnly));
	return QColor(QJsonDocument::fromJson(file.readAll())
			      .object()
			      .value("default_template")
			      .toArray()
			      .first()
			      .toObject()
			      .value("properties")
			      .toObject()
			      .value("chat_text_color_properties")
			      .toObject()
			      .value("message_text_color")
			      .toObject()
			      .value("default_color_rgb_code")
			      .toString());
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

TEST_F(ChatOverlayStudioTest, AddedFromTheChatPanelItShowsTheLiveChatInARecording)
{
	vto::test::RtmpServer rtmp;
	ASSERT_TRUE(rtmp.start()) << rtmp.errorLog().toStdString();
	startStudio("[SimpleOutput]\nFilePath=" + recordDir.toStdString() + "\n");
	ASSERT_FALSE(HasFatalFailure());
	VTOBasic *window = studio();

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
	const QRectF area = overlayArea();
	ASSERT_TRUE(QRectF(QPointF(0, 0), QSizeF(canvas)).contains(area))
		<< "the overlay lies off the canvas: " << area.x() << "," << area.y();
	const QColor message = first_theme_message_colour();
	const int fps = framesPerSecond();

	// Idle: the sample's few lines at the foot of the box, nothing half-way up.
	const QList<QImage> idle = vto::test::decodeFrames(recordWithButton(fps), 1, fps);
	ASSERT_GE(idle.size(), fps / 2);
	for (const QImage &frame : idle) {
		EXPECT_GT(share_near(band(frame, area, canvas, 0.8, 1.0), message), 0.01) << "no sample at the foot";
		EXPECT_LT(share_near(band(frame, area, canvas, 0.35, 0.55), message), 0.001);
	}

	// Live: the chat's lines, more of them than the sample has, climb the box.
	ASSERT_TRUE(startStream(rtmp, QStringLiteral("chat")));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !shownLines(chat).contains("Hello everyone!"); }, 10s))
		<< "the overlay still shows its sample while live";
	QJsonArray lines;
	for (int i = 0; i < k_live_lines; ++i)
		lines.append(QJsonObject{{"livePlatform", "twitch"},
					 {"nickname", QStringLiteral("Mina%1").arg(i)},
					 {"text", QStringLiteral("WWWW MMMM %1").arg(i)}});
	// What the platform core hands on of the live chat's MQTT lines.
	emit VTOPlatformApi::instance()->sendWebChatDataJsonObject(
		QJsonObject{{"message", QString::fromUtf8(QJsonDocument(lines).toJson())}});
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return shownLines(chat).contains(QStringLiteral("Mina%1 WWWW MMMM %1").arg(k_live_lines - 1)); },
		10s))
		<< shownLines(chat).toStdString();
	ASSERT_TRUE(waitEngineFrames(2));
	const QList<QImage> live = vto::test::decodeFrames(recordWithButton(fps), 1, fps);
	ASSERT_GE(live.size(), fps / 2);
	for (const QImage &frame : live) {
		EXPECT_GT(share_near(band(frame, area, canvas, 0.35, 0.55), message), 0.01)
			<< "the live lines do not climb the box";
		EXPECT_GT(share_near(band(frame, area, canvas, 0.8, 1.0), message), 0.01);
	}
	stopStream();
	EXPECT_TRUE(vto::test::waitUntil([&] { return shownLines(chat).contains("Hello everyone!"); }, 10s))
		<< "no sample after the live";
}

} // namespace
} // namespace output_pixels
