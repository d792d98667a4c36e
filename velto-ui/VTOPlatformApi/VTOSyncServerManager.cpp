#include "VTOSyncServerManager.h"

#include "log/log-wrappers.hpp"
#include "platform-helpers.hpp"

#include <libbasekit/basekit.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QStringList read_list(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
	QStringList list;
	for (const QJsonValue &value : document.object()
					       .value(QStringLiteral("blacklist"))
					       .toObject()
					       .value(QStringLiteral("gpuModels"))
					       .toArray()) {
		if (value.isString())
			list.append(value.toString());
	}
	return list;
}

} // namespace

VTOSyncServerManager *VTOSyncServerManager::instance()
{
	static VTOSyncServerManager *manager = new VTOSyncServerManager;
	return manager;
}

void VTOSyncServerManager::copyPlatformTagIcons()
{
	log_debug(false, "SyncServer", __FILE__, __LINE__, "platform tag icons requested; not available yet");
}

void VTOSyncServerManager::updateSupportPlatforms()
{
	log_debug(false, "SyncServer", __FILE__, __LINE__, "supported platforms update requested; not available yet");
}

QString VTOSyncServerManager::policyFolder()
{
	return vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/sync_server");
}

QStringList VTOSyncServerManager::getPolicyList(const QString &fileName) const
{
	// TODO(VTOSyncServerManager): synchronise the policy files from the back end
	// A name, not a path: no folder may be left.
	if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1String("..")))
		return {};
	const QString user = policyFolder() + QLatin1Char('/') + fileName;
	if (QFile::exists(user))
		return read_list(user);
	std::string shipped;
	const QByteArray name = (QStringLiteral("sync_server/") + fileName).toUtf8();
	if (get_data_file_path(name.constData(), shipped))
		return read_list(QString::fromStdString(shipped));
	return {};
}

bool VTOSyncServerManager::isTorvuPlatformWhiteListed(const QString &rtmpUrl) const
{
	Q_UNUSED(rtmpUrl)
	return false;
}

QVariantList VTOSyncServerManager::getRtmpDestinations() const
{
	return {};
}

QVariantMap VTOSyncServerManager::getPlatformVersionInfo() const
{
	return {};
}

QVariantMap VTOSyncServerManager::getSupportedPlatformsMap() const
{
	return {};
}

QStringList VTOSyncServerManager::getSupportedPlatforms() const
{
	return {};
}
