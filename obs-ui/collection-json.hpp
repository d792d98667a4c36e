#pragma once
// A scene collection's JSON text read straight into libobs data.
//
// libobs' own reader builds a whole JSON tree first and then copies it into
// its data objects, which costs more than loading the sources it describes.
// This one builds the same data objects in one pass over the text.

#include <obs.h>

#include <cstdint>
#include <string_view>

// The data obs_data_create_from_json would make of the text, or null where
// the text is not plain JSON of the kinds libobs writes (a syntax error, a
// key twice in one object, a number out of range, text that is not UTF-8,
// a NUL, an escape in a key, an array item other than an object, nesting or
// objects larger than a collection's): the caller then asks libobs, whose
// answer, data or refusal, stands. So whatever this accepts, libobs accepts
// and reads alike.
obs_data_t *collection_json_to_data(std::string_view text);

// libobs finds a key of its data objects by walking their members, so an
// object of n members costs n*(n-1)/2 comparisons to build, in either
// reader: 100,000 keys in a file of 1 MB hold a load for minutes. A text
// whose objects would cost more than this in all is not read (one object
// of 8,192 keys; a scene of 1,000 items has 2,000 in its hotkeys).
constexpr uint64_t k_max_collection_key_pairs = uint64_t(1) << 25;

// libobs refuses text nested deeper than 2,048 levels; the pass below
// keeps one counter a level, so it stops well before a deep text makes it
// hold eight bytes for each of its own.
constexpr size_t k_max_collection_depth = 4096;

// False when the objects of the text would cost more than the bound, or
// its nesting passes the depth above. A plain pass over the bytes that
// takes any text: what is not JSON is left for the readers to refuse.
bool collection_json_is_bounded(std::string_view text);
