// Faults of the relay: events of a handler that is gone, half a pair of
// handlers, and the output activity told out of order.

#include "relay-fixture.hpp"

#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QSignalSpy>

#include <thread>

using namespace std::chrono_literals;

namespace relay_test {
namespace {

// Raises a stream signal of the handler as libobs does: on a thread of its own.
void raiseOnOutputThread(void (*signal)(void *, calldata_t *), BasicOutputHandler *handler, int code = 0)
{
	std::thread([&] {
		calldata_t params = {};
		calldata_set_int(&params, "code", code);
		calldata_set_string(&params, "last_error", "gone");
		signal(handler, &params);
		calldata_free(&params);
	}).join();
}

TEST_F(RelayTest, EventsOfAReplacedHandlerAtTheSameAddressAreDropped)
{
	makeHandlers(false);
	BasicOutputHandler *before = relay->horizontalHandler();
	raiseOnOutputThread(OBSStartStreaming, before);
	raiseOnOutputThread(OBSStopStreaming, before, OBS_OUTPUT_DISCONNECTED);

	// The queued events are still on their way when the handlers are replaced.
	relay->resetOutputs(false, window.get());
	ASSERT_EQ(relay->horizontalHandler(), before) << "the new handler took the old one's address";

	QCoreApplication::processEvents();
	QCoreApplication::processEvents();
	EXPECT_EQ(window->calls, QStringList{}) << "the old handler's stream reached the main window";
}

TEST_F(RelayTest, AThrowingVerticalHandlerLeavesNoHandlerInstalled)
{
	relay->setHandlerFactory([](OBSBasic *main, VTOOutputHandler *target, bool vertical) {
		if (vertical)
			throw "Failed to create video streaming encoder (simple output)";
		return std::make_unique<FakeHandler>(main, target, vertical);
	});
	ASSERT_TRUE(vto_set_dual_output_on(true, 0, 0));
	EXPECT_ANY_THROW(relay->resetOutputs(false, window.get()));
	EXPECT_EQ(relay->horizontalHandler(), nullptr) << "half a pair was kept";
	EXPECT_EQ(relay->verticalHandler(), nullptr);
	EXPECT_FALSE(*relay);
}

// A stop seen on the UI thread must not overtake a start still queued from
// an output thread.
TEST_F(RelayTest, OutputActivityIsToldInTheOrderOfTheChanges)
{
	std::vector<bool> told;
	QObject::connect(window.get(), &VTOBasic::sigOutputActiveChanged, window.get(),
			 [&](bool active) { told.push_back(active); });
	auto *output = reinterpret_cast<obs_output_t *>(0x1000);

	std::thread([&] { window->changeOutputCount(output, 1); }).join();
	window->forgetOutputCount(output);

	ASSERT_TRUE(vto::test::waitUntil([&] { return told.size() >= 2; }, 2s));
	EXPECT_EQ(told, (std::vector<bool>{true, false}));
	EXPECT_EQ(window->runningOutputs().checkConsistency(), "");
}

} // namespace
} // namespace relay_test
