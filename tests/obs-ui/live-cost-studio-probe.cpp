// The live-cost benchmark's hold on the studio: preloaded into the VeltoCast
// program as the benchmark starts it, it waits for the first preview frame,
// sets a 1080p30 canvas as the video settings do, adds the benchmark's scene
// to the current scene, then runs the phases (idle with the preview, then
// live to the benchmark's nginx) from a thread of its own and writes what it
// measured to the file VTO_LIVE_COST_RESULTS names. Does nothing without it.

#include "live-cost-common.hpp"

#include "obs-app.hpp"
#include "qt-display.hpp"
#include "velto-login/VTOLoginMainView.h"
#include "window-basic-main.hpp"
#include "window-basic-preview.hpp"

#include <libbasekit/basekit-process.h>
#include <obs-frontend-api.h>
#include <util/config-file.h>

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>

#include <cstdlib>
#include <future>

namespace {

void on_main(std::function<void()> fn)
{
	std::promise<void> done;
	std::future<void> wait = done.get_future();
	QMetaObject::invokeMethod(
		QCoreApplication::instance(),
		[&] {
			fn();
			done.set_value();
		},
		Qt::QueuedConnection);
	wait.wait();
}

std::string json_of(obs_data_t *data)
{
	const char *json = data ? obs_data_get_json(data) : nullptr;
	return json ? json : "{}";
}

void drive()
{
	const char *resultsPath = getenv("VTO_LIVE_COST_RESULTS");
	while (!QCoreApplication::instance())
		live_cost::sleep_s(0.05);
	// The first preview frame of the main window (not the login window's
	// loop), and the launch window hidden once it came.
	OBSBasic *window = nullptr;
	const double waitStart = live_cost::now_s();
	double drawnAt = 0;
	bool launchHidden = false;
	while (true) {
		bool drawn = false;
		on_main([&] {
			OBSApp *app = qobject_cast<OBSApp *>(QCoreApplication::instance());
			window = app ? app->GetMainWindow() : nullptr;
			drawn = window && window->PreviewFramesDrawn() > 0;
			// A first start's notice waits for its OK, as a user gives it.
			for (QWidget *top : QApplication::topLevelWidgets())
				if (top->isVisible() && top->inherits("VTONoticeView"))
					if (auto *dialog = qobject_cast<QDialog *>(top))
						dialog->accept();
			// And the launch window its Hide.
			for (QWidget *top : QApplication::topLevelWidgets())
				if (top->isVisible() && top->inherits("VTOLaunchWizardView"))
					if (auto *hide = top->findChild<QPushButton *>(QStringLiteral("hideButton"))) {
						hide->click();
						launchHidden = true;
					}
		});
		if (drawn && !drawnAt)
			drawnAt = live_cost::now_s();
		if (drawnAt && (launchHidden || live_cost::now_s() - drawnAt > 20))
			break;
		if (live_cost::now_s() - waitStart > 120) {
			live_cost::write_results({{"no_preview", 1}}, {}, resultsPath);
			vto_record_exit_status(3);
			_exit(3);
		}
		live_cost::sleep_s(0.1);
	}

	live_cost::Phases phases;
	phases.idleSeconds = atof(getenv("VTO_LIVE_COST_IDLE_SECONDS"));
	phases.liveMinutes = atof(getenv("VTO_LIVE_COST_MINUTES"));
	const live_cost::SceneFiles files{getenv("VTO_LIVE_COST_PICTURE"), getenv("VTO_LIVE_COST_MEDIA")};
	const std::string url = getenv("VTO_LIVE_COST_URL");
	std::string extra;
	obs_source_t *text = nullptr;
	bool videoOk = false;
	on_main([&] {
		// As the video settings page saves and applies them.
		config_t *profile = window->ProfileConfig();
		config_set_uint(profile, "Video", "BaseCX", 1920);
		config_set_uint(profile, "Video", "BaseCY", 1080);
		config_set_uint(profile, "Video", "OutputCX", 1920);
		config_set_uint(profile, "Video", "OutputCY", 1080);
		config_set_uint(profile, "Video", "FPSType", 0);
		config_set_string(profile, "Video", "FPSCommon", "30");
		config_save_safe(profile, "tmp", nullptr);
		videoOk = window->ResetVideo() == OBS_VIDEO_SUCCESS;
		window->ResetOutputs();
		// Edited where the user edits, then put live with the arrow.
		const bool studioMode = obs_frontend_preview_program_mode_active();
		obs_source_t *edited =
			studioMode ? obs_frontend_get_current_preview_scene() : obs_frontend_get_current_scene();
		text = live_cost::add_live_scene(obs_scene_from_source(edited), files);
		obs_source_release(edited);
		if (studioMode)
			obs_frontend_preview_program_trigger_transition();

		obs_video_info ovi{};
		obs_get_video_info(&ovi);
		extra += "video " + std::to_string(ovi.base_width) + " " + std::to_string(ovi.base_height) + " " +
			 std::to_string(ovi.output_width) + " " + std::to_string(ovi.output_height) + " " +
			 std::to_string(ovi.fps_num) + " " + std::to_string(ovi.fps_den) + " " +
			 std::to_string(int(ovi.output_format)) + " " + std::to_string(int(ovi.colorspace)) + " " +
			 std::to_string(int(ovi.range)) + " " + std::to_string(int(ovi.scale_type)) + "\n";
		obs_audio_info ai{};
		obs_get_audio_info(&ai);
		extra += "audio_info " + std::to_string(ai.samples_per_sec) + " " + std::to_string(int(ai.speakers)) +
			 "\n";
		for (int channel = 1; channel < MAX_CHANNELS; ++channel) {
			obs_source_t *source = obs_get_output_source(channel);
			if (!source)
				continue;
			obs_data_t *settings = obs_source_get_settings(source);
			extra += "channel " + std::to_string(channel) + "\t" + obs_source_get_id(source) + "\t" +
				 obs_source_get_name(source) + "\t" + json_of(settings) + "\n";
			obs_data_release(settings);
			obs_source_release(source);
		}
		auto *preview = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		if (preview) {
			const qreal ratio = preview->devicePixelRatioF();
			extra += "preview " + std::to_string(int(preview->width() * ratio)) + " " +
				 std::to_string(int(preview->height() * ratio)) + "\n";
		}
		int displays = 0, drawing = 0, drawingUnseen = 0;
		for (QWidget *widget : QApplication::allWidgets())
			if (auto *display = qobject_cast<OBSQTDisplay *>(widget)) {
				displays += widget->isVisible() ? 1 : 0;
				const bool on = display->GetDisplay() && obs_display_enabled(display->GetDisplay());
				drawing += on ? 1 : 0;
				drawingUnseen += on && !widget->isVisible() ? 1 : 0;
			}
		extra += "displays_shown " + std::to_string(displays) + "\n";
		extra += "displays_drawing " + std::to_string(drawing) + " unseen " + std::to_string(drawingUnseen) +
			 "\n";
		// The floor loads the same modules from the same files.
		for (const std::string &name : window->ModuleLoadResult().loaded)
			if (obs_module_t *module = obs_get_module(name.c_str()))
				extra += std::string("module ") + obs_get_module_binary_path(module) + "|" +
					 obs_get_module_data_path(module) + "\n";
	});
	if (!videoOk) {
		live_cost::write_results({{"video_failed", 1}}, extra, resultsPath);
		vto_record_exit_status(3);
		_exit(3);
	}
	live_cost::Clock clock(text);
	// What goes out must be the scene: the program, after the transition.
	bool live = false;
	for (int i = 0; i < 50 && !live; ++i) {
		live_cost::sleep_s(0.1);
		obs_source_t *program = obs_get_output_source(0);
		obs_source_t *shown = program && obs_source_get_type(program) == OBS_SOURCE_TYPE_TRANSITION
					      ? obs_transition_get_active_source(program)
					      : obs_source_get_ref(program);
		obs_scene_t *scene = obs_scene_from_source(shown);
		live = scene && obs_scene_find_source_recursive(scene, "Live colour") &&
		       obs_scene_find_source_recursive(scene, "Live media");
		obs_source_release(shown);
		obs_source_release(program);
	}
	if (!live) {
		live_cost::write_results({{"scene_not_live", 1}}, extra, resultsPath);
		vto_record_exit_status(3);
		_exit(3);
	}

	phases.post = [](std::function<void()> fn) {
		QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
	};
	phases.startLive = [&] {
		on_main([&] {
			obs_data_t *settings = obs_data_create();
			obs_data_set_string(settings, "server", url.c_str());
			obs_data_set_string(settings, "key", "studio");
			obs_service_t *service = obs_service_create("rtmp_custom", "live-cost", settings, nullptr);
			obs_data_release(settings);
			window->SetService(service);
			obs_service_release(service);
			window->StartStreaming();
		});
		return true;
	};
	phases.liveOutput = [] { return obs_frontend_get_streaming_output(); };
	// With VTO_LIVE_COST_DISPLAY_COSTS=1: each display shown, stopped for a
	// while, tells what drawing it costs (the rest of the run is as usual).
	if (getenv("VTO_LIVE_COST_DISPLAY_COSTS"))
		phases.afterIdle = [](std::map<std::string, double> &out) {
			std::vector<QPointer<OBSQTDisplay>> shown;
			on_main([&] {
				for (QWidget *widget : QApplication::allWidgets())
					if (auto *display = qobject_cast<OBSQTDisplay *>(widget))
						if (widget->isVisible() && display->GetDisplay())
							shown.emplace_back(display);
			});
			auto rate = [] {
				const double cpu0 = live_cost::cpu_seconds(), t0 = live_cost::now_s();
				live_cost::sleep_s(15);
				return (live_cost::cpu_seconds() - cpu0) / (live_cost::now_s() - t0) * 60.0;
			};
			for (size_t i = 0; i < shown.size(); ++i) {
				std::string name;
				const double with = rate();
				on_main([&] {
					if (!shown[i])
						return;
					name = shown[i]->metaObject()->className();
					if (!shown[i]->objectName().isEmpty())
						name += "_" + shown[i]->objectName().toStdString();
					obs_display_set_enabled(shown[i]->GetDisplay(), false);
				});
				const double without = rate();
				on_main([&] {
					if (shown[i] && shown[i]->GetDisplay())
						obs_display_set_enabled(shown[i]->GetDisplay(), true);
				});
				out["display_cost_" + std::to_string(i) + "_" + name] = with - without;
			}
		};
	std::map<std::string, double> results = live_cost::run_phases(phases);
	results["program_frames"] = double(window->ProgramFramesDrawn());
	results["program_pictures_shared"] = double(window->ProgramPicturesShared());
	if (obs_output_t *output = obs_frontend_get_streaming_output()) {
		obs_encoder_t *video = obs_output_get_video_encoder(output);
		obs_encoder_t *audio = obs_output_get_audio_encoder(output, 0);
		obs_data_t *vs = video ? obs_encoder_get_settings(video) : nullptr;
		obs_data_t *as = audio ? obs_encoder_get_settings(audio) : nullptr;
		obs_data_t *os = obs_output_get_settings(output);
		if (video)
			extra += std::string("venc\t") + obs_encoder_get_id(video) + "\t" + json_of(vs) + "\n";
		if (audio)
			extra += std::string("aenc\t") + obs_encoder_get_id(audio) + "\t" + json_of(as) + "\n";
		extra += std::string("output\t") + obs_output_get_id(output) + "\t" + json_of(os) + "\n";
		obs_data_release(vs);
		obs_data_release(as);
		obs_data_release(os);
		obs_output_release(output);
	}
	live_cost::write_results(results, extra, resultsPath);
	// Measured; the studio's close is not. A clean exit to its watchdog.
	vto_record_exit_status(0);
	_exit(0);
}

__attribute__((constructor)) void start_probe()
{
	char exe[4096] = {};
	const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	const std::string program(exe, length > 0 ? size_t(length) : 0);
	// Not in the programs the studio starts, which inherit the preload.
	unsetenv("LD_PRELOAD");
	if (!getenv("VTO_LIVE_COST_RESULTS") || program.substr(program.rfind('/') + 1) != "VeltoCast")
		return;
	// A first start's login window lets the studio go on, as a sign-in would.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	std::thread(drive).detach();
}

} // namespace
