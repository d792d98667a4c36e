#pragma once
// The engine with the encoder, muxer and RTMP modules, and a main window
// whose own profile is a basic.ini in a temporary folder (so that the video
// reset reads what the guide writes), for the resolution guide's tests.

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <gtest/gtest.h>

#include <host-api/alert-sink.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTranslator>

#include <functional>
#include <memory>

namespace guide_test {

class GuideWindow : public VTOBasic {
public:
	GuideWindow(const QString &folder, QWidget *parent);
	int ProfileFilePath(char *path, size_t size, const char *file) const override;
	// Breaks the path to the profile folder, as a profile without a folder would.
	bool noProfilePath = false;

private:
	QString folder;
};

class GuideTest : public testing::Test {
protected:
	static constexpr uint32_t kCx = 320;
	static constexpr uint32_t kCy = 180;

	void SetUp() override;
	void TearDown() override;
	// The window inside a main frame, as the studio runs it.
	virtual bool withMainFrame() const { return false; }

	void setVideo(int cx, int cy, int fps);
	QByteArray profileBytes(const char *file) const;
	int64_t profileInt(const char *section, const char *key) const;
	// Runs the posted calls and deferred deletes queued so far.
	static void drainEvents();
	// A main window's profile file read back from disk.
	QString folder;
	QString recordFolder;
	std::unique_ptr<VTOMainView> frame;
	std::unique_ptr<GuideWindow> window;

	// Every alert, answered by `answer` (OK when it is empty).
	QList<vto::alerts::AlertRequest> alerts;
	std::function<vto::alerts::AlertAnswer(const vto::alerts::AlertRequest &)> answer;

private:
	bool started = false;
	// Form texts are text keys, answered from the shipped texts as the application does.
	std::unique_ptr<QTranslator> translator;
};

} // namespace guide_test
