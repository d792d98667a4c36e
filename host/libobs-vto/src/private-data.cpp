#include "libobs-vto/private-data.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex g_mutex;
std::map<std::string, vto_source_info> g_infos;
std::set<std::string> g_ignoring_logged;
std::set<std::string> g_ids;

} // namespace

void register_vto_source_info(const vto_source_info *info)
{
	if (!info || !info->id || !*info->id)
		return;
	std::lock_guard lock(g_mutex);
	// The copied id outlives the caller's text.
	const std::string &id = *g_ids.insert(info->id).first;
	vto_source_info kept = *info;
	kept.id = id.c_str();
	g_infos[id] = kept;
}

void vto_source_set_private_data(obs_source_t *source, obs_data_t *privateData)
{
	if (!source || !privateData)
		return;
	const char *id = obs_source_get_id(source);
	if (!id)
		return;
	void (*handler)(void *, obs_data_t *) = nullptr;
	{
		std::lock_guard lock(g_mutex);
		const auto it = g_infos.find(id);
		if (it != g_infos.end() && it->second.set_private_data)
			handler = it->second.set_private_data;
		else if (!g_ignoring_logged.insert(id).second)
			return;
	}
	if (!handler) {
		blog(LOG_INFO, "Source type '%s' takes no private data; '%s' ignored", id,
		     obs_data_get_string(privateData, "method"));
		return;
	}
	if (void *data = obs_obj_get_data(source))
		handler(data, privateData);
}
