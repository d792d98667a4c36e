// The channel records of the account, its user information, the emblem
// downloads, activation and the copy of the primary object's account data.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

// TODO(VTOPlatformTorvuTV channel records): records, user information, emblems.
void VTOPlatformTorvuTV::processGetChannelListResult(const QString &, const QVariantMap &srcInfo,
						     const ChannelsCallback &callback, const QJsonDocument &)
{
	if (callback)
		callback({srcInfo});
}

void VTOPlatformTorvuTV::getUserInfo(const OkCallback &callback)
{
	if (callback)
		callback(false);
}

void VTOPlatformTorvuTV::getChannelEmblem(const QStringList &urls, const QObject *, const EmblemCallback &callback) const
{
	QList<QPair<bool, QString>> files;
	for (int i = 0; i < urls.size(); ++i)
		files.append({false, QString()});
	if (callback)
		callback(files);
}

QString VTOPlatformTorvuTV::getJsonString(const QJsonObject &object, const QString &key, const QString &defaultValue)
{
	const QString text = object.value(key).toString();
	return text.isEmpty() ? defaultValue : text;
}

void VTOPlatformTorvuTV::onActive()
{
	VTOPlatformBase::onActive();
}

void VTOPlatformTorvuTV::onChannelInfoUpdated() {}
