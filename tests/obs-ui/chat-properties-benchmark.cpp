// Rebuilding the chat-template page (its six option rows, the theme fonts'
// picture buttons) against rebuilding a page of as many standard rows as
// the chat page has controls, in the same run, on the X server named by
// DISPLAY:
//   obsui-chat-properties-benchmark [rounds]

#include "engine-x11-connection.hpp"
#include "main/VTOPropertiesView.h"
#include "virtual-template/VTOChatTemplateDataHelper.h"

#include <harness/beside-program.h>
#include <host-api/frontend-callbacks.h>
#include <libobs-vto/property-kinds.h>
#include <libobs-vto/vto-obs.h>

#include <obs-nix-platform.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Builder = obs_properties_t *(*)(void *);

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
	// Sorts a copy and takes the upper middle: 9 rounds give the fifth smallest, 4 the third. The
	// list must hold at least one value.
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// Brings the window to a painted state: the first pass of events handles the show and pending
// layout, repaint() draws at once, and the second pass handles what the drawing posted.
void settle(QWidget *window)
{
	window->show();
	QApplication::processEvents();
	window->repaint();
	QApplication::processEvents();
}

// Matches the Builder type, so the test module can call it to make the source's list. Each name
// serves as both the setting's key and the label.
obs_properties_t *chat_rows(void *)
{
	obs_properties_t *props = obs_properties_create();
	const std::pair<const char *, int> rows[] = {
		{"Chat.Display", VTO_PROPERTY_CHAT_DISPLAY},
		{"Chat.Options", VTO_PROPERTY_CHAT_LINE},
		{"Chat.Motion", VTO_PROPERTY_CHAT_MOTION},
		{"Chat.Font", VTO_PROPERTY_CHAT_FONT},
		{"Chat.Text.Color", VTO_PROPERTY_CHAT_TEXT_COLOR},
		{"Chat.Bk.Color", VTO_PROPERTY_CHAT_BACKGROUND_COLOR},
	};
	for (const auto &[name, kind] : rows)
		vto_properties_add_kind(props, name, name, kind);
	return props;
}

// Carries the control count from the first measurement to standard_rows, so it must be set before
// a view of the plain source is made.
int g_standard_rows = 0;

obs_properties_t *standard_rows(void *)
{
	obs_properties_t *props = obs_properties_create();
	for (int i = 0; i < g_standard_rows; ++i) {
		const std::string name = "value_" + std::to_string(i);
		// Even rows are numbers and odd ones check boxes: 5 rows give 3 numbers and 2 check boxes.
		if (i % 2)
			obs_properties_add_bool(props, name.c_str(), name.c_str());
		else
			obs_properties_add_int(props, name.c_str(), name.c_str(), 0, 1000, 1);
	}
	return props;
}

int controls_of(QWidget *page)
{
	// findChildren searches the whole tree, hidden widgets included. Check boxes and picture
	// buttons both count as QAbstractButton; the four classes do not overlap, so no widget is
	// counted twice.
	return int(page->findChildren<QAbstractButton *>().size() + page->findChildren<QSpinBox *>().size() +
		   page->findChildren<QSlider *>().size() + page->findChildren<QComboBox *>().size());
}

struct Table : vto_frontend_callbacks {
	ITextMotionTemplateHelper *vto_get_chat_template_helper_instance() override
	{
		return &VTOChatTemplateDataHelper::instance();
	}
};

// Expects a view that view_of has already shown, so the first build is not among the times. Each
// time covers the refresh and the painting after it.
std::vector<double> rebuilds(VTOPropertiesView &view, int rounds)
{
	std::vector<double> times;
	for (int round = 0; round < rounds; ++round) {
		const auto start = Clock::now();
		view.RefreshProperties();
		settle(&view);
		times.push_back(ms_since(start));
	}
	return times;
}

// The view is given the source as a bare pointer, so the caller keeps the source alive for as long
// as the view.
std::unique_ptr<VTOPropertiesView> view_of(obs_source_t *source)
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	auto view = std::make_unique<VTOPropertiesView>(
		settings.Get(), reinterpret_cast<obs_object_t *>(source),
		[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
		[](void *o, obs_data_t *data) { obs_source_update(static_cast<obs_source_t *>(o), data); }, 0, -1,
		true);
	// Both pages get the same size before they are first shown, so the window's area does not
	// differ between the two measurements.
	view->resize(560, 900);
	settle(view.get());
	return view;
}

} // namespace

int main(int argc, char **argv)
{
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
	QApplication app(argc, argv);
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs the X server\n");
		return 1;
	}
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	QTemporaryDir config;
	if (!obs_startup("en-US", config.path().toUtf8().constData(), nullptr))
		return 1;
	const QString pluginPath = vto::test::besideProgram(OBSUI_PROPERTIES_TEST_PLUGIN_PATH);
	obs_module_t *module = nullptr;
	QTemporaryDir data;
	if (obs_open_module(&module, qPrintable(pluginPath), data.path().toUtf8().constData()) != MODULE_SUCCESS ||
	    !obs_init_module(module)) {
		std::fprintf(stderr, "cannot load the test module\n");
		return 1;
	}
	void *plugin = dlopen(qPrintable(pluginPath), RTLD_NOW | RTLD_NOLOAD);
	// The handle belongs to the module libobs already loaded, so the builder set here is the one
	// its sources use.
	auto setBuilder =
		plugin ? reinterpret_cast<void (*)(Builder, void *)>(dlsym(plugin, "vpt_set_builder")) : nullptr;
	if (!setBuilder) {
		std::fprintf(stderr, "the test module has no builder\n");
		return 1;
	}
	Table table;
	// The table lives on main's stack, and its pointer is taken back before main returns.
	vto_frontend_set_callbacks_internal(&table);

	double chat = 0, floor = 0;
	int controls = 0;
	{
		// A built-in theme's look: the rows show what the source would hand them.
		setBuilder(chat_rows, nullptr);
		OBSSourceAutoRelease source = obs_source_create("velto_chatv2_source", "chat", nullptr, nullptr);
		// Declared after the source, the view is destroyed first when the block ends.
		auto view = view_of(source);
		controls = controls_of(view->Container());
		const int fonts = int(VTOChatTemplateDataHelper::instance().getFontList().size());
		chat = median(rebuilds(*view, rounds));
		std::printf(
			"chat-template page, 6 rows, %d font buttons, %d controls: %.1f ms a rebuild (median of %d)\n",
			fonts, controls, chat, rounds);
	}
	{
		// The plain page can be sized only after the chat page was counted, which fixes the order
		// of the two blocks: 80 controls there mean 80 rows here.
		g_standard_rows = controls;
		setBuilder(standard_rows, nullptr);
		OBSSourceAutoRelease source = obs_source_create("vto_props_test_source", "plain", nullptr, nullptr);
		auto view = view_of(source);
		floor = median(rebuilds(*view, rounds));
		std::printf("page of %d standard rows (numbers and check boxes): %.1f ms a rebuild\n", controls, floor);
	}
	// 30 ms against 20 ms prints 1.50; a floor of zero prints 0.00 and avoids the division.
	std::printf("ratio chat page / floor: %.2f\n", floor > 0 ? chat / floor : 0.0);
	setBuilder(nullptr, nullptr);
	vto_frontend_set_callbacks_internal(nullptr);
	// Both views are gone by now, and the QApplication that widgets need still exists.
	VTOChatTemplateDataHelper::instance().deleteAllButtons();
	vto_drain_destroy_queue();
	obs_shutdown();
	return 0;
}
