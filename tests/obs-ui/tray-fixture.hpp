#pragma once
// The main window inside its frame, under the application object of the
// studio (global.ini, texts), with a desktop that has a tray.

#include "frame-app.hpp"
#include "frame-log-capture.hpp"
#include "outputs-fixture.hpp"
#include "system-tray-seam.hpp"

#include <harness/test-env.h>

#include <QSystemTrayIcon>

#include <vector>

namespace outputs_test {

class TrayWindowTest : public OutputsEngineTest {
protected:
	bool withMainFrame() const override { return true; }

	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		system_tray::TestDesktop desktop;
		desktop.messages = [this](const QString &title, const QString &text, QSystemTrayIcon::MessageIcon,
					  int milliseconds) {
			balloons.push_back({title, text, milliseconds});
		};
		system_tray::setTestDesktop(desktop);
		OutputsEngineTest::SetUp();
		frame_test::frameApp().setMainWindow(window.get());
	}

	void TearDown() override
	{
		OutputsEngineTest::TearDown();
		frame_test::frameApp().setMainWindow(nullptr);
		system_tray::clearTestDesktop();
	}

	config_t *global() const { return frame_test::frameApp().GlobalConfig(); }
	void setGlobal(const char *section, const char *key, bool value)
	{
		config_set_bool(global(), section, key, value);
	}

	// Shown and settled as a user would find it.
	void showFrame()
	{
		frame->show();
		ASSERT_TRUE(vto::test::waitUntil([this] { return frame->isVisible(); }, std::chrono::seconds(5)));
	}
	QWidget *previewContainer() const { return window->findChild<QWidget *>("previewContainer"); }
	bool previewShown() const { return previewContainer() && previewContainer()->isVisibleTo(window.get()); }

	struct Balloon {
		QString title;
		QString text;
		int milliseconds;
	};
	std::vector<Balloon> balloons;
	vto::test::FrameLogCapture log;
};

} // namespace outputs_test
