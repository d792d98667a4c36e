// The case of the X server group in the child program made of two groups.

#include "child-probe.h"

namespace {

TEST(HarnessChildXvfb, ReportsItsEnvironment)
{
	vto::test::child::reportEnvironment();
}

} // namespace
