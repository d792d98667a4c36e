/*
 * Copies catalogue items into plain sticker records and registers the record types with Qt by
 * name.
 */
#include "VTOStickerTypes.h"

#include <libassetkit/assetkit.h>

StickerData StickerData::fromItem(const vto::rsm::Item &item)
{
	StickerData data;
	data.id = item.itemId;
	// The text "12" and the number 12 both give 12; text that is no number gives 0.
	const QJsonValue version = item.attr(QStringLiteral("version"));
	// The catalogue writes the version as a number or as its digits.
	data.version = version.isString() ? version.toString().toLongLong() : version.toInteger();
	data.title = item.attrText(QStringLiteral("title"));
	data.thumbnailUrl = item.attrText(QStringLiteral("thumbnailUrl"));
	data.resourceUrl = item.attrText(QStringLiteral("resourceUrl"));
	if (!item.groups.isEmpty())
		data.groupId = item.groups.first();
	return data;
}

void StickerHandleResult::setSticker(const StickerData &data)
{
	// Success and the four media paths are left as they are.
	id = data.id;
	version = data.version;
	title = data.title;
	thumbnailUrl = data.thumbnailUrl;
	resourceUrl = data.resourceUrl;
	groupId = data.groupId;
}

void vto_register_sticker_meta_types()
{
	// Queued signals need these types registered before they can carry them.
	qRegisterMetaType<StickerData>("StickerData");
	qRegisterMetaType<StickerHandleResult>("StickerHandleResult");
}
