/*
 * Keeps the ordered rows of a play list as settings objects and changes them by message. apply()
 * finds songs by address and duration type, edits the rows and returns what the caller must act
 * on; answer() fills a reply from the same rows. The current song is remembered by row id, not
 * index, so inserts and moves leave it alone, and setCurrent() mirrors it into the "is_current"
 * flags. Nothing here starts playback.
 */
#include "bgm-play-list.h"

#include <host-api/former-addresses.h>

#include <QString>

#include <cstdlib>
#include <cstring>

namespace {

const char *k_play_list = "play list";

std::string text(obs_data_t *data, const char *key)
{
	const char *value = obs_data_get_string(data, key);
	return value ? value : "";
}

// The type is stored as a string; a missing or non-numeric one counts as 0 and so matches a row of
// type "0".
int durationType(obs_data_t *data)
{
	return std::atoi(text(data, "duration_type").c_str());
}

bool playable(obs_data_t *row)
{
	return !obs_data_get_bool(row, "is_disable") && !text(row, "music").empty();
}

} // namespace

BgmPlayList::BgmPlayList() : generator(std::random_device{}()) {}

// Drops "method" because answer() applies a whole row onto the reply, where a leftover would
// overwrite the reply's own method.
OBSData BgmPlayList::copyRow(obs_data_t *row) const
{
	OBSDataAutoRelease copy = obs_data_create();
	obs_data_apply(copy, row);
	obs_data_erase(copy, "method");
	return OBSData(copy.Get());
}

void BgmPlayList::load(obs_data_t *privateSettings)
{
	rows.clear();
	currentId = 0;
	// A mode is read only when it was saved: an absent key would read as false and turn off the
	// default play in order.
	if (obs_data_has_user_value(privateSettings, "is_loop"))
		isLoop = obs_data_get_bool(privateSettings, "is_loop");
	if (obs_data_has_user_value(privateSettings, "play in order"))
		inOrder = obs_data_get_bool(privateSettings, "play in order");
	if (obs_data_has_user_value(privateSettings, "random play"))
		random = obs_data_get_bool(privateSettings, "random play");
	OBSDataArrayAutoRelease list = obs_data_get_array(privateSettings, k_play_list);
	const size_t count = obs_data_array_count(list);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease row = obs_data_array_item(list, i);
		OBSData copy = copyRow(row);
		// A library song plays from the back end, whose address may have
		// changed since the list was saved.
		const QString saved = QString::fromStdString(text(copy, "music"));
		const QString moved = vto::settings::withCurrentAddress(saved);
		if (moved != saved)
			obs_data_set_string(copy, "music", moved.toUtf8().constData());
		// Tested after the address change, so two saved addresses that become the same one leave a
		// single row.
		if (text(copy, "music").empty() || find(text(copy, "music"), durationType(copy)) >= 0)
			continue;
		rows.push_back({++lastId, copy});
		if (obs_data_get_bool(row, "is_current") && !currentId)
			currentId = lastId;
	}
	setCurrent(currentIndex());
}

void BgmPlayList::save(obs_data_t *privateSettings) const
{
	OBSDataArrayAutoRelease list = obs_data_array_create();
	// The array takes references to the live rows, so later flag edits show in it, while inserts,
	// removals and moves need another save().
	for (const Row &row : rows)
		obs_data_array_push_back(list, row.data);
	obs_data_set_array(privateSettings, k_play_list, list);
	obs_data_set_bool(privateSettings, "is_loop", isLoop);
	obs_data_set_bool(privateSettings, "play in order", inOrder);
	obs_data_set_bool(privateSettings, "random play", random);
}

int BgmPlayList::find(const std::string &music, int type) const
{
	if (music.empty())
		return -1;
	for (size_t i = 0; i < rows.size(); ++i)
		if (text(rows[i].data, "music") == music && durationType(rows[i].data) == type)
			return static_cast<int>(i);
	return -1;
}

int BgmPlayList::currentIndex() const
{
	if (!currentId)
		return -1;
	for (size_t i = 0; i < rows.size(); ++i)
		if (rows[i].id == currentId)
			return static_cast<int>(i);
	return -1;
}

void BgmPlayList::setCurrent(int index)
{
	// Ids start at 1, which leaves 0 for no current song: with an index of -1 the loop below
	// clears every flag.
	currentId = index >= 0 && index < static_cast<int>(rows.size()) ? rows[index].id : 0;
	for (const Row &row : rows)
		obs_data_set_bool(row.data, "is_current", row.id == currentId);
}

std::string BgmPlayList::currentMusic() const
{
	const int index = currentIndex();
	return index < 0 ? std::string() : text(rows[index].data, "music");
}

int BgmPlayList::currentDurationSeconds() const
{
	const int index = currentIndex();
	return index < 0 ? 0 : std::atoi(text(rows[index].data, "duration").c_str());
}

// Skips disabled and songless rows. With wrap, the last of the count steps lands on from itself
// when that is a row, so a lone playable song is found again. With 4 rows, from 0 and step -1,
// index -1 becomes (-1 % 4 + 4) % 4 = 3.
int BgmPlayList::nextPlayable(int from, int step, bool wrap) const
{
	const int count = static_cast<int>(rows.size());
	for (int n = 1; n <= count; ++n) {
		int index = from + step * n;
		if (index < 0 || index >= count) {
			if (!wrap)
				return -1;
			index = ((index % count) + count) % count;
		}
		if (playable(rows[index].data))
			return index;
	}
	return -1;
}

int BgmPlayList::randomPlayable()
{
	const int current = currentIndex();
	std::vector<int> candidates;
	for (size_t i = 0; i < rows.size(); ++i)
		if (playable(rows[i].data) && static_cast<int>(i) != current)
			candidates.push_back(static_cast<int>(i));
	// The current song repeats only when no other row is playable. Returning here also keeps
	// candidates.size() - 1 below from underflowing.
	if (candidates.empty())
		return current >= 0 && playable(rows[current].data) ? current : -1;
	std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
	return candidates[pick(generator)];
}

bool BgmPlayList::selectFirst()
{
	setCurrent(nextPlayable(-1, 1, false));
	return hasCurrent();
}

// Random comes first and ignores direction and loop. When a song ends in order, with 3 playable
// rows and current 2, looping goes to 0; otherwise no song stays current. With neither mode, a
// looping song repeats.
bool BgmPlayList::advance(bool forward, bool byUser)
{
	const int current = currentIndex();
	int next = -1;
	if (random) {
		next = randomPlayable();
	} else if (byUser) {
		next = nextPlayable(current, forward ? 1 : -1, true);
	} else if (inOrder) {
		next = nextPlayable(current, 1, isLoop);
	} else if (isLoop && current >= 0 && playable(rows[current].data)) {
		next = current;
	}
	setCurrent(next);
	return next >= 0;
}

BgmPlayList::Effect BgmPlayList::apply(obs_data_t *message)
{
	Effect effect;
	const std::string method = text(message, "method");
	if (method == "bgm_insert_playlist") {
		// Last song first: each goes to the top, so the first of the
		// message ends above the others.
		OBSDataArrayAutoRelease list = obs_data_get_array(message, k_play_list);
		const size_t count = obs_data_array_count(list);
		for (size_t i = 0; i < count; ++i) {
			OBSDataAutoRelease row = obs_data_array_item(list, i);
			const std::string music = text(row, "music");
			if (music.empty()) {
				blog(LOG_WARNING, "[bgm] a play-list row without a song is left out");
				continue;
			}
			if (find(music, durationType(row)) >= 0)
				continue;
			OBSData copy = copyRow(row);
			// An incoming flag must not make a second current row; setCurrent() alone decides
			// which row carries it.
			obs_data_set_bool(copy, "is_current", false);
			rows.insert(rows.begin(), {++lastId, copy});
		}
	} else if (method == "bgm_remove") {
		const int index = find(text(message, "remove_url"), durationType(message));
		if (index >= 0) {
			const bool wasCurrent = rows[index].id == currentId;
			const int next = wasCurrent ? nextPlayable(index, 1, true) : -1;
			// The successor is kept by id because erase() shifts the indexes: removing row 1 of 3
			// moves row 2 to index 1. When the search comes back to the removed row itself, 0
			// leaves no current song.
			const uint64_t nextId = next >= 0 && next != index ? rows[next].id : 0;
			rows.erase(rows.begin() + index);
			if (wasCurrent) {
				currentId = nextId;
				setCurrent(currentIndex());
				effect.current_moved_on = true;
			}
		}
	} else if (method == "bgm_disable") {
		const int index = find(text(message, "music"), durationType(message));
		if (index >= 0) {
			obs_data_set_bool(rows[index].data, "is_disable", true);
			if (obs_data_get_bool(message, "goto_next_songs") && rows[index].id == currentId) {
				// The row is already disabled here, so the wrapping search cannot return it; with
				// no other playable row the current song becomes none.
				setCurrent(nextPlayable(index, 1, true));
				effect.current_moved_on = true;
			}
		}
	} else if (method == "bgm_enable") {
		OBSDataArrayAutoRelease urls = obs_data_get_array(message, "urls");
		const size_t count = obs_data_array_count(urls);
		for (size_t i = 0; i < count; ++i) {
			OBSDataAutoRelease url = obs_data_array_item(urls, i);
			const int index = find(text(url, "music"), durationType(url));
			if (index >= 0)
				obs_data_set_bool(rows[index].data, "is_disable", false);
		}
	} else if (method == "bgm_row_changed") {
		const long long from = obs_data_get_int(message, "src_index");
		const long long to = obs_data_get_int(message, "dest_index");
		const long long count = static_cast<long long>(rows.size());
		if (from >= 0 && from < count && to >= 0 && to < count && from != to) {
			Row row = rows[from];
			rows.erase(rows.begin() + from);
			// The target counts positions after the removal: moving 0 to 2 in A B C D gives B C A
			// D. The highest allowed value, count - 1, is then the end of the shortened list.
			rows.insert(rows.begin() + to, row);
		} else if (from != to) {
			blog(LOG_WARNING, "[bgm] row move %lld -> %lld outside the %lld rows ignored", from, to, count);
		}
	} else if (method == "bgm_play") {
		// Only the selection changes; no effect is set, so the caller starts nothing for this
		// message.
		const std::string music = text(message, "music");
		if (music.empty()) {
			setCurrent(-1);
		} else {
			const int index = find(music, durationType(message));
			if (index >= 0)
				setCurrent(index);
			else
				blog(LOG_WARNING, "[bgm] the song to play is not in the play list");
		}
	} else if (method == "bgm_play_mode") {
		inOrder = obs_data_get_bool(message, "play in order");
		random = obs_data_get_bool(message, "random play");
		effect.mode_changed = true;
	} else if (method == "bgm_loop") {
		isLoop = obs_data_get_bool(message, "is_loop");
		effect.loop_changed = true;
	} else if (method == "bgm_update_cover_path") {
		const int index = find(text(message, "music"), durationType(message));
		if (index >= 0)
			obs_data_set_string(rows[index].data, "cover_path", text(message, "cover_path").c_str());
	} else if (method != "bgm_get_opening") {
		blog(LOG_WARNING, "[bgm] unknown message '%s' ignored", method.c_str());
	}
	return effect;
}

void BgmPlayList::answer(obs_data_t *out) const
{
	const std::string method = text(out, "method");
	// Without a method, or after a row move, the reply is the whole list with its modes. Each row
	// is copied, so setting a value on a reply row leaves the list's own row alone.
	if (method.empty() || method == "bgm_row_changed") {
		OBSDataArrayAutoRelease list = obs_data_array_create();
		for (const Row &row : rows) {
			OBSData copy = copyRow(row.data);
			obs_data_array_push_back(list, copy);
		}
		obs_data_set_array(out, k_play_list, list);
		obs_data_set_bool(out, "play in order", inOrder);
		obs_data_set_bool(out, "random play", random);
		obs_data_set_bool(out, "is_loop", isLoop);
		return;
	}
	const int index = currentIndex();
	if (method == "get_current_url") {
		if (index >= 0)
			obs_data_apply(out, rows[index].data);
		else
			obs_data_set_string(out, "music", "");
	} else if (method == "get_select_url" && index >= 0) {
		obs_data_set_string(out, "music", text(rows[index].data, "music").c_str());
		obs_data_set_string(out, "duration_type", text(rows[index].data, "duration_type").c_str());
	}
}
