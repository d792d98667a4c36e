// The network state: one object for the process, whose reports reach every
// listener once per change, in the reporting thread.

#include <libbasekit/network-state.h>

#include <harness/test-env.h>

#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BasekitNetworkState, ReportsReachListenersOncePerChangeInTheReportingThread)
{
	vto::test::app();
	vto::NetworkState *state = vto::NetworkState::instance();
	ASSERT_EQ(state, vto::NetworkState::instance());
	EXPECT_EQ(state->thread(), vto::test::app().thread());

	// Reporting true before connecting fixes the starting point, so the next true is a repeat
	// whatever an earlier test left in this process-wide object.
	state->reportAvailability(true);
	std::vector<bool> heard;
	std::vector<QThread *> threads;
	// The direct connection runs the lambda in whichever thread reports. An automatic one would
	// queue the worker's report to the state's own thread, and the second entry would be missing
	// below.
	QObject::connect(
		state, &vto::NetworkState::stateChanged, state,
		[&](bool available) {
			heard.push_back(available);
			threads.push_back(QThread::currentThread());
		},
		Qt::DirectConnection);

	state->reportAvailability(true);
	EXPECT_TRUE(heard.empty()) << "no change, no signal";

	state->reportAvailability(false);
	EXPECT_FALSE(state->isAvailable());
	QThread *worker = QThread::create([state] { state->reportAvailability(true); });
	worker->start();
	// Joining the worker first lets the vectors be read here without a lock.
	ASSERT_TRUE(worker->wait(10000));

	EXPECT_EQ(heard, (std::vector<bool>{false, true}));
	ASSERT_EQ(threads.size(), 2u);
	EXPECT_EQ(threads[0], QThread::currentThread());
	EXPECT_EQ(threads[1], worker);
	EXPECT_TRUE(state->isAvailable());
	delete worker;
}

} // namespace
