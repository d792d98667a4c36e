// A case of a group with a named lock and encoders.

#include "child-probe.h"

namespace {

TEST(HarnessChildHolds, ReportsWhatItHolds)
{
	vto::test::child::reportHolds();
}

} // namespace
