// Run by test-main-test.cpp: reports what the test main gave this process.

#include "child-probe.h"

namespace {

TEST(HarnessChild, ReportsItsEnvironment)
{
	vto::test::child::reportEnvironment();
}

} // namespace
