#pragma once
// What the live bookkeeping cases share: a main window whose profile and
// global configuration a case writes, and the journal's messages as they
// are written.

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "main/VTOBasic.h"

#include <QPointer>
#include <QTimer>

#include <libjournal/journal.h>
#include <obs.hpp>
#include <util/config-file.h>
#include <util/util.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace live_test {

// A main window whose profile asks for the output and bit rate given.
class OutputProfileWindow : public VTOBasic {
public:
	OutputProfileWindow(int cx, int cy, int bitrate = 2500)
	{
		profile.OpenString("");
		config_set_uint(profile, "Video", "OutputCX", cx);
		config_set_uint(profile, "Video", "OutputCY", cy);
		config_set_uint(profile, "Video", "FPSType", 0);
		config_set_string(profile, "Video", "FPSCommon", "30");
		config_set_string(profile, "Output", "Mode", "Simple");
		config_set_int(profile, "SimpleOutput", "VBitrate", bitrate);
		// A single platform sets the window's service up, as a real window has one.
		load_module_once(obs_service_get_display_name("rtmp_custom"), "rtmp-services");
		// The window resets its outputs as channels come and go: its encoders are there.
		load_module_once(obs_encoder_get_display_name("obs_x264"), "obs-x264");
		load_module_once(obs_encoder_get_display_name("ffmpeg_aac"), "obs-ffmpeg");
		OBSServiceAutoRelease service = obs_service_create("rtmp_custom", "default_service", nullptr, nullptr);
		SetService(service);
	}
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *, size_t, const char *) const override { return 0; }

private:
	static void load_module_once(const char *loaded, const std::string &name)
	{
		obs_module_t *module = nullptr;
		if (!loaded &&
		    obs_open_module(&module, ("/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so").c_str(),
				    ("/usr/share/obs/obs-plugins/" + name).c_str()) == MODULE_SUCCESS)
			obs_init_module(module);
	}

	ConfigFile profile;
};

// Closes the resolution guide once it opens, and tells over what it opened.
struct GuideCloser {
	GuideCloser()
	{
		timer.setInterval(5);
		QObject::connect(&timer, &QTimer::timeout, [this] {
			ResolutionGuidePage *page = ResolutionGuidePage::current();
			if (!page || !page->isVisible())
				return;
			parent = page->parentWidget();
			page->close();
		});
		timer.start();
	}
	QTimer timer;
	QPointer<QWidget> parent;
};

// Every message the journal is given while it lives.
class LogLines {
public:
	LogLines() { vto_set_log_handler(&LogLines::handle, this); }
	~LogLines() { vto_reset_log_handler(); }
	size_t count(const std::string &text) const
	{
		std::lock_guard lock(mutex);
		size_t n = 0;
		for (const std::string &line : lines)
			n += line.find(text) != std::string::npos ? 1 : 0;
		return n;
	}
	std::vector<std::string> all() const
	{
		std::lock_guard lock(mutex);
		return lines;
	}

private:
	static bool handle(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
			   const char *message, void *param)
	{
		auto *self = static_cast<LogLines *>(param);
		std::lock_guard lock(self->mutex);
		self->lines.emplace_back(message ? message : "");
		return true;
	}
	mutable std::mutex mutex;
	std::vector<std::string> lines;
};

} // namespace live_test
