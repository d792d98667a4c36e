#pragma once
// The back end's application-init data: global configuration, the user's
// country code, ingest lists and update information.

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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

	// False only after a check found a valid sign-in.
	bool isLoginNeeded() const { return loginNeeded; }
	// Checks the saved sign-in and sets whether a login is needed.
	void refreshVeltoToken();
	// Set by refreshVeltoToken; start-up clears it before the login window.
	bool tokenRefreshed = false;
	// The service of the last login, empty before one.
	QString getLoginServiceName() const { return loginServiceName; }
	void getVeltoThumbnail(std::function<void()> done);
	// 3 until an update check ran, 1 an update is available, 2 none.
	int getUpdateResult() const { return 3; }

	// Installers come only over https from the configured update host.
	static bool isAllowedInstallerUrl(const QString &url);

	QJsonObject globalConfigData() const { return globalConfig; }
	QJsonArray ingestList() const { return ingests; }
	// (name, url_template) of the Twitch ingests kept; empty before a fetch.
	std::vector<std::pair<QString, QString>> getTwitchIngests() const;
	QJsonObject updateInfo() const { return update; }
	QStringList zrb2bServiceIconNames() const { return zrb2bIcons; }

	// The cloud-B2B service of the signed-in user.
	// TODO(VTOLoginDataHandler): the service's configuration, id and icon set come with the cloud-B2B login.
	QJsonObject &getZRB2BServiceConfig() { return zrb2bServiceConfig; }
	// The service's icon set (tag, dashboard, add-channel and chat icons);
	// empty before it is built.
	QJsonObject &getZRB2BServiceIcons() { return zrb2bServiceIcons; }
	void setZRB2BServiceId(const QString &id) { zrb2bServiceId = id; }
	// "<service id>_service_outro.png" and "…_service_watermark.png" in
	// "zorp_service_res" beside the user's policy folder; need not exist.
	QString getZRB2BServiceOutroPath() const;
	QString getZRB2BServiceWatermarkPath() const;
	// Whether the last request was answered by the back end.
	bool hasRemoteData() const { return remote; }

	// Takes the parts of an answer (or of the defaults).
	void applyAppInitData(const QJsonObject &data, bool fromRemote);

signals:
	// The cloud-B2B service's icon files were made again.
	// TODO(VTOLoginDataHandler): emitted once the cloud-B2B icon set is downloaded and regenerated.
	void updateZRB2BIcon();

private:
	VTOLoginDataHandler() = default;

	QJsonObject globalConfig;
	QJsonArray ingests;
	QJsonObject update;
	QStringList zrb2bIcons;
	QJsonObject zrb2bServiceConfig;
	QJsonObject zrb2bServiceIcons;
	QString zrb2bServiceId;
	bool remote = false;
	bool loginNeeded = true;
	QString loginServiceName;
};
