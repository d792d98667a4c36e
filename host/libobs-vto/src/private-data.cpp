#include "libobs-vto/private-data.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

struct Registry {
	std::mutex mutex;
	std::map<std::string, void (*)(void *, obs_data_t *)> handlers;
	std::set<std::string> reported;
};

Registry &registry()
{
	static Registry r;
	return r;
}

} // namespace

void register_vto_source_info(const vto_source_info *info)
{
	if (!info || !info->id || !info->set_private_data)
		return;
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	r.handlers[info->id] = info->set_private_data;
}

void vto_source_set_private_data(obs_source_t *source, obs_data_t *private_data)
{
	if (!source || !private_data)
		return;
	const char *id = obs_source_get_id(source);
	if (!id)
		return;
	void (*handler)(void *, obs_data_t *) = nullptr;
	bool report = false;
	{
		Registry &r = registry();
		std::lock_guard lock(r.mutex);
		const auto it = r.handlers.find(id);
		if (it != r.handlers.end())
			handler = it->second;
		else
			report = r.reported.insert(id).second;
	}
	if (handler) {
		handler(obs_obj_get_data(source), private_data);
		return;
	}
	if (report)
		blog(LOG_INFO, "source type '%s' takes no private data; the call is ignored", id);
}
