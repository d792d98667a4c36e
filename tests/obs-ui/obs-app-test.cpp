/*
 * Checks that work queued by name on the application object waits for the event loop, and that the
 * version text gains a platform suffix on request.
 */
#include "install-tree.hpp"
#include "obs-app.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <obs.h>

using obsui_test::obsApp;

namespace {

TEST(OBSApp, ExecRunsQueuedWorkOnTheMainThread)
{
	OBSApp &app = obsApp();
	bool ran = false;
	const VoidFunc work = [&ran] { ran = true; };

	// By name and queued, as work from engine threads reaches it.
	ASSERT_TRUE(QMetaObject::invokeMethod(&app, "Exec", Qt::QueuedConnection, Q_ARG(VoidFunc, work)));
	// A direct call would have set it already; processEvents() delivers the queued one.
	EXPECT_FALSE(ran);
	QCoreApplication::processEvents();
	EXPECT_TRUE(ran);
}

TEST(OBSApp, VersionNamesThePlatformWhenAsked)
{
	EXPECT_EQ(OBSApp::VersionString(false), obs_get_version_string());
	EXPECT_EQ(OBSApp::VersionString(true), std::string(obs_get_version_string()) + " (64-bit, linux)");
}

} // namespace
