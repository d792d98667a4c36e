// The controller's source hooks that need the outputs, both canvases or the
// application's settings: a viewer-count source asking while a stream runs
// to a local RTMP server, the draw pen over the horizontal and vertical
// previews, and the interaction window's size kept for the browser plug-in.

#include "dual-output-fixture.hpp"

#include "../viewer-count-stand-in.hpp"
#include "main/VTOOutputHandler.h"
#include "main/platform-viewer-count.hpp"
#include "obs-app.hpp"
#include "window-basic-preview.hpp"

#include <harness/rtmp-server.h>
#include <libobs-vto/private-data.h>

#include <obs-frontend-api.h>

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <utility>
#include <vector>

namespace dual_output_test {
namespace {

void ask_viewer_count(obs_source_t *source, int code)
{
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", source);
	calldata_set_int(&cd, "message", 20);
	// The caller's number comes back as the code of each answer, which lets the test tell the
	// answers to question 7 from those to question 8.
	calldata_set_int(&cd, "sub_code", code);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
	// Handlers run inside the signal call, so the data can be freed here, and the test reads the
	// answers without waiting.
	calldata_free(&cd);
}

// Comparing parsed objects ignores key order and spacing. Text that does not parse gives an empty
// object.
QJsonObject json(const std::string &text)
{
	return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

TEST_F(DualOutputTest, AViewerCountSourceAskingDuringAStreamIsAlsoToldTheLiveStarted)
{
	// Declaring comes first, as libobs refuses to connect a callback to a signal its handler does
	// not know.
	vto_declare_global_signals();
	window->InitOBSCallbacks();
	vto::test::registerViewerCountStandIn();
	vto::test::clearViewerCountHeard();
	OBSSourceAutoRelease counter = obs_source_create("velto_viewer_count_source", "Counter", nullptr, nullptr);
	ASSERT_TRUE(counter);

	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "server", server.url("live").toUtf8().constData());
	obs_data_set_string(settings, "key", "counted");
	OBSServiceAutoRelease service = obs_service_create("rtmp_custom", "counted", settings, nullptr);
	VTOOutputHandler *outputs = window->OutputHandler();
	bool ready = false;
	int answers = 0;
	// Only the horizontal canvas streams here: the vertical service is null and its callback
	// empty, so a single answer is expected. The callback stores the result before it raises the
	// count the wait looks at.
	outputs->SetupStreaming(service, [&](bool ok) { ready = ok, answers++; }, nullptr, {});
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers == 1; }, 5s) && ready);
	ASSERT_TRUE(outputs->StartStreaming(service, nullptr));
	// A successful start call does not yet mean a running stream, and the second message depends
	// on one, so the question waits for the active flag.
	ASSERT_TRUE(vto::test::waitUntil([] { return obs_frontend_streaming_active(); }, 10s));

	ask_viewer_count(counter, 7);
	const auto got = vto::test::viewerCountHeard();
	ASSERT_EQ(got.size(), 2u) << "the counts, then the live's start";
	EXPECT_EQ(json(got[0].text).value("type").toString(), QStringLiteral("viewerCount"));
	EXPECT_EQ(json(got[0].text), QJsonDocument::fromJson(viewer_count_json()).object());
	EXPECT_EQ(json(got[1].text), (QJsonObject{{"type", "liveStart"}}));
	EXPECT_EQ(got[0].code, 7);
	EXPECT_EQ(got[1].code, 7);

	outputs->StopStreaming(false, DualOutputHorizontal);
	ASSERT_TRUE(vto::test::waitUntil([] { return !obs_frontend_streaming_active(); }, 10s));
	// Emptied again so that the single message counted below can only belong to question 8.
	vto::test::clearViewerCountHeard();
	ask_viewer_count(counter, 8);
	ASSERT_EQ(vto::test::viewerCountHeard().size(), 1u) << "after the stream: the counts only";
	EXPECT_EQ(vto::test::viewerCountHeard()[0].code, 8);
}

// Here locked is the lock in force and savedLocked the user's choice. The first click shows the
// pen window and forces locked to true on both previews; the second hides it and gives each
// preview its saved value. With false/true saved, the locks go to true/true and back to
// false/true.
TEST_F(DualOutputTest, TheDrawPenLocksBothPreviewsAndGivesEachItsSavedLock)
{
	showWithScene();
	ASSERT_TRUE(window->setDualOutputEnabled(true));
	window->createDrawPenView();
	auto *horizontal = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	OBSBasicPreview *vertical = window->VerticalDisplay();
	auto *lock = window->findChild<QAction *>(QStringLiteral("actionLockPreview"));
	ASSERT_TRUE(horizontal && vertical && lock && window->drawPenWindow());
	// Saved locks that differ, both ways: each preview gets its own back.
	for (const auto &[savedH, savedV] : {std::pair{false, true}, std::pair{true, false}}) {
		SCOPED_TRACE(testing::Message() << savedH << "/" << savedV);
		horizontal->locked = horizontal->savedLocked = savedH;
		vertical->locked = vertical->savedLocked = savedV;
		window->OnDrawPenClicked();
		EXPECT_FALSE(window->drawPenWindow()->isHidden());
		EXPECT_TRUE(horizontal->locked);
		EXPECT_TRUE(vertical->locked);
		EXPECT_TRUE(lock->isChecked());
		EXPECT_EQ(horizontal->savedLocked, savedH) << "the user's locks are kept";
		EXPECT_EQ(vertical->savedLocked, savedV);
		window->OnDrawPenClicked();
		EXPECT_TRUE(window->drawPenWindow()->isHidden());
		EXPECT_EQ(horizontal->locked, savedH);
		EXPECT_EQ(vertical->locked, savedV);
		EXPECT_EQ(lock->isChecked(), savedV) << "the action follows the vertical preview";
	}
}

TEST_F(DualOutputTest, TheInteractionWindowSizeGoesToTheBrowserPluginAndComesBackAtExit)
{
	auto *app = qobject_cast<OBSApp *>(QCoreApplication::instance());
	ASSERT_TRUE(app && app->GlobalConfig());
	config_t *global = app->GlobalConfig();
	// The four numbers in this test's two sizes all differ, so a swapped width and height, or a
	// size left over from the first half, would show.
	config_set_int(global, "InteractionWindow", "cx", 640);
	config_set_int(global, "InteractionWindow", "cy", 360);
	window->sendInteractionWindowSettings();
	{
		OBSDataAutoRelease sent = vto_plugin_get_private_data("browser_source");
		ASSERT_TRUE(sent);
		EXPECT_EQ(obs_data_get_int(sent, "interaction_cx"), 640);
		EXPECT_EQ(obs_data_get_int(sent, "interaction_cy"), 360);
	}
	// The plug-in keeps the size the user gave its window; the exit stores it.
	OBSDataAutoRelease resized = obs_data_create();
	obs_data_set_int(resized, "interaction_cx", 800);
	obs_data_set_int(resized, "interaction_cy", 450);
	vto_plugin_set_private_data("browser_source", resized);
	window->saveInteractionWindowSize();
	EXPECT_EQ(config_get_int(global, "InteractionWindow", "cx"), 800);
	EXPECT_EQ(config_get_int(global, "InteractionWindow", "cy"), 450);
	vto_plugin_set_private_data("browser_source", nullptr);
}

} // namespace
} // namespace dual_output_test
