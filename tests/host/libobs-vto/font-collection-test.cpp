#include <libobs-vto/vto-obs.h>

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

// The collection is the process's: each case ends with none, as it began.
class ObsVtoFontCollection : public testing::Test {
protected:
	void TearDown() override { vto_destory_font_collection(); }
};

TEST_F(ObsVtoFontCollection, ExistsBetweenInitAndDestroy)
{
	EXPECT_FALSE(vto_font_collection_exists());

	vto_init_font_collection();
	vto_init_font_collection();
	EXPECT_TRUE(vto_font_collection_exists());

	vto_enter_font_collection();
	vto_destory_font_collection();
	vto_leave_font_collection();
	EXPECT_FALSE(vto_font_collection_exists());

	vto_init_font_collection();
	EXPECT_TRUE(vto_font_collection_exists());
}

TEST_F(ObsVtoFontCollection, EnteringExcludesOtherThreadsButNotTheOwner)
{
	vto_init_font_collection();
	vto_enter_font_collection();
	vto_enter_font_collection(); // nested entry from the same thread

	auto other = std::async(std::launch::async, [] {
		vto_enter_font_collection();
		vto_leave_font_collection();
	});
	EXPECT_EQ(other.wait_for(150ms), std::future_status::timeout);

	vto_leave_font_collection();
	EXPECT_EQ(other.wait_for(150ms), std::future_status::timeout) << "still entered once";

	vto_leave_font_collection();
	EXPECT_EQ(other.wait_for(5s), std::future_status::ready);
}

} // namespace
