#pragma once
// A scene collection's JSON text read straight into libobs data.
//
// libobs' own reader builds a whole JSON tree first and then copies it into
// its data objects, which costs more than loading the sources it describes.
// This one builds the same data objects in one pass over the text.

#include <obs.h>

#include <string_view>

// The data obs_data_create_from_json would make of the text, or null where
// the text is not plain JSON of the kinds libobs writes (a syntax error, a
// key twice in one object, a number out of range, text that is not UTF-8,
// a NUL, an escape in a key, an array item other than an object, nesting or
// objects larger than a collection's): the caller then asks libobs, whose
// answer, data or refusal, stands. So whatever this accepts, libobs accepts
// and reads alike.
obs_data_t *collection_json_to_data(std::string_view text);
