// Asking the channel store to stop a live of one output or of both, in the
// middle of a live of fake platforms: which stop is asked, whose channels are
// marked, and the reason kept for the end request.

#include "live-fixture.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

namespace live_test {
namespace {

using Ints = std::vector<int>;

struct StopCase {
	const char *name;
	bool dual;
	// Back-end lives left after the start: horizontal, vertical.
	bool horizontalLive;
	bool verticalLive;
	Ints requests;
	// What the store is asked, one per request.
	Ints stops;
	// The channel statuses afterwards: the horizontal one, the vertical one.
	int wideStatus;
	int tallStatus;
};

TEST_F(LiveTest, AStopOfOneOutputGoesAloneOnlyWhileTheOtherHasABackEndLive)
{
	const StopCase cases[] = {
		{"single output", false, true, true, {0}, {DualOutputBoth}, Valid, Valid},
		{"both asked", true, true, true, {2}, {DualOutputBoth}, Valid, Valid},
		{"vertical without a back-end live", true, true, false, {0}, {DualOutputBoth}, Valid, Valid},
		{"horizontal without a back-end live", true, false, true, {1}, {DualOutputBoth}, Valid, Valid},
		{"horizontal alone", true, true, true, {0}, {DualOutputHorizontal}, LoginError, Valid},
		{"vertical alone", true, true, true, {1}, {DualOutputVertical}, Valid, LoginError},
		{"the second output after the first",
		 true,
		 true,
		 true,
		 {0, 1},
		 {DualOutputHorizontal, DualOutputBoth},
		 LoginError,
		 Valid},
	};
	addChannel("{wide}", "Wide", 1, HorizontalOutput);
	addChannel("{tall}", "Tall", 2, VerticalOutput);
	Ints stops;
	auto spy = QObject::connect(
		store, &VTOChannelDataAPI::toStopBroadcast, api,
		[&](DualOutputType output) { stops.push_back(output); }, Qt::DirectConnection);
	for (const StopCase &c : cases) {
		SCOPED_TRACE(c.name);
		vto_set_dual_output_on(c.dual);
		for (const char *uuid : {"{wide}", "{tall}"})
			store->setChannelStatus(uuid, Valid);
		ASSERT_TRUE(settle());
		liveEndedCount = 0;
		emit store->sigTrySetBroadcastState(LiveGo);
		ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 5s));
		VTOPlatformVelto *velto = VTOPlatformVelto::instance();
		if (!c.horizontalLive)
			velto->setLiveSeq(false, 0);
		if (!c.verticalLive)
			velto->setLiveSeq(true, 0);

		stops.clear();
		for (int output : c.requests)
			api->requestStopLive(QStringLiteral("stopped by the test"), 4, output);
		ASSERT_TRUE(settle());
		EXPECT_EQ(stops, c.stops);
		EXPECT_EQ(store->getChannelStatus("{wide}"), c.wideStatus);
		EXPECT_EQ(store->getChannelStatus("{tall}"), c.tallStatus);
		EXPECT_EQ(api->getLiveEndReason(), "stopped by the test");

		emit store->sigTrySetBroadcastState(LiveStopGo);
		ASSERT_TRUE(vto::test::waitUntil([&] { return liveEndedCount == 1; }, 5s));
		ASSERT_TRUE(settle());
	}
	QObject::disconnect(spy);
}

TEST_F(LiveTest, TheStopReasonIsKeptByItsKind)
{
	const struct {
		int kind;
		const char *text;
		const char *kept;
	} cases[] = {
		{4, "end live because obs exit event causes stopping the push stream",
		 "end live because obs exit event causes stopping the push stream"},
		{1, "LIVE_FINISHED_BY_PLATFORM", "MQTT message LIVE_FINISHED_BY_PLATFORM"},
		{3, "disconnected", "OBS message disconnected"},
		// Other kinds keep the text there was.
		{7, "not kept", "OBS message disconnected"},
	};
	for (const auto &c : cases) {
		api->requestStopLive(QString::fromUtf8(c.text), c.kind, DualOutputBoth);
		EXPECT_EQ(api->getLiveEndReason(), c.kept) << c.kind;
		EXPECT_EQ(api->getLiveEndReasonKind(), c.kind);
	}
}

} // namespace
} // namespace live_test
