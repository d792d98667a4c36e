// Private data, JSON parameters, script events and state requests reach the
// source types that registered an extension record; the others ignore them,
// with one log line a type and kind.

#include <libobs-vto/private-data.h>

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/base.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Registers stub source types with libobs, attaches an extension record to some of them, and
// checks which calls reach the source and what is logged when one does not. A Stub is the instance
// data that libobs passes to the callbacks; they write to its calls list and calls_of() reads it
// back through the source. While a LogCapture lives, log lines go through capture() into g_lines.
// The order is type, then record, then source. The last test uses no source and sends two global
// signals by hand.
struct Stub {
	std::vector<std::string> calls;
};

// Emptied when a LogCapture starts, not when it ends, so a test can still count the lines after
// the capture's block has closed.
std::vector<std::string> g_lines;

void capture(int, const char *format, va_list args, void *)
{
	// A longer line is cut to 511 characters and still ends in a null.
	char text[512];
	vsnprintf(text, sizeof(text), format, args);
	g_lines.emplace_back(text);
}

// Captures libobs' log lines while it lives.
struct LogCapture {
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
	LogCapture()
	{
		// The old handler must be read before the new one is set, or the destructor would have
		// nothing to put back.
		base_get_log_handler(&previous, &previousParam);
		g_lines.clear();
		base_set_log_handler(capture, nullptr);
	}
	~LogCapture() { base_set_log_handler(previous, previousParam); }
};

// The empty initialiser leaves every callback not named here null. The id is kept as a pointer;
// the callers pass string literals, which last for the whole run.
obs_source_info stub_info(const char *id)
{
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.get_name = [](void *) { return "Stub"; };
	// One Stub belongs to each source; destroy deletes it through the same type.
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return new Stub; };
	info.destroy = [](void *data) { delete static_cast<Stub *>(data); };
	return info;
}

void register_type(const char *id)
{
	const obs_source_info info = stub_info(id);
	obs_register_source(&info);
}

// Counts the lines that contain the text, not its occurrences: each comparison adds 0 or 1.
int count_lines(const std::string &text)
{
	int n = 0;
	for (const std::string &line : g_lines)
		n += line.find(text) != std::string::npos;
	return n;
}

void record(void *data, const std::string &text)
{
	static_cast<Stub *>(data)->calls.push_back(text);
}

// Hands out the list itself, so a caller can clear it. The reference is good only as long as the
// source lives, since destroying the source deletes the Stub.
std::vector<std::string> &calls_of(obs_source_t *source)
{
	return static_cast<Stub *>(obs_obj_get_data(source))->calls;
}

class PrivateData : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server"; }
	void TearDown() override { vto::test::shutdownEngine(); }
};

TEST_F(PrivateData, OnlyATypeWithAHandlerTakesTheMessage)
{
	// Both types exist in libobs, but only the first gets an extension record below.
	register_type("vto_private_taker");
	register_type("vto_private_ignorer");
	const obs_source_info info = stub_info("vto_private_taker");
	vto_source_info_ext ext = {};
	ext.set_private_data = [](void *data, obs_data_t *message) {
		static_cast<Stub *>(data)->calls.emplace_back(obs_data_get_string(message, "method"));
	};
	register_vto_source_info(&info, &ext);

	OBSSourceAutoRelease taker = obs_source_create_private("vto_private_taker", "taker", nullptr);
	OBSSourceAutoRelease ignorer = obs_source_create_private("vto_private_ignorer", "ignorer", nullptr);
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "set_default");

	{
		LogCapture log;
		vto_source_set_private_data(taker, message);
		vto_source_set_private_data(ignorer, message);
		// The same message object is used again. The stub copied the text of the first call, so
		// the change does not reach back into its list.
		obs_data_set_string(message, "method", "start_clicked");
		vto_source_set_private_data(taker, message);
		vto_source_set_private_data(ignorer, message);
		// A null source or a null message must do nothing: the taker's list stays at two entries
		// and no line names its type.
		vto_source_set_private_data(nullptr, message);
		vto_source_set_private_data(taker, nullptr);
	}

	EXPECT_EQ(calls_of(taker), (std::vector<std::string>{"set_default", "start_clicked"}));
	// The line quotes the method of the first message that was ignored.
	EXPECT_EQ(count_lines("Source type 'vto_private_ignorer' takes no private data; 'set_default' ignored"), 1);
	EXPECT_EQ(count_lines("'vto_private_taker'"), 0);
}

// Each row calls one slot, the way the studio reaches it.
struct SlotCase {
	const char *name;
	std::function<void(obs_source_t *)> call;
	std::string expected;
};

// Looks the record up by id at every call. The fallback is static because the function returns a
// reference, and the check is not fatal because gtest's fatal ones need a void function.
const vto_source_info_ext &kept(const char *id)
{
	const vto_source_info_ext *ext = vto_get_source_info_ext(id);
	EXPECT_NE(ext, nullptr);
	static const vto_source_info_ext none = {};
	return ext ? *ext : none;
}

TEST_F(PrivateData, EachOfTheSevenSlotsReachesTheSourceWithItsArguments)
{
	register_type("vto_seven_slots");
	{
		// A temporary, as the modules pass it: the record must be copied.
		const obs_source_info info = stub_info("vto_seven_slots");
		vto_source_info_ext ext = {};
		// Each slot records its own number first, so a call that lands in the wrong slot shows up
		// in the comparison.
		ext.reserved1 = [](void *data) { record(data, "1"); };
		ext.set_private_data = [](void *data, obs_data_t *message) {
			record(data, std::string("2:") + obs_data_get_string(message, "method"));
		};
		// Request and answer share one object: the slot reads "method" from it and writes "answer"
		// back for the caller.
		ext.get_private_data = [](void *data, obs_data_t *out) {
			record(data, std::string("3:") + obs_data_get_string(out, "method"));
			obs_data_set_string(out, "answer", "kept");
		};
		ext.request_state = [](void *data) { record(data, "4"); };
		ext.host_event = [](void *data) { record(data, "5"); };
		ext.update_extern_params = [](void *data, calldata_t *params) {
			record(data, std::string("6:") + calldata_string(params, "cjson") + ":" +
					     std::to_string(calldata_int(params, "sub_code")));
		};
		ext.dispatch_js_event = [](void *data, const char *event, const char *json) {
			record(data, std::string("7:") + event + ":" + json);
		};
		register_vto_source_info(&info, &ext);
		// Wipes the caller's record. Had registration kept only a pointer to it, the slots would
		// now be null.
		ext = {};
	}
	OBSSourceAutoRelease source = obs_source_create_private("vto_seven_slots", "slots", nullptr);
	ASSERT_TRUE(source);

	// Slots 1 and 5 are called straight from the kept record with the instance data, the others
	// through their vto_source functions. Null JSON reaches the stub as an empty text, which gives
	// "6::0".
	const SlotCase cases[] = {
		{"slot 1", [](obs_source_t *s) { kept("vto_seven_slots").reserved1(obs_obj_get_data(s)); }, "1"},
		{"slot 2",
		 [](obs_source_t *s) {
			 OBSDataAutoRelease message = obs_data_create();
			 obs_data_set_string(message, "method", "default_properties");
			 vto_source_set_private_data(s, message);
		 },
		 "2:default_properties"},
		{"slot 3",
		 [](obs_source_t *s) {
			 OBSDataAutoRelease request = obs_data_create();
			 obs_data_set_string(request, "method", "get_current_url");
			 vto_source_get_private_data(s, request);
			 EXPECT_STREQ(obs_data_get_string(request, "answer"), "kept");
		 },
		 "3:get_current_url"},
		{"slot 4", [](obs_source_t *s) { vto_source_request_state(s); }, "4"},
		{"slot 5", [](obs_source_t *s) { kept("vto_seven_slots").host_event(obs_obj_get_data(s)); }, "5"},
		{"slot 6",
		 [](obs_source_t *s) { vto_source_update_extern_params_json(s, R"({"width":1080,"height":1920})", 3); },
		 R"(6:{"width":1080,"height":1920}:3)"},
		{"slot 6 without text", [](obs_source_t *s) { vto_source_update_extern_params_json(s, nullptr, 0); },
		 "6::0"},
		{"slot 7", [](obs_source_t *s) { vto_source_dispatch_cef_js(s, "textMotion", R"({"text":"hi"})"); },
		 R"(7:textMotion:{"text":"hi"})"},
	};
	for (const SlotCase &c : cases) {
		SCOPED_TRACE(c.name);
		// Starting from an empty list, the one-element comparison also catches a slot that is
		// called twice.
		calls_of(source).clear();
		c.call(source);
		EXPECT_EQ(calls_of(source), std::vector<std::string>{c.expected});
	}
}

TEST_F(PrivateData, ATypeWithoutTheSlotIgnoresEachKindOfCallLoggedOnce)
{
	register_type("vto_only_private");
	const obs_source_info info = stub_info("vto_only_private");
	vto_source_info_ext ext = {};
	// The type has a record with one slot filled, so ignoring is decided for each slot and not for
	// the whole type.
	ext.set_private_data = [](void *, obs_data_t *) {};
	register_vto_source_info(&info, &ext);
	OBSSourceAutoRelease source = obs_source_create_private("vto_only_private", "only", nullptr);

	struct Case {
		const char *line;
		std::function<void()> call;
	};
	const Case cases[] = {
		{"Source type 'vto_only_private' takes no JSON parameters; sub-code 2 ignored",
		 [&] { vto_source_update_extern_params_json(source, "{}", 2); }},
		{"Source type 'vto_only_private' shows no page; script event 'textMotion' ignored",
		 [&] { vto_source_dispatch_cef_js(source, "textMotion", "{}"); }},
		{"Source type 'vto_only_private' reports no state; request ignored",
		 [&] { vto_source_request_state(source); }},
		{"Source type 'vto_only_private' gives no private data; 'get_current_url' not answered",
		 [&] {
			 OBSDataAutoRelease request = obs_data_create();
			 obs_data_set_string(request, "method", "get_current_url");
			 vto_source_get_private_data(source, request);
			 EXPECT_FALSE(obs_data_has_user_value(request, "music"));
		 }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		// A fresh capture for each row drops the lines of the row before, so two calls must leave
		// exactly one line.
		LogCapture log;
		c.call();
		c.call();
		EXPECT_EQ(count_lines(c.line), 1);
	}
	EXPECT_TRUE(calls_of(source).empty());

	// Removing the record leaves the type without private data too.
	register_vto_source_info(&info, nullptr);
	EXPECT_EQ(vto_get_source_info_ext("vto_only_private"), nullptr);
	LogCapture log;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "m");
	vto_source_set_private_data(source, message);
	// Until the record was removed this type took private data, so this is its first ignored
	// message and the line is still due.
	EXPECT_EQ(count_lines("Source type 'vto_only_private' takes no private data; 'm' ignored"), 1);
}

TEST_F(PrivateData, TheGlobalSignalsCarryTheirCallData)
{
	// Must come first: libobs cannot connect a handler to a signal that has not been declared.
	vto_declare_global_signals();
	struct Heard {
		void *source = nullptr;
		// Start values that differ from everything sent below, so a handler that never ran is
		// noticed.
		long long message = -1, subCode = -1, address = 0;
	} heard;
	signal_handler_t *handler = obs_get_signal_handler();
	// Kept in a variable because disconnecting needs the same function and the same data pointer
	// as connecting.
	auto notified = [](void *param, calldata_t *cd) {
		auto *h = static_cast<Heard *>(param);
		h->source = calldata_ptr(cd, "source");
		h->message = calldata_int(cd, "message");
		h->subCode = calldata_int(cd, "sub_code");
	};
	auto finished = [](void *param, calldata_t *cd) {
		static_cast<Heard *>(param)->address = calldata_int(cd, "source_address");
	};
	signal_handler_connect(handler, "source_notify", notified, &heard);
	signal_handler_connect(handler, "source_create_finished", finished, &heard);

	int marker = 0;
	calldata_t cd;
	calldata_init(&cd);
	calldata_set_ptr(&cd, "source", &marker);
	calldata_set_int(&cd, "message", 19);
	calldata_set_int(&cd, "sub_code", 4);
	signal_handler_signal(handler, "source_notify", &cd);
	// The call data still holds the three earlier values; the second handler reads only the
	// address, sent as an integer.
	calldata_set_int(&cd, "source_address", reinterpret_cast<long long>(&marker));
	signal_handler_signal(handler, "source_create_finished", &cd);
	calldata_free(&cd);
	// Both handlers point at a local, so they must be gone before the function returns.
	signal_handler_disconnect(handler, "source_notify", notified, &heard);
	signal_handler_disconnect(handler, "source_create_finished", finished, &heard);

	EXPECT_EQ(heard.source, &marker);
	EXPECT_EQ(heard.message, 19);
	EXPECT_EQ(heard.subCode, 4);
	EXPECT_EQ(heard.address, reinterpret_cast<long long>(&marker));
}

} // namespace
