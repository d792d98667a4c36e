/*
 * Reads two layouts of parameter file into the same list of frame entries, so HandleStickerItem
 * can treat both alike. Missing keys read as empty strings or 0.
 */
#include "VTOStickerParamWrapper.h"

#include "VTOStickerDataHandler.h"

#include <QJsonArray>
#include <QJsonObject>

bool Touch2DStickerParamWrapper::Parse(const QString &path)
{
	QJsonObject root;
	if (!VTOStickerDataHandler::ReadJsonFile(path, root))
		return false;
	firstText = root.value(QStringLiteral("stickerId")).toString();
	secondText = root.value(QStringLiteral("name")).toString();
	// Parsing again replaces the entries instead of adding to them; a failed read has returned by
	// now and leaves the old ones.
	params.clear();
	for (const QJsonValue &value : root.value(QStringLiteral("items")).toArray()) {
		const QJsonObject entry = value.toObject();
		StickerFrameParam param;
		param.frameCount = entry.value(QStringLiteral("frameCount")).toInt();
		param.resourceDirectory = entry.value(QStringLiteral("resourceDirectory")).toString();
		param.frameRate = entry.value(QStringLiteral("fps")).toInt();
		// Only the exact upper-case word means landscape; a missing or different value counts as
		// portrait.
		param.landscape =
			entry.value(QStringLiteral("orientation")).toString() == QLatin1String("LANDSCAPE") ? 1 : 0;
		params.append(param);
	}
	return true;
}

bool RandowTouch3DParamWrapper::Parse(const QString &path)
{
	QJsonObject root;
	if (!VTOStickerDataHandler::ReadJsonFile(path, root))
		return false;
	firstText = root.value(QStringLiteral("name")).toString();
	params.clear();
	for (const QJsonValue &value : root.value(QStringLiteral("randomItems")).toArray()) {
		const QJsonObject entry = value.toObject();
		StickerFrameParam param;
		param.frameCount = entry.value(QStringLiteral("resourceCount")).toInt();
		param.resourceDirectory = entry.value(QStringLiteral("resourceDirectory")).toString();
		param.frameRate = entry.value(QStringLiteral("frameRate")).toInt();
		// No orientation is read from this layout: all entries are landscape, and
		// HandleStickerItem lends their paths to portrait.
		param.landscape = 1;
		params.append(param);
	}
	return true;
}
