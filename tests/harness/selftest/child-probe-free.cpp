// A case of a group that holds nothing.

#include "child-probe.h"

namespace {

TEST(HarnessChildFree, ReportsWhatItHolds)
{
	vto::test::child::reportHolds();
}

} // namespace
