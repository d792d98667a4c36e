#pragma once
// What the background-music views share: the songs picked in the free-music
// library and not yet handed to the dock, the time text of song lengths and
// positions, and the test for audio files the dock takes.

#include "VTOBgmItemData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class VTOBgmSharedStore {
public:
	static VTOBgmSharedStore &Instance();

	// Entries are known by title and cut; the newest comes first.
	void AddToCachePlayList(const VTOBgmItemData &data);
	bool IsInCachePlayList(const VTOBgmItemData &data) const;
	void RemoveFromCachePlayList(const VTOBgmItemData &data);
	void ClearCachePlayList();
	QList<VTOBgmItemData> GetCachePlayList() const;
	int CachePlayListCount() const;

private:
	VTOBgmSharedStore() = default;
	QList<VTOBgmItemData> cachePlayList;
};

// The patterns of the file dialog, in its order.
const QStringList &AudioFilePatterns();
// "mm:ss", or "hh:mm:ss" from an hour on; empty for a negative time or a day
// or more.
QString TimeText(int seconds);
// The path's suffix, lower-cased, is one of the audio patterns' suffixes.
bool IsSupportedAudioFile(const QString &path);
bool HasSupportedAudioFile(const QList<QUrl> &urls);
