/*
 * Brings up a whole live around one case and takes it down in nearly the reverse order. SetUp
 * builds from the outside in: journal, ingest, back end, settings file and signed-in session
 * first, then the engine and window, and last the channel store, panel and driver that work on
 * them. Channels go into the store first and are then made known to the platform core, which hands
 * back their platform object. The checks poll with a bound, because sign-in, publishing and
 * recording finish on their own time, and several failures carry why(), the alerts and log so far.
 */
#include "service-live-fixture.hpp"

#include "config-paths.hpp"
#include "journal-records.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "shipped-texts.hpp"
#include "studio-web-app.hpp"

#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/ffprobe.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <map>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {

namespace {

// A copy: the translator a case hands in may go before the callback's last call.
QMap<QString, QString> g_shipped;

// The caller gets a bare pointer, so the bytes are kept in a static map that outlives the call and
// the case. A key without a text gives null, not an empty string.
const char *shipped_text(const char *key)
{
	static std::map<std::string, QByteArray> kept;
	const auto found = g_shipped.constFind(QLatin1String(key));
	if (found == g_shipped.cend())
		return nullptr;
	QByteArray &text = kept[key];
	text = found->toUtf8();
	return text.constData();
}

// A sign-in in the modal browser that hangs holds the case's loop: its
// dialogs are closed then, and the case fails instead of hanging.
constexpr int k_browser_bound_ms = 40000;

} // namespace

// An ASSERT inside a called step returns only from that step. SetUp therefore asks HasFatalFailure
// after the steps that may assert, or it would go on with half of the set-up.
void ServiceLiveTest::SetUp()
{
	if (withPages()) {
		services_test::studioWebApp();
		// User files (the pages' cookie root among them) under the case's own folder.
		vto_set_config_path(get_config_path);
		ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast"));
		ASSERT_TRUE(App()->InitGlobalConfig());
	} else {
		vto::test::app();
	}
	logs = vto::test::makeTempDir("logs");
	ASSERT_TRUE(vto::test::startJournal(logs));
	ingest = vto::services::Ingest::shared();
	ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
	// The ingest is shared and is not stopped in TearDown. A key left from an earlier case would
	// make publishes() succeed at once.
	ingest->clearPublished();
	ASSERT_GT(backend.start(), 0);
	startServices();
	if (HasFatalFailure())
		return;
	settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// The file grows in a fixed order: the back end's part, then what writeSettings adds or edits,
	// and only then does useSettings put it in use.
	ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
	writeSettings();
	if (HasFatalFailure())
		return;
	useSettings();
	if (HasFatalFailure())
		return;
	VTOLoginUserInfo::instance()->setUserInfo(signedInUser());
	// The back end trusts only the sessions it gave out: these are its own.
	for (const char *key : {"QUIB_SES", "token"}) {
		QByteArray value = signedInUser().value(QLatin1String(key)).toString().toUtf8();
		// The value may be a whole cookie pair: "QUIB_SES=abc" loses its first nine characters and
		// signs in as "abc". A bare value is taken as it is, and an absent or empty one is
		// skipped.
		if (value.startsWith("QUIB_SES="))
			value = value.mid(9);
		if (!value.isEmpty())
			ASSERT_TRUE(backend.signInAs(QStringLiteral("live-user@example.com"), value));
	}
	OutputsEngineTest::SetUp();
	if (HasFatalFailure())
		return;
	prepareWindow();
	if (HasFatalFailure())
		return;
	window->DeferSaveEnd();
	window->ResetOutputs();
	// A lost server ends the stream at once rather than after minutes of retries.
	set("Output", "Reconnect", int64_t(0));
	// The handler holds this fixture's pointer, so TearDown has to clear it before the fixture
	// goes.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) { return onAlert(request); });
	installSeams();
	if (HasFatalFailure())
		return;
	api = VTOPlatformApi::instance();
	store = VTOChannelDataAPI::instance();
	store->connectUIsignals();
	followOutputEventsWhile(window.get());
	panel = std::make_unique<GoLivePannel>();
	ASSERT_TRUE(api->initialize());
	driver = std::make_unique<vto::services::PlatformTestDriver>();
}

// GoogleTest runs this even after SetUp failed part way, so driver and api may still be null here.
void ServiceLiveTest::TearDown()
{
	// A live the case left running is ended first, while the window, the ingest and the back end
	// it uses are still up.
	if (driver && api && api->getLiveStatus() != VTOPlatformApi::Normal)
		driver->endLive();
	driver.reset();
	removeSeams();
	vto_set_main_view(nullptr);
	// Panels that were there before the case are not released, only those addChannel set.
	if (panelSet) {
		release_browser_panel();
		panelSet = false;
	}
	vto::alerts::clearHandler();
	panel.reset();
	OutputsEngineTest::TearDown();
	VTOLoginUserInfo::instance()->clear();
	vto::settings::useFile({});
	backend.stop();
	stopServices();
}

void ServiceLiveTest::useSettings()
{
	vto::settings::useFile(settingsPath);
}

int ServiceLiveTest::onAlert(const vto::alerts::AlertRequest &request)
{
	// Only the message is kept; why() quotes it later.
	alerts << request.message;
	return int(QDialogButtonBox::Ok);
}

void ServiceLiveTest::addSettings(const QByteArray &text)
{
	// The newline in between lets the added text open with a section header of its own, even if
	// the file did not end in one.
	ASSERT_TRUE(vto::test::writeFile(settingsPath, vto::test::readFile(settingsPath) + "\n" + text));
}

void ServiceLiveTest::useApiBase(const QString &url)
{
	QByteArray text = vto::test::readFile(settingsPath);
	// Without the header the replace below would change nothing, and the case would quietly run
	// with the old API base.
	ASSERT_TRUE(text.contains("[backend]\n"));
	text.replace("[backend]\n", "[backend]\napi_base=" + url.toUtf8() + "\n");
	ASSERT_TRUE(vto::test::writeFile(settingsPath, text));
}

QVariantMap ServiceLiveTest::channelRecord(const QString &uuid, const QString &platform, const QVariantMap &fields,
					   bool selected, int order)
{
	QVariantMap record{{g_channelUUID, uuid},
			   {g_data_type, ChannelType},
			   {QStringLiteral("channel_name"), platform},
			   {QStringLiteral("fix_platform_name"), platform},
			   {g_channelStatus, Valid},
			   {g_channelUserStatus, selected ? Enabled : Disabled},
			   {g_displayOrder, order},
			   {g_channelDualOutput, NoSet}};
	// Inserted last, so a field of the same key replaces the default above it: a case can pass its
	// own status or channel name.
	record.insert(fields);
	return record;
}

bool ServiceLiveTest::storeChannel(const QVariantMap &record)
{
	const QString uuid = record.value(g_channelUUID).toString();
	store->addChannelInfo(record, false);
	if (!vto::test::waitUntil([this, uuid] { return store->isChannelInfoExists(uuid); }, 5s))
		return false;
	// Set after the store holds the channel, so it ends as NoSet whatever the record said or left
	// out.
	store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	return true;
}

VTOPlatformBase *ServiceLiveTest::seedChannel(const QVariantMap &record)
{
	if (!storeChannel(record))
		return nullptr;
	const QString uuid = record.value(g_channelUUID).toString();
	if (record.value(g_channelUserStatus).toInt() == Enabled)
		api->onActive(uuid);
	else
		api->onAddChannel(uuid);
	return api->getExistedPlatformById(uuid);
}

VTOPlatformBase *ServiceLiveTest::selectForLive(const QString &uuid)
{
	// The status and the dual output are settled in the store before onActive tells the platform
	// core of the channel.
	store->setChannelUserStatus(uuid, Enabled, true);
	store->setChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	api->onActive(uuid);
	return api->getExistedPlatformById(uuid);
}

bool ServiceLiveTest::addChannel(const QString &platform, SignInWindow signIn, const std::function<bool()> &closeWhen)
{
	const bool browser = signIn == SignInWindow::Browser;
	// The sign-in opens over the main view, in the process's panels, as the
	// main window core sets them.
	vto_set_main_view(window.get());
	// An existing panel is kept. panelSet remembers that this case made one, and TearDown then
	// releases it.
	if (browser && !browser_panel) {
		set_browser_panel(vto_create_qcef());
		panelSet = true;
	}
	// As the studio's start registers them.
	if (!store->getHandler(platform))
		store->registerPlatformHandlers();
	const QSharedPointer<ChannelDataBaseHandler> handler = store->getHandler(platform);
	if (!handler)
		return false;
	int finished = 0;
	// The slot writes to a local, so it is disconnected before the function returns; the handler
	// outlives this call.
	const QMetaObject::Connection done =
		QObject::connect(handler.data(), &ChannelDataBaseHandler::loginFinished, [&finished] { ++finished; });
	// Both timers run on this thread, so they still fire in the nested loop of a modal dialog
	// while runCMD has not returned. As locals they stop when the function ends.
	QTimer bound;
	bound.setSingleShot(true);
	QObject::connect(&bound, &QTimer::timeout, &closeOpenDialogs);
	if (browser)
		bound.start(k_browser_bound_ms);
	QTimer closer;
	QObject::connect(&closer, &QTimer::timeout, [&] {
		if (closeWhen())
			closeOpenDialogs();
	});
	// Without closeWhen the timer never starts, so the empty function is never called. Otherwise
	// it asks every 50 ms until the call ends.
	if (closeWhen)
		closer.start(50);
	runCMD(platform);
	const bool answered = vto::test::waitUntil([&] { return finished > 0; }, browser ? 45s : 30s);
	QObject::disconnect(done);
	// A single-shot timer is inactive once it has fired, so an answer that came only because the
	// bound closed the dialogs counts as a failure. Without the browser the bound was never
	// started and must not be asked.
	return answered && (!browser || bound.isActive());
}

void ServiceLiveTest::closeOpenDialogs()
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
			dialog->reject();
}

QList<QVariantMap> ServiceLiveTest::channelsOf(const QString &platform) const
{
	return store->getAllChannelInfoByPlatform(platform, ChannelType);
}

QString ServiceLiveTest::waitForAddedChannel(const QString &platform)
{
	QString uuid;
	vto::test::waitUntil(
		[&] {
			const QList<QVariantMap> channels = channelsOf(platform);
			// Exactly one channel counts: with none, with two, or with one that has no picture
			// path yet, the wait goes on, and after 20 s the uuid is still empty.
			if (channels.size() != 1 || channels.first().value(g_userIconCachePath).toString().isEmpty())
				return false;
			uuid = channels.first().value(g_channelUUID).toString();
			return true;
		},
		20s);
	return uuid;
}

testing::AssertionResult ServiceLiveTest::publishes(const QString &key) const
{
	if (vto::test::waitUntil([&] { return ingest->published().contains(key); }, 20s))
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "the ingest had " << ingest->published().join(",").toStdString() << "\n"
					   << why();
}

testing::AssertionResult ServiceLiveTest::streamsToTheIngest(const QString &key)
{
	// Set before the wait, so a case can look at the path even when the key never publishes.
	recording = ingest->server().recordingPath(key, "live");
	if (testing::AssertionResult published = publishes(key); !published)
		return published;
	// A new QFileInfo for each poll, since one object caches the size it first read and would
	// never show the file growing.
	if (vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "the recording stayed at " << QFileInfo(recording).size() << " bytes";
}

testing::AssertionResult ServiceLiveTest::recordedH264(QSize size) const
{
	const std::optional<vto::test::ProbeResult> probe = vto::test::ffprobe(recording);
	// Read back as no media about once in ten runs under load: what the
	// file begins with and what the ingest logged, for the next look.
	if (!probe)
		return testing::AssertionFailure()
		       << "ffprobe read no media in " << recording.toStdString() << ", " << QFileInfo(recording).size()
		       << " bytes, beginning " << vto::test::readFile(recording).left(16).toHex(' ').toStdString()
		       << "; ingest log:\n"
		       << vto::test::readFile(ingest->server().errorLog()).right(3000).toStdString();
	const vto::test::ProbedStream *video = probe->firstOf("video");
	if (!video)
		return testing::AssertionFailure() << "no video in " << recording.toStdString();
	if (video->codec != QLatin1String("h264"))
		return testing::AssertionFailure() << "the video is " << video->codec.toStdString();
	// The default QSize is invalid, which leaves the size unchecked.
	if (size.isValid() && QSize(video->width, video->height) != size)
		return testing::AssertionFailure() << "the video is " << video->width << "x" << video->height
						   << ", not " << size.width() << "x" << size.height();
	return testing::AssertionSuccess();
}

testing::AssertionResult ServiceLiveTest::endLiveReadingSummary(const QString &name, QStringList &summary)
{
	summary.clear();
	QTimer reader;
	QElapsedTimer shown;
	// The summary opens while endLive is still running, so a timer reads it from inside that loop.
	// Each tick reads the labels again until one equals the name exactly, or until 5 s after the
	// page was first seen.
	QObject::connect(&reader, &QTimer::timeout, [&] {
		auto *page = qobject_cast<VTOLiveEndDialog *>(QApplication::activeModalWidget());
		if (!page)
			return;
		// Its rows are filled a moment after it opens.
		if (!shown.isValid())
			shown.start();
		// The page type comes first, so a summary that was read is never empty; the wait after
		// endLive relies on that.
		QStringList texts{QString::number(page->pageType())};
		for (const QLabel *label : page->findChildren<QLabel *>())
			texts << label->text();
		if (!texts.contains(name) && shown.elapsed() < 5000)
			return;
		summary = texts;
		page->reject();
	});
	reader.start(20);
	if (!driver->endLive())
		return testing::AssertionFailure() << "the live did not end\n" << why();
	if (!vto::test::waitUntil([&] { return !summary.isEmpty(); }, 10s))
		return testing::AssertionFailure() << "no live-end summary opened\n" << why();
	return testing::AssertionSuccess();
}

testing::AssertionResult ServiceLiveTest::noSecretLogged(const std::vector<vto::test::NamedSecret> &secrets) const
{
	const std::vector<std::string> found = vto::test::secretsInJournals(secrets, logs);
	if (found.empty())
		return testing::AssertionSuccess();
	testing::AssertionResult failure = testing::AssertionFailure();
	for (const std::string &line : found)
		failure << line << "\n";
	return failure;
}

void ServiceLiveTest::translateAsShipped(const vto::test::ShippedTexts &texts)
{
	// The callback is a plain function without state, so the texts have to sit in a global. At the
	// end the callback is removed before they are cleared.
	g_shipped = texts.texts;
	vto_set_translate_cb(shipped_text);
	vto::test::atCaseEnd([] {
		vto_set_translate_cb(nullptr);
		g_shipped.clear();
	});
}

std::string ServiceLiveTest::liveLog() const
{
	std::string text;
	for (const vto::test::Record &record : vto::test::journalRecords())
		text += record.value("module", "") + ": " + record.value("message", "") + "\n";
	return text;
}

std::string ServiceLiveTest::why() const
{
	return alerts.join("; ").toStdString() + "\n" + liveLog();
}

} // namespace outputs_test
