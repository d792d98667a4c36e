#pragma once
// The one source whose caption packets go to the stream, by name and by a
// weak reference, and the scene collection's record of it.

#include <obs.h>

#include <string>

struct caption_relay {
	std::string selected_name;
	obs_weak_source_t *selected_source = nullptr;
};

// Made when the tools entry is added; lives until the process ends.
caption_relay *relay_record();
void create_relay_record();

// A weak reference to the source of that name; null when there is none.
obs_weak_source_t *find_weak_source(const char *name);
void attach_caption_relay();
void detach_caption_relay();
// Takes a new choice: the old weak reference is let go first.
void select_caption_source(const std::string &name);

void save_load_caption_relay(obs_data_t *save_data, bool saving, void *);
