// Hand-run (under xvfb-run): Twitch's live-information dialog from its
// opening (made and run as the launcher does) to the page script's
// "pageShow", against the floor measured in the same run: a bare
// QWebEngineView loading the same page to loadFinished. Median of the runs,
// taken in turns; prints both and the ratio. "--shot <file.png>" also saves
// the dialog as it shows the page.

#include "obs-app.hpp"
#include "shipped-texts.hpp"
#include "twitch-dashboard-page.h"
#include "webview-test-support.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/twitch/VTOLiveInfoTwitch.h"
#include "VTOPlatformApi/twitch/VTOPlatformTwitch.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebview/browser-panel.h>
#include <libwebview/webview-process.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using Clock = std::chrono::steady_clock;
using vto::services::TwitchDashboardPage;
using namespace channel_data;

namespace {

constexpr int k_runs = 7;
constexpr const char *k_bench_uuid = "{twitch-bench}";

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
}

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The dialog from its making to the page's "pageShow"; 0 when it never came.
double time_dialog(VTOPlatformBase *platform, const QString &shot)
{
	const auto start = Clock::now();
	VTOLiveInfoTwitch dialog(platform, nullptr);
	double elapsed = 0;
	auto *web = dialog.browserWidget() ? dialog.browserWidget()->findChild<QCefWidget *>() : nullptr;
	if (!web)
		return 0;
	QObject::connect(web, &QCefWidget::msgRecevied, &dialog, [&](const QString &, const QJsonObject &message) {
		if (elapsed > 0 || message.value("data").toString() != "pageShow")
			return;
		elapsed = ms_since(start);
		// The overlay goes on a later turn; the picture waits for the page to paint.
		QTimer::singleShot(shot.isEmpty() ? 0 : 1500, &dialog, [&] {
			if (!shot.isEmpty()) {
				// The user closes the resolution tip the canvas brings up.
				if (auto *close = dialog.findChild<QPushButton *>("CheckInvalidTipCloseBtn"))
					close->click();
				dialog.grab().save(shot);
			}
			dialog.reject();
		});
	});
	QTimer::singleShot(30000, &dialog, &QDialog::reject);
	dialog.exec();
	return elapsed;
}

// A bare view loading the same page to loadFinished.
double time_floor(const QString &url)
{
	const auto start = Clock::now();
	QWebEngineView view;
	view.resize(950, 501);
	bool done = false;
	QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) { done = true; });
	view.show();
	view.load(QUrl(url));
	const auto deadline = Clock::now() + std::chrono::seconds(30);
	while (!done && Clock::now() < deadline)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	return done ? ms_since(start) : 0;
}

} // namespace

int main(int argc, char **argv)
{
	QString shot;
	for (int i = 1; i + 1 < argc; ++i)
		if (std::strcmp(argv[i], "--shot") == 0)
			shot = QString::fromLocal8Bit(argv[i + 1]);
	vto_webview_prepare_process();
	// On the stack: it must go before the process's exit handlers run.
	webview_test::Arguments &arguments = webview_test::webEngineArguments();
	// The studio's own, whose global configuration keeps the cookie id.
	OBSApp app(arguments.argc, arguments.argv, nullptr);
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(1280, 720)) {
		std::fprintf(stderr, "needs the X server (run under xvfb-run)\n");
		return 1;
	}
	// The texts a user sees, as they ship.
	static vto::test::ShippedTexts texts;
	qApp->installTranslator(&texts);
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast");
	if (!app.InitGlobalConfig()) {
		std::fprintf(stderr, "no global configuration\n");
		return 1;
	}
	TwitchDashboardPage page;
	if (!page.start()) {
		std::fprintf(stderr, "the page server did not start\n");
		return 1;
	}
	page.addUser("bench", TwitchDashboardPage::Behaviour::Saves);
	const QString settings = folder.path() + "/service-settings.ini";
	vto::test::writeFile(settings,
			     QStringLiteral("[pages]\ntwitch_dashboard_url=%1\n").arg(page.baseUrl()).toUtf8());
	vto::settings::useFile(settings);

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	VTOPlatformApi *api = VTOPlatformApi::instance();
	store->connectUIsignals();
	api->initialize();
	store->addChannelInfo({{g_channelUUID, QString::fromLatin1(k_bench_uuid)},
			       {g_data_type, ChannelType},
			       {QStringLiteral("channel_name"), QStringLiteral("Twitch")},
			       {QStringLiteral("fix_platform_name"), QStringLiteral("Twitch")},
			       {g_channelStatus, Valid},
			       {g_channelUserStatus, Enabled},
			       {g_nickName, QStringLiteral("bench")},
			       {g_userName, QStringLiteral("bench")},
			       {g_channelToken, QStringLiteral("bench-token")},
			       {g_createTime, QDateTime::currentDateTime()},
			       {g_expires_in, 3600}},
			      false);
	if (!vto::test::waitUntil([&] { return store->isChannelInfoExists(k_bench_uuid); }, std::chrono::seconds(5))) {
		std::fprintf(stderr, "the channel was not taken\n");
		return 1;
	}
	api->onActive(k_bench_uuid);
	VTOPlatformTwitch *platform = api->getPlatformTwitch();
	if (!platform) {
		std::fprintf(stderr, "no Twitch platform\n");
		return 1;
	}

	// Warm: the engine's first page starts its processes.
	time_floor(page.pageUrl("bench"));
	if (time_dialog(platform, {}) <= 0) {
		std::fprintf(stderr, "the dialog's page never reported pageShow\n");
		return 1;
	}
	std::vector<double> dialogs;
	std::vector<double> floors;
	for (int run = 0; run < k_runs; ++run) {
		dialogs.push_back(time_dialog(platform, run == 0 ? shot : QString()));
		floors.push_back(time_floor(page.pageUrl("bench")));
	}
	const double dialog = median(dialogs);
	const double floor = median(floors);
	std::printf("Twitch dialog, opening to pageShow: %.1f ms (median of %d)\n", dialog, k_runs);
	std::printf("bare QWebEngineView, load to loadFinished: %.1f ms (median of %d)\n", floor, k_runs);
	std::printf("ratio: %.2f\n", floor > 0 ? dialog / floor : 0.0);
	vto::settings::useFile({});
	store->exitApi();
	page.stop();
	vto::test::shutdownEngine();
	return 0;
}
