// The chat overlay's resizable view window on the engine with the studio's
// own chat source: the window shows what the overlay draws, not a black box.

#include "edit-actions-fixture.hpp"

#include "../plugins/plugin-modules.h"
#include "window-projector.hpp"

#include <harness/frames.h>

#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTODialogView.h>

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>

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

} // namespace
} // namespace obsui_edit_test::chat_overlay_view
