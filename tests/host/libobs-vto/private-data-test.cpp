// Private-data messages reach the source types that registered a handler;
// the others ignore them, with one log line a type.

#include <libobs-vto/private-data.h>

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/base.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Stub {
	std::vector<std::string> methods;
};

std::vector<std::string> g_lines;

void capture(int, const char *format, va_list args, void *)
{
	char text[512];
	vsnprintf(text, sizeof(text), format, args);
	g_lines.emplace_back(text);
}

void register_type(const char *id)
{
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.get_name = [](void *) { return "Stub"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return new Stub; };
	info.destroy = [](void *data) { delete static_cast<Stub *>(data); };
	obs_register_source(&info);
}

int count_lines(const std::string &text)
{
	int n = 0;
	for (const std::string &line : g_lines)
		n += line.find(text) != std::string::npos;
	return n;
}

TEST(PrivateData, OnlyATypeWithAHandlerTakesTheMessage)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	register_type("vto_private_taker");
	register_type("vto_private_ignorer");
	const vto_source_info info{"vto_private_taker", [](void *data, obs_data_t *message) {
					   static_cast<Stub *>(data)->methods.emplace_back(
						   obs_data_get_string(message, "method"));
				   }};
	register_vto_source_info(&info);

	OBSSourceAutoRelease taker = obs_source_create_private("vto_private_taker", "taker", nullptr);
	OBSSourceAutoRelease ignorer = obs_source_create_private("vto_private_ignorer", "ignorer", nullptr);
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "set_default");

	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
	base_get_log_handler(&previous, &previousParam);
	g_lines.clear();
	base_set_log_handler(capture, nullptr);
	vto_source_set_private_data(taker, message);
	vto_source_set_private_data(ignorer, message);
	obs_data_set_string(message, "method", "start_clicked");
	vto_source_set_private_data(taker, message);
	vto_source_set_private_data(ignorer, message);
	vto_source_set_private_data(nullptr, message);
	vto_source_set_private_data(taker, nullptr);
	base_set_log_handler(previous, previousParam);

	auto *stub = static_cast<Stub *>(obs_obj_get_data(taker));
	ASSERT_NE(stub, nullptr);
	EXPECT_EQ(stub->methods, (std::vector<std::string>{"set_default", "start_clicked"}));
	EXPECT_EQ(count_lines("'vto_private_ignorer'"), 1);
	EXPECT_EQ(count_lines("'vto_private_taker'"), 0);

	taker = nullptr;
	ignorer = nullptr;
	vto::test::shutdownEngine();
}

} // namespace
