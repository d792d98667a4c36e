#include "install-tree.hpp"
#include "obs-app.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

using obsui_test::obsApp;

namespace {

TEST(OBSApp, ExecRunsQueuedWorkOnTheMainThread)
{
	OBSApp &app = obsApp();
	bool ran = false;
	const VoidFunc work = [&ran] { ran = true; };

	// By name and queued, as work from engine threads reaches it.
	ASSERT_TRUE(QMetaObject::invokeMethod(&app, "Exec", Qt::QueuedConnection, Q_ARG(VoidFunc, work)));
	EXPECT_FALSE(ran);
	QCoreApplication::processEvents();
	EXPECT_TRUE(ran);
}

TEST(OBSApp, VersionNamesThePlatformWhenAsked)
{
	EXPECT_EQ(OBSApp::VersionString(true), "4.4.2.618-linux");
	EXPECT_EQ(OBSApp::VersionString(false), "4.4.2.618");
}

} // namespace
