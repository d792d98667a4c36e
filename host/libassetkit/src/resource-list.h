#pragma once
// Reading a resource list into groups and items, apart from the manager that
// fetches it: nothing here touches the network or the disk.

#include "libassetkit/assetkit.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace vto::rsm {

struct ItemShared {
	mutable std::mutex mutex;
	int state = NotReady;
	QString homeDir;
	QStringList files;
	QJsonObject custom;
	DownloadResult failure;

	void setState(int value)
	{
		std::lock_guard lock(mutex);
		state = value;
	}
	void setHomeDir(const QString &value)
	{
		std::lock_guard lock(mutex);
		homeDir = value;
	}
	void setFiles(const QStringList &value)
	{
		std::lock_guard lock(mutex);
		files = value;
	}
	void setFailure(const DownloadResult &value)
	{
		std::lock_guard lock(mutex);
		failure = value;
	}
};

// Whether a group's (an item's) entry of the document is taken.
using ResourceEntryFilter = std::function<bool(const QJsonObject &)>;

Item makeResourceItem(const QString &categoryId, const QJsonObject &object);

// Groups in document order: {"groups": [{"groupId", "items": [...]}, ...]};
// items listed outside any group ("items", or a plain array) form a group
// of their own with an empty id. *ok is false for bytes that are no JSON
// object or array; the groups are then empty.
QList<Group> parseResourceList(const QString &categoryId, const QByteArray &data, bool *ok,
			       const ResourceEntryFilter &groupNeedLoad, const ResourceEntryFilter &itemNeedLoad);

} // namespace vto::rsm
