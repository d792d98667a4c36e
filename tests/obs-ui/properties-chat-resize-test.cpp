// The chat box size on the chat-template page follows a resize of the
// source in the preview, reported by the main window the application knows.

#include "frame-app.hpp"
#include "main/VTOPropertiesView.h"
#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libobs-vto/property-kinds.h>

#include <gtest/gtest.h>
#include <obs.hpp>

#include <QPushButton>
#include <QSpinBox>

namespace {

// Makes the protected EndStartupDeferral() callable, so the test can end the deferral without
// running a full startup.
class ResizeWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

obs_source_info chat_source()
{
	obs_source_info info = {};
	info.id = "velto_chatv2_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.get_name = [](void *) { return "Chat"; };
	// libobs treats a source with null data as not created and skips its callbacks, so a dummy
	// non-null value is returned. No callback here dereferences it.
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	info.update = [](void *, obs_data_t *) {};
	info.get_properties = [](void *) {
		obs_properties_t *props = obs_properties_create();
		vto_properties_add_kind(props, "Chat.Options", "Options", VTO_PROPERTY_CHAT_LINE);
		return props;
	};
	return info;
}

TEST(ChatBoxSize, ThePreviewResizeMovesBothBoxesWithoutWritingTheSize)
{
	frame_test::frameApp();
	ASSERT_TRUE(frame_test::freshAppWithTexts());
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	const obs_source_info info = chat_source();
	obs_register_source(&info);
	auto *window = new ResizeWindow;
	window->endStartup();
	// The page finds the window through the application, so it must be registered before the view
	// is built.
	frame_test::frameApp().setMainWindow(window);
	{
		// The block releases the view, the settings and the source before the window and the
		// engine are torn down below.
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_int(initial, "chatWidth", 330);
		obs_data_set_int(initial, "chatHeight", 610);
		obs_data_set_int(initial, "Tab", 1);
		OBSDataAutoRelease options = obs_data_create();
		// This flag enables the size boxes in the options row.
		obs_data_set_bool(options, "isEnableChatBoxSize", true);
		obs_data_set_obj(initial, "Chat.Options", options);
		OBSSourceAutoRelease source = obs_source_create("velto_chatv2_source", "chat", initial, nullptr);
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		auto view = std::make_unique<VTOPropertiesView>(
			settings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
			[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
			[](void *o, obs_data_t *data) { obs_source_update(static_cast<obs_source_t *>(o), data); }, 0,
			-1, true);
		frame_test::drainQueuedCalls();
		auto *width = view->findChild<QSpinBox *>("widthSpinBox");
		auto *height = view->findChild<QSpinBox *>("heightSpinBox");
		auto *save = view->findChild<QPushButton *>("CtChatSaveButton");
		ASSERT_TRUE(width && height && save);
		EXPECT_FALSE(save->isEnabled());

		// The report is delivered through the event queue, so the boxes are read only after
		// draining it.
		emit window->updateChatV2PropertBrowserSize(QSize(512, 384));
		frame_test::drainQueuedCalls();
		EXPECT_EQ(width->value(), 512);
		EXPECT_EQ(height->value(), 384);
		// The boxes show 512 by 384 while the settings keep 330 by 610: only the changed-theme
		// mark is written.
		EXPECT_EQ(obs_data_get_int(settings, "chatWidth"), 330) << "the source has the size already";
		EXPECT_EQ(obs_data_get_int(settings, "chatHeight"), 610);
		EXPECT_TRUE(obs_data_get_bool(settings, "ctParamChanged"));
		EXPECT_TRUE(save->isEnabled());

		// A page gone in between drops the queued report.
		emit window->updateChatV2PropertBrowserSize(QSize(400, 200));
		// The view is destroyed with the report still queued; draining then must not call into the
		// deleted page.
		view.reset();
		frame_test::drainQueuedCalls();
	}
	// The application's pointer is cleared before the window is deleted, and the scene data is
	// released while the engine still runs.
	frame_test::frameApp().setMainWindow(nullptr);
	window->ClearSceneData();
	delete window;
	vto::test::shutdownEngine();
}

} // namespace
