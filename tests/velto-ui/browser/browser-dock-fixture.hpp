#pragma once
// A main window in its frame with real browser panels, and a page server on
// 127.0.0.1 whose pages report their loads.

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "window-dock-browser.hpp"

#include <harness/http-server.h>

#include <gtest/gtest.h>

#include <QPointer>

class QMenu;

namespace browser_dock_test {

class ProbeWindow : public VTOBasic {
public:
	using OBSBasic::browserDocksSeparator;
	using OBSBasic::browserExtraDockNames;
	using OBSBasic::browserExtraDocks;
	using OBSBasic::browserExtraDockUrls;
	using OBSBasic::extraBrowsersDialog;
	using OBSBasic::zrb2bBrowserDockNames;
	using OBSBasic::zrb2bBrowserDocks;
	using OBSBasic::zrb2bBrowserDockUrls;
	using OBSBasic::zrb2bDocksSeparator;
	using VTOBasic::VTOBasic;
};

class BrowserDockTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	void openWindow();
	void closeWindow();
	void showWindow();
	// Requests the server has had for the path.
	int loadsOf(const QString &path) const;
	QString pageUrl(const QString &path) const { return server.baseUrl() + path; }
	BrowserDock *customDock(int i) const;
	QMenu *docksMenu() const;
	QAction *lockAction() const;

	vto::test::LocalHttpServer server;
	QPointer<VTOMainView> frame;
	ProbeWindow *window = nullptr;
	int alerts = 0;
};

// True once the dock's page shows, with its view.
bool hasLivePage(BrowserDock *dock);

} // namespace browser_dock_test
