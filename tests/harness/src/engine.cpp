#include "harness/engine.h"
#include "harness/test-env.h"
#include "test-state.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <obs-nix-platform.h>
#include <obs.h>
#include <util/base.h>
#include <util/profiler.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace vto::test {

namespace {

// Where the interposed calls below find libobs' own.
template<typename F> F real(const char *name)
{
	void *symbol = dlsym(RTLD_NEXT, name);
	if (!symbol) {
		std::fprintf(stderr, "vto test engine: libobs has no %s\n", name);
		std::abort();
	}
	return reinterpret_cast<F>(symbol);
}

#define VTO_REAL(name) static const auto real_##name = vto::test::real<decltype(&::name)>(#name)

// qInstallMessageHandler's C++ name, which the link exports for the studio's
// library to find (tests/harness/CMakeLists.txt).
constexpr const char *k_qt_install_handler = "_Z22qInstallMessageHandlerPFv9QtMsgTypeRK18QMessageLogContextRK7QStringE";

std::atomic<bool> sharedEngine{false};
// Set once the shared engine is up: later starts and display changes of a
// case leave it as it is.
std::atomic<bool> sharedStarted{false};

Display *ownDisplay()
{
	// Left open: libobs draws through it until the process ends.
	static Display *const display = XOpenDisplay(nullptr);
	return display;
}

// Calls `visit` with each object a libobs enumeration (obs_enum_outputs and
// the like) gives.
template<typename T, typename Visit> void each(void (*enumerate)(bool (*)(void *, T *), void *), Visit visit)
{
	enumerate(
		[](void *param, T *object) {
			(*static_cast<Visit *>(param))(object);
			return true;
		},
		&visit);
}

size_t countSources()
{
	size_t count = 0;
	each(obs_enum_all_sources, [&](obs_source_t *) { ++count; });
	return count;
}

// libobs 29's obs_wait_for_destroy_queue waits for nothing, and shutting
// down under the destroy thread frees sources twice. As
// vto_drain_destroy_queue, which the harness does not link: rounds until
// one saw no source leave (a destroyed scene's items release theirs).
void drainDestroyQueue()
{
	for (int round = 0; obs_initialized() && round < 64; ++round) {
		const size_t before = countSources();
		obs_queue_task(
			OBS_TASK_DESTROY, [](void *) {}, nullptr, true);
		if (countSources() == before)
			break;
	}
}

// What a case hooked into the engine and did not take back, kept so that the
// harness takes it back: the objects behind it are gone with the case.
struct Hooks {
	std::mutex mutex;
	std::multiset<std::tuple<std::string, signal_callback_t, void *>> connections;
	std::multiset<std::pair<void (*)(void *, float), void *>> ticks;
	std::multiset<std::pair<void (*)(void *, uint32_t, uint32_t), void *>> renders;
	std::multiset<std::pair<void (*)(void *, video_data *), void *>> rawVideo;
	std::multiset<std::tuple<size_t, audio_output_callback_t, void *>> rawAudio;
};

Hooks &hooks()
{
	static Hooks *const instance = new Hooks;
	return *instance;
}

bool isCoreHandler(signal_handler_t *handler)
{
	return handler && obs_initialized() && handler == obs_get_signal_handler();
}

// libobs, its graphics module, its modules and libobs-vto (the engine's own
// additions) hook into the engine for the engine's life, not for the case
// that happened to wake them first: their hooks stay when the case ends, as
// they would until obs_shutdown.
bool isEngineLibrary(std::string_view file)
{
	const std::size_t slash = file.rfind('/');
	const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
	return file.find("/obs-plugins/") != std::string_view::npos || name.starts_with("libobs.so") ||
	       name.starts_with("libobs-opengl.so") || name == "libobs-vto.so";
}

// The address ranges of the engine's libraries. Asked for every hook a case
// makes, dladdr's symbol search was a few percent of a whole test program;
// the ranges are read again only when a library was loaded or unloaded
// since.
class EngineCode {
public:
	bool owns(const void *code)
	{
		const auto address = reinterpret_cast<std::uintptr_t>(code);
		std::lock_guard lock(mutex);
		refresh();
		return std::any_of(ranges.begin(), ranges.end(), [address](const auto &range) {
			return address >= range.first && address < range.second;
		});
	}

private:
	struct Counts {
		unsigned long long adds = 0, subs = 0;
	};

	void refresh()
	{
		Counts now;
		dl_iterate_phdr(
			[](dl_phdr_info *info, size_t, void *data) {
				*static_cast<Counts *>(data) = {info->dlpi_adds, info->dlpi_subs};
				return 1;
			},
			&now);
		if (known && now.adds == counts.adds && now.subs == counts.subs)
			return;
		ranges.clear();
		dl_iterate_phdr(
			[](dl_phdr_info *info, size_t, void *data) {
				if (!info->dlpi_name || !isEngineLibrary(info->dlpi_name))
					return 0;
				auto &found =
					*static_cast<std::vector<std::pair<std::uintptr_t, std::uintptr_t>> *>(data);
				for (int i = 0; i < info->dlpi_phnum; ++i) {
					const ElfW(Phdr) &segment = info->dlpi_phdr[i];
					if (segment.p_type != PT_LOAD)
						continue;
					const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
					found.emplace_back(start, start + segment.p_memsz);
				}
				return 0;
			},
			&ranges);
		counts = now;
		known = true;
	}

	std::mutex mutex;
	Counts counts;
	bool known = false;
	std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
};

bool engineOwnsCode(const void *code)
{
	static EngineCode *const engine = new EngineCode;
	return code && engine->owns(code);
}

// A hook the harness takes back when the case ends.
bool caseHook(const void *code)
{
	return sharedEngine.load() && !engineOwnsCode(code);
}

template<typename Set, typename Key> void forget(Set &set, const Key &key)
{
	const auto it = set.find(key);
	if (it != set.end())
		set.erase(it);
}

struct Snapshot {
	std::set<void *> sources, outputs, encoders, services, hotkeys;
};

Snapshot &caseStart()
{
	static Snapshot snapshot;
	return snapshot;
}

Snapshot takeSnapshot()
{
	Snapshot s;
	if (!obs_initialized())
		return s;
	each(obs_enum_all_sources, [&](obs_source_t *source) { s.sources.insert(source); });
	each(obs_enum_outputs, [&](obs_output_t *output) { s.outputs.insert(output); });
	each(obs_enum_encoders, [&](obs_encoder_t *encoder) { s.encoders.insert(encoder); });
	each(obs_enum_services, [&](obs_service_t *service) { s.services.insert(service); });
	obs_enum_hotkeys(
		[](void *param, obs_hotkey_id id, obs_hotkey_t *) {
			static_cast<std::set<void *> *>(param)->insert(reinterpret_cast<void *>(id + 1));
			return true;
		},
		&s.hotkeys);
	return s;
}

std::string described(const char *kind, const char *name, const char *id)
{
	return std::string(kind) + " \"" + (name ? name : "") + "\" (" + (id ? id : "") + ")";
}

log_handler_t caseLogHandler = nullptr;
void *caseLogParam = nullptr;

// Every engine log line passes the harness's watch first, whoever set the
// handler: a case, the studio's logger, or none (libobs' own).
struct LogHandler {
	log_handler_t handler = nullptr;
	void *param = nullptr;
};
// A handler set is never freed: a line may be passing it on another thread.
// Slots are reused only after as many sets as there are slots.
std::array<LogHandler, 256> logHandlers;
std::atomic<unsigned> nextLogHandler{0};
std::atomic<const LogHandler *> innerLogHandler{nullptr};

struct GraphicsFaults {
	std::mutex mutex;
	std::vector<std::string> first;
	size_t count = 0;
};
// Never destroyed: an engine thread may still log while the process exits.
GraphicsFaults &graphicsFaults()
{
	static GraphicsFaults *const faults = new GraphicsFaults;
	return *faults;
}

bool isGraphicsFault(std::string_view text)
{
	// Qt's own: it could not draw a window through OpenGL, and left it black.
	for (std::string_view sign : {"EGL_BAD_", "Failed to make context current", "Failed to reset current context",
				      "glGetError returned", "(GL) failed", "non-opengl surface"})
		if (text.find(sign) != std::string_view::npos)
			return true;
	return false;
}

void keepGraphicsFault(std::string text)
{
	GraphicsFaults &faults = graphicsFaults();
	std::lock_guard lock(faults.mutex);
	if (faults.first.size() < 5)
		faults.first.push_back(std::move(text));
	++faults.count;
}

std::atomic<QtMessageHandler> innerQtHandler{nullptr};
// What Qt calls when no handler is set: its own output.
std::atomic<QtMessageHandler> qtDefaultHandler{nullptr};

void watchQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Qt's own qInstallMessageHandler, which the one below stands in for.
QtMessageHandler realInstallQtHandler(QtMessageHandler handler)
{
	using Install = QtMessageHandler (*)(QtMessageHandler);
	static const auto qt = real<Install>(k_qt_install_handler);
	return qt(handler);
}

void watchQtMessagesOnce()
{
	static const bool installed = [] {
		const QtMessageHandler previous = realInstallQtHandler(watchQtMessage);
		qtDefaultHandler = previous;
		QtMessageHandler none = nullptr;
		innerQtHandler.compare_exchange_strong(none, previous);
		return true;
	}();
	(void)installed;
}

void watchQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
	if (type == QtWarningMsg || type == QtCriticalMsg) {
		const QByteArray text = message.toUtf8();
		if (isGraphicsFault(std::string_view(text.constData(), size_t(text.size()))))
			keepGraphicsFault("Qt: " + text.toStdString());
	}
	if (QtMessageHandler inner = innerQtHandler.load())
		inner(type, context, message);
	else
		std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void watchEngineLog(int level, const char *format, va_list args, void *)
{
	if (level <= LOG_WARNING && format) {
		char text[512];
		va_list copy;
		va_copy(copy, args);
		std::vsnprintf(text, sizeof(text), format, copy);
		va_end(copy);
		if (isGraphicsFault(text))
			keepGraphicsFault(text);
	}
	if (const LogHandler *inner = innerLogHandler.load(); inner && inner->handler)
		inner->handler(level, format, args, inner->param);
}

void setInnerLogHandler(log_handler_t handler, void *param)
{
	VTO_REAL(base_set_log_handler);
	VTO_REAL(base_get_log_handler);
	if (!handler) {
		// libobs' own handler, which it does not name.
		real_base_set_log_handler(nullptr, nullptr);
		real_base_get_log_handler(&handler, &param);
	}
	LogHandler &slot = logHandlers[nextLogHandler.fetch_add(1) % logHandlers.size()];
	slot.handler = handler;
	slot.param = param;
	innerLogHandler.store(&slot);
	real_base_set_log_handler(watchEngineLog, nullptr);
}

void watchEngineLogOnce()
{
	static const bool installed = [] {
		VTO_REAL(base_get_log_handler);
		log_handler_t handler = nullptr;
		void *param = nullptr;
		real_base_get_log_handler(&handler, &param);
		if (handler != watchEngineLog)
			setInnerLogHandler(handler, param);
		return true;
	}();
	(void)installed;
}

} // namespace

bool selectX11EnginePlatform()
{
	app();
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	// Left open: a case may end without shutting libobs down.
	static Display *const engineDisplay = XOpenDisplay(DisplayString(x11->display()));
	if (!engineDisplay)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	obs_set_nix_platform_display(engineDisplay);
	return true;
}

bool startEngineOnX11(const std::string &locale)
{
	if (!selectX11EnginePlatform())
		return false;
	const std::string config = makeTempDir("plugin_config").toStdString();
	return obs_startup(locale.c_str(), config.c_str(), nullptr);
}

bool resetVideo(uint32_t width, uint32_t height)
{
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = width;
	ovi.base_height = ovi.output_height = height;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	return obs_reset_video(&ovi) == OBS_VIDEO_SUCCESS;
}

void shutdownEngine()
{
	drainDestroyQueue();
	obs_shutdown();
}

bool engineIsShared()
{
	return sharedEngine.load();
}

void watchQtGraphicsWarnings()
{
	watchQtMessagesOnce();
}

std::string graphicsFaultsSoFar()
{
	return detail::takeGraphicsFaults();
}

namespace detail {

unsigned long xServerTime()
{
	// A connection and a window of our own: libobs draws through the
	// engine's connection on its own thread, and Qt's own time query
	// watches the root window, where every process's changes land.
	static Display *const display = XOpenDisplay(nullptr);
	if (!display)
		return 0;
	static const Window window = [] {
		const Window made = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
		XSelectInput(display, made, PropertyChangeMask);
		return made;
	}();
	static const Atom stamp = XInternAtom(display, "VTO_TEST_TIME", False);
	XChangeProperty(display, window, stamp, XA_INTEGER, 32, PropModeReplace, nullptr, 0);
	XSync(display, False);
	XEvent event;
	for (int tries = 0; tries < 200; ++tries) {
		if (XCheckWindowEvent(display, window, PropertyChangeMask, &event))
			return event.xproperty.time;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return 0;
}

void shareEngine(bool shared)
{
	sharedEngine = shared;
}

void engineCaseBegin()
{
	watchEngineLogOnce();
	watchQtGraphicsWarnings();
	takeGraphicsFaults();
	base_get_log_handler(&caseLogHandler, &caseLogParam);
	caseStart() = takeSnapshot();
}

namespace {

// The sources, outputs, encoders and services alive now that were not at
// the case's start.
std::vector<std::string> madeSince(const Snapshot &before)
{
	std::vector<std::string> left;
	each(obs_enum_all_sources, [&](obs_source_t *source) {
		if (!before.sources.count(source))
			left.push_back(described("source", obs_source_get_name(source), obs_source_get_id(source)));
	});
	each(obs_enum_outputs, [&](obs_output_t *output) {
		if (!before.outputs.count(output))
			left.push_back(described("output", obs_output_get_name(output), obs_output_get_id(output)));
	});
	each(obs_enum_encoders, [&](obs_encoder_t *encoder) {
		if (!before.encoders.count(encoder))
			left.push_back(
				described("encoder", obs_encoder_get_name(encoder), obs_encoder_get_id(encoder)));
	});
	each(obs_enum_services, [&](obs_service_t *service) {
		if (!before.services.count(service))
			left.push_back(
				described("service", obs_service_get_name(service), obs_service_get_id(service)));
	});
	return left;
}

} // namespace

std::vector<std::string> engineCaseEnd()
{
	std::vector<std::string> left;
	if (obs_initialized()) {
		// What obs_shutdown would have let go of: the channels a case set,
		// the hooks into objects that are gone now, the window's task handler.
		for (uint32_t channel = 0; channel < MAX_CHANNELS; ++channel)
			obs_set_output_source(channel, nullptr);
		obs_set_ui_task_handler(nullptr);
		Hooks &h = hooks();
		decltype(h.connections) connections;
		decltype(h.ticks) ticks;
		decltype(h.renders) renders;
		decltype(h.rawVideo) rawVideo;
		decltype(h.rawAudio) rawAudio;
		{
			std::lock_guard lock(h.mutex);
			connections.swap(h.connections);
			ticks.swap(h.ticks);
			renders.swap(h.renders);
			rawVideo.swap(h.rawVideo);
			rawAudio.swap(h.rawAudio);
		}
		VTO_REAL(signal_handler_disconnect);
		for (const auto &[signal, callback, data] : connections)
			real_signal_handler_disconnect(obs_get_signal_handler(), signal.c_str(), callback, data);
		VTO_REAL(obs_remove_tick_callback);
		for (const auto &[callback, data] : ticks)
			real_obs_remove_tick_callback(callback, data);
		VTO_REAL(obs_remove_main_render_callback);
		for (const auto &[callback, data] : renders)
			real_obs_remove_main_render_callback(callback, data);
		VTO_REAL(obs_remove_raw_video_callback);
		for (const auto &[callback, data] : rawVideo)
			real_obs_remove_raw_video_callback(callback, data);
		VTO_REAL(obs_remove_raw_audio_callback);
		for (const auto &[mix, callback, data] : rawAudio)
			real_obs_remove_raw_audio_callback(mix, callback, data);
		drainDestroyQueue();

		const Snapshot before = caseStart();
		std::vector<std::string> found = madeSince(before);
		// The audio thread holds the sources it mixes for its whole tick, and
		// its release of a case's last reference queues the destruction after
		// the drain above: what goes within a few ticks was never kept.
		for (int tries = 0; !found.empty() && tries < 50; ++tries) {
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			drainDestroyQueue();
			found = madeSince(before);
		}
		left.insert(left.end(), found.begin(), found.end());
		// A front-end hotkey's owner is gone with the case; those of objects
		// still alive go with their objects.
		std::vector<obs_hotkey_id> hotkeys;
		std::pair<const std::set<void *> *, std::vector<obs_hotkey_id> *> hk{&before.hotkeys, &hotkeys};
		obs_enum_hotkeys(
			[](void *param, obs_hotkey_id id, obs_hotkey_t *key) {
				auto *p = static_cast<decltype(hk) *>(param);
				if (!p->first->count(reinterpret_cast<void *>(id + 1)) &&
				    obs_hotkey_get_registerer_type(key) == OBS_HOTKEY_REGISTERER_FRONTEND)
					p->second->push_back(id);
				return true;
			},
			&hk);
		for (obs_hotkey_id id : hotkeys)
			obs_hotkey_unregister(id);
	}
	base_set_log_handler(caseLogHandler, caseLogParam);
	return left;
}

std::string takeGraphicsFaults()
{
	GraphicsFaults &faults = graphicsFaults();
	std::lock_guard lock(faults.mutex);
	std::string text;
	for (const std::string &line : faults.first)
		text += "\n  " + line;
	if (faults.count > faults.first.size())
		text += "\n  ... " + std::to_string(faults.count) + " in all";
	faults.first.clear();
	faults.count = 0;
	return text;
}

void engineProcessEnd()
{
	sharedEngine = false;
	// A process of its own whose case left the engine running too: its
	// graphics thread drew on into the exit, through a display already gone,
	// and crashed it now and then.
	if (obs_initialized())
		shutdownEngine();
}

} // namespace detail

} // namespace vto::test

using vto::test::caseHook;
using vto::test::hooks;
using vto::test::isCoreHandler;
using vto::test::sharedEngine;
using vto::test::sharedStarted;

// The calls below stand in for libobs' own in every test program (the
// program exports them, so the front-end library's calls come here too).
// Outside a shared process they only pass the call on. In one, the engine
// starts once, with its modules and GL device, and a case's start and
// shutdown give it the engine as the previous case left it: the harness
// takes back what the case made after each case and checks what is left.
extern "C" {

bool obs_startup(const char *locale, const char *module_config_path, profiler_name_store_t *store)
{
	VTO_REAL(obs_startup);
	if (!sharedEngine.load())
		return real_obs_startup(locale, module_config_path, store);
	if (sharedStarted.load() && obs_initialized()) {
		obs_set_locale(locale);
		return true;
	}
	// The engine outlives the case: its own X connection (the case's may
	// close), its own name store (the case frees its own), a configuration
	// folder of the process.
	if (std::getenv("DISPLAY") && vto::test::ownDisplay()) {
		obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
		static const auto real_display =
			vto::test::real<decltype(&::obs_set_nix_platform_display)>("obs_set_nix_platform_display");
		real_display(vto::test::ownDisplay());
	}
	(void)store;
	(void)module_config_path;
	static const std::string config = vto::test::detail::processHome() + "/engine-plugin-config";
	if (!real_obs_startup(locale, config.c_str(), nullptr))
		return false;
	sharedStarted = true;
	return true;
}

// A handler a case or the studio sets goes behind the harness's watch; a
// handler read back and set again (a case putting back what it found) is
// the one set before.
void base_set_log_handler(log_handler_t handler, void *param)
{
	if (handler == vto::test::watchEngineLog)
		return;
	vto::test::setInnerLogHandler(handler, param);
}

void base_get_log_handler(log_handler_t *handler, void **param)
{
	if (const auto *inner = vto::test::innerLogHandler.load()) {
		*handler = inner->handler;
		*param = inner->param;
		return;
	}
	VTO_REAL(base_get_log_handler);
	real_base_get_log_handler(handler, param);
}

void obs_shutdown(void)
{
	VTO_REAL(obs_shutdown);
	if (sharedEngine.load() && sharedStarted.load()) {
		vto::test::drainDestroyQueue();
		return;
	}
	real_obs_shutdown();
}

// The studio stops and frees libobs' profiler as it ends, after its
// obs_shutdown has ended the engine's threads. In a shared process those
// threads go on profiling: freed under them, the profiler's lists and lock
// were left broken (the hotkey thread then waited on the lock for good,
// holding the hotkeys). The profiler stays as it is for the next case.
void profiler_stop(void)
{
	VTO_REAL(profiler_stop);
	if (sharedEngine.load() && sharedStarted.load())
		return;
	real_profiler_stop();
}

void profiler_free(void)
{
	VTO_REAL(profiler_free);
	if (sharedEngine.load() && sharedStarted.load())
		return;
	real_profiler_free();
}

void obs_set_nix_platform_display(void *display)
{
	VTO_REAL(obs_set_nix_platform_display);
	if (sharedEngine.load() && sharedStarted.load())
		return;
	real_obs_set_nix_platform_display(display);
}

int obs_open_module(obs_module_t **module, const char *path, const char *data_path)
{
	VTO_REAL(obs_open_module);
	if (sharedEngine.load() && path && module) {
		std::string name = path;
		name = name.substr(name.find_last_of('/') + 1);
		if (name.size() > 3 && name.ends_with(".so"))
			name.resize(name.size() - 3);
		if (obs_module_t *loaded = obs_get_module(name.c_str())) {
			*module = loaded;
			return MODULE_SUCCESS;
		}
	}
	return real_obs_open_module(module, path, data_path);
}

void signal_handler_connect(signal_handler_t *handler, const char *signal, signal_callback_t callback, void *data)
{
	VTO_REAL(signal_handler_connect);
	real_signal_handler_connect(handler, signal, callback, data);
	if (signal && isCoreHandler(handler) && caseHook(reinterpret_cast<const void *>(callback))) {
		std::lock_guard lock(hooks().mutex);
		hooks().connections.emplace(signal, callback, data);
	}
}

void signal_handler_connect_ref(signal_handler_t *handler, const char *signal, signal_callback_t callback, void *data)
{
	VTO_REAL(signal_handler_connect_ref);
	real_signal_handler_connect_ref(handler, signal, callback, data);
	if (signal && isCoreHandler(handler) && caseHook(reinterpret_cast<const void *>(callback))) {
		std::lock_guard lock(hooks().mutex);
		hooks().connections.emplace(signal, callback, data);
	}
}

void signal_handler_disconnect(signal_handler_t *handler, const char *signal, signal_callback_t callback, void *data)
{
	VTO_REAL(signal_handler_disconnect);
	real_signal_handler_disconnect(handler, signal, callback, data);
	if (sharedEngine.load() && signal && isCoreHandler(handler)) {
		std::lock_guard lock(hooks().mutex);
		vto::test::forget(hooks().connections, std::make_tuple(std::string(signal), callback, data));
	}
}

void obs_add_tick_callback(void (*tick)(void *param, float seconds), void *param)
{
	VTO_REAL(obs_add_tick_callback);
	real_obs_add_tick_callback(tick, param);
	if (caseHook(reinterpret_cast<const void *>(tick))) {
		std::lock_guard lock(hooks().mutex);
		hooks().ticks.emplace(tick, param);
	}
}

void obs_remove_tick_callback(void (*tick)(void *param, float seconds), void *param)
{
	VTO_REAL(obs_remove_tick_callback);
	real_obs_remove_tick_callback(tick, param);
	std::lock_guard lock(hooks().mutex);
	vto::test::forget(hooks().ticks, std::make_pair(tick, param));
}

void obs_add_main_render_callback(void (*draw)(void *param, uint32_t cx, uint32_t cy), void *param)
{
	VTO_REAL(obs_add_main_render_callback);
	real_obs_add_main_render_callback(draw, param);
	if (caseHook(reinterpret_cast<const void *>(draw))) {
		std::lock_guard lock(hooks().mutex);
		hooks().renders.emplace(draw, param);
	}
}

void obs_remove_main_render_callback(void (*draw)(void *param, uint32_t cx, uint32_t cy), void *param)
{
	VTO_REAL(obs_remove_main_render_callback);
	real_obs_remove_main_render_callback(draw, param);
	std::lock_guard lock(hooks().mutex);
	vto::test::forget(hooks().renders, std::make_pair(draw, param));
}

void obs_add_raw_video_callback(const struct video_scale_info *conversion,
				void (*callback)(void *param, struct video_data *frame), void *param)
{
	VTO_REAL(obs_add_raw_video_callback);
	real_obs_add_raw_video_callback(conversion, callback, param);
	if (caseHook(reinterpret_cast<const void *>(callback))) {
		std::lock_guard lock(hooks().mutex);
		hooks().rawVideo.emplace(callback, param);
	}
}

void obs_remove_raw_video_callback(void (*callback)(void *param, struct video_data *frame), void *param)
{
	VTO_REAL(obs_remove_raw_video_callback);
	real_obs_remove_raw_video_callback(callback, param);
	std::lock_guard lock(hooks().mutex);
	vto::test::forget(hooks().rawVideo, std::make_pair(callback, param));
}

void obs_add_raw_audio_callback(size_t mix_idx, const struct audio_convert_info *conversion,
				audio_output_callback_t callback, void *param)
{
	VTO_REAL(obs_add_raw_audio_callback);
	real_obs_add_raw_audio_callback(mix_idx, conversion, callback, param);
	if (caseHook(reinterpret_cast<const void *>(callback))) {
		std::lock_guard lock(hooks().mutex);
		hooks().rawAudio.emplace(mix_idx, callback, param);
	}
}

void obs_remove_raw_audio_callback(size_t mix_idx, audio_output_callback_t callback, void *param)
{
	VTO_REAL(obs_remove_raw_audio_callback);
	real_obs_remove_raw_audio_callback(mix_idx, callback, param);
	std::lock_guard lock(hooks().mutex);
	vto::test::forget(hooks().rawAudio, std::make_tuple(mix_idx, callback, param));
}

} // extern "C"

// A Qt message handler a case or the studio installs (the studio's
// application object does, for its journal) goes behind the harness's watch,
// which stays in front; what the call returns is the handler it replaced.
QtMessageHandler qInstallMessageHandler(QtMessageHandler handler)
{
	vto::test::watchQtMessagesOnce();
	if (handler == vto::test::watchQtMessage)
		return handler;
	const QtMessageHandler fallback = vto::test::qtDefaultHandler.load();
	const QtMessageHandler previous = vto::test::innerQtHandler.exchange(handler ? handler : fallback);
	return previous ? previous : fallback;
}
