// The check after each case of a shared engine: what the case keeps is named,
// what an engine thread lets go of a moment after the case is not.

#include "../src/test-state.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>
#include <obs.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(HarnessLeakCheck, WhatAThreadReleasesJustAfterTheCaseIsNoLeakAndWhatTheCaseKeepsIs)
{
	ASSERT_TRUE(vto::test::startEngineOnX11());

	// As the audio thread does with the sources it mixes: the last
	// reference goes a little after the case has ended.
	vto::test::detail::engineCaseBegin();
	obs_scene_t *late = obs_scene_create_private("released late");
	std::thread releaser([late] {
		std::this_thread::sleep_for(150ms);
		obs_scene_release(late);
	});
	const std::vector<std::string> afterLate = vto::test::detail::engineCaseEnd();
	releaser.join();
	EXPECT_EQ(afterLate, std::vector<std::string>{});

	vto::test::detail::engineCaseBegin();
	obs_scene_t *kept = obs_scene_create_private("kept");
	const std::vector<std::string> afterKept = vto::test::detail::engineCaseEnd();
	obs_scene_release(kept);
	EXPECT_EQ(afterKept, std::vector<std::string>{"source \"kept\" (scene)"});

	// In a shared process this only waits for the destructions; the
	// harness checks this case itself from here.
	vto::test::shutdownEngine();
	if (obs_initialized())
		vto::test::detail::engineCaseBegin();
}

} // namespace
