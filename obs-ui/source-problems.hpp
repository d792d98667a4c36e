#pragma once
// Why a source shows nothing, in the user's words: its type is provided by no
// module of this installation, its file is missing, its picture could not be
// loaded or is too large to show. The sources list and the properties tell it.

#include <QString>

#include <obs.h>

// Empty when nothing is wrong that the source can tell.
QString source_problem(obs_source_t *source);
