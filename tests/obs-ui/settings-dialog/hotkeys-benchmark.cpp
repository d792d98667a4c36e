// The cost of building the settings dialog's Hotkeys page for 2,000 hotkeys
// (the rows made, laid out and first shown) against enumerating those
// hotkeys and their bindings through libobs (the floor), in the same run:
//   obsui-settings-hotkeys-benchmark [rounds] [hotkeys]
// Needs an X server (DISPLAY): libobs starts on it without video. Half the
// hotkeys are the front end's, half belong to 100 sources; each has one
// binding, and one in ten is half of a pair.

#include "VTOBasic.h"
#include "engine-x11-connection.hpp"
#include "hotkey-edit.hpp"
#include "obs-app.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-settings.hpp"

#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

class HkbWindow : public VTOBasic {
public:
	HkbWindow(config_t *profile, QString folder) : profile(profile), folder(std::move(folder)) {}
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		const QByteArray full = (folder + "/" + file).toUtf8();
		return std::snprintf(path, size, "%s", full.constData());
	}

private:
	config_t *profile;
	QString folder;
};

// What the page reads of each hotkey, read the way the page reads it.
struct HkbRead {
	std::string name;
	std::string description;
	obs_hotkey_registerer_t type;
	obs_hotkey_id partner;
	OBSSource source;
};

qint64 hkb_time_floor(size_t &seen)
{
	QElapsedTimer timer;
	timer.start();
	std::unordered_map<obs_hotkey_id, std::vector<obs_key_combination_t>> bindings;
	obs_enum_hotkey_bindings(
		[](void *data, size_t, obs_hotkey_binding_t *binding) {
			auto *map =
				static_cast<std::unordered_map<obs_hotkey_id, std::vector<obs_key_combination_t>> *>(
					data);
			(*map)[obs_hotkey_binding_get_hotkey_id(binding)].push_back(
				obs_hotkey_binding_get_key_combination(binding));
			return true;
		},
		&bindings);
	std::vector<HkbRead> hotkeys;
	obs_enum_hotkeys(
		[](void *data, obs_hotkey_id, obs_hotkey_t *key) {
			HkbRead read{obs_hotkey_get_name(key), obs_hotkey_get_description(key),
				     obs_hotkey_get_registerer_type(key), obs_hotkey_get_pair_partner_id(key), nullptr};
			if (read.type == OBS_HOTKEY_REGISTERER_SOURCE)
				read.source = OBSGetStrongRef(
					static_cast<obs_weak_source_t *>(obs_hotkey_get_registerer(key)));
			static_cast<std::vector<HkbRead> *>(data)->push_back(std::move(read));
			return true;
		},
		&hotkeys);
	seen = hotkeys.size() + bindings.size();
	return timer.nsecsElapsed();
}

qint64 hkb_time_page(OBSBasicSettings &dialog)
{
	QElapsedTimer timer;
	timer.start();
	dialog.LoadHotkeySettings();
	if (qEnvironmentVariableIsSet("HKB_PHASES"))
		std::fprintf(stderr, "rows built in %.1f ms\n", timer.nsecsElapsed() / 1e6);
	// The rows show once the event loop ran.
	while (!dialog.hotkeysContainer || !dialog.hotkeysContainer->isVisible())
		QCoreApplication::processEvents();
	QCoreApplication::processEvents();
	return timer.nsecsElapsed();
}

double hkb_median_ms(std::vector<qint64> samples)
{
	std::sort(samples.begin(), samples.end());
	return samples[samples.size() / 2] / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	qputenv("QT_QPA_PLATFORM", "xcb");
	QTemporaryDir home;
	qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
	OBSApp app(argc, argv, nullptr);
	app.MakeUserDirs();
	app.InitGlobalConfig();
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
	const int count = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2000;

	auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs an X server\n");
		return 1;
	}
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	if (!obs_startup("en-US", home.filePath("obs").toUtf8().constData(), nullptr)) {
		std::fprintf(stderr, "libobs did not start\n");
		return 1;
	}
	obs_post_load_modules();

	std::vector<OBSSourceAutoRelease> sources;
	for (int i = 0; i < 100; ++i)
		sources.emplace_back(
			obs_source_create("color_source", ("source " + std::to_string(i)).c_str(), nullptr, nullptr));
	auto noop = [](void *, obs_hotkey_id, obs_hotkey_t *, bool) {};
	auto noopPair = [](void *, obs_hotkey_pair_id, obs_hotkey_t *, bool) { return false; };
	int made = 0;
	for (int i = 0; made < count; ++i) {
		const std::string name = "bench." + std::to_string(i);
		const std::string description = "Benchmark hotkey " + std::to_string(i);
		if (i % 10 == 0 && made + 2 <= count) {
			obs_hotkey_pair_register_frontend((name + ".on").c_str(), (description + " on").c_str(),
							  (name + ".off").c_str(), (description + " off").c_str(),
							  noopPair, noopPair, nullptr, nullptr);
			made += 2;
			continue;
		}
		obs_hotkey_id id = OBS_INVALID_HOTKEY_ID;
		if (made % 2 == 0)
			id = obs_hotkey_register_frontend(name.c_str(), description.c_str(), noop, nullptr);
		else
			id = obs_hotkey_register_source(sources[i % sources.size()], name.c_str(), description.c_str(),
							noop, nullptr);
		obs_key_combination_t combo = {static_cast<uint32_t>(i % 4) * INTERACT_SHIFT_KEY,
					       static_cast<obs_key_t>(OBS_KEY_A + i % 26)};
		obs_hotkey_load_bindings(id, &combo, 1);
		++made;
	}

	int code = 0;
	{
		ConfigFile profile;
		const QString folder = home.filePath("profile");
		QDir().mkpath(folder);
		if (profile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS) != CONFIG_SUCCESS) {
			std::fprintf(stderr, "the profile could not be made\n");
			return 1;
		}
		config_set_string(profile, "Output", "Mode", "Simple");
		HkbWindow window(profile, folder);
		OBSBasicSettings dialog(&window);
		dialog.show();
		// The page shows while it is rebuilt, as after a hotkey came or went.
		dialog.form()->settingsPages->setCurrentIndex(OBSBasicSettings::HotkeysRow);
		QCoreApplication::processEvents();

		size_t seen = 0;
		hkb_time_floor(seen);
		hkb_time_page(dialog);
		std::vector<qint64> floor, page;
		for (int i = 0; i < rounds; ++i) {
			floor.push_back(hkb_time_floor(seen));
			page.push_back(hkb_time_page(dialog));
		}
		const double f = hkb_median_ms(floor);
		const double p = hkb_median_ms(page);
		std::printf("Hotkeys page for %zu hotkeys (median of %d):\n", dialog.hotkeys.size(), rounds);
		std::printf("  libobs enumeration of hotkeys and bindings (floor): %9.3f ms\n", f);
		std::printf("  page built and first shown:                         %9.3f ms\n", p);
		std::printf("  ratio:                                              %9.1f\n", p / f);
		if (dialog.hotkeys.size() < static_cast<size_t>(count)) {
			std::fprintf(stderr, "the page lists %zu of %d hotkeys\n", dialog.hotkeys.size(), count);
			code = 1;
		}
	}
	sources.clear();
	// Shutting down under the destroy thread frees what it still uses.
	vto_drain_destroy_queue();
	obs_shutdown();
	return code;
}
