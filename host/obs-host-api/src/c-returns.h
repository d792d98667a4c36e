#pragma once
// Turns the table's answers into what C callers of the front-end API own.

#include <obs-frontend-api.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace vto::hostapi {

// bmalloc'ed UTF-8 copy for bfree; NULL for a null string.
char *toBString(const QString &text);
// One bmalloc'ed block: NULL-terminated pointers followed by the texts, freed
// with one bfree. Never NULL, so callers may walk it unchecked.
char **toBStringList(const QStringList &texts);
// Appends a reference of each live source; the caller frees them with
// obs_frontend_source_list_free.
void appendSourceRefs(obs_frontend_source_list *list, const std::vector<obs_source_t *> &sources);
obs_source_t *sourceRef(obs_source_t *source);

} // namespace vto::hostapi
