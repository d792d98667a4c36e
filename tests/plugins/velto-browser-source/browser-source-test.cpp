// Our browser source in the engine under Xvfb: it loads a page, tells the
// studio, draws what the page draws and hands script events to it; a page
// opened from a local file reaches nothing outside its folder.

#include "page-fixture.h"

#include <harness/engine.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libobs-vto/private-data.h>

#include <obs.hpp>

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace browser_test;

// Each case runs in an engine of its own. When the engine does not start, the fatal check in SetUp
// makes gtest skip the case's body, though TearDown still runs. Sources held in a body are
// released when it ends, so before TearDown shuts the engine down.
class BrowserSourceTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(startEngineWithBrowser()); }
	void TearDown() override { vto::test::shutdownEngine(); }

	// The source is private, so it stays out of libobs's list of public sources, and the caller
	// holds the returned reference. Settings other than these three keep their defaults.
	OBSSourceAutoRelease makeSource(const std::string &url, int width, int height)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "url", url.c_str());
		obs_data_set_int(settings, "width", width);
		obs_data_set_int(settings, "height", height);
		return obs_source_create_private("browser_source", "page", settings);
	}
};

TEST_F(BrowserSourceTest, DrawsItsPageAndPassesScriptEventsAsDetail)
{
	const QString web = vto::test::makeTempDir("web");
	// The listener logs the detail it was given as JSON, so a console line proves both that the
	// event arrived and what it carried.
	ASSERT_TRUE(vto::test::writeFile(web + "/index.html", R"(<html><body style="margin:0;background:#3366cc">
<script>
window.addEventListener('paint', function (e) {
  document.body.style.background = e.detail.color;
  console.log('painted ' + JSON.stringify(e.detail));
});
</script></body></html>)"));
	// Both listeners have to exist before the source does, or a line or notice from an early load
	// would be missed.
	PageConsole console;
	Notices notices;
	OBSSourceAutoRelease source = makeSource(fileUrl(web + "/index.html"), 64, 48);
	ASSERT_NE(source, nullptr);
	EXPECT_EQ(obs_source_get_width(source), 64u);
	EXPECT_EQ(obs_source_get_height(source), 48u);
	ASSERT_EQ(notices.waitForLoad(), source.Get()) << "message 19 names the loaded source";

	Rgba pixel{};
	// (32, 24) is the middle of the 64x48 page, and #3366cc is expected there as 0x33, 0x66, 0xcc
	// at full alpha. The last colour read stays in pixel for the failure message.
	EXPECT_TRUE(waitForPixel(source, 32, 24, {0x33, 0x66, 0xcc, 0xff}, pixel))
		<< int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]) << "," << int(pixel[3]);

	// Later frames follow the page.
	vto_source_dispatch_cef_js(source, "paint", R"({"color":"#00ff00"})");
	EXPECT_GE(console.waitFor(R"(painted {"color":"#00ff00"})"), 0);
	EXPECT_TRUE(waitForPixel(source, 32, 24, {0x00, 0xff, 0x00, 0xff}, pixel))
		<< int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]) << "," << int(pixel[3]);

	// A detail that is not JSON is refused, never run.
	vto_source_dispatch_cef_js(source, "paint", "{}});console.log('injected');({");
	// A good event sent after the bad one marks the point up to which the console is complete:
	// once its red line is there, the search for "injected" below means something.
	vto_source_dispatch_cef_js(source, "paint", R"({"color":"#ff0000"})");
	// waitFor looks only through console lines, so the refusal has to show up as a line of the
	// page's console and not as a note of the module.
	EXPECT_GE(console.waitFor("script event paint dropped: its detail is not JSON"), 0);
	EXPECT_GE(console.waitFor(R"(painted {"color":"#ff0000"})"), 0);
	for (const std::string &line : console.lines())
		EXPECT_EQ(line.find("injected"), std::string::npos) << line;
}

// An update that moves the page loads the new one; one that only resizes
// the page reloads it, unless the source is told to ignore that.
TEST_F(BrowserSourceTest, AnUpdateResizesReloadsOrMovesThePage)
{
	const QString web = vto::test::makeTempDir("web");
	// The page words a load and a resize differently, so the console tells whether an update
	// reloaded it or only changed its size.
	ASSERT_TRUE(vto::test::writeFile(web + "/a.html", R"(<html><body><script>
console.log('a loaded at ' + innerWidth + 'x' + innerHeight);
window.addEventListener('resize', function () { console.log('a resized to ' + innerWidth + 'x' + innerHeight); });
</script></body></html>)"));
	ASSERT_TRUE(vto::test::writeFile(web + "/b.html",
					 "<html><body><script>console.log('b loaded');</script></body></html>"));
	PageConsole console;
	Notices notices;
	OBSSourceAutoRelease source = makeSource(fileUrl(web + "/a.html"), 40, 30);
	ASSERT_GE(console.waitFor("a loaded at 40x30"), 0);
	ASSERT_EQ(notices.waitForLoad(), source.Get());

	// Only changed keys go in here. obs_source_update lays them over the settings the source has,
	// so the url stays a.html until it is set below.
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "ignore_reload", true);
	obs_data_set_int(settings, "width", 50);
	obs_data_set_int(settings, "height", 20);
	obs_source_update(source, settings);
	EXPECT_GE(console.waitFor("a resized to 50x20"), 0);
	EXPECT_EQ(obs_source_get_width(source), 50u);
	EXPECT_EQ(obs_source_get_height(source), 20u);

	// The height of 20 is still in this object from the step before, which is why the reloaded
	// page reports 60x20.
	obs_data_set_bool(settings, "ignore_reload", false);
	obs_data_set_int(settings, "width", 60);
	obs_source_update(source, settings);
	EXPECT_GE(console.waitFor("a loaded at 60x20"), 0) << "reloaded at its new size";
	// Notices counts from its construction: the first load made one, this reload makes two. The
	// page's script can log before the load is reported, so the count is waited for.
	EXPECT_TRUE(vto::test::waitUntil([&] { return notices.loadsOf(source) == 2; }, 20s));

	obs_data_set_string(settings, "url", fileUrl(web + "/b.html").c_str());
	obs_source_update(source, settings);
	EXPECT_GE(console.waitFor("b loaded"), 0);
	EXPECT_TRUE(vto::test::waitUntil([&] { return notices.loadsOf(source) == 3; }, 20s));
}

// The engine's shutdown may be the last the event loop does: the pages of
// released sources go with it, not with the application's end.
TEST_F(BrowserSourceTest, TheEnginesShutdownTakesTheReleasedPagesAlong)
{
	const QString web = vto::test::makeTempDir("web");
	ASSERT_TRUE(vto::test::writeFile(web + "/index.html", "<html><body>page</body></html>"));
	{
		// The scope ends the source and the listener before the engine goes. The destructor of
		// Notices disconnects from the engine's signal handler and so needs the engine still
		// running.
		Notices notices;
		OBSSourceAutoRelease source = makeSource(fileUrl(web + "/index.html"), 16, 16);
		ASSERT_EQ(notices.waitForLoad(), source.Get());
	}
	vto::test::shutdownEngine();
	// A view left behind without a parent would be listed here. Matching by class name covers
	// derived classes and needs no WebEngine or Quick headers.
	for (QWidget *window : QApplication::topLevelWidgets())
		EXPECT_FALSE(window->inherits("QWebEngineView") || window->inherits("QQuickWidget"))
			<< window->metaObject()->className();
	// TearDown shuts the engine down again, so it gets a running one; this also shows that the
	// module loads a second time in the same process.
	ASSERT_TRUE(startEngineWithBrowser());
}

// A local page's requests and navigation stay in its folder; a web page's
// requests are its own affair.
TEST_F(BrowserSourceTest, ALocalPageReachesNothingOutsideItsFolder)
{
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	server.route("/data", [](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", "data"); });
	// The page fetches from its own server and logs only once that fetch succeeded.
	server.route("/page", [](const QHttpServerRequest &) {
		return QHttpServerResponse("text/html", "<html><body><script>fetch('/data').then(function(){"
							"console.log('web page fetched');});</script></body></html>");
	});

	const QString root = vto::test::makeTempDir("pages");
	const QString web = root + "/web";
	// The same picture is saved inside and outside the folder, so only its place can explain a
	// different result.
	QImage dot(1, 1, QImage::Format_RGB32);
	dot.fill(Qt::red);
	ASSERT_TRUE(vto::test::writeFile(root + "/outside.txt", "secret"));
	ASSERT_TRUE(dot.save(root + "/outside.png"));
	// This write comes before the picture's save because it brings the web folder into being, and
	// QImage::save creates no folders.
	ASSERT_TRUE(vto::test::writeFile(web + "/inside.txt", "mine"));
	ASSERT_TRUE(dot.save(web + "/inside.png"));
	// A link inside that leads out counts as outside.
	ASSERT_TRUE(QFile::link(root + "/outside.txt", web + "/link.txt"));
	const QString http = server.baseUrl();
	ASSERT_TRUE(vto::test::writeFile(web + "/index.html", QString(R"(<html><body><script>
function image(name, src) {
  return new Promise(function (done) {
    var i = new Image();
    i.onload = function () { console.log(name + ' loaded'); done(); };
    i.onerror = function () { console.log(name + ' blocked'); done(); };
    i.src = src;
  });
}
function socket(src) {
  return new Promise(function (done) {
    var s = new WebSocket(src);
    s.onopen = function () { console.log('socket opened'); done(); };
    s.onerror = function () { console.log('socket blocked'); done(); };
  });
}
function read(name, src) {
  return fetch(src).then(function (r) { return r.text(); })
    .then(function (t) { console.log(name + ' read ' + t); }, function () { console.log(name + ' blocked'); });
}
Promise.all([image('inside image', 'inside.png'), image('outside image', '../outside.png'),
  read('inside file', 'inside.txt'), read('outside file', '../outside.txt'), read('linked file', 'link.txt'),
  read('web data', '%1/data'), image('web image', '%1/data?image'), socket('ws:' + '%1'.substring(5) + '/socket')])
  .then(function () {
  console.log('requests done');
  location.href = '%1/page';
});
</script></body></html>)")
								      .arg(http)
								      .toUtf8()));

	PageConsole console;
	OBSSourceAutoRelease local = makeSource(fileUrl(web + "/index.html"), 32, 32);
	ASSERT_GE(console.waitFor("requests done"), 0);
	// One copy is enough: "requests done" is logged after every request has ended.
	const std::vector<std::string> lines = console.lines();
	for (const char *said :
	     {"inside image loaded", "inside file read mine", "outside image blocked", "outside file blocked",
	      "linked file blocked", "web data blocked", "web image blocked"}) {
		SCOPED_TRACE(said);
		EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end());
	}
	// The refused navigation is looked for in notes(), since it is the module's own record. rfind
	// with position 0 accepts the text only at the start of a note.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			for (const std::string &note : console.notes())
				if (note.rfind("navigation outside the page's folder refused: " + http.toStdString() +
						       "/page",
					       0) == 0)
					return true;
			return false;
		},
		20s));
	// This must stand before the web page is opened, because that page does reach the server. The
	// message is built only on failure, so first() is never called on an empty list.
	EXPECT_TRUE(server.requests().isEmpty()) << server.requests().first().url.toString().toStdString();

	OBSSourceAutoRelease web_page = makeSource(http.toStdString() + "/page", 32, 32);
	EXPECT_GE(console.waitFor("web page fetched"), 0);
}

} // namespace
