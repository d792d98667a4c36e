// A module as a plug-in lab brings one: it registers a source type, which
// shows that libobs loaded and initialised it.
#include <obs-module.h>

OBS_DECLARE_MODULE()

namespace {

const char *lab_source_name(void *)
{
	return "Lab test source";
}

void *lab_source_create(obs_data_t *, obs_source_t *)
{
	static int state;
	return &state;
}

void lab_source_destroy(void *) {}

} // namespace

bool obs_module_load(void)
{
	obs_source_info info = {};
	info.id = "vto_lab_test_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.get_name = lab_source_name;
	info.create = lab_source_create;
	info.destroy = lab_source_destroy;
	obs_register_source(&info);
	return true;
}
