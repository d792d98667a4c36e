#pragma once
// The channel store with a running engine (the dual-output switch needs it),
// a configuration folder of the test's own, and a recorder that sees every
// store signal on the thread that emits it, in emission order.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace channel_test {

using namespace std::chrono_literals;
using namespace channel_data;

inline QString &configFolder()
{
	static QString folder;
	return folder;
}

inline int configPath(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", configFolder().toUtf8().constData(), name);
}

// One signal as heard: its name and its arguments as text.
struct Heard {
	std::string name;
	std::string args;
	bool operator==(const Heard &other) const { return name == other.name && args == other.args; }
};
inline std::ostream &operator<<(std::ostream &out, const Heard &heard)
{
	return out << heard.name << "(" << heard.args << ")";
}

class SignalLog {
public:
	explicit SignalLog(VTOChannelDataAPI *store)
	{
		using S = VTOChannelDataAPI;
		const auto d = Qt::DirectConnection;
		// The slots share the record: a disconnect does not wait for a slot
		// running on the store's thread, which may outlive this object.
		auto add = [state = state](const char *name, const QString &args) {
			std::lock_guard lock(state->mutex);
			state->heard.push_back({name, args.toStdString()});
		};
		const auto b = [](bool v) { return QString(v ? "true" : "false"); };
		connections << QObject::connect(
			store, &S::channelAdded, store, [=](const QString &u) { add("channelAdded", u); }, d);
		connections << QObject::connect(
			store, &S::channelRemoved, store,
			[=](const QString &u, const QVariantMap &) { add("channelRemoved", u); }, d);
		connections << QObject::connect(
			store, &S::channelModified, store, [=](const QString &u) { add("channelModified", u); }, d);
		connections << QObject::connect(
			store, &S::channelRemovedForCheckVideo, store,
			[=](bool l) { add("channelRemovedForCheckVideo", b(l)); }, d);
		connections << QObject::connect(
			store, &S::channelRemovedForZibbo, store, [=]() { add("channelRemovedForZibbo", {}); }, d);
		connections << QObject::connect(
			store, &S::channelActiveChanged, store,
			[=](const QString &u, bool e) { add("channelActiveChanged", u + "," + b(e)); }, d);
		connections << QObject::connect(
			store, &S::holdOnChannelArea, store, [=](bool h) { add("holdOnChannelArea", b(h)); }, d);
		connections << QObject::connect(
			store, &S::lockerReleased, store, [=]() { add("lockerReleased", {}); }, d);
		connections << QObject::connect(
			store, &S::addingHold, store, [=](bool h) { add("addingHold", b(h)); }, d);
		connections << QObject::connect(
			store, &S::sigTryToAddChannel, store, [=](const QString &u) { add("sigTryToAddChannel", u); },
			d);
		connections << QObject::connect(
			store, &S::sigSetChannelDualOutput, store,
			[=](const QString &u, ChannelDualOutput o) {
				add("sigSetChannelDualOutput", u + "," + QString::number(o));
			},
			d);
		connections << QObject::connect(
			store, &S::sigOperationChannelDone, store, [=]() { add("sigOperationChannelDone", {}); }, d);
	}
	~SignalLog()
	{
		for (const auto &c : connections)
			QObject::disconnect(c);
	}
	std::vector<Heard> take()
	{
		std::lock_guard lock(state->mutex);
		std::vector<Heard> out;
		out.swap(state->heard);
		return out;
	}
	size_t count(const std::string &name)
	{
		std::lock_guard lock(state->mutex);
		return static_cast<size_t>(std::count_if(state->heard.begin(), state->heard.end(),
							 [&](const Heard &h) { return h.name == name; }));
	}

private:
	struct State {
		std::mutex mutex;
		std::vector<Heard> heard;
	};
	const std::shared_ptr<State> state = std::make_shared<State>();
	QList<QMetaObject::Connection> connections;
};

// Where a call is made from.
enum class From { Main, Store, Pool };
inline const char *fromName(From from)
{
	return from == From::Main ? "main" : from == From::Store ? "store" : "pool";
}

class ChannelStoreTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
		configFolder() = vto::test::makeTempDir("config");
		vto_set_config_path(configPath);
		store = VTOChannelDataAPI::instance();
		ASSERT_NE(store, nullptr);
		// The store's loop runs before anything is asked of it.
		ASSERT_TRUE(drain());
		log = std::make_unique<SignalLog>(store);
	}
	void TearDown() override
	{
		log.reset();
		if (store)
			store->clearAll();
		vto_set_dual_output_on(false);
		if (started)
			vto::test::shutdownEngine();
	}

	// Everything queued to the store so far has run.
	bool drain()
	{
		return vto_sync_invoke_for(
			store, [] {}, 5s);
	}
	bool drainTwice() { return drain() && drain(); }

	void run(From from, const std::function<void()> &fn)
	{
		switch (from) {
		case From::Main:
			fn();
			break;
		case From::Store:
			ASSERT_TRUE(vto_sync_invoke_for(store, fn, 5s));
			break;
		case From::Pool: {
			std::atomic<bool> done{false};
			QThreadPool::globalInstance()->start([&] {
				fn();
				done = true;
			});
			ASSERT_TRUE(vto::test::waitUntil([&] { return done.load(); }, 5s));
			break;
		}
		}
	}

	static QVariantMap record(const QString &uuid, int type, const QString &name, QVariantMap extra = {})
	{
		QVariantMap r{{g_channelUUID, uuid}, {g_data_type, type}, {QStringLiteral("channel_name"), name}};
		for (auto it = extra.cbegin(); it != extra.cend(); ++it)
			r.insert(it.key(), it.value());
		return r;
	}

	bool started = false;
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<SignalLog> log;
};

} // namespace channel_test
