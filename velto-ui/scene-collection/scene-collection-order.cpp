/*
 * Sorts a collection list in two passes: the records the text names move to the result in the
 * text's order, then the rest are inserted by creation time. A matched record leaves the list at
 * once, so a repeated entry cannot bring it in twice.
 */
#include "scene-collection-order.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <vector>

void apply_scene_collection_order(VTOSceneCollectionList &list, const QByteArray &text,
				  const CollectionCreatedTime &createdAt)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(text, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return;
	const QJsonArray order = document.object().value(QStringLiteral("order")).toArray();
	VTOSceneCollectionList result;
	for (const QJsonValue &value : order) {
		if (list.isEmpty())
			break;
		const QJsonObject entry = value.toObject();
		const QString name = entry.value(QStringLiteral("name")).toString();
		const QString path = entry.value(QStringLiteral("path")).toString();
		for (qsizetype i = 0; i < list.size(); ++i) {
			if (!list[i].sameCollection(name, path))
				continue;
			VTOSceneCollectionData record = list.takeAt(i);
			record.userLocalPath = entry.value(QStringLiteral("userLocalPath")).toString();
			result.append(record);
			break;
		}
	}
	if (result.isEmpty())
		return;
	// Each file's time is asked once: a list of hundreds would otherwise ask
	// the file system for every pair.
	std::vector<qint64> created;
	created.reserve(size_t(result.size() + list.size()));
	for (const VTOSceneCollectionData &record : result)
		created.push_back(createdAt(record.path));
	for (const VTOSceneCollectionData &record : list) {
		const qint64 time = createdAt(record.path);
		// The walk stops at the first older record, so equal times keep their order. With times
		// 50, 30, 10 a record of 30 goes in at index 2; with 10, 50 it goes in at 0, because the
		// user's order need not follow time.
		size_t at = 0;
		while (at < created.size() && created[at] >= time)
			++at;
		result.insert(qsizetype(at), record);
		created.insert(created.begin() + qsizetype(at), time);
	}
	list = result;
}
