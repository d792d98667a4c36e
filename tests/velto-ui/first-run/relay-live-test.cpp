// Going live on several channels as a new user does, with the local back
// end program scripts/run starts and real nginx servers as the channels: the
// user signs up, adds each channel in the custom RTMP editor, puts a red
// scene live and presses Go Live in the main window. The back end relays
// the one stream to every channel; what each server recorded is decoded and
// held against the scene, the strip and the live's summary say which
// channel the live reached. One channel alone still goes out directly, and
// its reconnects show in the status bar.

#include "first-run-studio.hpp"
#include "first-run-user.hpp"
#include "program-entry.hpp"

#include "obs-app.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelsAddWin.h"
#include "channels/ChannelsDataApi/ComplexButton.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsDataApi/VTORtmpChannelView.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "channels/LiveEnd-Summary/VTOLiveEndItem.h"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOBasicStatusBarButtonFrame.h"
#include "main/main-window-services.hpp"

#include <harness/ffprobe.h>
#include <harness/frames.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;

namespace relay_live_test {
namespace {

using namespace first_run_studio;

// Handed to QCoreApplication::exit when the run takes too long. It is not 0, so the ASSERT_EQ on
// the status fails and prints the step the script was stuck at.
constexpr int k_timed_out = -1;
const QString k_password = QStringLiteral("Relay#Live2024");

// One channel to add and check. The server is borrowed: it lives on the test's stack and must
// outlast both run() and the reading of its recording.
struct Destination {
	vto::test::RtmpServer *server;
	QString key;
	QString name;
};

// A row of the live's summary as the user reads it.
struct SummaryRow {
	QString channel;
	QString result;
};

// The channels in the strip, by the key the user typed.
QString channel_of_key(const QString &key)
{
	// A record that has the key but no g_customUserDataSeq yet does not count, so the step that
	// calls this goes on waiting until that value is filled in.
	for (const QVariantMap &record : VTOChannelDataAPI::instance()->getAllChannelInfo())
		if (record.value(g_streamKey).toString() == key &&
		    !record.value(g_customUserDataSeq).toString().isEmpty())
			return record.value(g_channelUUID).toString();
	return {};
}

// The text a channel's tile shows under its name while it is set aside.
QString tile_error(const QString &uuid)
{
	// An empty result has several causes: no strip, no visible tile for the channel, or a tile
	// whose error frame is hidden. A caller that waits for the error to clear therefore needs a
	// second sign as well.
	VTOChannelsArea *area = channels_area();
	if (!area)
		return {};
	for (ChannelCapsule *capsule : area->findChildren<ChannelCapsule *>()) {
		if (capsule->channelID() != uuid || !capsule->isVisible())
			continue;
		const auto *frame = capsule->findChild<QWidget *>(QStringLiteral("ErrorFrame"));
		const auto *label = capsule->findChild<QLabel *>(QStringLiteral("ErrorLabel"));
		return frame && label && frame->isVisible() ? label->text() : QString();
	}
	return {};
}

// Both the platform's live status and the channel data's broadcast state must agree, so a live
// that only one of them has reached does not count yet.
bool living()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::Living &&
	       VTOChannelDataAPI::instance()->currentBroadcastState() == LiveBroadcasting;
}

// The same button starts the live in untilLive() and ends it in untilEnd(). Null while no main
// window is shown, which the steps take as not ready.
QPushButton *go_live_button()
{
	VTOMainView *frame = shown_frame();
	return frame ? frame->getStatusBar()->goLivePanel()->findChild<QPushButton *>(QStringLiteral("GoLiveShift"))
		     : nullptr;
}

// Every running process's arguments that hold one of the texts.
QStringList arguments_holding(const QList<QByteArray> &texts)
{
	QStringList found;
	for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
		// Entries such as "self" or "sys" are not numbers, so toInt() gives 0 and they are passed
		// over; only process directories are left.
		if (pid.toInt() <= 0)
			continue;
		const QByteArray arguments = vto::test::readFile("/proc/" + pid + "/cmdline");
		// An empty text is skipped because every byte array contains it and each process would
		// match. A process that holds two of the texts is listed twice.
		for (const QByteArray &text : texts)
			if (!text.isEmpty() && arguments.contains(text))
				found << QStringLiteral("%1: %2").arg(pid,
								      QString::fromUtf8(arguments).replace('\0', ' '));
	}
	return found;
}

// The processes whose parent is pid, by their program's name.
QStringList children_of(qint64 pid)
{
	QStringList names;
	for (const QString &child : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
		// A stat line starts like "812 (nginx) S 640": split at spaces, index 1 is the name with
		// its brackets and index 3 the parent's pid. Callers must compare against "(nginx)",
		// brackets included.
		const QList<QByteArray> stat = vto::test::readFile("/proc/" + child + "/stat").split(' ');
		if (stat.size() > 3 && stat[3].toLongLong() == pid)
			names << QString::fromUtf8(stat[1]);
	}
	return names;
}

// Runs the whole program once per test. A test fills destinations first, since untilLive() builds
// its steps from that list, then appends its own steps and untilEnd(), calls run(), and only
// afterwards checks what the steps and the modal driver left in the fields.
class RelayLive : public testing::Test {
protected:
	void SetUp() override
	{
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			// The user goes on when asked; anything else is told and taken as a fault.
			if (request.buttons & QDialogButtonBox::Yes)
				return int(QDialogButtonBox::Yes);
			// Kept rather than failed on the spot: the tests print these next to the step that was
			// reached, and the relay test also demands that there are none.
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
		settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
		// Must be up before the first run is prepared. If the address is not a local one, stop()
		// supplies what the program printed as the failure's message.
		backend = std::make_unique<vto::test::FirstRunBackend>(settings);
		ASSERT_TRUE(backend->address().startsWith("http://127.0.0.1:")) << backend->stop().toStdString();
		vto::test::prepareFirstRun(settings);
	}
	void TearDown() override
	{
		// The handler captures this fixture, so it must not stay installed once the fixture is
		// gone.
		vto::alerts::clearHandler();
		vto::test::resetProgramEntry();
	}

	// The program entry with the user's steps; a modal driver fills each
	// editor with the next destination and reads the live's summary as it
	// opens. The exit status; *endedAt names the step it ended at.
	int run(QList<std::pair<QString, Steps::Step>> steps, QString *endedAt)
	{
		// Stays null if the factory is never called, which is how "never started" is told apart
		// from a step's name.
		QPointer<Steps> script;
		set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
			// Ends a script that hangs on a step that never comes true; without it the event loop
			// would run on for ever.
			QTimer::singleShot(200s, qApp, [] { QCoreApplication::exit(k_timed_out); });
			new vto::test::FirstRunUser(seen, "relay@example.com", k_password, qApp);
			script = new Steps(steps, qApp);
			// A timer and not a step, because a modal dialog holds up the code that opened it
			// while timers still fire inside its event loop. Every 20 ms it looks at whichever
			// modal widget is on top.
			auto *modal = new QTimer(qApp);
			QObject::connect(modal, &QTimer::timeout, modal, [this] {
				vto::test::closeShownNotice();
				QWidget *widget = QApplication::activeModalWidget();
				// Read once it is laid out: its rows' titles are cut to their width then.
				if (auto *page = qobject_cast<VTOLiveEndDialog *>(widget)) {
					// The first tick that sees the summary only starts the clock; a tick more than
					// 300 ms later reads the rows and closes the dialog, so that the program can
					// go on.
					if (!summaryShown.isValid())
						summaryShown.start();
					else if (summaryShown.elapsed() > 300) {
						readSummary(page);
						page->reject();
					}
				}
				// Each opened editor is filled once. With the first one open, editorsOpened is 1
				// and filled 0, so it is filled; filled becomes 1 before fill() begins, and later
				// ticks, even ones that fire during the typing, find 1 > 1 false.
				if (auto *editor = qobject_cast<VTORtmpChannelView *>(widget);
				    editor && filled < destinations.size() && editorsOpened > filled)
					fill(editor, destinations[filled++]);
			});
			modal->start(20);
			return new VTOBasic(parent);
		});
		const int status = vto::test::runProgramEntry();
		*endedAt = script ? script->current() : QStringLiteral("never started");
		return status;
	}

	// What the user does in the editor: the RTMP entry, the server, the key
	// and a name, then Save.
	static void fill(VTORtmpChannelView *editor, const Destination &to)
	{
		auto *platform = editor->findChild<VTOComboBox *>("PlatformCombbox");
		auto *url = editor->findChild<VTOLineEdit *>("RTMPUrlEdit");
		auto *key = editor->findChild<VTOLineEdit *>("StreamKeyEdit");
		auto *name = editor->findChild<VTOLineEdit *>("NameEdit");
		auto *save = editor->findChild<QPushButton *>("SaveBtn");
		// Without one of these widgets the editor is closed unsaved. The channel then never
		// appears, and the run ends at the step that waits for the back end to keep it.
		if (!platform || !url || !key || !name || !save) {
			editor->reject();
			return;
		}
		// Counted from the end of the list: with ten entries this picks index 7. Adding or
		// removing entries after it would select another platform.
		platform->setCurrentIndex(platform->count() - 3);
		for (const auto &[field, text] :
		     {std::pair<QLineEdit *, QString>{url, to.server->url("live")}, {key, to.key}, {name, to.name}}) {
			// Selecting everything first makes the typed text replace whatever the field already
			// holds instead of adding to it.
			field->setFocus();
			field->selectAll();
			QTest::keyClicks(field, text);
		}
		save->click();
		// An editor that refused to save would stay modal and block the main window, so it is
		// closed; the missing channel then shows up in the next step.
		if (editor->isVisible())
			editor->reject();
	}

	void readSummary(VTOLiveEndDialog *page)
	{
		summary.clear();
		for (VTOLiveEndItem *row : page->findChildren<VTOLiveEndItem *>()) {
			// A custom channel's row is titled with the name the user gave it.
			const auto *name = row->findChild<QLabel *>(QStringLiteral("liveTitleLabel"));
			// isHidden() asks whether the label itself was hidden. A hidden label is stored as an
			// empty result, which is what the direct live expects.
			const auto *result = row->findChild<QLabel *>(QStringLiteral("relayResultLabel"));
			summary.push_back({name ? name->text() : QString(),
					   result && !result->isHidden() ? result->text() : QString()});
		}
	}

	// The user's steps up to a live on every destination: the channels
	// added one by one from the strip's menu, a red colour over the whole
	// scene put live, Go Live.
	QList<std::pair<QString, Steps::Step>> untilLive()
	{
		// A step that returns false is not done yet and is tried again; one that returns true
		// hands over to the next. Steps that click must therefore return true right after the
		// click, or they would click twice.
		QList<std::pair<QString, Steps::Step>> steps{{"the main window shows", [] { return channels_area(); }}};
		for (qsizetype i = 0; i < destinations.size(); ++i) {
			steps.append(
				{QStringLiteral("the add window opens from the strip's menu (%1)").arg(i), [this, i] {
					 VTOChannelsArea *area = channels_area();
					 auto *menu = area ? area->findChild<QMenu *>(QStringLiteral("MyChannelsMenu"))
							   : nullptr;
					 // Waits until the editors before this one have been filled: for the second
					 // channel, i is 1 and filled must have reached 1.
					 if (!menu || menu->actions().size() < 2 || filled != i)
						 return false;
					 menu->actions().at(1)->trigger();
					 return true;
				 }});
			steps.append({QStringLiteral("the custom RTMP button opens the editor (%1)").arg(i), [this] {
					      VTOChannelsArea *area = channels_area();
					      auto *addWin = area ? area->findChild<ChannelsAddWin *>() : nullptr;
					      auto *rtmp = addWin ? addWin->findChild<ComplexButton *>(
									    QStringLiteral("AddRTMPBtn"))
								  : nullptr;
					      if (!rtmp || !rtmp->isVisible())
						      return false;
					      // Counted before the click, because the click may not return until the
					      // editor closes, and the modal driver fills the editor only once it has
					      // been counted.
					      ++editorsOpened;
					      QTest::mousePress(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
					      QTest::mouseRelease(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
					      return true;
				      }});
			steps.append({QStringLiteral("the back end keeps the channel (%1)").arg(i), [this, i] {
					      const QString uuid = channel_of_key(destinations[i].key);
					      // The tile must show as well as the record exist, since later steps read
					      // the tile. Appending here keeps uuids in the order of destinations, so
					      // the same index works in both.
					      if (uuid.isEmpty() || !capsule_of(uuid).shown)
						      return false;
					      uuids.append(uuid);
					      return true;
				      }});
		}
		steps.append({"a red colour fills the live scene", [this] { return putRedLive(); }});
		// Waits for the selected count to match exactly, so that Go Live is not pressed with a
		// channel left out.
		steps.append({"every channel is on", [this] {
				      return VTOChannelDataAPI::instance()->currentSelectedChannelsCount() ==
					     int(destinations.size());
			      }});
		steps.append({"go live", [] {
				      QPushButton *button = go_live_button();
				      if (!button || !button->isEnabled())
					      return false;
				      button->click();
				      return true;
			      }});
		steps.append({"the live runs", [this] {
				      if (!living())
					      return false;
				      // All later waits, such as ten seconds of live or the moment a server is
				      // stopped, are measured from here and not from the click on Go Live.
				      sinceLive.start();
				      return true;
			      }});
		return steps;
	}

	// The click that ends the live is followed by the summary, which the modal driver in run()
	// reads and closes; the second step only waits for its rows. The window is closed last, once
	// the platform is back to Normal.
	QList<std::pair<QString, Steps::Step>> untilEnd()
	{
		return {{"the live ends",
			 [] {
				 QPushButton *button = go_live_button();
				 if (!button || !button->isEnabled())
					 return false;
				 button->click();
				 return true;
			 }},
			{"the summary shows", [this] { return !summary.empty(); }},
			{"the studio is back at rest",
			 [] { return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::Normal; }},
			{"the window closes", [] {
				 close_main_view(shown_frame());
				 return true;
			 }}};
	}

	// A colour source over the whole canvas in the current scene, sent live
	// with the arrow when the studio shows both.
	bool putRedLive()
	{
		// Called again and again until red is really on the output. The fields red and applied
		// carry the progress between calls, so the source is created once and the arrow pressed at
		// most once.
		auto *studio = qobject_cast<VTOBasic *>(App()->GetMainWindow());
		if (!studio)
			return false;
		if (!red) {
			obs_video_info video = {};
			if (!obs_get_video_info(&video))
				return false;
			OBSSceneAutoRelease scene = studio->GetCurrentScene();
			if (!scene)
				return false;
			OBSDataAutoRelease colour = obs_data_create();
			// OBS stores colours as alpha, blue, green, red from the highest byte down, so
			// 0xff0000ff is opaque red, the QColor(255, 0, 0) expected in the recordings.
			obs_data_set_int(colour, "color", 0xff0000ff);
			obs_data_set_int(colour, "width", video.base_width);
			obs_data_set_int(colour, "height", video.base_height);
			red = obs_source_create("color_source", "Red", colour, nullptr);
			if (!red || !obs_scene_add(scene, red))
				return false;
		}
		// What goes out is what the output's transition shows.
		OBSSourceAutoRelease out = obs_get_output_source(0);
		// Both calls return a new reference, which the AutoRelease holders give back. Anything but
		// a transition on channel 0 counts as not showing the scene yet.
		OBSSourceAutoRelease shown = out && obs_source_get_type(out) == OBS_SOURCE_TYPE_TRANSITION
						     ? obs_transition_get_active_source(out)
						     : nullptr;
		if (shown && obs_scene_find_source(obs_scene_from_source(shown), "Red"))
			return true;
		// Outside studio mode there is no arrow to press, so the scene is simply looked at again
		// on the next try. Once applied, the transition is given time to bring the scene in.
		if (!studio->IsPreviewProgramMode() || applied)
			return false;
		applied = true;
		if (auto *apply = studio->findChild<QPushButton *>(QStringLiteral("horApplyBtn")))
			QTest::mouseClick(apply, Qt::LeftButton);
		// Even after the click the step is not done; a later call must find the source named Red
		// in the active scene first.
		return false;
	}

	// The stream a server recorded: h264 and aac, red where decoded, and at
	// least that long.
	static void expectRedStream(const Destination &to, double minSeconds)
	{
		// A failed ASSERT here leaves only this helper, so the calling test still goes on to its
		// other channels and checks.
		const QString recording = to.server->recordingPath(to.key);
		const auto probe = vto::test::ffprobe(recording);
		ASSERT_TRUE(probe) << to.name.toStdString()
				   << " recorded nothing: " << vto::test::readFile(to.server->errorLog()).toStdString();
		ASSERT_NE(probe->firstOf("video"), nullptr);
		ASSERT_NE(probe->firstOf("audio"), nullptr);
		EXPECT_EQ(probe->firstOf("video")->codec, "h264") << to.name.toStdString();
		EXPECT_EQ(probe->firstOf("audio")->codec, "aac") << to.name.toStdString();
		EXPECT_GE(probe->duration, minSeconds) << to.name.toStdString();
		const int width = probe->firstOf("video")->width;
		const int height = probe->firstOf("video")->height;
		const QList<QImage> frames = vto::test::decodeFrames(recording, 30, 4, 30);
		ASSERT_FALSE(frames.isEmpty()) << to.name.toStdString();
		// Only the middle three quarters are compared: for 1280x720 that is a 960x540 area
		// starting at 160,90, which leaves the edges out. An empty string means that no frame
		// differed.
		EXPECT_EQ(vto::test::firstMismatch(
				  frames,
				  {{QRect(width / 8, height / 8, width * 3 / 4, height * 3 / 4), QColor(255, 0, 0)}},
				  24),
			  "")
			<< to.name.toStdString();
	}

	// The summary's row of a channel by the name the user gave it.
	QString summaryOf(const QString &name) const
	{
		for (const SummaryRow &row : summary)
			if (row.channel == name)
				return row.result;
		// Differs from the empty result of a row without a relay label, so a missing row cannot
		// pass for a direct live.
		return QStringLiteral("(no row)");
	}

	QString settings;
	std::unique_ptr<vto::test::FirstRunBackend> backend;
	vto::test::FirstRunSeen seen;
	QList<Destination> destinations;
	QStringList uuids;
	// Doubles as the index of the next destination to type in.
	qsizetype filled = 0;
	qsizetype editorsOpened = 0;
	// Holds the fixture's own reference to the colour source; non-null also tells putRedLive()
	// that it has been made.
	OBSSourceAutoRelease red;
	bool applied = false;
	QElapsedTimer sinceLive;
	std::vector<SummaryRow> summary;
	QElapsedTimer summaryShown;
	QStringList alerts;
};

// The live has to go through the relay: the program's output must point at a local port that
// belongs to neither server, and still both must record the red stream.
TEST_F(RelayLive, TwoChannelsGetTheOneStreamThroughTheBackEndsRelay)
{
	vto::test::RtmpServer first;
	vto::test::RtmpServer second;
	ASSERT_TRUE(first.start());
	ASSERT_TRUE(second.start());
	destinations = {{&first, "relay-first-key", "First nginx"}, {&second, "relay-second-key", "Second nginx"}};
	QStringList keysInArguments;
	QString relayAddress;
	auto steps = untilLive();
	// The locals are captured by reference, which holds because run() returns only after the
	// program has ended. The step repeats until the service has a key; an empty one is ignored by
	// the search meanwhile.
	steps.append({"the relay's address and every key stay out of every process's arguments", [&] {
			      auto *studio = qobject_cast<VTOBasic *>(App()->GetMainWindow());
			      OBSDataAutoRelease service = obs_service_get_settings(studio->GetService());
			      relayAddress = QString::fromUtf8(obs_data_get_string(service, "server"));
			      // Copied into a QByteArray, as the string belongs to the settings object, which
			      // is released when the step returns.
			      const QByteArray relayKey = obs_data_get_string(service, "key");
			      keysInArguments = arguments_holding({"relay-first-key", "relay-second-key", relayKey});
			      return !relayKey.isEmpty();
		      }});
	steps.append({"the live goes on for about ten seconds", [&] { return sinceLive.elapsed() > 10000; }});
	steps.append(untilEnd());
	QString endedAt;
	const int status = run(steps, &endedAt);
	// Stopped before any check, so that the output is at hand for the messages even when the run
	// failed.
	const QByteArray printed = backend->stop();
	ASSERT_EQ(status, 0) << "ended at: " << endedAt.toStdString() << "\n" << alerts.join('\n').toStdString();
	EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
	EXPECT_TRUE(printed.contains("POST /live/start signature=ok")) << printed.toStdString();
	EXPECT_TRUE(relayAddress.startsWith("rtmp://127.0.0.1:")) << relayAddress.toStdString();
	EXPECT_NE(QUrl(relayAddress).port(), first.port());
	EXPECT_NE(QUrl(relayAddress).port(), second.port());
	EXPECT_TRUE(keysInArguments.isEmpty()) << keysInArguments.join('\n').toStdString();
	// Eight of the ten seconds must be there, which leaves two for the start and the end of the
	// stream.
	for (const Destination &to : destinations)
		expectRedStream(to, 8.0);
	ASSERT_EQ(summary.size(), 2u);
	for (const Destination &to : destinations)
		EXPECT_EQ(summaryOf(to.name), "The live reached this channel.") << to.name.toStdString();
}

// One live with three fates, timed from its start: the late server comes up after 5 s, the killed
// one stops after 12 s, and the live ends after 20 s. The kept channel must not notice either
// event.
TEST_F(RelayLive, ALateServerGetsTheLiveOnceUpAndAKilledOneLeavesTheOthersWhole)
{
	vto::test::RtmpServer killed;
	vto::test::RtmpServer kept;
	vto::test::RtmpServer late;
	ASSERT_TRUE(killed.start());
	ASSERT_TRUE(kept.start());
	// Only a port is set aside, so the channel can be given a valid address while nothing answers
	// there when the live starts.
	ASSERT_GT(late.reservePort(), 0);
	destinations = {{&killed, "killed-key", "Killed nginx"},
			{&kept, "kept-key", "Kept nginx"},
			{&late, "late-key", "Late nginx"}};
	QString lateTile;
	QString killedTile;
	qint64 lateUpAt = 0;
	auto steps = untilLive();
	steps.append({"the strip says the late server refused the live", [&] {
			      lateTile = tile_error(uuids.value(2));
			      return !lateTile.isEmpty();
		      }});
	steps.append({"the late server comes up", [&] {
			      if (sinceLive.elapsed() < 5000)
				      return false;
			      // Noted just before the start, since the length expected of the late recording
			      // is worked out from it.
			      lateUpAt = sinceLive.elapsed();
			      return late.start();
		      }});
	// The result alone could be set while the old error is still shown, and an empty tile alone
	// could mean that the tile is not visible, so both are asked for.
	steps.append({"the late channel takes its place", [&] {
			      return VTOChannelDataAPI::instance()->getChannelInfoValue<int>(
					     uuids.value(2), g_relayResult, 0) == RelayReached &&
				     tile_error(uuids.value(2)).isEmpty();
		      }});
	steps.append({"one server vanishes mid-live", [&] {
			      if (sinceLive.elapsed() < 12000)
				      return false;
			      // Stopped at 12 s or later, so its recording can be held to at least 9 s.
			      killed.stop();
			      return true;
		      }});
	steps.append({"the strip says the live no longer reaches it", [&] {
			      killedTile = tile_error(uuids.value(0));
			      return !killedTile.isEmpty();
		      }});
	steps.append({"the live goes on", [&] { return sinceLive.elapsed() > 20000; }});
	steps.append(untilEnd());
	QString endedAt;
	const int status = run(steps, &endedAt);
	backend->stop();
	ASSERT_EQ(status, 0) << "ended at: " << endedAt.toStdString() << "\n" << alerts.join('\n').toStdString();
	EXPECT_EQ(lateTile, "Server refused");
	EXPECT_EQ(killedTile, "Server refused");
	// The kept one from the first second to the end, unbroken; the late one from its start.
	expectRedStream(destinations[1], 18.0);
	// With the server up at 5000 ms this asks for (20000 - 5000) / 1000 - 3 = 12 s; the three
	// seconds allow for the relay's next attempt to connect.
	expectRedStream(destinations[2], (20000.0 - double(lateUpAt)) / 1000.0 - 3.0);
	expectRedStream(destinations[0], 9.0);
	EXPECT_EQ(summaryOf("Kept nginx"), "The live reached this channel.");
	EXPECT_EQ(summaryOf("Late nginx"), "The live reached this channel.");
	EXPECT_EQ(summaryOf("Killed nginx"),
		  "The live reached this channel, then no more: its server refused the connection.");
}

// With a single destination the back end's direct start must be called and its relay start must
// not, and losing the server is then the program's own output to recover.
TEST_F(RelayLive, OneChannelGoesOutDirectlyAndItsReconnectsShowInTheStatusBar)
{
	vto::test::RtmpServer server;
	// Back on the same address when it comes back.
	ASSERT_GT(server.reservePort(), 0);
	ASSERT_TRUE(server.start());
	destinations = {{&server, "direct-key", "Direct nginx"}};
	QStringList backendChildren;
	QStringList attempts;
	bool ringWhileAway = false;
	auto steps = untilLive();
	steps.append({"the back end runs no relay", [&] {
			      // Only the back end's children are listed, because the test's own channel server
			      // is nginx too and would otherwise be mistaken for a relay.
			      backendChildren = children_of(backend->processId());
			      return true;
		      }});
	steps.append({"the server vanishes", [&] {
			      if (sinceLive.elapsed() < 4000)
				      return false;
			      server.stop();
			      return true;
		      }});
	steps.append({"the status bar follows the attempts", [&] {
			      VTOBasicStatusBar *bar = shown_frame()->getStatusBar();
			      const QString shown = bar->currentMessage();
			      // The step sees the same message on many tries, so only new texts are kept; two
			      // different ones prove that the count moves on. The dot is read at the same
			      // moment, while the server is still away.
			      if (shown.contains("Reconnecting") && !attempts.contains(shown)) {
				      attempts << shown;
				      ringWhileAway = bar->dropStateDot()->isReconnecting();
			      }
			      return attempts.size() >= 2;
		      }});
	steps.append({"the server comes back", [&] { return server.start(); }});
	// Started by the next step and read by the one after it, so these two must stay in this order.
	QElapsedTimer sinceBack;
	steps.append({"the stream is back", [&] {
			      VTOBasicStatusBar *bar = shown_frame()->getStatusBar();
			      // The message and the dot must both have stopped reconnecting before the live
			      // counts as recovered.
			      if (bar->isReconnecting() || bar->dropStateDot()->isReconnecting())
				      return false;
			      sinceBack.start();
			      return true;
		      }});
	steps.append({"the live goes on after it", [&] { return sinceBack.elapsed() > 4000; }});
	steps.append(untilEnd());
	QString endedAt;
	const int status = run(steps, &endedAt);
	const QByteArray printed = backend->stop();
	ASSERT_EQ(status, 0) << "ended at: " << endedAt.toStdString() << "\n" << alerts.join('\n').toStdString();
	EXPECT_TRUE(printed.contains("POST /live/direct/v2/start signature=ok")) << printed.toStdString();
	// The space after the path makes this match that exact request and no longer path that begins
	// the same way.
	EXPECT_FALSE(printed.contains("POST /live/start ")) << printed.toStdString();
	EXPECT_FALSE(backendChildren.contains("(nginx)")) << backendChildren.join(", ").toStdString();
	ASSERT_GE(attempts.size(), 2);
	EXPECT_TRUE(attempts[0].contains("(attempt 1)")) << attempts[0].toStdString();
	EXPECT_TRUE(attempts[1].contains("(attempt 2)")) << attempts[1].toStdString();
	EXPECT_TRUE(ringWhileAway);
	expectRedStream(destinations[0], 2.0);
	EXPECT_EQ(summaryOf("Direct nginx"), "") << "a direct live has no relay to speak of";
}

} // namespace
} // namespace relay_live_test
