#pragma once
// One scene collection as the collection lists know it.

#include <QList>
#include <QMetaType>
#include <QString>

struct VTOSceneCollectionData {
	QString name;
	QString path;
	// The user's own file the collection was opened or imported from.
	QString userLocalPath;
	bool delBtnDisable = false;
	bool current = false;
	bool textMode = false;
	bool enter = false;

	// Name and path identify a collection; the flags do not.
	bool sameCollection(const QString &otherName, const QString &otherPath) const
	{
		return name == otherName && path == otherPath;
	}
};

Q_DECLARE_METATYPE(VTOSceneCollectionData)

using VTOSceneCollectionList = QList<VTOSceneCollectionData>;
