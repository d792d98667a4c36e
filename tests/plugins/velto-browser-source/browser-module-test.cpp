// Without a Qt application there is nowhere to show a page: the module says
// so and does not load.

#include "page-fixture.h"
#include "plugin-modules.h"

#include <harness/test-env.h>

#include <QCoreApplication>

#include <obs-nix-platform.h>

#include <X11/Xlib.h>

#include <gtest/gtest.h>

namespace {

TEST(BrowserModule, WithoutAnApplicationItRefusesToLoadAndSaysWhy)
{
	ASSERT_EQ(QCoreApplication::instance(), nullptr) << "a process of its own, without an application";
	Display *display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr) << "needs the X server";
	// The platform and its display must be set before the engine starts, since startup already
	// uses them.
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	obs_set_nix_platform_display(display);
	ASSERT_TRUE(obs_startup("en-US", vto::test::makeTempDir("plugin_config").toUtf8().constData(), nullptr));
	// Created before the load so that it catches what the module logs while it refuses.
	browser_test::PageConsole log;
	EXPECT_EQ(vto::test::loadStudioModule("velto-browser-source"), nullptr);
	// A null name shows that the source type was not registered, so the refusal left nothing half
	// set up.
	EXPECT_EQ(obs_source_get_display_name("browser_source"), nullptr);
	const std::vector<std::string> notes = log.notes();
	EXPECT_NE(std::find(notes.begin(), notes.end(),
			    "browser_source is not available: this process has no Qt application to show pages in"),
		  notes.end());
	// The engine uses the display, so it shuts down before the connection is closed.
	obs_shutdown();
	XCloseDisplay(display);
}

} // namespace
