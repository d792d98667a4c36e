#include "VTOLaboratoryManage.h"

#include <libbasekit/basekit.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void VTOLaboratoryManage::initDownloadData()
{
	logStatus(QStringLiteral("begin initializing download data according to the downloadLab.json file"));
	downloadLabCache.clear();
	downloadPluginLabCache.clear();
	m_downloadDataLoaded = true;
	if (m_LaboratoryInfos.isEmpty()) {
		logStatus(QStringLiteral("end initializing download data, laboratory data is empty"));
		return;
	}
	const QString path = getLabUserFilePath(QStringLiteral("downloadLab.json"));
	const QByteArray data = path.isEmpty() ? QByteArray() : vto_read_data(path);
	if (data.isEmpty()) {
		logStatus(QStringLiteral(
			"end initializing download data,the data obtained from the downloadLab.json file is empty"));
		return;
	}
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(data, &error);
	if (error.error != QJsonParseError::NoError) {
		logStatus(QStringLiteral("end initializing download data, failed to parse downloadLab.json file data. "
					 "reason: %1")
				  .arg(error.errorString()));
		return;
	}
	for (const QJsonValue &value : document.array()) {
		const QVariantMap map = value.toObject().toVariantMap();
		const QString id = map.value(QStringLiteral("id")).toString();
		if (id.isEmpty() || map.isEmpty()) {
			logStatus(QStringLiteral("the current user downloaded lab id is %1 , map is %2 ")
					  .arg(id.isEmpty() ? QStringLiteral("empty") : QStringLiteral("has value"),
					       map.isEmpty() ? QStringLiteral("empty") : QStringLiteral("has value")));
			continue;
		}
		downloadLabCache.insert(id, map);
		const QString name = map.value(QStringLiteral("name")).toString();
		const QString type = map.value(QStringLiteral("type")).toString();
		if (type == QLatin1String("DLLType") && !name.isEmpty())
			downloadPluginLabCache.insert(id, map);
		logStatus(QStringLiteral(
				  "the current user downloaded lab info ,lab id is %1 , title is %2 , type is %3 , "
				  "open button used is %4")
				  .arg(id, name, type,
				       map.value(QStringLiteral("useState")).toBool() ? QStringLiteral("checked")
										      : QStringLiteral("unchecked")));
	}
	logStatus(QStringLiteral("end initializing download data, The number of labs that the current user has "
				 "downloaded count is %1")
			  .arg(downloadLabCache.size()));
}

void VTOLaboratoryManage::saveDownloadLabJson()
{
	QJsonArray array;
	for (auto it = downloadLabCache.cbegin(); it != downloadLabCache.cend(); ++it)
		array.append(QJsonObject::fromVariantMap(it.value()));
	const QString path = getLabUserFilePath(QStringLiteral("downloadLab.json"));
	const bool ok = !path.isEmpty() && vto_write_json(path, array);
	logStatus(ok ? QStringLiteral("save the downloadLab.json file success.")
		     : QStringLiteral("save the downloadLab.json file failed."));
}

bool VTOLaboratoryManage::getLabUsedState(const QString &id) const
{
	return downloadLabCache.value(id).value(QStringLiteral("useState")).toBool();
}

void VTOLaboratoryManage::saveLabUsedState(const QString &id, bool state)
{
	auto it = downloadLabCache.find(id);
	if (it == downloadLabCache.end())
		return;
	logStatus(QStringLiteral("save current lab used state, lab id is %1, check state is %2 ")
			  .arg(id, state ? QStringLiteral("checked") : QStringLiteral("unchecked")));
	it->insert(QStringLiteral("useState"), state);
	saveDownloadLabJson();
}

bool VTOLaboratoryManage::createNoInstallLabCache(const QString &id)
{
	const bool needInstall = getLabBool(id, QStringLiteral("needInstall"));
	if (!needInstall && !downloadLabCache.contains(id)) {
		const QString title = getLabString(id, QStringLiteral("title"));
		const QString version = getLabString(id, QStringLiteral("version"));
		const QString type = getLabString(id, QStringLiteral("type"));
		downloadLabCache.insert(id, QVariantMap{{QStringLiteral("id"), id},
							{QStringLiteral("name"), title},
							{QStringLiteral("version"), version},
							{QStringLiteral("type"), type},
							{QStringLiteral("useState"), false}});
		logStatus(
			QStringLiteral("create labs that don't require installation, lab Id is %1 , lab title is %2 , "
				       "lab version is %3 , lab type is %4")
				.arg(id, title, version, type));
	}
	return needInstall;
}

bool VTOLaboratoryManage::checkFileList(const QStringList &paths)
{
	logStatus(QStringLiteral("start checking laboratory file list"));
	bool valid = true;
	for (const QString &path : paths) {
		if (!QFileInfo::exists(path)) {
			logStatusPrivate(QStringLiteral("check laboratory invalid file is ") + path);
			valid = false;
			break;
		}
	}
	logStatus(QStringLiteral("the laboratory file list is %1")
			  .arg(valid ? QStringLiteral("valid") : QStringLiteral("invalid")));
	return valid;
}

bool VTOLaboratoryManage::isLabValid(const QString &id)
{
	logStatus(QStringLiteral("start checking current laboratory is valid for lab func , lab id is %1").arg(id));
	if (!downloadLabCache.contains(id)) {
		logStatus(QStringLiteral("current laboratory is not downloaded , lab id is %1").arg(id));
		return false;
	}
	if (!checkFileList(downloadLabCache.value(id).value(QStringLiteral("fileListPath")).toStringList())) {
		logStatus(QStringLiteral("current laboratory file list is invalid , lab id is %1").arg(id));
		return false;
	}
	logStatus(QStringLiteral("end checking current laboratory is valid , lab id is %1").arg(id));
	return true;
}

void VTOLaboratoryManage::deleteLabFiles(const QString &id)
{
	const QString zip = getZipFilePath(id);
	const QString folder = getUnzipFolderPath(id);
	const QString title = m_LaboratoryInfos.value(id).value(QStringLiteral("title")).toString();
	logStatus(QStringLiteral("delete zip file, lab id is %1 , lab title is %2").arg(id, title));
	logStatusPrivate(
		QStringLiteral("delete zip file, lab id is %1 ,lab title is %2 , delete zip path is ").arg(id, title) +
		zip);
	deleteFileOrFolder(zip);
	logStatus(QStringLiteral("delete unzip folder, lab id is %1 , lab title is %2").arg(id, title));
	logStatusPrivate(QStringLiteral("delete unzip folder, lab id is %1 , lab title is %2 , delete unzip folder is ")
				 .arg(id, title) +
			 folder);
	deleteFileOrFolder(folder);
}

void VTOLaboratoryManage::deleteFileOrFolder(const QString &path)
{
	if (path.isEmpty()) {
		logStatus(QStringLiteral("deleteFileOrFolder failed, because path is empty"));
		return;
	}
	// Paths come from records on disk: whatever they say, only the lab
	// tree is touched.
	if (!isInsideLabTree(path)) {
		logStatus(QStringLiteral("deleteFileOrFolder refused, the path is outside the laboratory folder"));
		logStatusPrivate(QStringLiteral("deleteFileOrFolder refused, path is ") + path);
		return;
	}
	const QFileInfo info(path);
	if (info.isSymLink() || info.isFile()) {
		QFile file(path);
		if (file.remove()) {
			logStatus(QStringLiteral("delete file is success , file name is %1").arg(info.fileName()));
			logStatusPrivate(QStringLiteral("delete file is success , file path is ") + path);
		} else {
			logStatus(QStringLiteral("delete file is failed, file name is %1, failed reson is %2")
					  .arg(info.fileName(), file.errorString()));
			logStatusPrivate(QStringLiteral("delete file is failed, file path is ") + path +
					 QStringLiteral(" , failed reson is %1").arg(file.errorString()));
		}
		return;
	}
	if (info.isDir()) {
		const bool ok = QDir(path).removeRecursively();
		const QString result = ok ? QStringLiteral("success") : QStringLiteral("failed");
		logStatus(QStringLiteral("delete folder is %1 , folder name is %2").arg(result, info.fileName()));
		logStatusPrivate(QStringLiteral("delete folder is %1 , folder path is ").arg(result) + path);
		return;
	}
	if (info.fileName() == info.baseName()) {
		logStatus(QStringLiteral("delete folder is not existed , folder name is %1").arg(info.fileName()));
		logStatusPrivate(QStringLiteral("delete folder is not existed , file path is ") + path);
	} else {
		logStatus(QStringLiteral("delete file is not existed , file name is %1").arg(info.fileName()));
		logStatusPrivate(QStringLiteral("delete file is not existed , file path is ") + path);
	}
}

void VTOLaboratoryManage::listDllBaseNames(const QString &folder, QStringList &list)
{
	const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
	for (const QFileInfo &entry : entries) {
		if (!entry.isSymLink() && entry.suffix() == QLatin1String("so"))
			list.append(entry.fileName().section(QLatin1Char('.'), 0, 0));
	}
}

void VTOLaboratoryManage::listFilesRecursively(const QString &folder, QStringList &list)
{
	const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
								 QDir::Name | QDir::IgnoreCase | QDir::DirsLast);
	for (const QFileInfo &entry : entries) {
		if (entry.isSymLink())
			continue;
		if (entry.isDir())
			listFilesRecursively(entry.absoluteFilePath(), list);
		else if (entry.isFile())
			list.append(entry.absoluteFilePath());
	}
}
