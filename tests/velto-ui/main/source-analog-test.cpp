// What an accepted edit of the chat, text-motion and timer sources reports,
// as the local back end receives it.

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "frontend-api/VTOGeneralFrontendAPI.h"
#include "main/VTOSourceAnalog.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/analog.h>
#include <host-api/settings.h>
#include <velto-backend/backend.h>

#include <obs.hpp>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

// The two plain decimal icon numbers in SetUp() lie in the same range: 950992907 is 0x38AF000B and
// 950992899 is 0x38AF0003.
constexpr uint32_t k_chat_icon = 0x38AF0012;

// Registers a minimal input source, just enough for libobs to know the id and its icon type. It
// needs a running libobs, so SetUp() calls it only after the engine has started.
void register_type(const char *id, uint32_t icon)
{
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.get_name = [](void *) { return "analog test"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * {
		// libobs takes a null result as a failed creation, so the address of a static serves as
		// the instance data. Every source shares it and nothing is allocated, which is why destroy
		// has nothing to free.
		static int marker;
		return &marker;
	};
	info.destroy = [](void *) {};
	info.icon_type = obs_icon_type(icon);
	obs_register_source(&info);
}

// The returned holder owns the new reference and releases it at the end of the caller's scope.
// Text that is not valid JSON gives a null holder.
OBSDataAutoRelease parse(const char *json)
{
	return obs_data_create_from_json(json);
}

class SourceAnalogTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set only once the engine is up. GoogleTest runs TearDown() even after a fatal failure in
		// SetUp(), and this flag keeps it from shutting down an engine that never started.
		started = true;
		register_type("velto_chatv2_source", k_chat_icon);
		register_type("velto_timer_source", 950992907);
		register_type("velto_text_motion_source", 950992899);
		register_type("vto_other_source", 1);
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
		// The callbacks are passed by address and belong to the fixture, so TearDown() has to take
		// them back before the members are destroyed.
		vto_frontend_set_general_callbacks_internal(&api);
	}
	void TearDown() override
	{
		vto_frontend_clear_general_callbacks(&api);
		vto::settings::useFile({});
		if (started)
			vto::test::shutdownEngine();
	}
	// The records one call sent: a marker record follows it, so that nothing
	// still on its way is missed. Requests run side by side, so the marker may
	// arrive before the call's last record: once it is there, the records
	// are taken when none has come for a while.
	QList<QJsonObject> sentBy(const std::function<void()> &call)
	{
		// The backend keeps the requests of earlier calls too, so the count taken here marks where
		// this call's own records begin.
		const qsizetype before = backend.requestsTo("/veltopc/source").size();
		call();
		vto_send_analog(ANALOG_SOURCE, {{"sourceType", "marker"}});
		// Asks the backend again on each use, so both waits below see records that have arrived in
		// the meantime.
		auto since = [&] { return backend.requestsTo("/veltopc/source").mid(before); };
		const bool marked = vto::test::waitUntil(
			[&] {
				const auto sent = since();
				return std::any_of(sent.begin(), sent.end(), [](const auto &r) {
					return r.json.value("sourceType") == "marker";
				});
			},
			10s);
		// An EXPECT, because the ASSERT macros return without a value and cannot stand in a
		// function that returns a list.
		EXPECT_TRUE(marked);
		// Ends when the number of records has stayed the same for 300 ms, and after 5 s at the
		// latest.
		vto::test::waitUntilQuiet([&] { return since().size(); }, 300ms, 5s);
		QList<QJsonObject> records;
		for (const auto &r : since())
			if (r.json.value("sourceType") != "marker")
				records << r.json;
		return records;
	}

	bool started = false;
	vto::backend::Backend backend;
	VTOGeneralFrontendAPI api;
};

TEST_F(SourceAnalogTest, RecordsOfAcceptedEditsAsTheRulesSay)
{
	// One edit: the settings before and after it, and the record it should lead to. When detail is
	// null, sourceType is not read.
	struct Case {
		const char *what;
		const char *id;
		const char *before;
		const char *after;
		const char *detail; // null: nothing is sent
		const char *sourceType;
	};
	// The numbers are turned into names: template 13 is reported as "Neon", 1 as "Box", timer
	// template 2 as "flip" and timer type 3 as "countDown". A template number without a name, such
	// as 15 or -1, still sends a record, with an empty name. motionStyle appears only when the
	// edit switches motion on. The key "font_famliy" has to keep its spelling, since the expected
	// "Mono" is read through it.
	const Case cases[] = {
		{"a chat font change", "velto_chatv2_source",
		 R"({"Chat.Template.List":13,"Chat.Font":{"chatFontFamily":"Old"}})",
		 R"({"Chat.Template.List":13,"Chat.Font":{"chatFontFamily":"New"}})",
		 R"({"templateName":"Neon","fontFamily":"New"})", "chatv2"},
		{"template 15", "velto_chatv2_source",
		 R"({"Chat.Template.List":13,"Chat.Font":{"chatFontFamily":"A"}})",
		 R"({"Chat.Template.List":15,"Chat.Font":{"chatFontFamily":"A"}})",
		 R"({"templateName":"","fontFamily":"A"})", "chatv2"},
		{"template -1", "velto_chatv2_source",
		 R"({"Chat.Template.List":13,"Chat.Font":{"chatFontFamily":"A"}})",
		 R"({"Chat.Template.List":-1,"Chat.Font":{"chatFontFamily":"A"}})",
		 R"({"templateName":"","fontFamily":"A"})", "chatv2"},
		{"motion switched on", "velto_chatv2_source",
		 R"({"Chat.Template.List":1,"Chat.Font":{"chatFontFamily":"A"},"Chat.Motion":{"isCheckChatMotion":false,"chatMotionStyle":2}})",
		 R"({"Chat.Template.List":1,"Chat.Font":{"chatFontFamily":"A"},"Chat.Motion":{"isCheckChatMotion":true,"chatMotionStyle":2}})",
		 R"({"motionStyle":"wave","templateName":"Box","fontFamily":"A"})", "chatv2"},
		{"motion on before and after", "velto_chatv2_source",
		 R"({"Chat.Template.List":1,"Chat.Font":{"chatFontFamily":"A"},"Chat.Motion":{"isCheckChatMotion":true,"chatMotionStyle":2}})",
		 R"({"Chat.Template.List":1,"Chat.Font":{"chatFontFamily":"A"},"Chat.Motion":{"isCheckChatMotion":true,"chatMotionStyle":2}})",
		 nullptr, nullptr},
		{"a timer type change", "velto_timer_source",
		 R"({"template_list":2,"timer_type":0,"font_famliy":{"font-family":"Mono"}})",
		 R"({"template_list":2,"timer_type":3,"font_famliy":{"font-family":"Mono"}})",
		 R"({"templateName":"flip","clockType":"countDown","fontFamily":"Mono"})", "timer"},
		{"a discard", "velto_timer_source", R"({"template_list":2,"timer_type":3})",
		 R"({"template_list":2,"timer_type":3})", nullptr, nullptr},
		{"another type", "vto_other_source", R"({"a":1})", R"({"a":2})", nullptr, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		OBSDataAutoRelease before = parse(c.before);
		OBSDataAutoRelease after = parse(c.after);
		// sentBy() runs the lambda before it returns, so capturing the loop's locals by reference
		// is fine.
		const QList<QJsonObject> records =
			sentBy([&] { send_source_settings_analog(c.id, before.Get(), after.Get()); });
		if (!c.detail) {
			// An empty list means something here because sentBy() has already waited for the
			// marker sent after the edit.
			EXPECT_TRUE(records.isEmpty());
			continue;
		}
		// Stops the test when the count is wrong, as records[0] must exist for the two checks
		// below.
		ASSERT_EQ(records.size(), 1);
		EXPECT_EQ(records[0].value("sourceType").toString(), c.sourceType);
		// Compares whole objects, so an extra key, such as a motionStyle nobody expected, fails
		// just as a missing one does. The order of keys does not matter.
		EXPECT_EQ(records[0].value("detail").toObject(), QJsonDocument::fromJson(c.detail).object());
	}
}

TEST_F(SourceAnalogTest, AMissingFontObjectReportsNullAndCountsAsUnchangedWhenOldLacksItToo)
{
	OBSDataAutoRelease before = parse(R"({"templateName":"a"})");
	OBSDataAutoRelease after = parse(R"({"templateName":"b"})");
	const QList<QJsonObject> records =
		sentBy([&] { send_source_settings_analog("velto_text_motion_source", before.Get(), after.Get()); });
	ASSERT_EQ(records.size(), 1);
	const QJsonObject detail = records[0].value("detail").toObject();
	EXPECT_EQ(detail.value("templateName").toString(), "b");
	// The key has to be sent with a JSON null. An absent key would read as Undefined, for which
	// isNull() is false.
	EXPECT_TRUE(detail.contains("fontFamily"));
	EXPECT_TRUE(detail.value("fontFamily").isNull());
	// Only the missing object on both sides: nothing changed, nothing sent.
	OBSDataAutoRelease same = parse(R"({"templateName":"b"})");
	// The two arguments are separate objects with equal content, so it is the values that must be
	// compared and not the pointers.
	EXPECT_TRUE(sentBy([&] {
			    send_source_settings_analog("velto_text_motion_source", after.Get(), same.Get());
		    }).isEmpty());
}

TEST_F(SourceAnalogTest, ACameraSourceReportsItsDeviceAndOtherSourcesNothing)
{
	register_type("vto_analog_camera", 9);
	OBSDataAutoRelease settings = parse(R"({"device_id":"/dev/video7"})");
	// The camera gets its device through its settings. Both sources are locals, so they are
	// released before TearDown() shuts the engine down.
	OBSSourceAutoRelease camera = obs_source_create("vto_analog_camera", "camera", settings, nullptr);
	OBSSourceAutoRelease other = obs_source_create("vto_other_source", "other", nullptr, nullptr);
	ASSERT_TRUE(camera && other);
	OBSDataAutoRelease before = parse("{}");
	// Hides the fixture's member of the same name for the rest of this test.
	VTOPlatformApi *api = VTOPlatformApi::instance();
	api->sendSourceSettingsStats(camera, before, settings);
	// Camera records go to a path of their own, which sentBy() does not watch, so the test waits
	// for the request itself.
	ASSERT_TRUE(vto::test::waitUntil([&] { return backend.requestsTo("/veltopc/widget/cameradevice").size() == 1; },
					 10s));
	EXPECT_EQ(backend.requestsTo("/veltopc/widget/cameradevice").first().json.value("deviceName").toString(),
		  "/dev/video7");
	// Not a camera, or a missing argument: nothing goes out.
	api->sendSourceSettingsStats(other, before, settings);
	api->sendSourceSettingsStats(camera, nullptr, settings);
	// Called only for its waiting: the marker's trip to the backend and the quiet time after it
	// give a stray camera request time to arrive before the count is checked again.
	sentBy([] {});
	EXPECT_EQ(backend.requestsTo("/veltopc/widget/cameradevice").size(), 1);
}

} // namespace
