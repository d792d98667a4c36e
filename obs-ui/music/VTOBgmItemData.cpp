/*
 * Fills a song record from a library item and maps duration types to the matching cut's fields.
 * The constructor goes through setUrl and setDuration, so the record's fields and its URL-to-type
 * map are built together.
 */
#include "VTOBgmItemData.h"

namespace {

const char *cutGroup(int durationType)
{
	switch (durationType) {
	case 0:
		return "duration15SecondsMusicInfo";
	case 1:
		return "duration30SecondsMusicInfo";
	case 2:
		return "duration60SecondsMusicInfo";
	default:
		return "durationFullMusicInfo";
	}
}

} // namespace

VTOBgmItemData::VTOBgmItemData(const QString &group_, const vto::rsm::Item &item_) : item(item_), group(group_)
{
	title = item.attrText("title");
	producer = item.attrText("producer");
	// A library song starts as its full cut.
	duration_type = 3;
	// A URL shared by several cuts is known by the first of them here.
	for (int type : {2, 0, 1, 3}) {
		// Type 0, for example, reads "properties/duration15SecondsMusicInfo/url" and the
		// "duration" beside it.
		const QString base = QStringLiteral("properties/") + cutGroup(type);
		setUrl(item.attrText(base + "/url"), type);
		// Text that is not a number becomes 0.
		setDuration(type, item.attrText(base + "/duration").toInt());
	}
}

// The -1 of a default-constructed record falls to the full song as well.
QString VTOBgmItemData::url(int durationType) const
{
	switch (durationType) {
	case 0:
		return url_15s;
	case 1:
		return url_30s;
	case 2:
		return url_60s;
	default:
		return url_full;
	}
}

int VTOBgmItemData::duration(int durationType) const
{
	switch (durationType) {
	case 0:
		return duration_15s;
	case 1:
		return duration_30s;
	case 2:
		return duration_60s;
	default:
		return duration_full;
	}
}

// Stores the URL even when it is empty, but maps only non-empty ones. A URL set for type 2 and
// again for type 3 stays mapped to 2.
void VTOBgmItemData::setUrl(const QString &value, int durationType)
{
	if (!value.isEmpty() && !url_types.contains(value))
		url_types.insert(value, durationType);
	switch (durationType) {
	case 0:
		url_15s = value;
		break;
	case 1:
		url_30s = value;
		break;
	case 2:
		url_60s = value;
		break;
	default:
		url_full = value;
		break;
	}
}

void VTOBgmItemData::setDuration(int durationType, int seconds)
{
	switch (durationType) {
	case 0:
		duration_15s = seconds;
		break;
	case 1:
		duration_30s = seconds;
		break;
	case 2:
		duration_60s = seconds;
		break;
	default:
		duration_full = seconds;
		break;
	}
}

// Titles are not compared: the 30-second and full cuts of one song differ by type.
bool VTOBgmItemData::isSameSong(const VTOBgmItemData &other) const
{
	return duration_type == other.duration_type && url(duration_type) == other.url(other.duration_type);
}

// Qt needs these names registered before a queued connection can carry the types.
void RegisterBgmMetaTypes()
{
	qRegisterMetaType<VTOBgmItemData>("VTOBgmItemData");
	qRegisterMetaType<QList<VTOBgmItemData>>("QList<VTOBgmItemData>");
	qRegisterMetaType<MediaStatus>("MediaStatus");
	qRegisterMetaType<DropIndicator>("DropIndicator");
	qRegisterMetaType<RowStatus>("RowStatus");
}
