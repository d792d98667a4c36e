/*
 * Gives the add-source tests one running engine per suite, filled with the machine's own modules,
 * and the lists they compare the dialog with. SetUpTestSuite() records in `started` whether the
 * engine came up, and SetUp() fails a test early when it did not. Tests may then add made-up types
 * through registerPluginTypes(), whose flag lasts as long as the engine and is cleared with it.
 * usableInputTypes() asks the live engine each time, so types registered earlier in the suite show
 * up in it, and debianGeneralTypes() filters a fixed order through that answer.
 */
#include "add-source-fixture.hpp"

#include <harness/engine.h>
#include <libobs-vto/module-loader.h>

#include <obs.h>

#include <QDir>
#include <QFileInfo>

namespace addsource_test {

bool EngineWithModules::started = false;

namespace {
bool g_types_registered = false; // per engine
} // namespace

void EngineWithModules::SetUpTestSuite()
{
	started = vto::test::startEngineOnX11();
	if (!started)
		return;
	// Opened one by one rather than through the program's loader, which
	// searches a folder once per process: a second suite starts a new engine.
	const vto_module_folder folder = vto_system_module_folder();
	const QDir dir(QString::fromStdString(folder.bin_path));
	for (const QString &file : dir.entryList({"*.so"}, QDir::Files, QDir::Name)) {
		const std::string name = QFileInfo(file).completeBaseName().toStdString();
		if (vto_is_qt5_frontend_module(name))
			continue;
		std::string data = folder.data_path;
		// The placeholder is 8 characters long and must be present in the path: replace() throws
		// when find() comes back empty-handed. With a module "image-source", "/a/%module%" becomes
		// "/a/image-source".
		data.replace(data.find("%module%"), 8, name);
		obs_module_t *module = nullptr;
		if (obs_open_module(&module, dir.filePath(file).toUtf8().constData(), data.c_str()) == MODULE_SUCCESS)
			obs_init_module(module);
	}
	// Comes after the loop because it calls into the modules loaded so far; one opened later would
	// miss it.
	obs_post_load_modules();
}

void EngineWithModules::TearDownTestSuite()
{
	if (started)
		vto::test::shutdownEngine();
	started = false;
	// The types went away with the engine. Left true, the flag would make the next suite's
	// registerPluginTypes() return without registering.
	g_types_registered = false;
}

void EngineWithModules::SetUp()
{
	ASSERT_TRUE(started) << "needs the X server";
}

namespace {

// libobs takes a null result as a failed creation, so sources share the address of a static, which
// destroy_nothing() need not free.
void *create_nothing(obs_data_t *, obs_source_t *)
{
	static int token;
	return &token;
}

void destroy_nothing(void *) {}

uint32_t no_size(void *)
{
	return 0;
}

obs_source_info plugin_type(const char *id, uint32_t flags, obs_icon_type icon, const char *(*name)(void *))
{
	obs_source_info info{};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO | flags;
	info.get_name = name;
	info.create = create_nothing;
	info.destroy = destroy_nothing;
	info.get_width = no_size;
	info.get_height = no_size;
	info.icon_type = icon;
	return info;
}

} // namespace

void registerPluginTypes()
{
	if (g_types_registered)
		return;
	g_types_registered = true;
	// The studio's timer icon type: its description is an animation.
	const auto timerIcon = static_cast<obs_icon_type>(950992907);
	obs_source_info timer =
		plugin_type("velto_timer_source", 0, timerIcon, [](void *) -> const char * { return "Timer"; });
	// libobs copies the description, so a local struct is enough.
	obs_register_source(&timer);
	obs_source_info fancy = plugin_type("velto_fancy_plugin", 0, OBS_ICON_TYPE_UNKNOWN,
					    [](void *) -> const char * { return "Fancy"; });
	obs_register_source(&fancy);
	obs_source_info widget = plugin_type("acme_widget_source", 0, OBS_ICON_TYPE_UNKNOWN,
					     [](void *) -> const char * { return "Widget"; });
	obs_register_source(&widget);
	obs_source_info wordy = plugin_type("acme_wordy_source", 0, OBS_ICON_TYPE_UNKNOWN, [](void *) -> const char * {
		return "A source whose display name is far too long to fit on a single line of the list";
	});
	obs_register_source(&wordy);
	obs_source_info old = plugin_type("acme_old_source", OBS_SOURCE_DEPRECATED, OBS_ICON_TYPE_UNKNOWN,
					  [](void *) -> const char * { return "Old"; });
	obs_register_source(&old);
}

QStringList usableInputTypes()
{
	QStringList ids;
	const char *id = nullptr;
	const char *unversioned = nullptr;
	for (size_t i = 0; obs_enum_input_types2(i, &id, &unversioned); ++i) {
		// Flags belong to the versioned id. An old version that is disabled is skipped here, while
		// a current one still adds the shared unversioned name.
		if (obs_get_source_output_flags(id) & (OBS_SOURCE_DEPRECATED | OBS_SOURCE_CAP_DISABLED))
			continue;
		ids.append(QString::fromUtf8(unversioned));
	}
	return ids;
}

QStringList debianGeneralTypes()
{
	const QStringList usable = usableInputTypes();
	QStringList ids;
	for (const char *id : {"v4l2_input", "pulse_input_capture", "pulse_output_capture", "xcomposite_input",
			       "ffmpeg_source", "image_source", "slideshow", "color_source", "text_ft2_source"})
		if (usable.contains(id))
			ids.append(id);
	// Added without asking: libobs registers scenes under a type of their own, so the input
	// enumeration does not return them.
	ids.append("scene");
	return ids;
}

} // namespace addsource_test
