#pragma once
// One song of a background-music play list, with its four cuts, and the
// row states the play-list view keeps beside it.

#include <libassetkit/assetkit.h>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <cstdint>

enum class MediaStatus : int32_t { Normal = 0, Loading = 1, Playing = 2, Paused = 3, Invalid = 4 };
enum class DropIndicator : int32_t { NoIndicator = 0, AboveItem = 1, BelowItem = 2 };
enum class RowStatus : int32_t { Normal = 0, Hovered = 1 };

// Cuts by duration type: 0 the 15-second cut, 1 the 30-second cut, 2 the
// 60-second cut, anything else the full song.
class VTOBgmItemData {
public:
	VTOBgmItemData() = default;
	// A song of the free-music library.
	VTOBgmItemData(const QString &group, const vto::rsm::Item &item);

	QString url(int durationType) const;
	int duration(int durationType) const;
	// A new non-empty URL is remembered with the type it first came with.
	void setUrl(const QString &url, int durationType);
	void setDuration(int durationType, int seconds);

	// The same song: the URLs of their own cuts and their types are equal.
	bool isSameSong(const VTOBgmItemData &other) const;

	vto::rsm::Item item;
	QString title;
	QString producer;
	QString group;
	QString url_full;
	QString url_15s;
	QString url_30s;
	QString url_60s;
	int32_t duration_full = 0;
	int32_t duration_15s = 0;
	int32_t duration_30s = 0;
	int32_t duration_60s = 0;
	int32_t duration_type = -1;
	bool is_local_file = false;
	bool is_current = false;
	bool is_disable = false;
	bool has_cover = false;
	QMap<QString, int32_t> url_types;
	QString cover_path;
	MediaStatus mediaStatus = MediaStatus::Normal;
	DropIndicator dropIndicator = DropIndicator::NoIndicator;
	RowStatus rowStatus = RowStatus::Normal;
};

Q_DECLARE_METATYPE(VTOBgmItemData)
Q_DECLARE_METATYPE(QList<VTOBgmItemData>)
Q_DECLARE_METATYPE(MediaStatus)
Q_DECLARE_METATYPE(DropIndicator)
Q_DECLARE_METATYPE(RowStatus)

// Registers the record, its list and the three row states; safe to call
// more than once.
void RegisterBgmMetaTypes();
