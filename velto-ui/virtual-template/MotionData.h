#pragma once
// One selectable virtual background: a downloaded one of the "virtual_bg"
// category or one the user added from a file.

#include <libassetkit/assetkit.h>

#include <QList>
#include <QMetaType>
#include <QString>

struct MotionData {
	int type = 0; // 1 motion (video), 2 static (image), 0 any other
	int version = -1;
	QString itemId;
	QString title;
	QString resourceUrl;
	QString thumbnailUrl;
	QString groupId;
	// 1 found / part of the record, 4 not there; 0, 2, 3, 5 mirror the
	// library's state of a type-0 downloaded item.
	int resourceState = 0;
	int staticImgState = 0;
	int foregroundState = 0;
	int foregroundStaticImgState = 0;
	int thumbnailState = 0;
	QString resourcePath;
	QString staticImgPath;
	QString foregroundPath;
	QString foregroundStaticImgPath;
	QString thumbnailPath;
	bool canDelete = false;
	vto::rsm::Item item;

	MotionData() = default;
	explicit MotionData(const vto::rsm::Item &item);

	// The thumbnail and either the background pair or the foreground pair
	// are in state 1 and on disk.
	bool isComplete() const;
	static int typeFromString(const QString &type);
	// Writes the record into the current scene item's background source
	// when that source holds this item as clicked.
	void updateTemplateSource() const;
};

Q_DECLARE_METATYPE(MotionData)

// Registers "MotionData" for queued connections (once).
void vto_register_motion_data_type();
