#pragma once
// The back end's application-init data: global configuration, the user's
// country code, ingest lists and update information.

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <string>

// The country code held for the user: "KR" until the application-init data
// sets it. Read by the request-header factory on the network thread.
std::string country_code();
void set_country_code(const std::string &code);

class VTOLoginDataHandler : public QObject {
	Q_OBJECT
public:
	static VTOLoginDataHandler *instance();

	// Asks the back end for the application-init data ("/appInit"); without
	// an answer the compiled-in defaults stand. done, when given, runs on the
	// main thread after either.
	void getAppInitDataFromRemote(std::function<void()> done);
	void initZRB2BServiceIcons();

	QJsonObject globalConfigData() const { return globalConfig; }
	QJsonArray ingestList() const { return ingests; }
	QJsonObject updateInfo() const { return update; }
	QStringList zrb2bServiceIconNames() const { return zrb2bIcons; }
	// Whether the last request was answered by the back end.
	bool hasRemoteData() const { return remote; }

	// Takes the parts of an answer (or of the defaults).
	void applyAppInitData(const QJsonObject &data, bool fromRemote);

private:
	VTOLoginDataHandler() = default;

	QJsonObject globalConfig;
	QJsonArray ingests;
	QJsonObject update;
	QStringList zrb2bIcons;
	bool remote = false;
};
