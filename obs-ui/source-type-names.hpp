#pragma once
// The names of source types in action and analytics records.

#include <QString>

// The name of a source id's type in action and analytics records.
QString source_icon_type_name(const char *sourceId);
