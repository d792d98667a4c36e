// Run by hand on the X server named by DISPLAY: velto-ui-chat-tab-benchmark.
// Times selecting a chat tab of one of our pages, from the click to the
// page's loadEnded, against a bare QWebEngineView loading the same file in
// the same run, and prints the ratio.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/Chat/VTOChatDialog.h"
#include "channels/Chat/VTOChatHelper.h"
#include "config-paths.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "webview-test-support.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace channel_data;

namespace {

constexpr int k_rounds = 7;

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

double bare_view(const QUrl &url)
{
	QElapsedTimer clock;
	clock.start();
	QWebEngineView view;
	double elapsed = -1;
	QEventLoop loop;
	QObject::connect(view.page(), &QWebEnginePage::loadFinished, &loop, [&] {
		if (elapsed < 0)
			elapsed = clock.nsecsElapsed() / 1e6;
		loop.quit();
	});
	view.resize(400, 600);
	view.show();
	view.load(url);
	QTimer::singleShot(20000, &loop, &QEventLoop::quit);
	if (elapsed < 0)
		loop.exec();
	return elapsed;
}

// From the click on the Facebook tab to its page's loadEnded; the page is
// released again by selecting the placeholder's neighbour and refreshing.
double chat_tab(VTOChatDialog &dialog)
{
	QElapsedTimer clock;
	clock.start();
	double elapsed = -1;
	QEventLoop loop;
	dialog.tabButton(ChatFacebook)->click();
	auto *page = qobject_cast<QCefWidget *>(dialog.tabPage(ChatFacebook));
	if (!page)
		return -1;
	QObject::connect(page, &QCefWidget::loadEnded, &loop, [&] {
		if (elapsed < 0)
			elapsed = clock.nsecsElapsed() / 1e6;
		loop.quit();
	});
	QTimer::singleShot(20000, &loop, &QEventLoop::quit);
	loop.exec();
	dialog.tabButton(ChatTorvuTV)->click();
	dialog.channelRemoveToDeleteCef(ChatFacebook);
	return elapsed;
}

} // namespace

int main()
{
	QTemporaryDir home;
	qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
	auto &arguments = webview_test::webEngineArguments();
	OBSApp app(arguments.argc, arguments.argv, nullptr);
	vto_set_config_path(get_config_path);
	QDir().mkpath(home.path() + "/VeltoCast");
	if (!app.InitGlobalConfig())
		return 1;
	set_browser_panel(vto_create_qcef());
	// Our installed pages, as the program finds them.
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	int order = 0;
	for (const char *name : {"Facebook", "TORVU TV"})
		store->addChannelInfo({{g_channelUUID, QString("bench-%1").arg(++order)},
				       {g_data_type, 1},
				       {"channel_name", name},
				       {"fix_platform_name", name},
				       {g_channelStatus, Valid},
				       {g_channelUserStatus, Enabled},
				       {g_displayOrder, order}},
				      false);
	QEventLoop settle;
	QTimer::singleShot(300, &settle, &QEventLoop::quit);
	settle.exec();

	auto dialog = std::make_unique<VTOChatDialog>();
	dialog->resize(400, 600);
	dialog->show();
	QCoreApplication::processEvents();
	const QUrl url(QString::fromStdString(VTOChatHelper::instance()->getChatUrl(ChatFacebook, {})));

	// The engine's own start-up is paid once, by neither side.
	bare_view(url);
	chat_tab(*dialog);
	std::vector<double> bare, tab;
	for (int i = 0; i < k_rounds; ++i) {
		bare.push_back(bare_view(url));
		tab.push_back(chat_tab(*dialog));
	}
	dialog.reset();
	store->clearAll();
	release_browser_panel();
	const double floor = median(bare);
	const double measured = median(tab);
	std::printf("page: %s\n", url.toString().toUtf8().constData());
	std::printf("bare QWebEngineView, load finished: median %.2f ms over %d rounds\n", floor, k_rounds);
	std::printf("chat tab click to loadEnded: median %.2f ms over %d rounds\n", measured, k_rounds);
	std::printf("ratio chat tab / bare: %.2f\n", floor > 0 ? measured / floor : 0.0);
	return 0;
}
