// The callbacks run while the application object is destroyed.

#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BasekitQappDeconstruct, CallbacksRunOnceInOrderWhenTheApplicationGoes)
{
	vto::test::releaseApp();
	std::vector<std::string> ran;
	for (int round = 0; round < 2; ++round) {
		SCOPED_TRACE(round);
		ran.clear();
		{
			int argc = 1;
			char name[] = "basekit-lifetime";
			char *argv[] = {name, nullptr};
			QCoreApplication application(argc, argv);
			vto_qapp_deconstruct_add_cb([&ran] { ran.push_back("first"); });
			vto_qapp_deconstruct_add_cb({}); // an empty callback is ignored
			vto_qapp_deconstruct_add_cb([&ran] { ran.push_back("second"); });
			EXPECT_TRUE(ran.empty());
		}
		// A second application gets its own round, and the first's callbacks are not run again.
		EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
	}
}

} // namespace
