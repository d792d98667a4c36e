/*
 * Routes calls aimed at a source to optional functions registered for its type, keyed by the
 * type's id. A call looks up its slot under g_mutex and runs it with the lock released, so a slot
 * may call back into these functions. A type without the slot ignores the call. Separately, one
 * settings object is kept for the browser plug-in behind a mutex of its own.
 */
#include "libobs-vto/private-data.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

std::mutex g_mutex;
// Each record stays where it is while its type keeps it: callers may hold
// the pointer vto_get_source_info_ext gave.
std::map<std::string, std::unique_ptr<vto_source_info_ext>> g_records;
// (type, what it was handed) already logged as ignored.
std::set<std::pair<std::string, int>> g_ignoring_logged;

// Keeps the log lines of one type apart: a type that lacks both the PrivateData and the
// ScriptEvent slot logs one line for each, and repeats of either stay quiet.
enum Kind { PrivateData, ExternParams, ScriptEvent, StateRequest, PrivateDataRequest };

// The slot of the source's type and the source's data, or nulls; the first
// miss of a type for a kind asks for its log line.
template<typename Slot>
std::pair<Slot, void *> find_slot(obs_source_t *source, Slot vto_source_info_ext::*member, Kind kind, bool &log_miss)
{
	log_miss = false;
	const char *id = source ? obs_source_get_id(source) : nullptr;
	if (!id)
		return {nullptr, nullptr};
	Slot slot = nullptr;
	{
		std::lock_guard lock(g_mutex);
		const auto it = g_records.find(id);
		if (it != g_records.end())
			slot = (*it->second).*member;
		if (!slot) {
			log_miss = g_ignoring_logged.emplace(id, kind).second;
			return {nullptr, nullptr};
		}
	}
	// The data can still be null here with log_miss false, so callers check both halves before
	// they call the slot.
	return {slot, obs_obj_get_data(source)};
}

} // namespace

// Copies ext, so the caller's struct need not outlive the call. A repeated id is overwritten in
// place, which keeps pointers already given out valid; a null ext removes the record and ends
// them.
void register_vto_source_info(const obs_source_info *info, const vto_source_info_ext *ext)
{
	if (!info || !info->id || !*info->id)
		return;
	std::lock_guard lock(g_mutex);
	if (!ext) {
		g_records.erase(info->id);
		return;
	}
	auto &kept = g_records[info->id];
	if (!kept)
		kept = std::make_unique<vto_source_info_ext>();
	*kept = *ext;
}

const vto_source_info_ext *vto_get_source_info_ext(const char *id)
{
	if (!id)
		return nullptr;
	std::lock_guard lock(g_mutex);
	const auto it = g_records.find(id);
	return it == g_records.end() ? nullptr : it->second.get();
}

void vto_source_set_private_data(obs_source_t *source, obs_data_t *private_data)
{
	if (!private_data)
		return;
	bool log_miss = false;
	const auto [slot, data] = find_slot(source, &vto_source_info_ext::set_private_data, PrivateData, log_miss);
	if (log_miss)
		blog(LOG_INFO, "Source type '%s' takes no private data; '%s' ignored", obs_source_get_id(source),
		     obs_data_get_string(private_data, "method"));
	if (slot && data)
		slot(data, private_data);
}

// out carries the request as well as the reply: its "method" text is read for the log line, and
// the same object is handed to the slot.
void vto_source_get_private_data(obs_source_t *source, obs_data_t *out)
{
	if (!out)
		return;
	bool log_miss = false;
	const auto [slot, data] =
		find_slot(source, &vto_source_info_ext::get_private_data, PrivateDataRequest, log_miss);
	if (log_miss)
		blog(LOG_INFO, "Source type '%s' gives no private data; '%s' not answered", obs_source_get_id(source),
		     obs_data_get_string(out, "method"));
	if (slot && data)
		slot(data, out);
}

void vto_source_update_extern_params_json(obs_source_t *source, const char *json, int sub_code)
{
	bool log_miss = false;
	const auto [slot, data] = find_slot(source, &vto_source_info_ext::update_extern_params, ExternParams, log_miss);
	if (log_miss)
		blog(LOG_INFO, "Source type '%s' takes no JSON parameters; sub-code %d ignored",
		     obs_source_get_id(source), sub_code);
	if (!slot || !data)
		return;
	calldata_t params;
	calldata_init(&params);
	calldata_set_string(&params, "cjson", json ? json : "");
	calldata_set_int(&params, "sub_code", sub_code);
	// params is freed right after this call, so the slot must copy whatever it wants to keep.
	slot(data, &params);
	calldata_free(&params);
}

void vto_source_dispatch_cef_js(obs_source_t *source, const char *event, const char *json)
{
	bool log_miss = false;
	const auto [slot, data] = find_slot(source, &vto_source_info_ext::dispatch_js_event, ScriptEvent, log_miss);
	if (log_miss)
		blog(LOG_INFO, "Source type '%s' shows no page; script event '%s' ignored", obs_source_get_id(source),
		     event ? event : "");
	if (slot && data)
		slot(data, event ? event : "", json ? json : "");
}

void vto_source_request_state(obs_source_t *source)
{
	bool log_miss = false;
	const auto [slot, data] = find_slot(source, &vto_source_info_ext::request_state, StateRequest, log_miss);
	if (log_miss)
		blog(LOG_INFO, "Source type '%s' reports no state; request ignored", obs_source_get_id(source));
	if (slot && data)
		slot(data);
}

void vto_declare_global_signals(void)
{
	static const char *declarations[] = {
		"void source_create_finished(int source_address)",
		"void source_notify(ptr source, int message, int sub_code)",
		nullptr,
	};
	signal_handler_add_array(obs_get_signal_handler(), declarations);
}

namespace {

std::mutex g_plugin_mutex;
obs_data_t *g_browser_plugin_data = nullptr;

bool keeps_plugin_data(const char *plugin)
{
	return plugin && std::string(plugin) == "browser_source";
}

} // namespace

void vto_plugin_set_private_data(const char *plugin, obs_data_t *data)
{
	if (!keeps_plugin_data(plugin))
		return;
	obs_data_t *copy = nullptr;
	if (data) {
		// A separate object, so values the caller sets on data later do not reach the stored one.
		copy = obs_data_create();
		obs_data_apply(copy, data);
	}
	obs_data_t *old = nullptr;
	{
		std::lock_guard lock(g_plugin_mutex);
		old = g_browser_plugin_data;
		g_browser_plugin_data = copy;
	}
	// Released after the lock is dropped, so freeing the old object does not hold up readers; a
	// null old is ignored.
	obs_data_release(old);
}

// Hands out the stored object itself with an added reference, which the caller releases. The
// reference is taken under the lock, since a set on another thread could otherwise free the object
// first.
obs_data_t *vto_plugin_get_private_data(const char *plugin)
{
	if (!keeps_plugin_data(plugin))
		return nullptr;
	std::lock_guard lock(g_plugin_mutex);
	if (g_browser_plugin_data)
		obs_data_addref(g_browser_plugin_data);
	return g_browser_plugin_data;
}

// The reference that obs_source_get_private_settings adds passes to the caller, who releases it.
obs_data_t *vto_get_source_private_setting(obs_source_t *source)
{
	return source ? obs_source_get_private_settings(source) : nullptr;
}
