/*
 * Turns the bytes of a JSON resource list into groups of items, and answers questions about a
 * single item. Items are handles: copies share one ItemShared block, so a state or file list set
 * through one is seen through the others. Fields outside that block, such as groups and attrs,
 * belong to the handle itself. The accessors lock the block's mutex while they read it, and return
 * a default when there is no block.
 */
#include "resource-list.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <memory>

namespace vto::rsm {

// Makes a new shared block on each call, so two calls for one id give unrelated items.
Item makeResourceItem(const QString &categoryId, const QJsonObject &object)
{
	Item item;
	item.categoryId = categoryId;
	item.itemId = object.value(QStringLiteral("itemId")).toString();
	// Through QVariant, so that a version written as the number 3 becomes "3";
	// QJsonValue::toString alone would give an empty string.
	item.version = object.value(QStringLiteral("version")).toVariant().toString();
	item.attrs = object;
	item.shared = std::make_shared<ItemShared>();
	return item;
}

QList<Group> parseResourceList(const QString &categoryId, const QByteArray &data, bool *ok,
			       const ResourceEntryFilter &groupNeedLoad, const ResourceEntryFilter &itemNeedLoad)
{
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(data, &error);
	*ok = error.error == QJsonParseError::NoError && (document.isArray() || document.isObject());
	QList<Group> groups;
	if (!*ok)
		return groups;
	// An item in two groups is one item; its group ids grow in one list
	// each, so a long list repeating an id stays linear.
	QHash<QString, Item> seen;
	QHash<QString, QStringList> groupsOf;
	auto addGroup = [&](const QJsonObject &object, const QJsonArray &items, const QString &id) {
		// Loose items come with an empty object, which has nothing to show the filter.
		if (!object.isEmpty() && !groupNeedLoad(object))
			return;
		Group group;
		group.categoryId = categoryId;
		group.groupId = id;
		group.attrs = object;
		group.valid = true;
		for (const QJsonValue &value : items) {
			const QJsonObject entry = value.toObject();
			// A value that is no object turns into an empty one and is dropped here.
			if (entry.isEmpty() || !itemNeedLoad(entry))
				continue;
			const QString itemId = entry.value(QStringLiteral("itemId")).toString();
			if (itemId.isEmpty()) {
				// No id to share by: an item of its own.
				Item item = makeResourceItem(categoryId, entry);
				item.groups.append(id);
				group.items.append(item);
				continue;
			}
			auto known = seen.find(itemId);
			if (known == seen.end())
				known = seen.insert(itemId, makeResourceItem(categoryId, entry));
			// Groups are read one after another, so a look at the last id is enough to catch an
			// item repeated within one group.
			QStringList &ids = groupsOf[itemId];
			if (ids.isEmpty() || ids.constLast() != id)
				ids.append(id);
			group.items.append(known.value());
		}
		groups.append(group);
	};
	const QJsonObject root = document.object();
	for (const QJsonValue &value : root.value(QStringLiteral("groups")).toArray()) {
		const QJsonObject object = value.toObject();
		addGroup(object, object.value(QStringLiteral("items")).toArray(),
			 object.value(QStringLiteral("groupId")).toVariant().toString());
	}
	// A plain array has no root object: the loop above found no groups, and its entries are all
	// loose.
	const QJsonArray loose = document.isArray() ? document.array() : root.value(QStringLiteral("items")).toArray();
	if (!loose.isEmpty())
		addGroup({}, loose, QString());
	// Every handle of an item carries all its groups.
	for (Group &group : groups) {
		// The handles were copied before the id lists were complete, hence a second walk: an item
		// in groups a and b gets both ids on both handles.
		for (Item &item : group.items) {
			const auto ids = groupsOf.constFind(item.itemId);
			if (!item.itemId.isEmpty() && ids != groupsOf.cend())
				item.groups = ids.value();
		}
	}
	return groups;
}

// Follows a slash-separated path, where a number is an index inside an array: "files/0/url" takes
// files, its first element, then url in that. A missing step gives Undefined, and so do the steps
// after it.
QJsonValue Item::attr(const QString &path) const
{
	QJsonValue value = attrs;
	for (const QString &key : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
		if (value.isArray()) {
			bool ok = false;
			const int index = key.toInt(&ok);
			value = ok ? value.toArray().at(index) : QJsonValue(QJsonValue::Undefined);
		} else {
			value = value.toObject().value(key);
		}
	}
	return value;
}

QString Item::attrText(const QString &path) const
{
	const QJsonValue value = attr(path);
	return value.isObject() || value.isArray() ? QString() : value.toVariant().toString();
}

QString Item::filePath(const QString &relative) const
{
	return dir() + QLatin1Char('/') + relative;
}

// The handle's own folder goes first; the shared one serves handles copied before a download set
// it.
QString Item::dir() const
{
	if (!homeDir.isEmpty() || !shared)
		return homeDir;
	std::lock_guard lock(shared->mutex);
	return shared->homeDir;
}

QString Item::file(int index) const
{
	if (!shared)
		return {};
	std::lock_guard lock(shared->mutex);
	return index >= 0 && index < shared->files.size() ? shared->files.at(index) : QString();
}

QJsonValue Item::customAttr(const QString &key) const
{
	if (!shared)
		return {};
	std::lock_guard lock(shared->mutex);
	return shared->custom.value(key);
}

// Const because the handle stays as it is; the value goes into the shared block.
void Item::setCustomAttr(const QString &key, const QJsonValue &value) const
{
	if (!shared)
		return;
	std::lock_guard lock(shared->mutex);
	shared->custom.insert(key, value);
}

int Item::state() const
{
	if (!shared)
		return NotReady;
	std::lock_guard lock(shared->mutex);
	return shared->state;
}

bool Item::isValid() const
{
	return bool(shared);
}

DownloadResult Item::lastFailure() const
{
	if (!shared)
		return {};
	std::lock_guard lock(shared->mutex);
	return shared->failure;
}

} // namespace vto::rsm
