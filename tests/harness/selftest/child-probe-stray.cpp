// A case whose file no group of its program names.

#include "child-probe.h"

namespace {

TEST(HarnessChildStray, BelongsToNoGroup)
{
	vto::test::child::reportEnvironment();
}

} // namespace
