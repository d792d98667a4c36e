#pragma once
// What a template may carry out of the studio and what it may point at when
// it comes in: secrets stay behind on export, and file names of a template
// (which may come from anyone) only reach files inside its own folder.

#include <QJsonObject>
#include <QString>

#include <obs.h>

#include <optional>

namespace vto::templates {

// An integral JSON number; 0 for anything else.
int jsonInt(const QJsonValue &value);

// The JSON of libobs data as a template keeps it: empty when the data is
// null or has no text, {} when the text does not parse; keys the log masker
// counts as secret dropped and URLs without their secret query items, at
// every depth.
std::optional<QJsonObject> exportedData(obs_data_t *data);
QJsonObject withoutSecrets(const QJsonObject &object);
// A URL with the query items whose names are secret removed; any other
// text as it is.
QString withoutUrlSecrets(const QString &text);

// The absolute path of a template's relative name: templateDir + relative
// when it names an existing file or folder that lies, once links are
// resolved, inside the template folder; empty otherwise (logged).
QString templateFile(const QString &relative);
// An address a source fetches over the network (a scheme and a host, not
// file:).
bool isNetworkUrl(const QString &text);
// An http or https address with a host: what a template may point a clip or
// a song at when its package does not carry the file.
bool isWebAddress(const QString &text);

// A template's font file: everything after the first dot of the file name
// is "ttf", "otf" or "ttc", in any letter case.
bool isTemplateFontFile(const QString &path);

// The text between the first and the second marker (to the end when there
// is one marker, empty when none).
QString sectionAt(const QString &path, const QString &marker);
// The text before the first marker (all of it when there is none).
QString headAt(const QString &path, const QString &marker);

} // namespace vto::templates
