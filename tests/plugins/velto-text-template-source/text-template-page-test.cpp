// The text-motion source with our browser source, in the engine under Xvfb:
// what its page receives, in which language it is opened, how a full-canvas
// template follows a tall canvas, and what the source draws.

#include "page-fixture.h"
#include "plugin-modules.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>
#include <libjournal/journal.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/vto-obs.h>

#include <obs.hpp>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace browser_test;

// Runs the text-motion source in a live engine and judges it mainly by what its page writes to the
// console. This page logs its query string when it opens, each textMotion event and each resize.
// The fixture starts the engine for each test, and makeMotion creates a source and waits until its
// page has loaded and received a first push. Pushes arrive some time after the call that caused
// them, so a test notes the number of records, acts, waits for the count to grow and then compares
// the new ones.
constexpr const char *k_page = R"(<html><body style="margin:0;background:#2040a0"><script>
window.addEventListener('textMotion', function (e) { console.log('textMotion ' + JSON.stringify(e.detail)); });
window.addEventListener('resize', function () { console.log('size ' + innerWidth + 'x' + innerHeight); });
console.log('search ' + location.search);
</script></body></html>)";

// The path callback has no parameter for a context, so the folder has to be reachable from a free
// function.
QString &config_folder()
{
	static QString folder;
	return folder;
}

// The case's own configuration folder, where the web folder lies.
int config_in_case_folder(char *buffer, size_t size, const char *name)
{
	// snprintf cuts the path to size but returns its full length, so a result of size or more
	// means the buffer was too small.
	return std::snprintf(buffer, size, "%s/%s", config_folder().toUtf8().constData(), name);
}

class TextTemplatePageTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The folder is set before anything asks for a path. The page has to be written before a
		// source opens it, and the console and notices have to listen before the first source
		// exists, or early lines and load notices would be missed.
		config_folder() = vto::test::makeTempDir("config");
		vto_set_config_path(config_in_case_folder);
		ASSERT_TRUE(startEngineWithBrowser());
		ASSERT_NE(vto::test::loadStudioModule("velto-text-template-source"), nullptr);
		ASSERT_TRUE(vto::test::writeFile(vto::rsm::getAppDataPath("textTemplatePC/web/index.html"), k_page));
		console = std::make_unique<PageConsole>();
		notices = std::make_unique<Notices>();
	}
	void TearDown() override
	{
		// The source is released while the engine still runs, and the listeners go before the
		// shutdown. The path callback is removed last, so paths can still be resolved during the
		// shutdown.
		motion = nullptr;
		notices.reset();
		console.reset();
		vto::test::shutdownEngine();
		vto_set_config_path(nullptr);
	}

	// A text source whose page has loaded and received the source's state.
	void makeMotion(obs_data_t *settings = nullptr)
	{
		// Counted before the source exists, so its first push is not confused with records of an
		// earlier source in the same test.
		const size_t loaded = records().size();
		// Without a catalogue no template gives the box its size.
		OBSDataAutoRelease sized =
			settings ? obs_data_create_from_json(obs_data_get_json(settings)) : obs_data_create();
		// sized is a copy made through JSON, so the caller's settings stay as they were. Only a
		// missing size is filled in: 720 for the width, 210 for the height.
		for (const char *name : {"width", "height"})
			if (!obs_data_has_user_value(sized, name))
				obs_data_set_int(sized, name, name[0] == 'w' ? 720 : 210);
		motion = obs_source_create("velto_text_motion_source", "motion", sized, nullptr);
		ASSERT_NE(motion, nullptr);
		// The test raises this signal itself, with the source's address passed as an integer, and
		// only then waits for the page to load.
		calldata_t cd = {};
		calldata_set_int(&cd, "source_address", reinterpret_cast<long long>(motion.Get()));
		signal_handler_signal(obs_get_signal_handler(), "source_create_finished", &cd);
		calldata_free(&cd);
		child = notices->waitForLoad();
		ASSERT_NE(child, nullptr);
		ASSERT_TRUE(waitForRecords(loaded + 1)) << "the load notice pushes the source's state";
	}

	std::vector<std::string> records() const
	{
		std::vector<std::string> found;
		for (const std::string &line : console->lines())
			if (line.rfind("textMotion ", 0) == 0)
				found.push_back(line.substr(11));
		// 11 is the length of "textMotion " with its blank, so what remains is the bare JSON.
		return found;
	}
	bool waitForRecords(size_t count) const
	{
		// Counts run over the whole test, so callers pass an earlier count plus the number of new
		// records they expect.
		return vto::test::waitUntil([&] { return records().size() >= count; }, 20s);
	}
	// Deferred source updates run on the engine's next tick.
	static bool waitForTicks(uint32_t ticks)
	{
		const uint32_t start = obs_get_total_frames();
		return vto::test::waitUntil([&] { return obs_get_total_frames() >= start + ticks; }, 10s);
	}

	std::unique_ptr<PageConsole> console;
	std::unique_ptr<Notices> notices;
	OBSSourceAutoRelease motion;
	// A plain pointer the fixture never releases; it is valid only as long as motion holds its
	// source.
	obs_source_t *child = nullptr;
};

// Sends a source_notify signal by hand, so that a test can choose both the message and the source
// it seems to come from.
void notify(obs_source_t *source, long long message)
{
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", source);
	calldata_set_int(&cd, "message", message);
	calldata_set_int(&cd, "sub_code", 0);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
	calldata_free(&cd);
}

// One row of a table: the values that go into the settings and the exact text the page must log
// for them. In color the lowest byte is red, and alpha is a percentage.
struct Look {
	const char *name;
	int64_t color, alpha, speed, motion, align;
	const char *content;
	const char *json;
};

OBSDataAutoRelease settings_of(const Look &look)
{
	OBSDataAutoRelease settings = obs_data_create();
	OBSDataAutoRelease color = obs_data_create(), motion = obs_data_create(), text = obs_data_create(),
			   content = obs_data_create();
	obs_data_set_int(color, "text-color", look.color);
	obs_data_set_int(color, "text-color-alpha", look.alpha);
	obs_data_set_int(motion, "text-motion", look.motion);
	obs_data_set_int(motion, "text-motion-speed", look.speed);
	// The alignment varies per row, but size, family, weight, letter code and second text are the
	// same for all, so each expected JSON repeats them. Letter code 2 has no transform and comes
	// out as "none".
	obs_data_set_int(text, "h-aligin", look.align);
	obs_data_set_int(text, "font-size", 40);
	obs_data_set_int(text, "letter", 2);
	obs_data_set_string(text, "font-family", "Sans");
	obs_data_set_string(text, "font-weight", "Bold");
	obs_data_set_string(content, "text-content-1", look.content);
	obs_data_set_string(content, "text-content-2", "sub");
	// Each group is released when this function returns; settings keeps its own references to
	// them.
	obs_data_set_obj(settings, "textmotion.color", color);
	obs_data_set_obj(settings, "textmotion.motion", motion);
	obs_data_set_obj(settings, "TextMotion.Text", text);
	obs_data_set_obj(settings, "textmotion.text.content", content);
	return settings;
}

// The expected JSON is compared as text, so key order and number form count as well: keys are in
// alphabetical order and a rate of 1 is written "1". The line break in the content reaches the
// page as a backslash and an n, which JSON writes as two backslashes and an n.
const Look k_red{"red, full, speed 50, once, centred, two lines",
		 0x0000FF,
		 100,
		 50,
		 0,
		 1,
		 "a\nb",
		 R"({"align":"center","animateRate":1,"background":"","content":"a\\nb","fontColor":"#ff0000ff",)"
		 R"("fontFamily":"Sans","fontSize":"40pt","fontStyle":"Bold","isOnce":1,"isVertical":false,)"
		 R"("subContent":"sub","textLineColor":"","textLineSize":"","textTransform":"none","type":""})"};

TEST_F(TextTemplatePageTest, EachSettingsChangeReachesThePageAsItsExactJson)
{
	makeMotion();
	// Worked values: alpha 50 gives 127, or 7f, and speed 51 gives 51 / 25 = 2.04. Colour 0xFF8000
	// has red 00, green 80 and blue FF, so it becomes #0080ff, with 00 added for alpha 0.
	const Look looks[] = {
		k_red,
		{"half alpha, speed 51, looping, right, three lines", 0x0000FF, 50, 51, 1, 2, "one\ntwo\nthree",
		 R"({"align":"right","animateRate":2.04,"background":"","content":"one\\ntwo\\nthree",)"
		 R"("fontColor":"#ff00007f","fontFamily":"Sans","fontSize":"40pt","fontStyle":"Bold","isOnce":0,)"
		 R"("isVertical":false,"subContent":"sub","textLineColor":"","textLineSize":"",)"
		 R"("textTransform":"none","type":""})"},
		{"blue-green, transparent, still, left", 0xFF8000, 0, 0, 0, 0, "plain",
		 R"({"align":"left","animateRate":0,"background":"","content":"plain","fontColor":"#0080ff00",)"
		 R"("fontFamily":"Sans","fontSize":"40pt","fontStyle":"Bold","isOnce":1,"isVertical":false,)"
		 R"("subContent":"sub","textLineColor":"","textLineSize":"","textTransform":"none","type":""})"},
	};
	// Neighbouring rows have to differ, because settings equal to the last ones push nothing and
	// the wait would time out.
	for (const Look &look : looks) {
		SCOPED_TRACE(look.name);
		const size_t before = records().size();
		obs_source_update(motion, settings_of(look));
		ASSERT_TRUE(waitForRecords(before + 1));
		// Index before is the first new record, so an extra push ahead of the expected one fails
		// here.
		EXPECT_EQ(records()[before], look.json);
	}
}

TEST_F(TextTemplatePageTest, TheSameSettingsPushOnceAndALoadNoticePushesAgain)
{
	makeMotion();
	const size_t before = records().size();
	obs_source_update(motion, settings_of(k_red));
	ASSERT_TRUE(waitForRecords(before + 1));
	obs_source_update(motion, settings_of(k_red));
	// Gives the deferred second update time to run before the marker is sent.
	ASSERT_TRUE(waitForTicks(3));
	// Through the same queues as a push: anything pushed before it arrives first.
	vto_source_update_extern_params_json(motion, R"({"marker":1})", 0);
	ASSERT_TRUE(waitForRecords(before + 2));
	EXPECT_EQ(records()[before + 1], R"({"marker":1})") << "the same settings again push nothing";

	// A load notice from the child sends the full state again although no setting changed, since a
	// freshly loaded page knows nothing yet.
	notify(child, 19);
	ASSERT_TRUE(waitForRecords(before + 3));
	EXPECT_EQ(records()[before + 2], k_red.json);

	// Another message, or a notice of another source, pushes nothing.
	notify(child, 13);
	// Right message, wrong source: the notice counts only when it comes from the child. As before,
	// the marker that follows has to be the very next record.
	notify(motion, 19);
	vto_source_update_extern_params_json(motion, R"({"marker":2})", 0);
	ASSERT_TRUE(waitForRecords(before + 4));
	EXPECT_EQ(records()[before + 3], R"({"marker":2})");
}

TEST_F(TextTemplatePageTest, TheHostsJsonOfSubCodesZeroToTwoReachesThePageUnchanged)
{
	// The nested object holds "b" before "a" on purpose. A step that parsed the JSON and wrote it
	// again with sorted keys would swap them and fail the comparison.
	makeMotion();
	const struct {
		int subCode;
		const char *json;
	} cases[] = {
		{0, R"({"content":"as it is\\n","list":[1,2.5,"x"],"nested":{"b":true,"a":null}})"},
		{1, R"({"content":"one"})"},
		{2, R"({"content":"two"})"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.subCode);
		const size_t before = records().size();
		vto_source_update_extern_params_json(motion, c.json, c.subCode);
		ASSERT_TRUE(waitForRecords(before + 1));
		EXPECT_EQ(records()[before], c.json);
	}
}

TEST_F(TextTemplatePageTest, ThePageIsOpenedInTheEnginesLanguage)
{
	// Only the language part of the locale is used, so "ko-KR" gives "ko". The timestamp changes
	// with each run, so the comparison stops right before its value.
	const struct {
		const char *locale;
		const char *query;
	} cases[] = {{"ko-KR", "search ?lang=ko&timestamp="}, {"en-US", "search ?lang=en&timestamp="}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.locale);
		// Set before the source is made, because the language is part of the address the page
		// opens with.
		obs_set_locale(c.locale);
		// Skips the search line that the page of the previous round left in the console.
		const size_t from = console->lines().size();
		makeMotion();
		const int at = console->waitFor("search ", from);
		ASSERT_GE(at, 0);
		EXPECT_EQ(console->lines()[size_t(at)].rfind(c.query, 0), 0u) << console->lines()[size_t(at)];
		// Fresh notices for the next round, so the load of this page cannot be taken for that of
		// the next.
		motion = nullptr;
		notices = std::make_unique<Notices>();
	}
}

TEST_F(TextTemplatePageTest, AFullCanvasTemplateTurnsVerticalOnATallCanvas)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "textmotion.template.tab", 1);
	makeMotion(settings);
	const size_t before = records().size();
	const size_t lines = console->lines().size();
	// Sub code 3 carries the canvas size to the source itself. The source does not take over
	// 1080x1920 but becomes 720x1280, which has the same 9:16 shape.
	vto_source_update_extern_params_json(motion, R"({"width":1080,"height":1920})", 3);
	EXPECT_GE(console->waitFor("size 720x1280", lines), 0);
	EXPECT_EQ(obs_source_get_width(motion), 720u);
	EXPECT_EQ(obs_source_get_height(motion), 1280u);
	EXPECT_EQ(obs_source_get_width(child), 720u);
	EXPECT_EQ(obs_source_get_height(child), 1280u);
	// The flag need not be in the first new push, so the newest record is checked again and again
	// until it shows.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const std::vector<std::string> now = records();
			return now.size() > before && QJsonDocument::fromJson(QByteArray::fromStdString(now.back()))
								      .object()
								      .value("isVertical") == true;
		},
		20s));
	// The flag is kept in the source's settings as well as sent to the page. The call returns a
	// new reference, which own releases.
	OBSDataAutoRelease own = obs_source_get_settings(motion);
	EXPECT_TRUE(obs_data_get_bool(own, "isVertical"));
}

// The messages of the studio's journal, while it lives.
class JournalMessages {
public:
	// The handler receives this object's address, so the destructor has to remove it before the
	// members go.
	JournalMessages() { vto_set_log_handler(&JournalMessages::handle, this); }
	~JournalMessages() { vto_reset_log_handler(); }
	bool contains(const std::string &part) const
	{
		// Messages may be written by other threads while the test searches them.
		std::lock_guard lock(mutex);
		for (const std::string &message : messages)
			if (message.find(part) != std::string::npos)
				return true;
		return false;
	}

private:
	static bool handle(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
			   const char *message, void *param)
	{
		auto *self = static_cast<JournalMessages *>(param);
		std::lock_guard lock(self->mutex);
		// A null message is stored as an empty one, since a std::string cannot be built from a
		// null pointer.
		self->messages.emplace_back(message ? message : "");
		return true;
	}
	mutable std::mutex mutex;
	std::vector<std::string> messages;
};

TEST_F(TextTemplatePageTest, CallsOnTheirWayToTheMainThreadWhenTheSourceGoesAreDropped)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "textmotion.template.tab", 1);
	makeMotion(settings);
	// Created after makeMotion, so it holds only messages written from here on.
	JournalMessages journal;
	// Each is queued for the main thread, which handles nothing until the
	// source is gone.
	vto_source_update_extern_params_json(motion, R"({"width":1080,"height":1920})", 3);
	vto_source_update_extern_params_json(motion, R"({"marker":"after its end"})", 0);
	vto_source_request_state(motion);
	// Drops the test's reference, and child with it, because that pointer means nothing once the
	// source is gone.
	motion = nullptr;
	child = nullptr;
	// The engine destroys sources on a queue of its own. Draining it, then finding the source's
	// closing message, shows that the source ended before the queued calls get their turn below.
	ASSERT_TRUE(vto_drain_destroy_queue());
	ASSERT_TRUE(journal.contains("start destory text template source"));
	// Several turns, so that a call which queues another one is also carried out.
	for (int turn = 0; turn < 3; ++turn)
		QCoreApplication::processEvents();
	EXPECT_FALSE(journal.contains("after its end")) << "a call ran for the source after it was destroyed";
}

TEST_F(TextTemplatePageTest, WhatTheSourceDrawsIsThePage)
{
	makeMotion();
	ASSERT_EQ(obs_source_get_width(motion), 720u);
	ASSERT_EQ(obs_source_get_height(motion), 210u);
	Rgba pixel{};
	// The point is the middle of the 720x210 box, and the colour is the page's background #2040a0
	// at full alpha. The wait is needed because the page is drawn some frames after it loads.
	EXPECT_TRUE(waitForPixel(motion, 360, 105, {0x20, 0x40, 0xa0, 0xff}, pixel))
		<< int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]) << "," << int(pixel[3]);
}

// The page comes from a downloaded bundle: it reads nothing beside its folder.
TEST_F(TextTemplatePageTest, ThePageReachesNothingOutsideItsWebFolder)
{
	const QString web = vto::rsm::getAppDataPath("textTemplatePC/web");
	// This file lands next to the web folder and really exists, so a refused read is not just a
	// missing file.
	ASSERT_TRUE(vto::test::writeFile(web + "/../catalogue.json", "{}"));
	ASSERT_TRUE(vto::test::writeFile(web + "/static/own.txt", "own"));
	// Replaces the fixture's page before the source opens it. It still has to log textMotion
	// events, because makeMotion waits for one. The reads run one after the other, and a refused
	// read also continues the chain, so "reads done" comes after both results.
	ASSERT_TRUE(vto::test::writeFile(web + "/index.html", R"(<html><body><script>
window.addEventListener('textMotion', function (e) { console.log('textMotion ' + JSON.stringify(e.detail)); });
function read(name, src) {
  return fetch(src).then(function (r) { return r.text(); })
    .then(function (t) { console.log(name + ' read ' + t); }, function () { console.log(name + ' blocked'); });
}
read('own', 'static/own.txt').then(function () { return read('beside', '../catalogue.json'); })
  .then(function () { console.log('reads done'); });
</script></body></html>)"));
	makeMotion();
	ASSERT_GE(console->waitFor("reads done"), 0);
	const std::vector<std::string> lines = console->lines();
	// The read inside the folder has to succeed, which shows that fetch works at all and gives the
	// refusal below its meaning.
	EXPECT_NE(std::find(lines.begin(), lines.end(), "own read own"), lines.end());
	EXPECT_NE(std::find(lines.begin(), lines.end(), "beside blocked"), lines.end());
}

} // namespace
