// The front end's profiling scope beside libobs' scope guard in one program,
// unoptimised: each must open and end its own scope, whichever file the
// linker sees first.

#include "libobs-profile-scope.hpp"
#include "profiling-scope.hpp"

#include <gtest/gtest.h>

#include <util/profiler.h>

namespace {

class ProfileScopeTest : public testing::Test {
protected:
	void SetUp() override { profiler_start(); }
	void TearDown() override
	{
		profiler_stop();
		profiler_free();
	}
};

TEST_F(ProfileScopeTest, OursEndsAtStopOnceAndNotAgainAtDestruction)
{
	static const char name[] = "front-end scope";
	{
		ProfilingScope scope(name);
		EXPECT_FALSE(scope.isClosed());
		EXPECT_EQ(finishedProfileCalls(name), 0u);
		scope.stop();
		EXPECT_TRUE(scope.isClosed());
		EXPECT_EQ(finishedProfileCalls(name), 1u);
		scope.stop();
	}
	EXPECT_EQ(finishedProfileCalls(name), 1u);
}

TEST_F(ProfileScopeTest, OursEndsAtDestruction)
{
	static const char name[] = "front-end scope left open";
	{
		ProfilingScope scope(name);
	}
	EXPECT_EQ(finishedProfileCalls(name), 1u);
}

TEST_F(ProfileScopeTest, LibobsGuardInTheSameProgramEndsAtItsStop)
{
	static const char name[] = "libobs scope";
	EXPECT_EQ(libobsScopeCallsAfterStop(name), 1u);
	EXPECT_EQ(finishedProfileCalls(name), 1u);
}

} // namespace
