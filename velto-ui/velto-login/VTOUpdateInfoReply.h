#pragma once
// Reading the back end's update answer and the Twitch ingest list, apart
// from the login handler that acts on them.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

struct VTOUpdateInfo {
	// The release notes for the locale, as given (the caller checks it is a
	// web page).
	QString infoUrl;
	QString version;
	QString fileUrl;
	// The four-part version in the installer's file name, empty without one.
	QString fileVersion;
	bool force = false;
};

// An empty record for what is no object or an empty one.
VTOUpdateInfo parseUpdateInfoReply(const QJsonObject &reply, bool korean);

// The first "a.b.c.d" in the file name of an address.
QString updateVersionFromFileUrl(const QString &url);

// The answer's version is a prefix of the installer's.
bool updateVersionMatchesFile(const QString &apiVersion, const QString &fileVersion);

// The versions match and the installer is newer than what runs.
bool updateVersionIsNewer(const QString &apiVersion, const QString &fileVersion, const QString &running);

// Each ingest's name and its address up to the last '/' of its template.
QList<std::pair<QString, QString>> parseTwitchIngests(const QJsonObject &reply);
