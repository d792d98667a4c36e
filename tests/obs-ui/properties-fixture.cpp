/*
 * Starts the engine for a test, loads its modules and the plug-in with the fake sources, and takes
 * all of it down again. SetUp() runs in a fixed order: engine, video and audio, engine modules,
 * test plug-in, then the post-load step. The plug-in is also opened through dlopen, and the small
 * wrappers reach its state through functions looked up by name. The free functions read a
 * QFormLayout back as rows, so that tests can check what a property view has built.
 */
#include "properties-fixture.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libjournal/journal.h>

#include <QApplication>
#include <QLabel>
#include <QSpacerItem>

#include <obs-nix-platform.h>

#include <dlfcn.h>

namespace obsui_test {
namespace {

const std::string k_plugin_bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
const std::string k_plugin_data = "/usr/share/obs/obs-plugins/";

// Succeeds only when the module both opens and initialises. When opening fails, initialisation is
// not tried and module stays unused.
bool loadModule(const std::string &bin, const std::string &data)
{
	obs_module_t *module = nullptr;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// The caller gives the exact function type, since dlsym returns an untyped address that nothing
// checks. The name must match an exported symbol of the plug-in.
template<typename Fn> Fn symbol(void *handle, const char *name)
{
	return reinterpret_cast<Fn>(dlsym(handle, name));
}

} // namespace

// A friend of PropertyLog, so the handler can reach the private lock and lines while its signature
// stays out of the header.
struct PropertyLogAccess {
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<PropertyLog *>(param);
		if (module && std::string(module) == "main/property") {
			std::lock_guard lock(self->mutex);
			self->lines.emplace_back(message ? message : "");
		}
		return true;
	}
};

PropertyLog::PropertyLog()
{
	vto_set_log_handler(&PropertyLogAccess::handle, this);
}

PropertyLog::~PropertyLog()
{
	vto_reset_log_handler();
}

// Searching backwards from position 0 can match only at the start: "ab" counts for "abc" but not
// for "cab".
int PropertyLog::count(const std::string &prefix) const
{
	std::lock_guard lock(mutex);
	int n = 0;
	for (const std::string &line : lines)
		if (line.rfind(prefix, 0) == 0)
			++n;
	return n;
}

void PropertiesTest::SetUp()
{
	vto::test::app();
	// libobs starts only with a display, even without video.
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	// Set as soon as the engine runs, so that TearDown() stops it even when a later assertion ends
	// SetUp() early.
	started = true;
	if (withVideo()) {
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		for (const char *name : {"image-source", "text-freetype2", "obs-transitions"})
			ASSERT_TRUE(loadModule(k_plugin_bin + name + ".so", k_plugin_data + name)) << name;
		for (const std::string &name : extraModules())
			ASSERT_TRUE(loadModule(k_plugin_bin + name + ".so", k_plugin_data + name)) << name;
	}
	const QString path = vto::test::buildPath(OBSUI_PROPERTIES_TEST_PLUGIN_PATH);
	ASSERT_TRUE(loadModule(path.toStdString(), vto::test::makeTempDir("plugin_data").toStdString()));
	// RTLD_NOLOAD returns a handle to the copy the engine has already loaded, or null if there is
	// none. The wrappers therefore act on the same state as the running sources. The handle holds
	// a reference, which TearDown() gives back.
	plugin = dlopen(qPrintable(path), RTLD_NOW | RTLD_NOLOAD);
	ASSERT_NE(plugin, nullptr);
	obs_post_load_modules();
}

void PropertiesTest::TearDown()
{
	if (plugin) {
		// Has to come before dlclose, since it calls into the plug-in through the handle. It also
		// drops a builder that belongs to the finished test.
		setBuilder(nullptr);
		dlclose(plugin);
	}
	if (started) {
		// Clears channel 0 first, so the engine no longer holds a reference to a source there when
		// it shuts down.
		obs_set_output_source(0, nullptr);
		vto::test::shutdownEngine();
	}
}

void PropertiesTest::setBuilder(PropertiesBuilder builder, void *param)
{
	symbol<void (*)(PropertiesBuilder, void *)>(plugin, "vpt_set_builder")(builder, param);
}

int PropertiesTest::updateCount()
{
	return symbol<int (*)()>(plugin, "vpt_update_count")();
}

std::string PropertiesTest::lastUpdate()
{
	// The text is copied into a std::string at once, so the result does not depend on the
	// plug-in's buffer afterwards.
	return symbol<const char *(*)()>(plugin, "vpt_last_update")();
}

std::string PropertiesTest::takePrivateMethod()
{
	return symbol<const char *(*)()>(plugin, "vpt_take_private_method")();
}

obs_properties_t *PropertiesTest::everyTypeAndKind()
{
	return symbol<obs_properties_t *(*)()>(plugin, "vpt_every_type_and_kind")();
}

OBSSourceAutoRelease PropertiesTest::makeSource(const char *id, const char *name, obs_data_t *settings)
{
	return obs_source_create(id, name, settings, nullptr);
}

// Flattens the layout into one record per row, in row order. A null form gives an empty list. The
// pointers still belong to the layout and last only as long as its rows.
std::vector<FormRow> formRows(QFormLayout *form)
{
	std::vector<FormRow> rows;
	if (!form)
		return rows;
	for (int i = 0; i < form->rowCount(); ++i) {
		FormRow row;
		if (QLayoutItem *item = form->itemAt(i, QFormLayout::LabelRole))
			row.label = item->widget();
		if (QLayoutItem *item = form->itemAt(i, QFormLayout::FieldRole)) {
			row.field = item->widget();
			row.fieldLayout = item->layout();
		}
		row.spanning = form->itemAt(i, QFormLayout::SpanningRole);
		// A spacer can sit in any of the three roles, so all are searched.
		for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
			if (QLayoutItem *item = form->itemAt(i, role); item && item->spacerItem())
				row.spacer = item->spacerItem();
		// A widget that spans the row is reported as its field, so callers find a group the same
		// way as an ordinary control.
		if (row.spanning && row.spanning->widget())
			row.field = row.spanning->widget();
		rows.push_back(row);
	}
	return rows;
}

// -1 keeps a row without a spacer apart from a spacer of height 0.
int spacerHeight(const FormRow &row)
{
	return row.spacer ? row.spacer->sizeHint().height() : -1;
}

QWidget *fieldOf(QFormLayout *form, const QString &labelText)
{
	for (int i = 0; i < form->rowCount(); ++i) {
		QLayoutItem *labelItem = form->itemAt(i, QFormLayout::LabelRole);
		if (!labelItem || !labelItem->widget())
			continue;
		QWidget *labelWidget = labelItem->widget();
		auto *label = qobject_cast<QLabel *>(labelWidget);
		// The label may be wrapped in another widget, in which case the first QLabel inside it is
		// compared.
		if (!label)
			label = labelWidget->findChild<QLabel *>();
		if (!label || label->text() != labelText)
			continue;
		QLayoutItem *field = form->itemAt(i, QFormLayout::FieldRole);
		if (!field)
			return nullptr;
		if (field->widget())
			return field->widget();
		if (QLayout *layout = field->layout()) {
			// The row's control is the last widget of its box (the spin box
			// after a slider, the edit before its button is first).
			for (int j = layout->count() - 1; j >= 0; --j)
				if (QWidget *w = layout->itemAt(j)->widget())
					return w;
		}
	}
	return nullptr;
}

void drain()
{
	// Handling one event can post another, so a single pass may not be enough. The count is fixed,
	// so work that needs time or another thread calls for waitUntil instead.
	for (int i = 0; i < 3; ++i) {
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents();
	}
}

} // namespace obsui_test
