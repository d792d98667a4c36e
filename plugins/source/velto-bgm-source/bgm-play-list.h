#pragma once
// The play list of one background-music source: its rows in display order,
// the current song and the play modes, changed by the studio's messages.
// Not locked: the source holds its own lock around every call.

#include <obs.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class BgmPlayList {
public:
	// What a message did that the source must act on.
	struct Effect {
		bool loop_changed = false;
		bool mode_changed = false;
		// The current song was removed or disabled with "goto_next_songs":
		// the current song is now the one after it (or none).
		bool current_moved_on = false;
	};

	BgmPlayList();

	// From the private settings saved with the collection; a source without
	// saved state plays in order without looping.
	void load(obs_data_t *privateSettings);
	void save(obs_data_t *privateSettings) const;

	Effect apply(obs_data_t *message);
	// Fills out according to its "method" (none, "bgm_row_changed",
	// "get_current_url", "get_select_url").
	void answer(obs_data_t *out) const;

	bool hasCurrent() const { return currentIndex() >= 0; }
	std::string currentMusic() const;
	int currentDurationSeconds() const;
	// The first playable row becomes current; false when there is none.
	bool selectFirst();
	// Moves the current song on: by the user (next/previous: never ends,
	// wraps around) or because a song ended (honours loop and modes). False
	// when nothing follows; the current song is then none.
	bool advance(bool forward, bool byUser);

	bool loop() const { return isLoop; }
	// 0 one song, 1 in order, 2 random: the sub-code of "play mode changed".
	int mode() const { return random ? 2 : inOrder ? 1 : 0; }
	size_t size() const { return rows.size(); }

private:
	struct Row {
		uint64_t id;
		OBSData data;
	};
	int find(const std::string &music, int durationType) const;
	int currentIndex() const;
	void setCurrent(int index);
	int nextPlayable(int from, int step, bool wrap) const;
	int randomPlayable();
	OBSData copyRow(obs_data_t *row) const;

	std::vector<Row> rows;
	uint64_t currentId = 0;
	uint64_t lastId = 0;
	bool isLoop = false;
	bool inOrder = true;
	bool random = false;
	std::mt19937 generator;
};
