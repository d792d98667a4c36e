#pragma once
// The stream destination's cases: the settings dialog over the channel
// store, the platform registry and the built-in policy, with channels the
// case adds and switches on.

#include "settings-dialog-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "obs-app.hpp"
#include "ui_OBSBasicSettings.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace settings_dialog_test {

// A platform of the registry that only switches on and off.
class StreamPagePlatform : public VTOPlatformBase {
public:
	explicit StreamPagePlatform(int type) : type(type) {}
	int getServiceType() const override { return type; }
	void onActive() override { isActive = true; }
	void onInactive() override { isActive = false; }

private:
	int type;
};

// The shipped English texts for the application's lookup, from the source
// tree: the page fills numbers and names into them.
struct StreamPageTexts : OBSApp {
	static void load(OBSApp &app)
	{
		lookup_t *&texts = app.*(&StreamPageTexts::localeTexts);
		if (!texts)
			load_locale_files(texts, (vto::test::sourceDir() + "/data/velto-studio/locale").toStdString(),
					  "en-US");
	}
};

class StreamPageTest : public SettingsDialogTest {
protected:
	static void loadShippedTexts() { StreamPageTexts::load(settingsApp()); }

	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		if (HasFatalFailure())
			return;
		loadShippedTexts();
		store = VTOChannelDataAPI::instance();
		api = VTOPlatformApi::instance();
		static bool wired = false;
		if (!wired) {
			wired = true;
			store->connectUIsignals();
			api->initialize();
		}
		api->setPlatformFactory([](int type) -> VTOPlatformBase * { return new StreamPagePlatform(type); });
		api->setLiveStatusForTesting(0);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			questions.push_back(request);
			return answer;
		});
	}

	void TearDown() override
	{
		for (const QString &uuid : channels)
			api->onInactive(uuid);
		channels.clear();
		if (store && !store->isExiting()) {
			store->clearAll();
			emit store->sigAllClear();
			settle();
		}
		api->setPlatformFactory({});
		api->setLiveStatusForTesting(0);
		VTOSyncServerManager::instance()->resetForTesting();
		vto::alerts::clearHandler();
		SettingsDialogTest::TearDown();
	}

	// Lets the store's thread and then ours run what they were handed.
	bool settle()
	{
		using namespace std::chrono_literals;
		for (int round = 0; round < 3; ++round) {
			auto done = std::make_shared<std::atomic<bool>>(false);
			QMetaObject::invokeMethod(
				store, [done] { *done = true; }, Qt::QueuedConnection);
			if (!vto::test::waitUntil([done] { return done->load(); }, 5s))
				return false;
			if (!vto::test::drainEvents(4, 5s))
				return false;
		}
		return true;
	}

	// A channel of the store, switched on. Type 1: a platform account
	// channel (its name keys the policy's table); 3: a custom RTMP channel.
	QString addActiveChannel(const QString &name, int dataType, const QString &rtmpUrl = {})
	{
		const QString uuid = QStringLiteral("stream-page-%1").arg(++channelSeq);
		QVariantMap record{
			{channel_data::g_channelUUID, uuid},
			{channel_data::g_data_type, dataType},
			{QStringLiteral("channel_name"), name},
			{QStringLiteral("fix_platform_name"), dataType < 3 ? name : QStringLiteral("Custom RTMP")},
			{channel_data::g_channelStatus, channel_data::Valid},
			{channel_data::g_channelUserStatus, channel_data::Enabled},
			{channel_data::g_channelRtmpUrl, rtmpUrl}};
		store->addChannelInfo(record, true);
		EXPECT_TRUE(settle());
		api->onActive(uuid);
		channels << uuid;
		return uuid;
	}

	// Replaces the policy's stream-service table for the case; after the
	// channels, since adding one reads the policy files again.
	static void usePolicyTable(const QJsonObject &table)
	{
		VTOSyncServerManager *policy = VTOSyncServerManager::instance();
		policy->resetForTesting();
		// An empty part of the policy reads the files again when asked (the
		// account section asks for the platforms): have them read first.
		policy->getSupportedPlatformsMap();
		policy->initStreamService(QJsonObject{{"streamService", table}});
	}

	void deactivate(const QString &uuid)
	{
		api->onInactive(uuid);
		channels.removeAll(uuid);
	}

	// The main window's stream service, as a stored service.json gives it.
	void installService(const char *service, const QString &server, const QString &key)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "service", service);
		obs_data_set_string(settings, "server", server.toUtf8().constData());
		obs_data_set_string(settings, "key", key.toUtf8().constData());
		OBSServiceAutoRelease created = obs_service_create("rtmp_common", "default_service", settings, nullptr);
		window->SetService(created);
	}

	static QStringList itemTexts(const QComboBox *combo)
	{
		QStringList texts;
		for (int i = 0; i < combo->count(); i++)
			texts << combo->itemText(i);
		return texts;
	}

	static QStringList itemData(const QComboBox *combo)
	{
		QStringList data;
		for (int i = 0; i < combo->count(); i++)
			data << combo->itemData(i).toString();
		return data;
	}

	// A service of the engine's list, read from the engine module's own file.
	static QJsonObject engineService(const QString &name)
	{
		QFile file(QStringLiteral("/usr/share/obs/obs-plugins/rtmp-services/services.json"));
		if (!file.open(QIODevice::ReadOnly))
			return {};
		const QJsonArray services =
			QJsonDocument::fromJson(file.readAll()).object().value("services").toArray();
		for (const QJsonValue &service : services)
			if (service.toObject().value("name").toString() == name)
				return service.toObject();
		return {};
	}

	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *api = nullptr;
	QStringList channels;
	int channelSeq = 0;
	std::vector<vto::alerts::AlertRequest> questions;
	int answer = int(QDialogButtonBox::Yes);
};

} // namespace settings_dialog_test
