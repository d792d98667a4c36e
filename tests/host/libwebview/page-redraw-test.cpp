// A page shown in a studio window keeps drawing after the engine has drawn
// on the UI thread: the engine leaves no OpenGL context current there when
// it is done, while Qt still counted its own as current and drew the page's
// next frames through none.

#include "webview-test-support.h"

#include <harness/engine.h>
#include <harness/frames.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>

#include <gtest/gtest.h>

#include <obs.h>

#include <QColor>
#include <QEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

void *current_egl_context()
{
	using get_t = void *(*)();
	static const auto get = reinterpret_cast<get_t>(dlsym(RTLD_DEFAULT, "eglGetCurrentContext"));
	return get ? get() : nullptr;
}

bool near(const QColor &a, const QColor &b)
{
	return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
	       std::abs(a.blue() - b.blue()) <= 8;
}

class PageRedrawTest : public testing::Test {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		webview_test::useTempConfigFolder();
		ASSERT_GT(server.start(), 0);
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		panel = vto_create_qcef();
	}
	void TearDown() override
	{
		widget.reset();
		panel.reset();
		if (started)
			vto::test::shutdownEngine();
	}

	// A page shown and drawn: Qt's context is current on this thread.
	void showPage(const char *background)
	{
		server.route("/paint", [background](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html",
						   QByteArray("<html><body style='margin:0;background:") + background +
							   "'><script>"
							   "function paint(c) { document.body.style.background = c;"
							   " document.title = c; }</script></body></html>");
		});
		widget.reset(panel->newBrowserWidgetEx(nullptr, (server.baseUrl() + "/paint").toStdString(), "",
						       nullptr, {}, false, QColor(Qt::white), std::string(), false));
		ASSERT_TRUE(widget);
		widget->setGeometry(40, 40, 240, 160);
		widget->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return near(centre(), QColor(background)); }, 20s))
			<< "the page never showed: " << qPrintable(centre().name());
	}

	QColor centre() const
	{
		const QImage shown = vto::test::grabOnScreen(widget.get());
		return shown.isNull() ? QColor() : shown.pixelColor(shown.rect().center());
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<VTOQCef> panel;
	std::unique_ptr<QCefWidget> widget;
	bool started = false;
};

TEST_F(PageRedrawTest, APageFollowsItsScriptAfterTheEngineDrewOnTheUiThread)
{
	server.route("/paint", [](const QHttpServerRequest &) {
		return QHttpServerResponse("text/html", "<html><body style='margin:0;background:#204080'><script>"
							"function paint(c) { document.body.style.background = c;"
							" document.title = c; }</script></body></html>");
	});
	widget.reset(panel->newBrowserWidgetEx(nullptr, (server.baseUrl() + "/paint").toStdString(), "", nullptr, {},
					       false, QColor(Qt::white), std::string(), false));
	ASSERT_TRUE(widget);
	QString title;
	QObject::connect(widget.get(), &QCefWidget::titleChanged, [&](const QString &text) { title = text; });
	widget->setGeometry(40, 40, 240, 160);
	widget->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return near(centre(), QColor(0x20, 0x40, 0x80)); }, 20s))
		<< "the page never showed: " << qPrintable(centre().name());

	for (const QColor colour :
	     {QColor(0xe0, 0x30, 0x20), QColor(0x20, 0xc0, 0x40), QColor(0x30, 0x30, 0xe0), QColor(0xf0, 0xd0, 0x20)}) {
		SCOPED_TRACE(qPrintable(colour.name()));
		// What the studio's calls into the engine do on this thread (a
		// source made, a display made, a video reset): enter its graphics
		// and leave them.
		obs_enter_graphics();
		obs_leave_graphics();
		widget->executeJavaScript("paint('" + colour.name().toStdString() + "')");
		ASSERT_TRUE(vto::test::waitUntil([&] { return title == colour.name(); }, 10s))
			<< "the page did not run its script";
		EXPECT_TRUE(vto::test::waitUntil([&] { return near(centre(), colour); }, 10s))
			<< "the page ran its script, the window still shows " << qPrintable(centre().name());
	}
}

// An event delivered while the engine's graphics hold this thread leaves the
// engine's context current: handing Qt's back there would take the engine's.
TEST_F(PageRedrawTest, AnEventInsideTheEnginesGraphicsLeavesItsContextCurrent)
{
	ASSERT_NO_FATAL_FAILURE(showPage("#3060a0"));
	// Pages draw in software; a window Qt composes through OpenGL (one that
	// holds an OpenGL widget) leaves a context of Qt's current, as this one.
	QOffscreenSurface surface;
	surface.create();
	QOpenGLContext qt;
	ASSERT_TRUE(qt.create());
	ASSERT_TRUE(qt.makeCurrent(&surface));
	obs_enter_graphics();
	void *const engine = current_egl_context();
	ASSERT_NE(engine, nullptr);
	QObject receiver;
	QEvent event(QEvent::User);
	QCoreApplication::sendEvent(&receiver, &event);
	EXPECT_EQ(current_egl_context(), engine);
	obs_leave_graphics();
}

} // namespace
