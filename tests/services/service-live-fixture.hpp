// A service's live on the engine for real, as its live tests run it: the
// journal, the nginx ingest, the local back end and the service's fakes with
// their settings file, a signed-in user, the main window with its outputs
// reset, the platform core, the channel store, the go-live panel and the
// going-live driver; and what those tests check on the way: a channel
// seeded or added by its sign-in, the stream at the ingest read back with
// ffprobe, and no secret in the logs.

#pragma once

#include "ingest.h"
#include "outputs-fixture.hpp"
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOPlatformBase.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <velto-backend/backend.h>

#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vto::test {
class ShippedTexts;
struct NamedSecret;
} // namespace vto::test

namespace outputs_test {

class ServiceLiveTest : public OutputsEngineTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// The steps of the set-up a service fills in, in this order.
	// The sign-in shows pages: the studio's application object and a user
	// folder of the case's own.
	virtual bool withPages() const { return false; }
	// The service's fakes, once the ingest and the back end run.
	virtual void startServices() {}
	// The back end's part of the settings file is written: the service's own.
	virtual void writeSettings() {}
	// The settings file is written: make it the one in use.
	virtual void useSettings();
	// The studio's account, signed in.
	virtual QJsonObject signedInUser() const = 0;
	// The engine and the window are up, before the outputs are made.
	virtual void prepareWindow() {}
	// Every alert of a case, answered with the button it returns: kept in
	// `alerts` and answered OK unless a case says otherwise.
	virtual int onAlert(const vto::alerts::AlertRequest &request);
	// The case's own seams, set after the alert handler and taken down
	// before it.
	virtual void installSeams() {}
	virtual void removeSeams() {}
	// After the back end stopped.
	virtual void stopServices() {}

	// For writeSettings: text after the back end's, and the studio's API
	// base at a fake while the rest of the back end stays the local one.
	void addSettings(const QByteArray &text);
	void useApiBase(const QString &url);

	// The platform's record of a signed-in channel; `fields` add to it.
	static QVariantMap channelRecord(const QString &uuid, const QString &platform, const QVariantMap &fields,
					 bool selected = true, int order = 0);
	// The record in the store, its dual output unset; false when the store
	// did not take it.
	bool storeChannel(const QVariantMap &record);
	// storeChannel, then active when selected (added otherwise): its
	// platform, null when there is none.
	VTOPlatformBase *seedChannel(const QVariantMap &record);
	// A channel in the store selected for going live, its dual output unset
	// and active: its platform, null when there is none.
	VTOPlatformBase *selectForLive(const QString &uuid);

	// Add channel -> the platform, as the add-channel window runs it; true
	// once the sign-in has answered. In the modal browser the dialogs still
	// open at the bound are closed, and that is a failure too.
	// The browser window is closed as the user closes it once closeWhen
	// says so.
	enum class SignInWindow { None, Browser };
	bool addChannel(const QString &platform, SignInWindow window = SignInWindow::None,
			const std::function<bool()> &closeWhen = {});
	QList<QVariantMap> channelsOf(const QString &platform) const;
	// Rejects every dialog on screen: a bound's end, so that a case whose
	// dialog holds its loop fails instead of hanging.
	static void closeOpenDialogs();
	// The platform's one channel once the store holds it with its picture;
	// empty when it did not come.
	QString waitForAddedChannel(const QString &platform);

	// The key publishes at the ingest.
	testing::AssertionResult publishes(const QString &key) const;
	// The key publishes and its recording grows enough for ffprobe; the
	// recording is `recording` from then on.
	testing::AssertionResult streamsToTheIngest(const QString &key);
	// ffprobe reads H.264 video in `recording`, of that size when one is given.
	testing::AssertionResult recordedH264(QSize size = {}) const;
	// Ends the live as the driver does, reading the live-end summary as it
	// opens over the main frame (withMainFrame): its page type, then its
	// labels' texts once they name `name` (or as they stand after a bound);
	// the summary is closed then.
	testing::AssertionResult endLiveReadingSummary(const QString &name, QStringList &summary);
	// No journal of the case holds any of the secrets.
	testing::AssertionResult noSecretLogged(const std::vector<vto::test::NamedSecret> &secrets) const;

	// The texts a user reads, as the locale file ships them, until the case ends.
	static void translateAsShipped(const vto::test::ShippedTexts &texts);

	// The studio's log, a line a record: module and message.
	std::string liveLog() const;
	// The alerts and the log, for a failure's message.
	std::string why() const;

	// The studio's own log (nginx keeps its log elsewhere, with the keys it was given).
	QString logs;
	QString settingsPath;
	QString recording;
	QStringList alerts;
	vto::services::Ingest *ingest = nullptr;
	vto::backend::Backend backend;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<GoLivePannel> panel;
	std::unique_ptr<vto::services::PlatformTestDriver> driver;
	// The process's browser panels were set for a sign-in and go at the end.
	bool panelSet = false;
};

} // namespace outputs_test
