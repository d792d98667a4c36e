// What the main window is right after construction, before start-up.

#include "window-basic-main.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QStatusBar>

namespace {

TEST(MainwinConstruction, IsASubWindowWithItsFormAndNothingLoaded)
{
	vto::test::app();
	QWidget frame;
	OBSBasic window(&frame);

	// The frame around it owns the title bar, the status bar and the close.
	EXPECT_EQ(window.windowType(), Qt::SubWindow);
	EXPECT_FALSE(window.isWindow());
	EXPECT_TRUE(window.testAttribute(Qt::WA_NativeWindow));
	EXPECT_TRUE(window.acceptDrops());
	EXPECT_EQ(window.contextMenuPolicy(), Qt::CustomContextMenu);

	for (const char *dock : {"scenesDock", "sourcesDock", "mixerDock"})
		EXPECT_NE(window.findChild<QDockWidget *>(dock), nullptr) << dock;
	auto *status = window.findChild<QStatusBar *>("statusbar");
	ASSERT_NE(status, nullptr);
	EXPECT_TRUE(status->isHidden());
	auto *previewDisabled = window.findChild<QWidget *>("previewDisabledWidget");
	ASSERT_NE(previewDisabled, nullptr);
	EXPECT_TRUE(previewDisabled->isHidden());

	EXPECT_TRUE(window.IsSaveDeferred()) << "start-up has not run";
	EXPECT_TRUE(window.ModuleLoadResult().loaded.empty());
	EXPECT_FALSE(obs_initialized());
}

} // namespace
