/*
 * Sets up the surroundings of the exit tests and takes them down again. SetUp directs the config
 * path, request headers, service settings and relaunch to the test's own places before start()
 * brings up the window and shows its frame. signIn() comes after that, because it fills the
 * running studio's stores and service and registers its sessions with the back end. A test then
 * watches the end through the guarded frame pointer, destroys the application with
 * endApplication() and reads the recorder's file through relaunchedWith(). TearDown clears the
 * process-wide settings again, since they would outlast the fixture.
 */
#include "exit-fixture.hpp"

#include "widzardView/VTOLaunchWizardView.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "config-paths.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include "main/restart-app.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/json-cbor.h>
#include <libwebfetch/webfetch.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

// The update dialog shows its release notes as a web page: the page engine
// needs the process prepared before the first application object.
[[maybe_unused]] const bool g_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

} // namespace

namespace exit_test {

// Polls every 10 ms for the active modal widget, so it works only while an event loop runs; the
// loop of the dialog's own exec() is enough. The answer function is called from inside the timer's
// callback.
ModalAnswerer::ModalAnswerer(const char *className, std::function<void(QDialog *)> fn)
	: name(className), answer(std::move(fn))
{
	timer.setInterval(10);
	QObject::connect(&timer, &QTimer::timeout, [this] {
		auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
		// A dialog that the answer leaves open is found again on the next ticks, and the
		// comparison with current keeps it from being counted twice. The guarded pointer turns
		// null when the dialog dies, so a later one at the same address counts as new.
		if (!dialog || dialog == current || !dialog->inherits(name.constData()))
			return;
		// Noted before the answer runs, because the answer may destroy the dialog.
		current = dialog;
		++count;
		answer(dialog);
	});
	timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ExitTest::answerAlerts(int answer)
{
	vto::alerts::setHandler([this, answer](const vto::alerts::AlertRequest &request) {
		alertsSeen.push_back(request);
		return answer;
	});
}

void ExitTest::offerUpdate(bool forced)
{
	backend.setUpdateInfo({{"version", "4.4.3"},
			       {"fileUrl", "https://download.invalid/VeltoCast-4.4.3.1.deb"},
			       {"updateType", forced ? "FORCE" : "NORMAL"},
			       {"updateInfoUrlList",
				QJsonObject{{"kr", "https://notes.invalid/kr"}, {"en", "https://notes.invalid/en"}}}});
}

void ExitTest::SetUp()
{
	StartupTest::SetUp();
	// As the program sets them at its start.
	vto_set_config_path(get_config_path);
	vto::http::setDefaultRequestHeadersFactory([] {
		QVariantMap headers;
		VTOBasic::getApiHeaders(headers, true);
		return headers;
	});
	// The order matters: the back end is started, then the settings that point at it are written,
	// and only then is that file put in use.
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("service") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	vto::settings::useFile(settings);
	argvRecord = vto::test::makeTempDir("relaunch") + "/argv";
	// The recorder exits with 2 when this variable is missing, so it is set before any relaunch
	// can happen.
	qputenv("VTO_ARGV_RECORD_FILE", argvRecord.toLocal8Bit());
	// Notes the program the studio asked for but starts the recorder in its place, with the
	// arguments unchanged.
	set_restart_launcher([this](const QString &program, const QStringList &arguments) {
		launchedProgram = program;
		return VTOBasic::launchProgram(vto::test::buildPath(ARGV_RECORDER_PATH), arguments);
	});
}

void ExitTest::TearDown()
{
	// The base is taken down first, while the config path, headers and launcher are still in place
	// for whatever it runs.
	StartupTest::TearDown();
	vto_set_config_path(nullptr);
	vto::http::setDefaultRequestHeadersFactory({});
	set_restart_launcher({});
	// Some tests only look at the pending restart and never let it run; dropping it here keeps it
	// from reaching the next test.
	cancel_restart();
	vto::settings::useFile({});
	backend.stop();
}

void ExitTest::start()
{
	// A fatal failure inside startWindow() returns only from that function, so it has to be asked
	// for here before the windows are used.
	startWindow(startup_test::k_small_video);
	if (HasFatalFailure())
		return;
	frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	studio = qobject_cast<VTOBasic *>(app->GetMainWindow());
	ASSERT_NE(frame.data(), nullptr);
	ASSERT_NE(studio.data(), nullptr);
	frame->resize(frame->minimumSize());
	frame->show();
	// windowHandle() is null until the native window exists, so it is tested before isExposed() is
	// called on it.
	ASSERT_TRUE(vto::test::waitUntil([this] { return frame->windowHandle() && frame->windowHandle()->isExposed(); },
					 10s));
	showLaunchWizard();
}

void ExitTest::showLaunchWizard()
{
	// As the studio's start goes on once its frame is up: the launch
	// wizard's first show lets the start-up prompts run.
	if (VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing())
		wizard->firstShow();
}

QString ExitTest::userFile(const QString &relative)
{
	// With XDG_CONFIG_HOME at /tmp/c, "user/cache" becomes /tmp/c/VeltoCast/user/cache. An unset
	// variable would give a path starting at the root.
	return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/" + relative;
}

void ExitTest::signIn(bool own)
{
	// The same record goes to disk and into memory, so a log-out has both to clear. Its token and
	// its QUIB_SES entry hold different values, which is why two sessions are registered below.
	QJsonObject record{{"token", "tok-logout-7c1d"},
			   {"authType", "email"},
			   {"email", "mina@example.invalid"},
			   {"userCode", "4411"},
			   {"profileThumbnailUrl", "http://127.0.0.1/thumb.png"},
			   {"QUIB_SES", "QUIB_SES=ses-logout-2b3c"}};
	if (!own)
		record.insert("isCam", true);
	ASSERT_TRUE(vto_write_json_cbor(userFile("user/cache"), record));
	VTOLoginUserInfo::instance()->setUserInfo(record);
	// A sign-in the back end gave out, as the record's would have been.
	for (const char *session : {"ses-logout-2b3c", "tok-logout-7c1d"})
		ASSERT_TRUE(backend.signInAs("mina@example.org", session));
	for (const char *file :
	     {"user/email", "user/veltoThumbnail.png", "user/velto-virtualcam.txt", "sticker/recent/heart.png"})
		ASSERT_TRUE(vto::test::writeFile(userFile(file), "x")) << file;

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// As once the channels area loaded: the store writes its cache from now on.
	store->setInitialized(true);
	store->addChannelInfo(QVariantMap{{channel_data::g_channelUUID, QStringLiteral("uuid-logout-1")},
					  {channel_data::g_data_type, channel_data::ChannelType},
					  {QStringLiteral("channel_name"), QStringLiteral("Custom RTMP")}},
			      false);
	// The log-out tests later expect an empty store, which would prove nothing if the channel had
	// never arrived.
	ASSERT_TRUE(vto::test::waitUntil([store] { return !store->isEmpty(); }, 5s));

	obs_service_t *service = studio->GetService();
	ASSERT_NE(service, nullptr);
	// The getter adds a reference, which the wrapper releases at the end of the scope. The server
	// is filled in so that a log-out has something to empty.
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	obs_data_set_string(settings, "service", "Twitch");
	obs_data_set_string(settings, "server", "rtmp://127.0.0.1:1935/live");
	obs_service_update(service, settings);
}

bool ExitTest::frameGone(std::chrono::milliseconds bound)
{
	// The guarded pointer turns null when the frame is destroyed, so a frame that is merely hidden
	// does not count as gone.
	return vto::test::waitUntil([this] { return frame.isNull(); }, bound);
}

void ExitTest::endApplication()
{
	backend.stop();
	delete app->GetMainFrame();
	app.reset();
}

std::optional<QStringList> ExitTest::relaunchedWith(std::chrono::milliseconds bound)
{
	// The recorder renames its finished file into place, so a file that exists is complete and
	// needs no second wait.
	if (!vto::test::waitUntil([this] { return QFile::exists(argvRecord); }, bound))
		return std::nullopt;
	// Each line ends in a newline, so "started\n--type=1\n" splits into three pieces, the last one
	// empty. Only that piece is dropped; an empty argument before it would stay.
	QStringList lines = QString::fromLocal8Bit(vto::test::readFile(argvRecord)).split('\n');
	if (!lines.isEmpty() && lines.last().isEmpty())
		lines.removeLast();
	return lines;
}

} // namespace exit_test
