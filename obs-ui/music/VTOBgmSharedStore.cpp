/*
 * Holds the play list shared through one instance, newest song first, and the helpers that format
 * times and recognise audio files. Adding, finding and removing use one notion of equality, title
 * plus duration type, which keeps entries unique.
 */
#include "VTOBgmSharedStore.h"

#include <QFileInfo>
#include <QTime>

namespace {

// The 15-second and full cuts of one title are two entries.
bool sameEntry(const VTOBgmItemData &a, const VTOBgmItemData &b)
{
	return a.title == b.title && a.duration_type == b.duration_type;
}

} // namespace

VTOBgmSharedStore &VTOBgmSharedStore::Instance()
{
	static VTOBgmSharedStore store;
	return store;
}

// A song already listed keeps its place.
void VTOBgmSharedStore::AddToCachePlayList(const VTOBgmItemData &data)
{
	if (!IsInCachePlayList(data))
		cachePlayList.prepend(data);
}

bool VTOBgmSharedStore::IsInCachePlayList(const VTOBgmItemData &data) const
{
	for (const VTOBgmItemData &entry : cachePlayList)
		if (sameEntry(entry, data))
			return true;
	return false;
}

void VTOBgmSharedStore::RemoveFromCachePlayList(const VTOBgmItemData &data)
{
	for (qsizetype i = 0; i < cachePlayList.size(); ++i) {
		if (sameEntry(cachePlayList[i], data)) {
			cachePlayList.removeAt(i);
			// One removal is enough, since adding lets no duplicate in.
			return;
		}
	}
}

void VTOBgmSharedStore::ClearCachePlayList()
{
	cachePlayList.clear();
}

// A copy, so changing it leaves the store as it was.
QList<VTOBgmItemData> VTOBgmSharedStore::GetCachePlayList() const
{
	return cachePlayList;
}

int VTOBgmSharedStore::CachePlayListCount() const
{
	return static_cast<int>(cachePlayList.size());
}

const QStringList &AudioFilePatterns()
{
	// Each must be "*." and a lower-case suffix: IsSupportedAudioFile drops two characters and
	// compares the rest.
	static const QStringList patterns = {"*.mp3", "*.wav", "*.m4a", "*.ogg", "*.flac", "*.wma", "*.aac", "*.aif"};
	return patterns;
}

// 75 gives "01:15" and 3725 gives "01:02:05".
QString TimeText(int seconds)
{
	const int h = (seconds / 3600) % 60;
	const int m = (seconds / 60) % 60;
	const int s = seconds % 60;
	const QTime time(h, m, s);
	// Negative seconds or an hour of 24 make no valid time and give an empty string.
	if (!time.isValid())
		return {};
	return time.toString(seconds < 3600 ? QStringLiteral("mm:ss") : QStringLiteral("hh:mm:ss"));
}

bool IsSupportedAudioFile(const QString &path)
{
	// Only a whole suffix counts: "x.p3" or a path ending in "." is no song.
	const QString name = QFileInfo(path).fileName();
	const qsizetype dot = name.lastIndexOf('.');
	if (dot < 0)
		return false;
	// Lower-casing lets "Song.MP3" match "*.mp3".
	const QString suffix = name.mid(dot + 1).toLower();
	if (suffix.isEmpty())
		return false;
	for (const QString &pattern : AudioFilePatterns())
		if (pattern.mid(2) == suffix)
			return true;
	return false;
}

// One supported file among the URLs is enough; an empty list gives false.
bool HasSupportedAudioFile(const QList<QUrl> &urls)
{
	for (const QUrl &url : urls)
		if (IsSupportedAudioFile(url.path(QUrl::FullyDecoded)))
			return true;
	return false;
}
