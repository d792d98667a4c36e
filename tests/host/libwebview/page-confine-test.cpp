// A page confined to its folder: it reads its own files, and no other file,
// no network address and no window of its own; an unconfined page shows
// that the same probe reads the other file.

#include "webview-test-support.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>
#include <libwebview/browser.h>

#include <gtest/gtest.h>

#include <QUrl>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Both tests load the same page through run(), and differ in the confined flag alone. Members are
// destroyed in reverse order, so the widget goes before the panel, and both before the server.
class PageConfineTest : public testing::Test {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		webview_test::useTempConfigFolder();
		ASSERT_GT(server.start(), 0);
		server.route("/remote",
			     [](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", "remote"); });
		panel = vto_create_qcef();
		// The page lives in base/page and the foreign file lies one level above it, in base, so
		// own.txt is inside the confined folder and other.txt is just outside.
		const QString base = vto::test::makeTempDir("confine");
		folder = base + "/page";
		ASSERT_TRUE(vto::test::writeFile(folder + "/own.txt", "own"));
		ASSERT_TRUE(vto::test::writeFile(base + "/other.txt", "other"));
		// probe() resolves on every outcome, an exception included, so a blocked request cannot
		// keep the results from being sent. The "read:" prefix tells an empty answer from a
		// blocked one. The results go out before the window and the navigation are tried, because
		// a navigation that succeeded would replace the page.
		const QString script =
			QStringLiteral(R"(
function probe(url) {
	return new Promise(done => {
		const request = new XMLHttpRequest();
		request.onload = () => done('read:' + request.responseText);
		request.onerror = () => done('blocked');
		try { request.open('GET', url); request.send(); } catch (e) { done('blocked'); }
	});
}
(async () => {
	const own = await probe('own.txt');
	const other = await probe('%1');
	const remote = await probe('%2/remote');
	sendToCpp('probe', {own: own, other: other, remote: remote});
	window.open('%2/remote?popup');
	location.href = '%2/remote?navigation';
})();
)")
				.arg(QUrl::fromLocalFile(base + "/other.txt").toString(), server.baseUrl());
		ASSERT_TRUE(vto::test::writeFile(folder + "/index.html",
						 "<html><body><script>" + script.toUtf8() + "</script></body></html>"));
	}

	// Compares the path without its query, so the probe, "?popup" and "?navigation" all count as
	// /remote.
	int remoteRequests() const
	{
		int count = 0;
		for (const auto &request : server.requests())
			count += request.url.path() == "/remote" ? 1 : 0;
		return count;
	}

	// Loads the page and returns its probe results.
	QJsonObject run(bool confined)
	{
		// Starts on about:blank so that the message handler and the confinement are in place
		// before the page's own address is loaded.
		widget.reset(panel->newBrowserWidgetEx(nullptr, "about:blank", std::string(), nullptr, {}, false,
						       QColor(Qt::white), std::string(), false));
		if (!widget)
			return {};
		// Shared with the handler by value: the widget is a member and outlives this call, so a
		// late message must not write into a local that is gone.
		auto result = std::make_shared<QJsonObject>();
		QObject::connect(widget.get(), &QCefWidget::msgRecevied,
				 [result](const QString &type, const QJsonObject &object) {
					 if (type == "probe")
						 *result = object;
				 });
		if (confined)
			widget->confineToFolder(folder);
		widget->show();
		widget->loadUrl(QUrl::fromLocalFile(folder + "/index.html").toString().toStdString());
		// The wait's result is not looked at. After 20 seconds without a probe the object is still
		// empty, which the tests assert against.
		vto::test::waitUntil([result] { return !result->isEmpty(); }, 20s);
		return *result;
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<VTOQCef> panel;
	std::unique_ptr<QCefWidget> widget;
	QString folder;
};

// The popup and the navigation come after the probe results, so run() may return before they are
// tried. That they reach nothing can be shown just by waiting, so a passing run takes the full
// 1500 ms.
TEST_F(PageConfineTest, AConfinedPageReadsOnlyItsOwnFolder)
{
	const QJsonObject probes = run(true);
	ASSERT_FALSE(probes.isEmpty());
	EXPECT_EQ(probes.value("own").toString(), "read:own");
	EXPECT_EQ(probes.value("other").toString(), "blocked");
	EXPECT_EQ(probes.value("remote").toString(), "blocked");
	// Neither the window nor the navigation reaches the server.
	EXPECT_FALSE(vto::test::waitUntil([this] { return remoteRequests() > 0; }, 1500ms));
}

// The control for the test above: with the same files and script, "other" is now read, so
// "blocked" there comes from the confinement and not from a broken probe.
TEST_F(PageConfineTest, AnUnconfinedPageReadsTheOtherFile)
{
	const QJsonObject probes = run(false);
	ASSERT_FALSE(probes.isEmpty());
	EXPECT_EQ(probes.value("own").toString(), "read:own");
	EXPECT_EQ(probes.value("other").toString(), "read:other");
}

} // namespace
