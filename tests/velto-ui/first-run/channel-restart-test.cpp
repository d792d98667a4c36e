// A new user's custom RTMP channel lasts to the next run, as scripts/run
// makes the runs: the local back end program on the user's data folder, the
// whole program entry with its real main window. The first run signs up in
// the login window and adds the channel through the channel editor, then the
// window is closed. The next run is a process of its own (a child of this
// case, in its home), with a new back end process on the same folder on
// another port (the old one is taken meanwhile): it opens signed in, shows
// the channel's capsule with its name and goes live with it to a local nginx,
// whose recording ffprobe reads.

#include "first-run-studio.hpp"
#include "first-run-user.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"
#include "obs-app.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/ChannelsAddWin.h"
#include "channels/ChannelsDataApi/ComplexButton.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"
#include "channels/ChannelsDataApi/VTORtmpChannelView.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOMainView.h"
#include "main/main-window-services.hpp"

#include <harness/engine.h>
#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;

namespace channel_restart_test {
namespace {

using namespace first_run_studio;

constexpr int k_timed_out = -1;
// Set for the next run's process: its back end's settings, the channel's id.
constexpr const char *k_next_settings = "VTO_CHANNEL_RESTART_SETTINGS";
constexpr const char *k_next_channel = "VTO_CHANNEL_RESTART_CHANNEL";
constexpr const char *k_key = "restart-e2e-key";
constexpr const char *k_name = "My nginx";
const QString k_password = QStringLiteral("Restart#Run2024");

class ChannelRestart : public testing::Test {
protected:
	void SetUp() override
	{
		// The next run streams to the server the first run's channel names.
		if (!qEnvironmentVariableIsSet(k_next_settings)) {
			ASSERT_TRUE(nginx.start()) << nginx.errorLog().toStdString();
		}
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			// The user goes on when asked (a live of a scene without
			// sources); anything else is told and taken as a fault.
			if (request.buttons & QDialogButtonBox::Yes)
				return int(QDialogButtonBox::Yes);
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		vto::test::resetProgramEntry();
	}

	// The program entry with these steps, and a modal driver that fills the
	// channel editor and closes the live's end page; the exit status and the
	// step it ended at.
	int run(QList<std::pair<QString, Steps::Step>> steps, QString *endedAt,
		const std::function<void()> &atStart = {})
	{
		QPointer<Steps> script;
		set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
			QTimer::singleShot(150s, qApp, [] { QCoreApplication::exit(k_timed_out); });
			if (atStart)
				atStart();
			script = new Steps(steps, qApp);
			auto *modal = new QTimer(qApp);
			QObject::connect(modal, &QTimer::timeout, modal, [this] {
				vto::test::closeShownNotice();
				QWidget *widget = QApplication::activeModalWidget();
				if (auto *page = qobject_cast<VTOLiveEndDialog *>(widget))
					page->reject();
				if (auto *editor = qobject_cast<VTORtmpChannelView *>(widget);
				    editor && !editorFilled) {
					editorFilled = true;
					fill(editor);
				}
			});
			modal->start(20);
			return new VTOBasic(parent);
		});
		const int status = vto::test::runProgramEntry();
		*endedAt = script ? script->current() : QStringLiteral("never started");
		return status;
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
		for (const auto &[field, text] : {std::pair<QLineEdit *, QString>{url, nginx.url("live")},
						  {key, QString(k_key)},
						  {name, QString(k_name)}}) {
			field->setFocus();
			field->selectAll();
			QTest::keyClicks(field, text);
		}
		save->click();
		if (editor->isVisible())
			editor->reject();
	}

	// The next run, in the process of its own: what failed, empty when
	// nothing did.
	QStringList nextRun(const QString &settings, const QString &uuid)
	{
		vto::test::prepareFirstRun(settings);
		bool loginShown = false;
		CapsuleSeen capsule;
		CapsuleSeen afterLive;
		QPushButton *goLive = nullptr;
		QString endedAt;
		const auto living = [] {
			return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::Living &&
			       VTOChannelDataAPI::instance()->currentBroadcastState() == LiveBroadcasting;
		};
		QElapsedTimer sinceLive;
		const int status =
			run({{"the channel's capsule shows",
			      [&] {
				      loginShown = loginShown || vto::test::shownLoginWindow();
				      if (!channels_area())
					      return false;
				      capsule = capsule_of(uuid);
				      return capsule.shown && capsule.name == QLatin1String(k_name);
			      }},
			     {"go live is offered for the channel",
			      [&] {
				      goLive = shown_frame()->getStatusBar()->goLivePanel()->findChild<QPushButton *>(
					      QStringLiteral("GoLiveShift"));
				      if (!goLive || !goLive->isEnabled() ||
					  VTOChannelDataAPI::instance()->currentSelectedChannelsCount() != 1)
					      return false;
				      goLive->click();
				      return true;
			      }},
			     {"the live runs",
			      [&] {
				      if (!living())
					      return false;
				      sinceLive.start();
				      return true;
			      }},
			     // Long enough for nginx to record a few seconds.
			     {"the live goes on for a while", [&] { return sinceLive.elapsed() > 4000; }},
			     {"the live ends",
			      [&] {
				      if (!goLive->isEnabled())
					      return false;
				      goLive->click();
				      return true;
			      }},
			     {"the studio is back at rest",
			      [&] {
				      if (VTOPlatformApi::instance()->getLiveStatus() != VTOPlatformApi::Normal)
					      return false;
				      // The back end's list was applied long before.
				      afterLive = capsule_of(uuid);
				      return true;
			      }},
			     {"the window closes",
			      [] {
				      close_main_view(shown_frame());
				      return true;
			      }}},
			    &endedAt);
		QStringList failed;
		if (status != 0)
			failed << QStringLiteral("exit status %1, ended at: %2").arg(status).arg(endedAt);
		if (loginShown)
			failed << QStringLiteral("the login window showed: the user was not signed in");
		if (capsule.name != QLatin1String(k_name))
			failed << QStringLiteral("the capsule showed the name \"%1\"").arg(capsule.name);
		if (!afterLive.shown || afterLive.name != QLatin1String(k_name))
			failed << QStringLiteral("the capsule is gone after the back end's list");
		if (!alerts.isEmpty())
			failed << QStringLiteral("alerts: ") + alerts.join(QStringLiteral("; "));
		return failed;
	}

	vto::test::RtmpServer nginx;
	QStringList alerts;
	bool editorFilled = false;
};

TEST_F(ChannelRestart, ACustomChannelAddedInTheFirstRunIsThereSignedInAndGoesLiveInTheNext)
{
	const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/VeltoCast/local-backend";
	ASSERT_FALSE(qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
	// The next run's process runs this case again up to its statement below.
	const bool inNextRun = qEnvironmentVariableIsSet(k_next_settings);
	std::unique_ptr<vto::test::FirstRunBackend> nextBackend;
	QTcpServer oldPort;
	if (!inNextRun) {
		// ---- The first run: sign up, add the channel, close the window ----
		const QString firstSettings = vto::test::makeTempDir("first") + "/service-settings.ini";
		vto::test::FirstRunBackend firstBackend(firstSettings);
		ASSERT_TRUE(firstBackend.address().startsWith("http://127.0.0.1:"))
			<< firstBackend.stop().toStdString();
		vto::test::prepareFirstRun(firstSettings);
		vto::test::FirstRunSeen seen;
		QString uuid;
		QString endedAt;
		const int firstStatus = run(
			{{"the main window shows", [] { return channels_area() != nullptr; }},
			 {"the add window opens from the strip's menu",
			  [] {
				  VTOChannelsArea *area = channels_area();
				  auto *menu =
					  area ? area->findChild<QMenu *>(QStringLiteral("MyChannelsMenu")) : nullptr;
				  if (!menu || menu->actions().size() < 2)
					  return false;
				  menu->actions().at(1)->trigger();
				  return true;
			  }},
			 {"the custom RTMP button opens the editor",
			  [] {
				  VTOChannelsArea *area = channels_area();
				  auto *addWin = area ? area->findChild<ChannelsAddWin *>() : nullptr;
				  auto *rtmp = addWin ? addWin->findChild<ComplexButton *>(QStringLiteral("AddRTMPBtn"))
						      : nullptr;
				  if (!rtmp || !rtmp->isVisible())
					  return false;
				  QTest::mousePress(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
				  QTest::mouseRelease(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
				  return true;
			  }},
			 {"the back end keeps the channel",
			  [&] {
				  for (const QVariantMap &record : VTOChannelDataAPI::instance()->getAllChannelInfo())
					  if (record.value(g_streamKey).toString() == k_key &&
					      !record.value(g_customUserDataSeq).toString().isEmpty())
						  uuid = record.value(g_channelUUID).toString();
				  return !uuid.isEmpty() && capsule_of(uuid).shown;
			  }},
			 {"the window closes",
			  [] {
				  close_main_view(shown_frame());
				  return true;
			  }}},
			&endedAt, [&] { new vto::test::FirstRunUser(seen, "restart@example.com", k_password, qApp); });
		const QByteArray firstPrinted = firstBackend.stop();
		ASSERT_EQ(firstStatus, 0) << "ended at: " << endedAt.toStdString() << "\n"
					  << alerts.join('\n').toStdString();
		ASSERT_TRUE(seen.typed) << "the sign-up page came up";
		ASSERT_FALSE(uuid.isEmpty());
		EXPECT_TRUE(firstPrinted.contains("POST /velto_pc/velto-user-api/v2/rtmp signature=ok"))
			<< firstPrinted.toStdString();
		EXPECT_FALSE(firstPrinted.contains(k_key)) << "the stream key is never printed";
		vto::test::resetProgramEntry();

		// ---- A new back end on the same folder, on another port ----
		ASSERT_TRUE(oldPort.listen(QHostAddress::LocalHost, quint16(QUrl(firstBackend.address()).port())));
		const QString nextSettings = vto::test::makeTempDir("next") + "/service-settings.ini";
		nextBackend = std::make_unique<vto::test::FirstRunBackend>(nextSettings);
		ASSERT_TRUE(nextBackend->address().startsWith("http://127.0.0.1:"))
			<< nextBackend->stop().toStdString();
		ASSERT_NE(nextBackend->address(), firstBackend.address());
		qputenv(k_next_settings, nextSettings.toUtf8());
		qputenv(k_next_channel, uuid.toUtf8());
	}

	// ---- The next run, in a process of its own ----
	EXPECT_EXIT(
		{
			QStringList failed =
				nextRun(qEnvironmentVariable(k_next_settings), qEnvironmentVariable(k_next_channel));
			// This process ends here, before the harness would look.
			if (const std::string faults = vto::test::graphicsFaultsSoFar(); !faults.empty())
				failed << "the engine or Qt logged graphics faults:" + QString::fromStdString(faults);
			fprintf(stderr, "%s\n", qPrintable(failed.join('\n')));
			fflush(stderr);
			std::_Exit(failed.isEmpty() ? 0 : 1);
		},
		testing::ExitedWithCode(0), "");
	qunsetenv(k_next_settings);
	qunsetenv(k_next_channel);
	const QByteArray nextPrinted = nextBackend->stop();
	EXPECT_TRUE(nextPrinted.contains("GET /velto_pc/velto-auth-api/auth/session signature=ok"))
		<< nextPrinted.toStdString();
	EXPECT_TRUE(nextPrinted.contains("GET /velto_pc/velto-user-api/v2/rtmp signature=ok"))
		<< nextPrinted.toStdString();

	const QString recording = nginx.recordingPath(k_key, "live");
	auto probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe) << "nginx recorded no stream of the key " << k_key << ": " << nginx.errorLog().toStdString();
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_NE(video, nullptr);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_GT(video->width, 0);
	EXPECT_GT(video->height, 0);
	// The back end still holds what the user made, owner-only.
	EXPECT_TRUE(vto::test::readFile(data + "/destinations.json").contains(k_name));
	EXPECT_EQ(QFileInfo(data + "/destinations.json").permissions() &
			  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
		  QFileDevice::Permissions());
}

} // namespace
} // namespace channel_restart_test
