#pragma once
// The scene-collection file on disk: written so that a crash at any moment
// leaves a complete file, read with a fall-back to its ".bak" copy.

#include <obs.hpp>

#include <cstddef>
#include <string>

// A collection file larger than this is not read: its text would take
// several times its size in memory, and no collection comes near it. It
// counts as unreadable (EFBIG), so it is neither moved aside nor saved over.
constexpr size_t k_max_collection_file_bytes = size_t(64) << 20;

// Writes the text to a temporary file ("<file>.tmp"), flushes it to disk,
// keeps the current file as "<file>.bak" and renames the temporary file over
// the file. At every moment `file` is the old or the new complete text.
bool write_collection_file(const std::string &file, const std::string &text);

struct CollectionFileRead {
	OBSDataAutoRelease data; // null when neither the file nor its backup gave a collection
	bool fromBackup = false;
	bool damaged = false;    // the file exists but is not a JSON object
	std::string damagedCopy; // where the damaged file was put aside, empty if nowhere
	// The file, or the backup it fell back to, exists but cannot be read
	// (errno in unreadableError); empty when both could be read or were missing.
	std::string unreadable;
	int unreadableError = 0;
};

// How many damaged copies of one collection file are kept.
constexpr size_t k_kept_damaged_copies = 3;

// A damaged file is moved aside to "<file>.damaged" (after earlier ones,
// "<file>.damaged2" and so on) so that it is neither loaded again nor
// rotated into ".bak" by the next save; only the newest
// k_kept_damaged_copies of them stay. An unreadable one is left in place:
// whether it is damaged at all is unknown.
CollectionFileRead read_collection_file(const std::string &file);

// Removes what saves that did not finish left in the folder (a kill between
// their steps): "<name>.json.tmp" and "<name>.json.bak.tmp". Only at a start,
// before any save of the run. How many were removed.
int remove_unfinished_saves(const std::string &folder);

// True when the text is one complete JSON object.
bool is_collection_json(const std::string &text);

// The collection a file's text holds, as a load reads it; null when the
// text is not one JSON object that libobs reads.
OBSDataAutoRelease collection_from_text(const std::string &text);

// The collection the file holds, read as a load reads it; null when it
// cannot be read or holds none. The file stays as it is.
OBSDataAutoRelease collection_in_file(const std::string &file);

// The collection of the file, or else of its ".bak", for a look at it (its
// name in a list): neither file is moved or written, whatever they hold.
// libobs' own safe reader puts the backup over a damaged or unreadable
// file, which loses the user's file before anyone has seen the damage.
OBSDataAutoRelease peek_collection_file(const std::string &file);
