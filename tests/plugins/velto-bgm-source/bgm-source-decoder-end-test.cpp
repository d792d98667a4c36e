// The music source over a decoder of the case's own (fake-bgm-decoder.h):
// a song that ends as the source is destroyed.

#include "bgm-source.h"
#include "fake-bgm-decoder.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <libobs-vto/private-data.h>

#include <obs-module.h>
#include <obs.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

// The module's texts, which these cases do not load.
extern "C" const char *obs_module_text(const char *lookup)
{
	// Handing the key back gives the source a non-null text for each lookup, without a locale
	// file.
	return lookup;
}

namespace {

// "source_notify" raised in the name of one source.
struct NoticeCount {
	explicit NoticeCount(obs_source_t *source_) : source(source_)
	{
		signal_handler_connect(obs_get_signal_handler(), "source_notify", onNotify, this);
	}
	~NoticeCount() { signal_handler_disconnect(obs_get_signal_handler(), "source_notify", onNotify, this); }
	// The handler hears the notices of all sources, so it compares the "source" pointer before
	// counting. The count is atomic because a notice may be raised on a thread other than the
	// test's.
	static void onNotify(void *param, calldata_t *data)
	{
		auto *self = static_cast<NoticeCount *>(param);
		if (calldata_ptr(data, "source") == self->source)
			++self->count;
	}
	obs_source_t *source;
	std::atomic<int> count{0};
};

class BgmSourceDecoderEnd : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		vto_declare_global_signals();
		register_bgm_source();
		// The log is one static object for the process, so counts left by an earlier case would
		// spoil the exact comparisons below.
		fake_bgm_decoder::reset();
	}
	void TearDown() override { vto::test::shutdownEngine(); }
};

TEST_F(BgmSourceDecoderEnd, ASongThatEndsAsItsSourceGoesStartsNothingAndTellsNothing)
{
	obs_source_t *source = obs_source_create("velto_bgm_source", "Music", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	OBSDataArrayAutoRelease list = obs_data_array_create();
	// The rows go in last song first: "/m/first.mp3" is pushed second and is the one that play
	// starts with, as the check of plays shows.
	for (const char *song : {"/m/second.mp3", "/m/first.mp3"}) {
		OBSDataAutoRelease row = obs_data_create();
		obs_data_set_string(row, "title", song);
		obs_data_set_string(row, "music", song);
		obs_data_set_string(row, "duration_type", "0");
		obs_data_array_push_back(list, row);
	}
	OBSDataAutoRelease insert = obs_data_create();
	obs_data_set_string(insert, "method", "bgm_insert_playlist");
	obs_data_set_array(insert, "play list", list);
	vto_source_set_private_data(source, insert);
	obs_source_media_play_pause(source, false);
	{
		// The inner scope gives the log's mutex back before the source is released. The decoder's
		// destructor takes the same mutex, so holding it on would stall the destruction waited for
		// below.
		std::lock_guard lock(fake_bgm_decoder::log().mutex);
		ASSERT_EQ(fake_bgm_decoder::log().plays, std::vector<std::string>{"/m/first.mp3"});
	}

	// Counting starts after playback has begun, so notices from the start of the first song stay
	// out and the expected count is exactly 0.
	NoticeCount notices(source);
	// This drops the case's own reference. From here on the pointer kept in the counter serves for
	// comparison and is not dereferenced.
	obs_source_release(source);
	// The engine destroys released sources on a thread of its own.
	ASSERT_TRUE(vto::test::waitUntil(
		[] {
			std::lock_guard lock(fake_bgm_decoder::log().mutex);
			return fake_bgm_decoder::log().destroyed == 1;
		},
		std::chrono::seconds(5)));
	std::lock_guard lock(fake_bgm_decoder::log().mutex);
	EXPECT_EQ(fake_bgm_decoder::log().endsReported, 1) << "the decoder reported the end while it went";
	EXPECT_TRUE(fake_bgm_decoder::log().playsWhileEnding.empty()) << "the next song was started";
	EXPECT_EQ(notices.count.load(), 0);
}

} // namespace
