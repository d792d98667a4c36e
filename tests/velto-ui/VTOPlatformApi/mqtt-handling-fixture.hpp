/*
 * Drives the platform core through its real message path and records what comes out. SetUp starts
 * the broker, writes its port into a settings file, and routes toasts, alerts and page events into
 * vectors that the cases read. A case adds its channels, calls goLive, which returns once the
 * clients have subscribed, and then calls publish, which returns once the message has been
 * received and the store has settled. The message counter, raised by a signal of the core, is what
 * lets publish know that. TearDown ends a live still running and takes back the hooks that point
 * into the fixture.
 */
#pragma once
// A live of fake platforms whose MQTT client talks to a private mosquitto
// on 127.0.0.1: a case publishes as the back end would and reads what the
// platform core made of it (store counters, alerts, toasts, page events).

#include "live-checks-fixture.hpp"
#include "live-fixture.hpp"

#include "VTOPlatformApi/afreecatv/VTOPlatformAfreecaTV.h"
#include "VTOPlatformApi/mqtt/VTOMosquitto.h"
#include "main/VTOOutputHandler.h"

#include <harness/events.h>
#include <harness/mqtt-broker.h>

#include <host-api/frontend-events.h>
#include <host-api/settings.h>
#include <host-api/toast.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace live_test {

// A fake whose MQTT hook a case decides: -1 the base's answer, 0 false, 1 true.
class HookPlatform : public FakePlatform {
public:
	using FakePlatform::FakePlatform;
	bool handleMqttMessage(int kind, const QJsonObject &message) override
	{
		// The kind is noted before the answer is chosen, so a case can count what reached the hook
		// even when the hook answers false.
		kinds.push_back(kind);
		return handles < 0 ? FakePlatform::handleMqttMessage(kind, message) : handles == 1;
	}
	int handles = -1;
	std::vector<int> kinds;
};

// One event as a page sink received it. Two sinks are registered, so an event sent to both kinds
// of page leaves two entries, told apart by `own`.
struct PageEvent {
	bool own;
	QString event;
	QJsonObject message;
};

class MqttHandlingTest : public LiveTest {
public:
	static constexpr const char *k_password = "Handling-Pass-2024";

	void SetUp() override
	{
		LiveTest::SetUp();
		// The broker must be running before the settings are written, because its port goes into
		// the file.
		ASSERT_TRUE(broker.start("client", k_password));
		const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
		ASSERT_TRUE(
			vto::test::writeFile(settings, QStringLiteral("[mqtt]\nhost=127.0.0.1\nport=%1\npassword=%2\n")
							       .arg(broker.port())
							       .arg(k_password)
							       .toUtf8()));
		vto::settings::useFile(settings);
		// Types 4 and 9 get no platform, and type 7 gets the real AfreecaTV class so that its own
		// message handling runs. The others are fakes whose hook a case can steer.
		api->setPlatformFactory([this](int type) -> VTOPlatformBase * {
			if (type == 4 || type == 9)
				return nullptr;
			if (type == 7)
				return new VTOPlatformAfreecaTV;
			return new HookPlatform(type, &scripts);
		});
		vto::toasts::setPresenter({[this](const vto::toasts::ToastRequest &r) { toasts.push_back(r); }, [] {},
					   [] { return 0; }, this});
		// Stands in for the dialog: the text is kept and `answer` is returned at once. A case must
		// therefore set `answer` before it publishes the message that asks.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.message);
			return answer;
		});
		for (bool own : {true, false})
			sinks.push_back(vto_frontend_add_page_sink(
				{own ? QStringLiteral("chat") : QStringLiteral("custom dock"), own,
				 [this, own](const QString &event, const QString &message) {
					 pages.push_back(
						 {own, event, QJsonDocument::fromJson(message.toUtf8()).object()});
				 }}));
		// A direct connection raises the counter during the emission itself, and publish waits for
		// that rise.
		connections << QObject::connect(
			api, &VTOPlatformApi::mqttMessageReceived, api,
			[this](const QString &, const QString &, int) { ++messages; }, Qt::DirectConnection);
		// What the go-live panel does with a stop of the whole live.
		connections << QObject::connect(
			store, &VTOChannelDataAPI::toStopBroadcast, window.get(),
			[this](DualOutputType output) {
				// A stop of one output alone is passed over here. The connection is queued, so the
				// live is not ended from within the handler that asked for it.
				if (output == DualOutputBoth)
					emit store->sigTrySetBroadcastState(LiveStopGo);
			},
			Qt::QueuedConnection);
		main = std::make_unique<OutputProfileWindow>(1280, 720);
	}
	void TearDown() override
	{
		if (api->getLiveStatus() != VTOPlatformApi::Normal)
			endLive();
		// A QPointer turns null when its object is destroyed. Both are taken before the stop,
		// since the clients go away later and the wait below needs something to watch.
		QPointer<VTOMosquitto> wide = api->getMqttClient(DualOutputHorizontal);
		QPointer<VTOMosquitto> tall = api->getMqttClient(DualOutputVertical);
		api->stopMqtt(DualOutputBoth);
		EXPECT_TRUE(vto::test::waitUntil([&] { return !wide && !tall; }, 10s));
		// The sinks, like the toast presenter, hold a pointer to this fixture, so they are removed
		// before it is destroyed.
		for (int id : sinks)
			vto_frontend_remove_page_sink(id);
		vto::toasts::clearPresenter(this);
		// The sequence numbers live in a singleton that outlasts the test, so both outputs are set
		// back to 0 for the next one.
		VTOPlatformVelto::instance()->setLiveSeq(false, 0);
		VTOPlatformVelto::instance()->setLiveSeq(true, 0);
		vto::settings::useFile({});
		main.reset();
		LiveTest::TearDown();
	}

	HookPlatform *platform(const char *uuid) const
	{
		// Gives null when the channel has no platform or when the platform is not a HookPlatform,
		// as with the real AfreecaTV one.
		return dynamic_cast<HookPlatform *>(api->getExistedPlatformById(QString::fromUtf8(uuid)));
	}

	// Goes live on the channels added; the clients of both outputs (dual
	// output) or of the one have subscribed before it returns.
	void goLive(int status = VTOPlatformApi::Living, int seq = k_seq)
	{
		// In dual output the `seq` argument is not used, and the numbers are read back from the
		// platform instead. A case that publishes in dual output must therefore pass liveSeq()
		// along.
		VTOPlatformVelto *velto = VTOPlatformVelto::instance();
		if (!vto_is_dual_output_on())
			velto->setLiveSeq(false, seq);
		liveEndedCount = 0;
		emit store->sigTrySetBroadcastState(LiveGo);
		// A case whose platform holds back its start can wait for an earlier status, such as
		// LiveStarted, in place of Living.
		ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == status; }, 5s))
			<< api->getLiveStatus() << " alerts " << alerts.size();
		for (bool vertical : {false, true}) {
			const int subscribed = velto->liveSeq(vertical);
			if (subscribed > 0) {
				ASSERT_TRUE(broker.waitSubscribed(
					QStringLiteral("velto/live/%1/pub/chat").arg(subscribed), 10s));
			}
		}
	}
	void endLive()
	{
		// A stop is requested only between LiveStarted and Living. In any other state the function
		// just waits for the return to Normal.
		if (api->getLiveStatus() >= VTOPlatformApi::LiveStarted &&
		    api->getLiveStatus() <= VTOPlatformApi::Living)
			emit store->sigTrySetBroadcastState(LiveStopGo);
		EXPECT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 5s));
		EXPECT_TRUE(settle());
	}
	// Publishes as the back end does and waits until the core has seen it.
	void publish(const char *kind, const QByteArray &payload, int seq = k_seq)
	{
		// Builds the topic from the kind, so "stat" with 61 gives velto/live/61/pub/stat, and a
		// kind that is neither "status" nor "stat" goes to the chat topic.
		const QString topic = QStringLiteral("velto/live/%1/%2")
					      .arg(seq)
					      .arg(QLatin1String(kind == std::string("status") ? "priv/status"
								 : kind == std::string("stat") ? "pub/stat"
											       : "pub/chat"));
		// The count is read before publishing, so the arrival cannot slip in ahead of it. A
		// repeated payload raises the counter too, which lets a case publish the same bytes twice.
		const int before = messages;
		ASSERT_TRUE(vto::test::mqttPublish(broker.port(), "client", k_password, topic, payload));
		ASSERT_TRUE(vto::test::waitUntil([&] { return messages > before; }, 5s)) << topic.toStdString();
		// The store's writes run on its thread.
		ASSERT_TRUE(settle());
	}
	static QByteArray statusList(const char *type, int seq, const char *broadcastStatus, const char *extra = "")
	{
		// `extra` is pasted in after the list as raw JSON, so it must begin with a comma, as in
		// ,"n":2. Cases use it to make a payload differ from an earlier one that would otherwise
		// count as a repeat.
		return QStringLiteral(R"({"statusType":"%1","statusList":[{"simulcastSeq":%2,"livePlatform":"X",)"
				      R"("broadcastStatus":"%3"}]%4})")
			.arg(QLatin1String(type))
			.arg(seq)
			.arg(QLatin1String(broadcastStatus), QLatin1String(extra))
			.toUtf8();
	}

	static constexpr int k_seq = 61;
	vto::test::MqttBroker broker;
	std::unique_ptr<OutputProfileWindow> main;
	std::vector<vto::toasts::ToastRequest> toasts;
	std::vector<PageEvent> pages;
	std::vector<int> sinks;
	int answer = int(QDialogButtonBox::Yes);
	int messages = 0;
};

} // namespace live_test
