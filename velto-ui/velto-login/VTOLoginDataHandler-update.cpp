// The update check's judging, its override and the installer download.

#include "VTOLoginCommon.h"
#include "VTOLoginDataHandler.h"
#include "VTOUpdateInfoReply.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "common/VTOWebPageOpener.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/cancel.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QVersionNumber>
#include <QWidget>

namespace {

// Judges whether a newer release is on offer and downloads its installer. The back end's reply, or
// an override text from the settings, goes through parseUpdateInfo, which leaves its verdict in
// updateResult, forceUpdate and the update addresses; resetUpdateState clears these between
// checks. startDownloadNewPackage tests the address, takes a file that is already in place or
// downloads it, and reports progress and end state to a callback. The package path is guarded by
// packageMutex, and downloadRequest is a member so that a cancel can abort it.
constexpr const char *k_module = "login/app-update";
constexpr const char *k_update_module = "AppUpdate";

const char *yes_no(bool value)
{
	return value ? "true" : "false";
}

// Installers come only from the one host the settings name ("host" or
// "host:port"); with none configured nothing is downloaded.
bool is_update_host(const QUrl &url)
{
	const QString configured = vto::settings::updateHost();
	if (configured.isEmpty())
		return false;
	// The leading "//" makes QUrl read the setting as host and port; without it "host:8443" would
	// be parsed as scheme and path.
	const QUrl expected(QStringLiteral("//") + configured, QUrl::StrictMode);
	if (!expected.isValid() || expected.host().isEmpty() ||
	    expected.host().compare(url.host(), Qt::CaseInsensitive) != 0)
		return false;
	// A setting without a port accepts any port. One with a port is compared with the effective
	// port of the address: "host:443" matches an https address that names no port, while
	// "host:8443" does not.
	return expected.port() == -1 || expected.port() == url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// What a log line may name of an address: scheme, host and path.
QByteArray address_for_log(const QString &url)
{
	return QUrl(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded();
}

} // namespace

void VTOLoginDataHandler::resetUpdateState()
{
	// 3 stands until a check reaches a verdict: parseUpdateInfo sets 1 for an available update or
	// 2 for none, and handleUpdateCheckFailure sets 2 as well. A check that fails otherwise leaves
	// the value alone.
	updateResult = 3;
	forceUpdate = false;
	updateVersion.clear();
	updateFileUrl.clear();
	updateInfoUrl.clear();
	cancelRequested = false;
	// The lock covers the package path alone, which the download's success callback also writes.
	std::lock_guard lock(packageMutex);
	downloadedPackagePath.clear();
}

QString VTOLoginDataHandler::getDownloadedPackagePath() const
{
	std::lock_guard lock(packageMutex);
	return downloadedPackagePath;
}

QString VTOLoginDataHandler::getUpdateInfoUrlByLocale(const QJsonObject &list) const
{
	const bool korean = vto_velto_get_locale() == QLatin1String("ko-KR");
	// Korean has its own entry, every other locale gets the English one. A missing entry gives an
	// empty string.
	return list.value(QLatin1String(korean ? "kr" : "en")).toString();
}

QString VTOLoginDataHandler::getVersionFromFileUrl(const QString &url)
{
	const QString name = QUrl(url).fileName(QUrl::FullyDecoded);
	const QByteArray shown = name.toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "get update url file name = %s", shown.constData());
	return updateVersionFromFileUrl(url);
}

bool VTOLoginDataHandler::isUpdateVersionNewer(const QString &apiVersion, const QString &fileVersion)
{
	// The version the reply states and the one in the installer's file name must agree before
	// either is compared with the running one. A mismatch is logged and counts as no update, so an
	// address that points to a different release is not offered.
	if (!updateVersionMatchesFile(apiVersion, fileVersion)) {
		const QByteArray a = apiVersion.toUtf8();
		const QByteArray f = fileVersion.toUtf8();
		log_error(false, k_update_module, __FILE__, __LINE__,
			  "remoteVersionFromApi = %s, remoteVersionFromFileUrl = %s match is %s", a.constData(),
			  f.constData(), yes_no(false));
		return false;
	}
	return updateVersionIsNewer(apiVersion, fileVersion, appVersionFullText());
}

// Takes the service's reply and the settings override alike. An empty or unreadable document
// returns before a member is changed. A verdict of "no update" sets updateResult and updateInfoUrl
// but leaves forceUpdate, updateVersion and updateFileUrl as they were, so stale values have to be
// cleared with resetUpdateState beforehand.
void VTOLoginDataHandler::parseUpdateInfo(const QJsonDocument &document)
{
	const VTOUpdateInfo info =
		parseUpdateInfoReply(document.object(), vto_velto_get_locale() == QLatin1String("ko-KR"));
	if (document.isNull() || document.object().isEmpty()) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "APP INIT STATUS: request app update lastest api json parse failed");
		return;
	}
	updateInfoUrl = info.infoUrl;
	// The release notes open in a page and in the browser: a web page only.
	if (!updateInfoUrl.isEmpty() && !vto::isWebPage(QUrl(updateInfoUrl, QUrl::StrictMode))) {
		const QByteArray scheme = QUrl(updateInfoUrl).scheme().toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__,
			 "the release notes address is no web page (scheme \"%s\")", scheme.constData());
		// Just the link is dropped; the update itself can still be offered without release notes.
		updateInfoUrl.clear();
	}
	const QString &version = info.version;
	// A reply that names no installer offers none (the local back end's):
	// no update, and no mismatch to report.
	if (!version.isEmpty() && !info.fileUrl.isEmpty() &&
	    isUpdateVersionNewer(version, getVersionFromFileUrl(info.fileUrl))) {
		updateResult = 1;
		forceUpdate = info.force;
		updateVersion = version;
		updateFileUrl = info.fileUrl;
		const QByteArray v = version.toUtf8();
		const QByteArray f = address_for_log(info.fileUrl);
		const QByteArray i = address_for_log(updateInfoUrl);
		log_info(false, k_module, __FILE__, __LINE__,
			 "APP INIT STATUS: update available, isForceUpdate: %s, version: %s, fileUrl: %s, "
			 "updateInfoUrl: %s",
			 yes_no(forceUpdate), v.constData(), f.constData(), i.constData());
		return;
	}
	updateResult = 2;
	const QByteArray v = version.toUtf8();
	const QByteArray running = appVersionText().toUtf8();
	log_info(false, k_module, __FILE__, __LINE__,
		 "UPDATE STATUS: request update appversion api version: %s, software version: %s", v.constData(),
		 running.constData());
}

void VTOLoginDataHandler::handleUpdateCheckFailure(const vto::http::Reply &reply)
{
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = reply.request().originalUrl().path(QUrl::FullyDecoded);
	const VTOErrorHandler::NetworkData net{reply.statusCode(), int(reply.error()), reply.data(),
					       reply.request().originalUrl()};
	const VTOErrorHandler::RetData record =
		VTOErrorHandler::instance()->getAlertString(net, QStringLiteral("VELTO"), QString(), extra);
	// The back end reports "no update" as an error reply, and that one code is turned into the
	// verdict 2. Other failures say nothing about versions, so updateResult stays as it is.
	if (record.backendCode != VTOErrorHandler::k_velto_no_update)
		return;
	updateResult = 2;
	VTOErrorHandler::instance()->printLog(record);
	log_info(false, k_module, __FILE__, __LINE__, "UPDATE STATUS: request appversion api no update available");
}

// Builds the request with its callbacks but does not send it; checkAppUpdate adds its own step and
// sends.
vto::http::Request VTOLoginDataHandler::updateCheckRequest()
{
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.hmacUrl(QUrl(VTONetUrlValues::APP_UPDATE_URL_ACT().arg(gatewaySyncUrl())),
			 VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.urlParams({{"platformType", "LINUX64"}, {"appType", "VELTO_CAST"}, {"version", appVersionFullText()}})
		.jsonContentType()
		.withLog();
	vto::service::Call call;
	call.receiver = this;
	call.timeoutMs = veltoNetRequestTimeout();
	call.ok = [this](const QByteArray &body) { parseUpdateInfo(QJsonDocument::fromJson(body)); };
	call.failReply = [this](const vto::http::Reply &reply) { handleUpdateCheckFailure(reply); };
	vto::service::frame(request, call);
	return request;
}

void VTOLoginDataHandler::checkAppUpdate(std::function<void()> done)
{
	vto::http::Request request = updateCheckRequest();
	// done is given no outcome; the caller reads it from updateResult and the members beside it.
	request.result([done](const vto::http::Reply &) {
		if (done)
			done();
	});
	vto::service::send(request);
}

QString VTOLoginDataHandler::getUpdateInfoFromRegistry()
{
	// On Linux QSettings keeps these values in a configuration file of the user, not in a
	// registry.
	QSettings settings(QStringLiteral("TORVU Corporation"), QStringLiteral("Velto Cast"));
	return settings.value(QStringLiteral("UpdateSpecifyApi")).toString();
}

bool VTOLoginDataHandler::applyUpdateOverride()
{
	const QString text = getUpdateInfoFromRegistry();
	if (text.isEmpty())
		return false;
	log_info(false, k_module, __FILE__, __LINE__, "update info from register");
	parseUpdateInfo(QJsonDocument::fromJson(text.toUtf8()));
	// True means that an override text was present, not that it could be parsed or offers an
	// update; updateResult tells that.
	return true;
}

QString VTOLoginDataHandler::getFileNameFromUrl(const QString &url)
{
	// The name is decoded before it is tested, so an encoded separator is seen too: "a%5Cb"
	// becomes "a\b" and is refused. An address ending in "/" has no file name and gives an empty
	// result as well. The name is later joined to the updates directory, so it must be a single
	// plain component.
	const QString name = QUrl(url, QUrl::StrictMode).fileName(QUrl::FullyDecoded);
	if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
	    name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
		return {};
	return name;
}

// The tests run in order and the first one that fails supplies the text. Plain http passes solely
// for a loopback host, and that host must still be the configured one. why may be null; on success
// it receives an empty string.
bool VTOLoginDataHandler::isSafeInstallerUrl(const QString &url, QString *why)
{
	const QUrl parsed(url, QUrl::StrictMode);
	QString problem;
	if (!parsed.isValid() || parsed.host().isEmpty())
		problem = QStringLiteral("not a valid address");
	else if (!is_update_host(parsed))
		problem = QStringLiteral("host \"%1\" is not the configured update host").arg(parsed.host());
	else if (parsed.scheme() != QLatin1String("https") &&
		 !(parsed.scheme() == QLatin1String("http") && vto_is_loopback_host(parsed.host())))
		problem =
			QStringLiteral("scheme \"%1\" on host \"%2\" is not https").arg(parsed.scheme(), parsed.host());
	else if (getFileNameFromUrl(url).isEmpty())
		problem = QStringLiteral("no usable file name");
	if (why)
		*why = problem;
	return problem.isEmpty();
}

void VTOLoginDataHandler::showUpdateDownloadError(QWidget *parent)
{
	// While the application exits no alert is opened, as it would hold up the shutdown waiting for
	// a click.
	if (vto_get_app_exiting())
		return;
	VTOAlertView::warning(parent, lookup_text("Alert.Title"), lookup_text("main.download.text.update.error"),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void VTOLoginDataHandler::onCancelSignal(bool cancelNow)
{
	// The signal also carries false, sent when a new download clears an earlier cancel; that must
	// not abort anything.
	if (cancelNow)
		downloadRequest.abort();
}

void VTOLoginDataHandler::cancelUpdateDownload()
{
	// Repeated clicks send one signal. The flag stays set until startDownloadNewPackage or
	// resetUpdateState clears it.
	if (cancelRequested)
		return;
	cancelRequested = true;
	emit cancel->cancelSignal(true);
}

void VTOLoginDataHandler::startDownloadNewPackage(UpdateDownloadCallback callback, const QString &url,
						  const QString &countryCode, QObject *owner)
{
	// Without this reset a cancel from the previous download would make cancelUpdateDownload
	// ignore the next one.
	if (cancelRequested) {
		cancelRequested = false;
		emit cancel->cancelSignal(false);
	}
	log_info(false, k_module, __FILE__, __LINE__, "APP INIT STATUS: downloadUpdate file start");
	QObject *receiver = owner ? owner : this;
	// Null when owner is missing or no widget; the alert then has no parent.
	auto *ownerWidget = qobject_cast<QWidget *>(owner);
	auto report = [callback](qint64 downloaded, qint64 total, int state) {
		if (callback)
			callback(downloaded, total, state);
	};

	QString why;
	// Checked before the directory and the file name are used. The early ends report 1 of 1, so a
	// progress display has no zero total to divide by.
	if (!isSafeInstallerUrl(url, &why)) {
		const QByteArray text = why.toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "APP INIT STATUS: installer address refused: %s",
			 text.constData());
		showUpdateDownloadError(ownerWidget);
		report(1, 1, VTOUpdateDownloadFailed);
		return;
	}
	if (!dataSubPathExists(QStringLiteral("updates"))) {
		showUpdateDownloadError(ownerWidget);
		log_warn(false, k_module, __FILE__, __LINE__, "APP INIT STATUS: download update dir is not existed");
		report(1, 1, VTOUpdateDownloadFailed);
		return;
	}
	const QString target = dataSubPath(QStringLiteral("updates"), getFileNameFromUrl(url));
	// A file of that name counts as the finished download: the path is published and Ready is
	// reported without a request.
	if (QFileInfo::exists(target)) {
		{
			std::lock_guard lock(packageMutex);
			downloadedPackagePath = target;
		}
		log_info(false, k_module, __FILE__, __LINE__,
			 "APP INIT STATUS: downloaded update install exe file is existed");
		report(1, 1, VTOUpdateDownloadReady);
		return;
	}

	// ownerWidget is a raw pointer to the same object as receiver, or null, so this guard also
	// tells whether the widget is still alive when the failure is handled.
	QPointer<QObject> ownerGuard(receiver);
	QPointer<VTOLoginDataHandler> self(this);
	// A fresh request drops the settings and callbacks of an earlier download.
	downloadRequest = vto::http::Request();
	downloadRequest.method(vto::http::Request::Get)
		.url(QUrl(url, QUrl::StrictMode))
		.rawHeader("gcc", countryCode.toUtf8())
		.saveFilePath(target)
		.withLog()
		.allowAbort(true)
		.progress([report](qint64 downloaded, qint64 total) {
			log_info(false, k_module, __FILE__, __LINE__,
				 "APP INIT STATUS: current download progress Btye:%lld   total Byte:%lld",
				 static_cast<long long>(downloaded), static_cast<long long>(total));
			report(downloaded, total, VTOUpdateDownloadInProgress);
		});
	vto::service::Call call;
	call.receiver = receiver;
	// The answers are asked for on a worker thread. The success callback therefore locks
	// packageMutex, and the failure callback moves to the main thread before it opens an alert.
	call.workerThread = true;
	call.timeoutMs = veltoNetRequestTimeout();
	call.okReply = [this, report, target](const vto::http::Reply &reply) {
		if (vto_get_app_exiting())
			return;
		{
			// The path is published before Ready is reported, so a callback that asks
			// getDownloadedPackagePath at once gets it. The lock is released first, since that
			// getter takes the same mutex and would otherwise block.
			std::lock_guard lock(packageMutex);
			downloadedPackagePath = target;
		}
		report(reply.downloadedBytes(), reply.downloadTotalBytes(), VTOUpdateDownloadReady);
		log_info(false, k_module, __FILE__, __LINE__, "APP INIT STATUS: download install exe file success");
	};
	call.log = [](const QString &, const vto::http::Reply &) {
		log_warn(false, k_module, __FILE__, __LINE__, "APP INIT STATUS: download install exe file failed");
	};
	call.failReply = [self, ownerGuard, ownerWidget, report](const vto::http::Reply &reply) {
		// Read now, because reply is a reference that need not outlive this callback, while the
		// lambda below runs later from the event queue.
		const bool aborted = reply.isAborted();
		QMetaObject::invokeMethod(
			QCoreApplication::instance(),
			[self, ownerGuard, ownerWidget, report, aborted]() {
				// Tested on arrival, not when posted: handler, owner or application may have gone
				// in between, and then nothing is shown or reported.
				if (!self || !ownerGuard || vto_get_app_exiting())
					return;
				// A cancel was the user's own choice, so it is reported without an alert.
				if (aborted) {
					report(1, 1, VTOUpdateDownloadCancelled);
					return;
				}
				self->showUpdateDownloadError(ownerWidget);
				report(1, 1, VTOUpdateDownloadFailed);
			},
			Qt::QueuedConnection);
	};
	vto::service::frame(downloadRequest, call);
	vto::service::send(downloadRequest);
}
