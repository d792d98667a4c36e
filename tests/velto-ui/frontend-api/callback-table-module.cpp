// A libobs module as third parties write them: it reaches the program only
// through the C front-end API. Two receivers, A and B, each with an event,
// a save and a preload callback; the tests drive it through its exports.
#include <obs-frontend-api.h>
#include <obs-module.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

OBS_DECLARE_MODULE()

namespace {

enum Action { None = 0, RemoveSelf = 1, RemoveOther = 2 };

struct Receiver {
	std::string name;
	Receiver *other;
	Action action = None;
};

Receiver g_a{"A", nullptr};
Receiver g_b{"B", &g_a};

std::mutex g_mutex;
std::vector<std::string> g_events;
std::vector<std::string> g_collection;

Receiver *receiver(const char *name)
{
	return std::string(name) == "A" ? &g_a : std::string(name) == "B" ? &g_b : nullptr;
}

void note(std::vector<std::string> &log, std::string line)
{
	std::lock_guard lock(g_mutex);
	log.push_back(std::move(line));
}

void on_event(enum obs_frontend_event event, void *data)
{
	auto *self = static_cast<Receiver *>(data);
	note(g_events, self->name + ":" + std::to_string(int(event)));
	if (self->action == RemoveSelf)
		obs_frontend_remove_event_callback(on_event, self);
	else if (self->action == RemoveOther && self->other)
		obs_frontend_remove_event_callback(on_event, self->other);
}

std::string member(obs_data_t *modules, const std::string &name)
{
	obs_data_t *own = obs_data_get_obj(modules, ("ftm-" + name).c_str());
	std::string value = own ? obs_data_get_string(own, "value") : "-";
	obs_data_release(own);
	return value;
}

// "<receiver> <call> <A's member> <B's member>" as the call found them.
void note_collection(Receiver *self, const char *call, obs_data_t *modules)
{
	note(g_collection, self->name + " " + call + " " + member(modules, "A") + " " + member(modules, "B"));
}

void on_save(obs_data_t *modules, bool saving, void *data)
{
	auto *self = static_cast<Receiver *>(data);
	if (!saving) {
		note_collection(self, "load", modules);
		return;
	}
	note_collection(self, "save", modules);
	obs_data_t *own = obs_data_create();
	obs_data_set_string(own, "value", ("saved by " + self->name).c_str());
	obs_data_set_obj(modules, ("ftm-" + self->name).c_str(), own);
	obs_data_release(own);
}

void on_preload(obs_data_t *modules, bool, void *data)
{
	note_collection(static_cast<Receiver *>(data), "preload", modules);
}

int copy_out(const std::vector<std::string> &log, int index, char *out, int size)
{
	std::lock_guard lock(g_mutex);
	if (index < 0 || index >= int(log.size()))
		return -1;
	const std::string &line = log[size_t(index)];
	if (out && size > 0) {
		const size_t n = std::min(line.size(), size_t(size - 1));
		line.copy(out, n);
		out[n] = '\0';
	}
	return int(log.size());
}

} // namespace

bool obs_module_load(void)
{
	return true;
}

extern "C" {

// A's callbacks, then B's.
EXPORT void ftm_register(void)
{
	for (Receiver *r : {&g_a, &g_b}) {
		obs_frontend_add_event_callback(on_event, r);
		obs_frontend_add_save_callback(on_save, r);
		obs_frontend_add_preload_callback(on_preload, r);
	}
}

EXPORT void ftm_add_event_callback(const char *name)
{
	if (Receiver *r = receiver(name))
		obs_frontend_add_event_callback(on_event, r);
}

EXPORT void ftm_remove_event_callback(const char *name)
{
	if (Receiver *r = receiver(name))
		obs_frontend_remove_event_callback(on_event, r);
}

// What the receiver does after noting each event it hears.
EXPORT void ftm_set_action(const char *name, int action)
{
	if (Receiver *r = receiver(name))
		r->action = Action(action);
}

// Before the module goes: nothing may point into it.
EXPORT void ftm_unregister(void)
{
	for (Receiver *r : {&g_a, &g_b}) {
		obs_frontend_remove_event_callback(on_event, r);
		obs_frontend_remove_save_callback(on_save, r);
		obs_frontend_remove_preload_callback(on_preload, r);
		r->action = None;
	}
}

EXPORT void ftm_clear(void)
{
	std::lock_guard lock(g_mutex);
	g_events.clear();
	g_collection.clear();
}

// Entry `index` of the event (or collection) record into `out`; answers the
// record's length, -1 past its end.
EXPORT int ftm_event(int index, char *out, int size)
{
	return copy_out(g_events, index, out, size);
}

EXPORT int ftm_collection_call(int index, char *out, int size)
{
	return copy_out(g_collection, index, out, size);
}
}
