#pragma once
// A main window on a running engine with the media module, for the mixer's
// order, strips, mute-all and advanced audio tests: tones (media sources
// looping a generated WAV), scenes, and the host events the window raises.

#include "window-basic-main.hpp"

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QVariantList>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace mixer_test {

class MixerWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	int projectWrites = 0;

protected:
	void SaveProjectNow() override
	{
		++projectWrites;
		OBSBasic::SaveProjectNow();
	}
};

// The host events a test sees, with their arguments.
struct HostEvents {
	std::vector<std::pair<int, QVariantList>> events;
	static void record(int event, const QVariantList &arguments, void *data)
	{
		static_cast<HostEvents *>(data)->events.emplace_back(event, arguments);
	}
	int count(int code) const;
	QVariantList last(int code) const;
};

// A two-second 440 Hz stereo tone as a WAV file in a new folder of the
// case's home; empty on failure. ffmpeg makes it once a process.
QString writeToneFile();

class MixerFixture : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A media source looping a 440 Hz tone; not yet on any output.
	OBSSource makeTone(const char *name);
	// A media source without a file: it has audio but never plays.
	OBSSource makeSilent(const char *name);
	OBSScene makeScene(const char *name);
	static std::string uuidOf(obs_source_t *source);
	static std::string uuidOf(obs_scene_t *scene) { return uuidOf(obs_scene_get_source(scene)); }
	// Active with active audio, and the window has handled libobs'
	// announcement of it, within a bound.
	bool waitPlaying(obs_source_t *source);
	void listenToHostEvents();
	// The main window the test runs on; the plain one by default.
	virtual OBSBasic *createWindow();
	// Ends the window's start-up deferral of saves.
	virtual void finishStartup();

	OBSBasic *mainWindow = nullptr;
	// Null when a fixture made a main window of another kind.
	MixerWindow *window = nullptr;
	HostEvents hostEvents;
	// Released before the window goes.
	std::vector<OBSSource> held;
	std::vector<OBSScene> scenes;

private:
	// Sources libobs announced active, written on its video thread.
	struct Announced {
		std::mutex lock;
		std::set<obs_source_t *> sources;
	};
	static void onSourceActivate(void *data, calldata_t *params);
	static void onSourceDeactivate(void *data, calldata_t *params);
	bool announcedActive(obs_source_t *source);

	Announced announced;
	std::vector<OBSSignal> announcements;
	bool started = false;
	bool listening = false;
	QString toneFile;
};

} // namespace mixer_test
