#include "libobs-vto/collection-io.h"

namespace {

struct LoadCallbacks {
	vto_load_source_cb loaded;
	vto_load_source_cb finished;
	void *param;
};

void on_source_loaded(void *param, obs_source_t *source)
{
	auto *callbacks = static_cast<LoadCallbacks *>(param);
	if (callbacks->loaded)
		callbacks->loaded(callbacks->param, source);
	if (callbacks->finished)
		callbacks->finished(callbacks->param, source);
}

} // namespace

void vto_load_sources(obs_data_array_t *array, vto_load_source_cb loaded, vto_load_source_cb finished, void *param)
{
	if (!array)
		return;
	LoadCallbacks callbacks{loaded, finished, param};
	obs_load_sources(array, on_source_loaded, &callbacks);
}

obs_data_array_t *vto_save_sources_filtered_all(bool (*filter)(void *param, obs_source_t *source), void *param)
{
	return obs_save_sources_filtered(filter, param);
}

obs_data_t *vto_save_source_smart(obs_source_t *source, bool)
{
	return source ? obs_save_source(source) : nullptr;
}
