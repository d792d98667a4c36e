// Draining libobs' destroy queue: where it cannot, it says so.

#include <libobs-vto/vto-obs.h>

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <obs.h>

#include <atomic>

TEST(DestroyQueue, WithoutTheEngineNothingIsWaitedFor)
{
	ASSERT_FALSE(obs_initialized());
	EXPECT_FALSE(vto_drain_destroy_queue());
}

TEST(DestroyQueue, FromInsideTheQueueItCannotDrainIt)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	static std::atomic<int> answer{-1};
	answer = -1;
	obs_queue_task(
		OBS_TASK_DESTROY, [](void *) { answer = vto_drain_destroy_queue() ? 1 : 0; }, nullptr, true);
	EXPECT_EQ(answer.load(), 0);
	EXPECT_TRUE(vto_drain_destroy_queue()) << "from any other thread it drains";
	vto::test::shutdownEngine();
}
