// A case that outlives its group's timeout of one second.

#include "child-probe.h"

#include <chrono>
#include <thread>

namespace {

void waitHereForever()
{
	for (;;)
		std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(HarnessChildHang, OutlivesItsTimeout)
{
	waitHereForever();
}

// Its own body ends at once; what it leaves for the harness's check after
// it hangs there.
TEST(HarnessChildCheckHang, HangsTheCheckAfterIt)
{
	vto::test::atCaseEnd(waitHereForever);
}

} // namespace
