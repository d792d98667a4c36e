#pragma once
// The engine with the encoder, muxer and RTMP modules, and a main window
// whose profile is a basic.ini in a temporary folder, for the output tests.

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/VTOOutputHandler.h"

#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace outputs_test {

// A main window reading its profile from the test's basic.ini.
class TestWindow : public VTOBasic {
public:
	TestWindow(config_t *profile, QString folder, QWidget *parent = nullptr);
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override;

	struct Event {
		QString name;
		QVariantList args;
		bool onUiThread = false;
	};
	std::vector<Event> events;
	QStringList eventNames() const;
	bool has(const QString &name) const;
	const Event *last(const QString &name) const;

private:
	config_t *profile;
	QString folder;
};

// "deactivate" comes from libobs' ending thread just before an output stops
// counting as active. Held there for up to a second, it shows whether the
// handler let go of the output before the end.
struct EndWatch {
	// One at a time; of static storage, since the signal may still come after
	// the case when the handler does not wait.
	static EndWatch &on(obs_output_t *output);
	// Call once the output is released.
	void finish();

	obs_weak_output_t *weak = nullptr;
	std::atomic<bool> deactivated{false};
	std::atomic<bool> releasedBeforeEnd{false};
};

class OutputsEngineTest : public testing::Test {
protected:
	static constexpr uint32_t kCx = 320;
	static constexpr uint32_t kCy = 180;

	void SetUp() override;
	void TearDown() override;
	virtual uint32_t baseCx() const { return kCx; }
	virtual uint32_t baseCy() const { return kCy; }
	// The window inside a main frame, as the studio runs it.
	virtual bool withMainFrame() const { return false; }
	// Types registered here take their id before the modules' own.
	virtual void registerTypesBeforeModules() {}

	// Simple-mode defaults: x264 at 1000 kbit/s, AAC 128, keyframe each second.
	void writeProfileDefaults();
	void set(const char *section, const char *key, const char *value);
	void set(const char *section, const char *key, int64_t value);
	// A coloured scene on channel 0.
	void showColorScene();
	OBSServiceAutoRelease customService(const QString &server, const QString &key);
	bool waitFor(const QString &event, std::chrono::milliseconds timeout);
	// Bounded waits on what the engine has done rather than on the clock:
	// `count` more frames rendered, or `count` frames an output has taken.
	static bool waitForMoreEngineFrames(uint64_t count);
	static bool waitForOutputFrames(obs_output_t *output, int count);
	// The engine's frame rate, rounded up.
	static int framesPerSecond();

	bool started = false;
	QString folder;
	QString recordFolder;
	ConfigFile profile;
	std::unique_ptr<VTOMainView> frame;
	std::unique_ptr<TestWindow> window;
	OBSSceneAutoRelease scene;
};

} // namespace outputs_test
