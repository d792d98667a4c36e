#include "VTOLabDownloadFile.h"
#include "VTOLaboratoryManage.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

constexpr const char *k_lab_download_module = "LaboratoryModule";

// The status an address that is not on the lab host is reported with.
constexpr int k_not_on_lab_host = -1000;

// Fetches url into path, replacing it only with a complete answer that came
// from the lab host; done(ok, status) runs on a worker thread.
void fetch_lab_file(const QUrl &url, const QString &path, std::function<void(bool ok, int status)> done)
{
	if (path.isEmpty() || !VTOLaboratoryManage::isLabHostUrl(url)) {
		VTOLaboratoryManage::instance()->logStatus(
			QStringLiteral("the lab file address is not on the laboratory host; not fetched"));
		done(false, k_not_on_lab_host);
		return;
	}
	const QString staging = path + QStringLiteral(".download");
	vto::http::Request request;
	request.method(vto::http::Request::Get).url(url).forDownload(true).saveFilePath(staging).withLog();
	// Heard while exiting too: the staging file goes whatever the outcome.
	vto::service::Call call;
	call.workerThread = true;
	call.timeoutMs = vto::settings::downloadTimeoutMs();
	call.okReply = [staging, path, done](const vto::http::Reply &reply) {
		bool ok = reply.isSuccess() && VTOLaboratoryManage::isLabHostUrl(reply.url());
		if (ok) {
			QFile::remove(path);
			ok = QFile::rename(staging, path);
		}
		QFile::remove(staging);
		done(ok, reply.statusCode());
	};
	call.failReply = call.okReply;
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
}

} // namespace

void VTOLaboratoryManage::initLaboratory()
{
	requestLabJsonData();
	initLaboratoryData();
	initDownloadData();
	checkPluginLabCache();
}

void VTOLaboratoryManage::saveDownloadCacheWhenIdle()
{
	// The pool still counts the thread that announces its task's end.
	if (m_unzipTasks == 0)
		saveDownloadLabJson();
}

void VTOLaboratoryManage::checkLabZipUpdate()
{
	if (m_LaboratoryInfos.isEmpty())
		return;
	logStatus(QStringLiteral("Check the validity of the downloadLabCache"));
	for (const QString &id : downloadLabCache.keys()) {
		if (m_LaboratoryInfos.contains(id))
			continue;
		const QVariantMap record = downloadLabCache.take(id);
		logStatus(
			QStringLiteral("lab object in downloadLab.json cannot be found in laboratory.json file, lab id "
				       "is %1, lab name is %2 ")
				.arg(id, record.value(QStringLiteral("name")).toString()));
		deleteFileOrFolder(record.value(QStringLiteral("zipFilePath")).toString());
		deleteFileOrFolder(record.value(QStringLiteral("unzipFolderPath")).toString());
	}

	logStatus(QStringLiteral("start traversing the Laboratory.json file and download the detail page html"));
	for (const QString &id : m_LaboratoryInfos.keys()) {
		const QString title = m_LaboratoryInfos.value(id).value(QStringLiteral("title")).toString();
		logStatus(QStringLiteral("start download detail page html, lab id is %1 , lab name is %2 ")
				  .arg(id, title));
		downloadDetailPage(id);

		if (createNoInstallLabCache(id)) {
			if (downloadLabCache.contains(id)) {
				logStatus(QStringLiteral("the current lab is downloaded, lab id is %1 , lab name is %2")
						  .arg(id, title));
				logStatus(
					QStringLiteral("start checking single downloaded lab zip file validity, lab id "
						       "is %1 , lab name is %2")
						.arg(id, title));
				checkDownloadedLab(id);
				logStatus(QStringLiteral(
						  "end checking single downloaded lab zip file validity, lab id is "
						  "%1 , lab name is %2")
						  .arg(id, title));
			} else {
				logStatus(QStringLiteral(
						  "the current lab is not downloaded, lab id is %1 , lab name is %2")
						  .arg(id, title));
				deleteLabFiles(id);
			}
		} else {
			logStatus(QStringLiteral(
					  "No installation required for current labs, lab id is %1 , lab name is %2 ")
					  .arg(id, title));
		}
	}
	logStatus(QStringLiteral("end traversing the Laboratory.json file and download the detail page html"));
	saveDownloadLabJson();
}

void VTOLaboratoryManage::downloadDetailPage(const QString &id)
{
	const QString page = getDetailPagePath(id);
	const QUrl pageUrl(m_LaboratoryInfos.value(id).value(QStringLiteral("detailPage")).toString());
	fetch_lab_file(pageUrl, page, [page](bool ok, int) {
		const QByteArray text = page.toUtf8();
		log_info(true, k_lab_download_module, __FILE__, __LINE__, "save the DetailPage file %s to %s",
			 ok ? "ok" : "fail", text.constData());
	});
}

void VTOLaboratoryManage::checkDownloadedLab(const QString &id)
{
	const QString serverVersion = m_LaboratoryInfos.value(id).value(QStringLiteral("version")).toString();
	const QVariantMap record = downloadLabCache.value(id);
	const QString downloadedVersion = record.value(QStringLiteral("version")).toString();
	const bool tooHigh = isLabVersionTooHigh(id);
	logStatus(QStringLiteral("start checking downloaded file version information, downloaded version is %1, server "
				 "file version is %2")
			  .arg(downloadedVersion, serverVersion));
	if (downloadedVersion != serverVersion && !tooHigh) {
		logStatus(QStringLiteral("downloaded file version information is invalid, downloaded Version is %1 , "
					 "server file version is %2")
				  .arg(downloadedVersion, serverVersion));
		downloadLabZipFile(*m_cancel, this, id, {});
		return;
	}
	logStatus(QStringLiteral("downloaded file version information is valid"));
	logStatus(QStringLiteral("start checking the validity of the downloaded file list, lab id is %1").arg(id));
	if (checkFileList(record.value(QStringLiteral("fileListPath")).toStringList()) || tooHigh) {
		logStatus(QStringLiteral("the downloaded file list is valid"));
		return;
	}
	logStatus(QStringLiteral("the downloaded file list is invalid, lab lab id is %1").arg(id));
	downloadLabZipFile(*m_cancel, this, id, {});
}

void VTOLaboratoryManage::downloadLabZipFile(VTOCancel &, QObject *receiver, const QString &id,
					     LabDownloadCallback callback)
{
	if (!m_LaboratoryInfos.contains(id)) {
		logStatus(QStringLiteral("download zip file failed because lab id is not valid, lab id is %1").arg(id));
		if (callback)
			callback(false, InvalidLabId);
		return;
	}
	const QString title = m_LaboratoryInfos.value(id).value(QStringLiteral("title")).toString();
	logStatus(QStringLiteral("start download laboratory object , lab id is %1 , lab title is %2").arg(id, title));
	if (downloadLabCache.contains(id)) {
		logStatus(
			QStringLiteral("need to delete files that have been downloaded and cached, lab id is %1 , lab "
				       "title is %2")
				.arg(id, title));
		const QVariantMap record = downloadLabCache.value(id);
		deleteFileOrFolder(record.value(QStringLiteral("zipFilePath")).toString());
		deleteFileOrFolder(record.value(QStringLiteral("unzipFolderPath")).toString());
		deletePluginByCacheRecord(record);
	}

	const QUrl url(getLabSettingString(id, QStringLiteral("downloadUrl")));
	const QString zip = getZipFilePath(id);
	const QPointer<QObject> guard(receiver);
	const quint64 self = vto_get_qobject_id(this);
	fetch_lab_file(url, zip, [this, self, guard, receiver, id, title, callback](bool ok, int status) {
		vto_async_invoke(this, [this, self, guard, receiver, id, title, callback, ok, status] {
			if (!vto_check_qobject_id(this, self))
				return;
			const LabDownloadCallback live = guard ? callback : LabDownloadCallback();
			if (!ok) {
				const QByteArray idText = id.toUtf8();
				const QByteArray titleText = title.toUtf8();
				log_info(false, k_lab_download_module, __FILE__, __LINE__,
					 "download laboratory object failed, lab id is %s, lab title is %s, stautsCode "
					 "is %d",
					 idText.constData(), titleText.constData(), status);
				downloadLabFailed(id, live,
						  status == k_not_on_lab_host || status >= 400 ? PackageNotServed
											       : DownloadFailed);
				return;
			}
			startUnzipTask(guard ? receiver : nullptr, id, live);
		});
	});
}

void VTOLaboratoryManage::downloadLabFailed(const QString &id, const LabDownloadCallback &callback,
					    DownloadZipErrorType error)
{
	deleteLabFiles(id);
	downloadLabCache.remove(id);
	if (callback)
		callback(false, error);
}

void VTOLaboratoryManage::startUnzipTask(QObject *receiver, const QString &id, const LabDownloadCallback &callback)
{
	logStatus(QStringLiteral("download laboratory object success , lab id is %1").arg(id));
	auto *task = new VTOLabDownloadFile(id);
	const QPointer<QObject> guard(receiver);
	connect(
		task, &VTOLabDownloadFile::taskSucceeded, this,
		[this, guard, id, callback](const QVariantMap &record) {
			if (guard) {
				onUnzipTaskSucceeded(id, record, callback);
				return;
			}
			logStatus(QStringLiteral("The user clicks the close button on the installation page to cancel "
						 "compress object the laboratory object {id:%1}")
					  .arg(id));
			deleteLabFiles(id);
		},
		Qt::QueuedConnection);
	connect(
		task, &VTOLabDownloadFile::taskFailed, this,
		[this, guard, id, callback] {
			downloadLabFailed(id, guard ? callback : LabDownloadCallback(), UnzipFailed);
		},
		Qt::QueuedConnection);
	connect(task, &VTOLabDownloadFile::taskRelease, this, [this] {
		--m_unzipTasks;
		saveDownloadCacheWhenIdle();
	});
	++m_unzipTasks;
	m_threadPool.start(task, 0);
}

void VTOLaboratoryManage::onUnzipTaskSucceeded(const QString &id, const QVariantMap &record,
					       const LabDownloadCallback &callback)
{
	logStatus(QStringLiteral("unzip laboratory zip file success, lab id is %1").arg(id));
	const QString name = record.value(QStringLiteral("name")).toString();
	if (record.value(QStringLiteral("type")).toString() != QLatin1String("DLLType")) {
		logStatus(QStringLiteral(
				  "non-plugin type request lab task success, lab id is %1, download lab name is %2")
				  .arg(id, name));
		unzipLabSucceeded(record, id, callback);
		return;
	}
	if (isPluginLoaded(name)) {
		logStatus(QStringLiteral("The current plugin has been loaded , plugin type request lab task failed, "
					 "dllName is %1, lab id is %2")
				  .arg(name, id));
		downloadLabFailed(id, callback, PluginAlreadyLoaded);
		return;
	}
	logStatus(QStringLiteral("start copying the downloaded ZIP plugin to the velto-plugins directory, lab id is %1")
			  .arg(id));
	if (!copyPluginToApp(record)) {
		logStatus(QStringLiteral("copying plugin files, lab id is %1 failed").arg(id));
		downloadLabFailed(id, callback, CopyPluginFailed);
		return;
	}
	logStatus(
		QStringLiteral("copying the downloaded ZIP plugin to the velto-plugins directory success, lab id is %1")
			.arg(id));
	logStatus(QStringLiteral("plugin type request lab task success, id is %1").arg(id));
	unzipLabSucceeded(record, id, callback);
}

void VTOLaboratoryManage::unzipLabSucceeded(const QVariantMap &record, const QString &id,
					    const LabDownloadCallback &callback)
{
	deleteFileOrFolder(getZipFilePath(id));
	downloadLabCache.insert(id, record);
	if (callback)
		callback(true, NoError);
}
