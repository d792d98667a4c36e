// A case of a group that holds nothing.

#include "child-probe.h"

namespace {

TEST(HarnessChildFree, ReportsWhatItHolds)
{
	vto::test::child::reportHolds();
}

} // namespace

namespace {

// A sequence of cases runs them in the order given; in gtest's own order
// it also keeps what the program set up once, as the shared process does.
class OrderEnvironment final : public testing::Environment {
public:
	void SetUp() override { vto::test::child::report("SETUPS", QString::number(++setups)); }
	int setups = 0;
};
[[maybe_unused]] testing::Environment *const g_order_environment =
	testing::AddGlobalTestEnvironment(new OrderEnvironment);

QString &ranOrder()
{
	static QString order;
	return order;
}

TEST(HarnessChildOrder, First)
{
	ranOrder() += "First,";
	vto::test::child::report("ORDER", ranOrder());
}

TEST(HarnessChildOrder, Second)
{
	ranOrder() += "Second,";
	vto::test::child::report("ORDER", ranOrder());
}

} // namespace

// The studio's deliberate end, as its exit watchdog calls it.
[[noreturn]] void vto_process_terminate(unsigned code);

namespace {

TEST(HarnessChildEnd, TheStudioEndsItsProcess)
{
	vto_process_terminate(7);
}

} // namespace
