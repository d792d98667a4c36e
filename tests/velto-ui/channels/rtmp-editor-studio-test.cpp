// A custom RTMP channel from the strip's menu to the screen of nginx: the
// add window's custom RTMP button opens the editor, which is filled as the
// user would; the record it stores gets its capsule, is selected and the
// go-live click streams to the local server through the local back end;
// ffprobe reads what nginx recorded.

#include "../shipped-texts.hpp"
#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/ChannelsAddWin.h"
#include "channels/ChannelsDataApi/ComplexButton.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"
#include "channels/ChannelsDataApi/VTORtmpChannelView.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"
#include "main/VTOBasicStatusBar.h"

#include <velto-backend/backend.h>

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>
#include <iterator>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

class RtmpEditorStudioTest : public OutputsEngineTest {
protected:
	bool withMainFrame() const override { return true; }
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settings, 5000));
		vto::settings::useFile(settings);
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-1"}, {"QUIB_CHK", "chk-1"}});
		ASSERT_TRUE(backend.signInAs("studio-user@example.com", "ses-1"));
		ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
		OutputsEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		goLive = frame->getStatusBar()->goLivePanel()->findChild<QPushButton *>(QStringLiteral("GoLiveShift"));
		ASSERT_NE(goLive, nullptr);
		store = VTOChannelDataAPI::instance();
		api = VTOPlatformApi::instance();
		window->DeferSaveEnd();
		window->ResetOutputs();
		set("Output", "Reconnect", int64_t(0));
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
		// The store's own state requests, wired once as the channels area does.
		// Wired for each case: the store is unwired as each case starts.
		store->connectUIsignals();
		followOutputEventsWhile(window.get());
		ASSERT_TRUE(api->initialize());
		frame->show();
		// The end page runs modally: closed as it opens.
		QObject::connect(&modalDriver, &QTimer::timeout, [this] {
			QWidget *modal = QApplication::activeModalWidget();
			if (auto *page = qobject_cast<VTOLiveEndDialog *>(modal))
				page->reject();
			auto *editor = qobject_cast<VTORtmpChannelView *>(modal);
			if (editor && !editorFilled) {
				editorFilled = true;
				if (onEditor)
					onEditor(editor);
				else
					fill(editor);
			}
		});
		modalDriver.start(20);
	}
	void TearDown() override
	{
		modalDriver.stop();
		if (api && api->getLiveStatus() != VTOPlatformApi::Normal) {
			emit store->sigTrySetBroadcastState(LiveStopGo);
			vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 30s);
		}
		vto::alerts::clearHandler();
		if (store) {
			store->clearAll();
			emit store->sigAllClear();
			store->forceStatesForTesting(LiveReady, RecordReady);
		}
		OutputsEngineTest::TearDown();
		// A tile deleted later lets go of its settings panel later again:
		// each round of deferred deletions may post the next.
		for (int round = 0; round < 3; ++round)
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		backend.stop();
	}

	// What the user does in the editor: the RTMP entry, the local server,
	// a key and a name, then Save.
	void fill(VTORtmpChannelView *editor)
	{
		auto *platform = editor->findChild<VTOComboBox *>("PlatformCombbox");
		auto *url = editor->findChild<VTOLineEdit *>("RTMPUrlEdit");
		auto *key = editor->findChild<VTOLineEdit *>("StreamKeyEdit");
		auto *name = editor->findChild<VTOLineEdit *>("NameEdit");
		auto *save = editor->findChild<QPushButton *>("SaveBtn");
		if (!platform || !url || !key || !name || !save) {
			editor->reject();
			return;
		}
		platform->setCurrentIndex(platform->count() - 3);
		for (const auto &[field, text] : {std::pair<QLineEdit *, QString>{url, server.url("live")},
						  {key, QString(k_key)},
						  {name, QString(k_name)}}) {
			field->setFocus();
			field->selectAll();
			QTest::keyClicks(field, text);
		}
		saveWasEnabled = save->isEnabled();
		save->click();
		if (editor->isVisible())
			editor->reject();
	}

	// The menu's second entry opens the add window; its custom RTMP button
	// hands the command over on the next turn, and the driver meets the
	// editor.
	bool openTheEditor(VTOChannelsArea *area)
	{
		auto *menu = area->findChild<QMenu *>(QStringLiteral("MyChannelsMenu"));
		EXPECT_NE(menu, nullptr);
		if (!menu)
			return false;
		EXPECT_EQ(menu->actions().size(), 3);
		menu->actions().at(1)->trigger();
		ChannelsAddWin *addWin = nullptr;
		EXPECT_TRUE(vto::test::waitUntil(
			[&] { return (addWin = area->findChild<ChannelsAddWin *>()) != nullptr; }, 5s));
		auto *rtmp = addWin ? addWin->findChild<ComplexButton *>(QStringLiteral("AddRTMPBtn")) : nullptr;
		EXPECT_NE(rtmp, nullptr);
		if (!rtmp)
			return false;
		QTest::mousePress(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
		QTest::mouseRelease(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
		return vto::test::waitUntil([&] { return editorFilled; }, 10s);
	}
	// The uuid of the stored channel.
	QString addThroughTheEditor(VTOChannelsArea *area)
	{
		QSignalSpy added(store, &VTOChannelDataAPI::channelAdded);
		EXPECT_TRUE(openTheEditor(area)) << "the button opened the editor";
		EXPECT_TRUE(saveWasEnabled);
		EXPECT_TRUE(vto::test::waitUntil([&] { return added.count() >= 1; }, 5s))
			<< alerts.join("; ").toStdString();
		// The strip's start-up and the test both wire the store: still one announcement.
		EXPECT_EQ(added.count(), 1);
		return added.isEmpty() ? QString() : added.first().first().toString();
	}
	bool shownInTheStrip(VTOChannelsArea *area, const QString &uuid)
	{
		return vto::test::waitUntil(
			[&] {
				for (const ChannelCapsule *capsule : area->findChildren<ChannelCapsule *>())
					if (capsule->channelID() == uuid && capsule->isVisible())
						return true;
				return false;
			},
			5s);
	}
	// What the back end was asked for the live, with the names of the
	// cookies each request carried (their values are the session's).
	std::string liveRequests() const
	{
		std::string text;
		for (const vto::backend::ReceivedRequest &r : backend.requests()) {
			if (!r.path.startsWith(QLatin1String("/live")))
				continue;
			QStringList names;
			for (const QByteArray &part : r.headers.value(QStringLiteral("cookie")).split(';'))
				names << QString::fromLatin1(part.trimmed().split('=').first());
			text += QStringLiteral("%1 %2 cookies: %3\n")
					.arg(r.method, r.path, names.join(u' '))
					.toStdString();
		}
		return text.empty() ? std::string("no live request reached the back end") : text;
	}
	// A live of the selected channels to nginx and back; what nginx recorded.
	void goLiveAndProbe()
	{
		ASSERT_TRUE(vto::test::waitUntil([&] { return goLive->isEnabled(); }, 5s));
		goLive->click();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return api->getLiveStatus() == VTOPlatformApi::Living &&
				       store->currentBroadcastState() == LiveBroadcasting;
			},
			30s))
			<< alerts.join("; ").toStdString() << "\n"
			<< liveRequests();
		const QString recording = server.recordingPath(k_key, "live");
		ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
			<< server.errorLog().toStdString();

		goLive->click();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return api->getLiveStatus() == VTOPlatformApi::Normal &&
				       store->currentBroadcastState() == LiveReady && !window->StreamingActive();
			},
			30s));
		EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();

		auto probe = vto::test::ffprobe(recording);
		ASSERT_TRUE(probe);
		const vto::test::ProbedStream *video = probe->firstOf("video");
		ASSERT_NE(video, nullptr);
		EXPECT_EQ(video->codec, "h264");
		EXPECT_EQ(video->width, int(kCx));
		EXPECT_EQ(video->height, int(kCy));
	}

	static constexpr const char *k_key = "editor-e2e-key";
	static constexpr const char *k_name = "Local nginx";

	vto::backend::Backend backend;
	vto::test::RtmpServer server;
	QStringList alerts;
	QTimer modalDriver;
	bool editorFilled = false;
	bool saveWasEnabled = false;
	// What the case does in the editor instead of filling it.
	std::function<void(VTORtmpChannelView *)> onEditor;
	QPushButton *goLive = nullptr;
	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *api = nullptr;
};

TEST_F(RtmpEditorStudioTest, AChannelAddedThroughTheEditorGoesLiveToTheLocalServer)
{
	ASSERT_TRUE(initChannelUI());
	auto *area = frame->getChannelsArea()->findChild<VTOChannelsArea *>();
	ASSERT_NE(area, nullptr);
	QSignalSpy activated(api, &VTOPlatformApi::platformActiveDone);
	const QString uuid = addThroughTheEditor(area);
	ASSERT_FALSE(uuid.isEmpty());
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_data_type).toInt(), int(RTMPType));
	EXPECT_EQ(record.value(g_channelRtmpUrl).toString(), server.url("live"));
	EXPECT_EQ(record.value(g_displayLine1).toString(), k_name);
	ASSERT_TRUE(shownInTheStrip(area, uuid)) << "the strip shows the new channel";

	// A new working channel is selected for the next live as it is added.
	ASSERT_TRUE(vto::test::waitUntil([&] { return activated.count() >= 1; }, 5s));
	EXPECT_EQ(store->getChannelUserStatus(uuid), int(Enabled));
	ASSERT_EQ(store->currentSelectedChannelsCount(), 1);
	goLiveAndProbe();
}

// The editor opened from the strip, in the shipped words: what is wrong with
// a pasted or typed address shows under the field, the address kept whole,
// and Save stays off until it is right; nothing is stored.
TEST_F(RtmpEditorStudioTest, TheEditorFromTheStripSaysWhatIsWrongWithTheAddress)
{
	vto::test::ShippedTexts shipped;
	qApp->installTranslator(&shipped);
	const auto untranslate = qScopeGuard([&] { qApp->removeTranslator(&shipped); });
	ASSERT_TRUE(initChannelUI());
	auto *area = frame->getChannelsArea()->findChild<VTOChannelsArea *>();
	ASSERT_NE(area, nullptr);
	const auto text = [&](const char *key) { return shipped.texts.value(key); };
	const QString longAddress = "rtmp://127.0.0.1/live/" + QString(3978, QLatin1Char('k'));
	const struct {
		const char *what;
		QString address;
		QString says;
	} cases[] = {
		{"4,000 characters pasted", longAddress, text("Channels.RTMP.Address.TooLong").arg(4000).arg(1000)},
		{"a space", "rtmp://127.0.0.1/my live", text("Channels.RTMP.Address.Blank")},
		{"the scheme alone", "rtmp://", text("Channels.RTMP.Address.NoServer").arg("rtmp://")},
		{"another scheme", "http://127.0.0.1/live", text("Channels.RTMP.Address.SchemeRtmp")},
		{"a good address", server.url("live"), {}},
	};
	ASSERT_FALSE(text("Channels.RTMP.Address.TooLong").isEmpty());
	QSignalSpy added(store, &VTOChannelDataAPI::channelAdded);
	int checked = 0;
	onEditor = [&](VTORtmpChannelView *editor) {
		const auto closeIt = qScopeGuard([&] { editor->reject(); });
		auto *platform = editor->findChild<VTOComboBox *>("PlatformCombbox");
		auto *url = editor->findChild<VTOLineEdit *>("RTMPUrlEdit");
		auto *key = editor->findChild<VTOLineEdit *>("StreamKeyEdit");
		auto *name = editor->findChild<VTOLineEdit *>("NameEdit");
		auto *save = editor->findChild<QPushButton *>("SaveBtn");
		auto *says = editor->findChild<QLabel *>("AddressProblemLabel");
		ASSERT_TRUE(platform && url && key && name && save && says);
		platform->setCurrentIndex(platform->findData(text("Channels.UserInputRTMP")));
		ASSERT_TRUE(url->isEnabled());
		for (QLineEdit *field : {key, name}) {
			field->setFocus();
			field->selectAll();
			QTest::keyClicks(field, field == key ? k_key : k_name);
		}
		for (const auto &c : cases) {
			SCOPED_TRACE(c.what);
			QApplication::clipboard()->setText(c.address);
			url->setFocus();
			url->selectAll();
			url->paste();
			EXPECT_EQ(url->text(), c.address) << "kept whole";
			EXPECT_EQ(says->isVisible(), !c.says.isEmpty());
			if (!c.says.isEmpty()) {
				EXPECT_EQ(says->text(), c.says);
				EXPECT_TRUE(vto::test::waitUntil(
					[&] { return says->height() >= says->heightForWidth(says->width()); }, 2s))
					<< "shown whole";
			}
			EXPECT_EQ(save->isEnabled(), c.says.isEmpty());
			++checked;
		}
	};
	ASSERT_TRUE(openTheEditor(area)) << "the button opened the editor";
	EXPECT_EQ(checked, int(std::size(cases)));
	EXPECT_TRUE(added.isEmpty());
	EXPECT_TRUE(store->isEmpty());
}

// The channel is kept in the cache file of the user's folder: a studio
// started again with the same folder, whose store starts empty as a new
// process's does, shows it from the file and goes live with it.
TEST_F(RtmpEditorStudioTest, AChannelAddedThroughTheEditorIsThereAfterARestartAndGoesLive)
{
	static QString home;
	home = vto::test::makeTempDir("home-config");
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", home.toUtf8().constData(), name);
	});
	const auto restore = qScopeGuard([] { vto_set_config_path(nullptr); });
	const auto startChannels = [this] {
		EXPECT_TRUE(initChannelUI());
		window->Api()->dispatchHostEvent(5, {});
		return vto::test::waitUntil([&] { return store->isInitilized(); }, 10s);
	};

	ASSERT_TRUE(startChannels());
	auto *area = frame->getChannelsArea()->findChild<VTOChannelsArea *>();
	ASSERT_NE(area, nullptr);
	const QString uuid = addThroughTheEditor(area);
	ASSERT_FALSE(uuid.isEmpty());
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->getChannelUserStatus(uuid) == int(Enabled); }, 5s));
	// Written a second after the change, for the user alone.
	const QString cache = getChannelCacheFilePath();
	const auto cached = [&] {
		QMap<QString, QVariantMap> map;
		QDataStream in(vto::test::readFile(cache));
		in.setVersion(QDataStream::Qt_5_12);
		in >> map;
		return map;
	};
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return cached().value(uuid).value(g_channelUserStatus).toInt() == int(Enabled); }, 5s));
	const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
						QFileDevice::ExeGroup | QFileDevice::ReadOther |
						QFileDevice::WriteOther | QFileDevice::ExeOther;
	EXPECT_EQ(QFileInfo(cache).permissions() & others, QFileDevice::Permissions());

	// The studio closes; the next one starts with an empty store.
	window.reset();
	frame.reset();
	ASSERT_TRUE(vto_sync_invoke_for(
		store, [this] { store->setInitialized(false); }, 5s));
	store->clearAll();
	ASSERT_TRUE(store->isEmpty());
	frame = std::make_unique<VTOMainView>();
	window = std::make_unique<TestWindow>(profile, folder, frame.get());
	showColorScene();
	window->DeferSaveEnd();
	window->ResetOutputs();
	followOutputEventsWhile(window.get());
	goLive = frame->getStatusBar()->goLivePanel()->findChild<QPushButton *>(QStringLiteral("GoLiveShift"));
	ASSERT_NE(goLive, nullptr);
	frame->show();

	ASSERT_TRUE(startChannels());
	area = frame->getChannelsArea()->findChild<VTOChannelsArea *>();
	ASSERT_NE(area, nullptr);
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelRtmpUrl).toString(), server.url("live"));
	EXPECT_EQ(record.value(g_displayLine1).toString(), k_name);
	EXPECT_EQ(store->getChannelUserStatus(uuid), int(Enabled));
	ASSERT_TRUE(shownInTheStrip(area, uuid)) << "the strip shows the channel from the file";
	goLiveAndProbe();
}

} // namespace
} // namespace outputs_test
