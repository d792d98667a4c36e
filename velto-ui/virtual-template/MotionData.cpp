/*
 * Builds a background record from a resource-library item and later judges whether its files can
 * be used. The constructor takes one of two ways, chosen by the item's "canDelete" attribute: a
 * user's item is copied from its stored attributes, a downloaded one is read from the library's
 * attributes and a search of its folder. The completeness test looks at the disk again, since a
 * stored state may be out of date.
 */
#include "MotionData.h"

#include <libbasekit/find-named-file.h>

#include <QFile>
#include <QFileInfo>

namespace {

QString customText(const vto::rsm::Item &item, const char *key)
{
	return item.customAttr(QLatin1String(key)).toVariant().toString();
}

// Going through QVariant also reads a number stored as text, so "1" gives 1. A missing attribute
// gives 0.
int customInt(const vto::rsm::Item &item, const char *key)
{
	return item.customAttr(QLatin1String(key)).toVariant().toInt();
}

// Sets both path and state on every call: 1 with a path, 4 with an empty one. Whatever state the
// caller had set before is lost.
bool findFile(const QString &dir, const char *word, QString &path, int &state)
{
	path = vto_find_subdir_contains_spec_filename(dir, QLatin1String(word), Qt::CaseSensitive);
	// Only a file that really lies inside the item's folder counts.
	const QString root = QFileInfo(dir).canonicalFilePath();
	// Canonical paths resolve links, so a link leading out of the folder is dropped. The added
	// slash keeps a folder "item1" from matching a file in "item10". A folder that does not exist
	// has an empty root and finds nothing.
	if (!path.isEmpty() && (root.isEmpty() || !QFileInfo(path).canonicalFilePath().startsWith(root + '/')))
		path.clear();
	state = path.isEmpty() ? 4 : 1;
	return !path.isEmpty();
}

bool usable(int state, const QString &path)
{
	return state == 1 && !path.isEmpty() && QFile::exists(path);
}

} // namespace

MotionData::MotionData(const vto::rsm::Item &source) : item(source)
{
	canDelete = source.customAttr(QStringLiteral("canDelete")).toVariant().toBool();
	if (canDelete) {
		// A user's item: everything was stored with it, nothing is on the
		// library's disk to look at.
		itemId = customText(source, "itemId");
		groupId = customText(source, "groupId");
		title = customText(source, "title");
		resourceState = customInt(source, "resourceState");
		thumbnailState = customInt(source, "thumbnailState");
		staticImgState = customInt(source, "staticImgState");
		foregroundState = customInt(source, "foregroundState");
		foregroundStaticImgState = customInt(source, "foregroundStaticImgState");
		type = customInt(source, "type");
		foregroundPath = customText(source, "foregroundPath");
		foregroundStaticImgPath = customText(source, "foregroundStaticImgPath");
		resourcePath = customText(source, "resourcePath");
		staticImgPath = customText(source, "staticImgPath");
		thumbnailPath = customText(source, "thumbnailPath");
		return;
	}
	itemId = source.attr(QStringLiteral("itemId")).toVariant().toString();
	title = source.attr(QStringLiteral("title")).toVariant().toString();
	const QJsonValue versionValue = source.attr(QStringLiteral("version"));
	// A missing version must be caught first: converted directly it would read as 0 instead of -1.
	version = versionValue.isUndefined() || versionValue.isNull() ? -1 : versionValue.toVariant().toInt();
	type = typeFromString(source.attr(QStringLiteral("type")).toString());
	resourceUrl = source.attr(QStringLiteral("resourceUrl")).toString();
	thumbnailUrl = source.attr(QStringLiteral("thumbnailUrl")).toString();
	if (!source.groups.isEmpty())
		groupId = source.groups.first();
	const int libraryState = source.state();
	// Library state 1 becomes 5, because 1 in a record means a file was found; 2 and 3 pass
	// through and the rest become 0. These values last only for files not searched for below.
	const int mirrored = libraryState == 1 ? 5 : (libraryState == 2 || libraryState == 3 ? libraryState : 0);
	resourceState = staticImgState = foregroundState = foregroundStaticImgState = thumbnailState = mirrored;

	const QString dir = source.dir();
	if (type == 2) {
		findFile(dir, "background_static", resourcePath, resourceState);
		// A static background has one image for both roles, so the pair that isComplete() asks for
		// is met by a single file.
		staticImgPath = resourcePath;
		staticImgState = resourceState;
		findFile(dir, "foreground_static", foregroundPath, foregroundState);
		foregroundStaticImgPath = foregroundPath;
		foregroundStaticImgState = foregroundState;
	} else if (type == 1) {
		findFile(dir, "background_motion", resourcePath, resourceState);
		findFile(dir, "background_static", staticImgPath, staticImgState);
		findFile(dir, "foreground_motion", foregroundPath, foregroundState);
		findFile(dir, "foreground_static", foregroundStaticImgPath, foregroundStaticImgState);
	}
	// Searched for whatever the type, so the thumbnail's state ends as 1 or 4 even for type 0.
	findFile(dir, "thumbnail", thumbnailPath, thumbnailState);
}

bool MotionData::isComplete() const
{
	const bool background = usable(resourceState, resourcePath) && usable(staticImgState, staticImgPath);
	const bool foreground =
		usable(foregroundState, foregroundPath) && usable(foregroundStaticImgState, foregroundStaticImgPath);
	return (background || foreground) && usable(thumbnailState, thumbnailPath);
}

int MotionData::typeFromString(const QString &type)
{
	if (type == QLatin1String("motion"))
		return 1;
	if (type == QLatin1String("static"))
		return 2;
	return 0;
}

void vto_register_motion_data_type()
{
	static const int id = qRegisterMetaType<MotionData>("MotionData");
	(void)id;
}
