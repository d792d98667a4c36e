/*
 * Converts play-list entries between `obs_data` rows and `VTOBgmItemData`. Reading a whole list
 * walks the settings array and passes each row through the single-row reader; writing handles one
 * row, which the caller supplies and keeps. The url and duration are stored for one duration type
 * only, the record's current one.
 */
#include "VTOBgmPlayListRow.h"

#include <obs.hpp>

#include <cstdlib>

namespace {

QString text(obs_data_t *row, const char *key)
{
	return QString::fromUtf8(obs_data_get_string(row, key));
}

} // namespace

VTOBgmItemData ReadPlayListRow(obs_data_t *row)
{
	VTOBgmItemData data;
	if (!row)
		return data;
	data.is_current = obs_data_get_bool(row, "is_current");
	data.title = text(row, "title");
	data.producer = text(row, "producer");
	// Must be read before the url and duration, since both are filed under this type. A missing
	// key reads as empty text, which `atoi` turns into 0.
	data.duration_type = std::atoi(obs_data_get_string(row, "duration_type"));
	data.setUrl(text(row, "music"), data.duration_type);
	data.setDuration(data.duration_type, std::atoi(obs_data_get_string(row, "duration")));
	data.is_local_file = obs_data_get_bool(row, "is_local_file");
	data.is_disable = obs_data_get_bool(row, "is_disable");
	data.has_cover = obs_data_get_bool(row, "has_cover");
	data.cover_path = text(row, "cover_path");
	return data;
}

void WritePlayListRow(obs_data_t *row, const VTOBgmItemData &data)
{
	if (!row)
		return;
	obs_data_set_string(row, "title", data.title.toUtf8().constData());
	obs_data_set_string(row, "producer", data.producer.toUtf8().constData());
	// With `duration_type` 2 and a duration of 30 for it, the row gets "2" and "30", and the
	// reader files 30 under type 2 again.
	obs_data_set_string(row, "music", data.url(data.duration_type).toUtf8().constData());
	obs_data_set_string(row, "duration_type", QByteArray::number(data.duration_type).constData());
	obs_data_set_string(row, "duration", QByteArray::number(data.duration(data.duration_type)).constData());
	obs_data_set_string(row, "group", data.group.toUtf8().constData());
	obs_data_set_string(row, "cover_path", data.cover_path.toUtf8().constData());
	obs_data_set_bool(row, "is_local_file", data.is_local_file);
	obs_data_set_bool(row, "has_cover", data.has_cover);
	obs_data_set_bool(row, "is_current", data.is_current);
	obs_data_set_bool(row, "is_disable", data.is_disable);
}

QList<VTOBgmItemData> ReadPlayList(obs_data_t *settings)
{
	QList<VTOBgmItemData> list;
	if (!settings)
		return list;
	// Getting the array and its items adds references, which the AutoRelease holders drop. A
	// missing array counts as 0 rows.
	OBSDataArrayAutoRelease rows = obs_data_get_array(settings, "play list");
	const size_t count = obs_data_array_count(rows);
	list.reserve(static_cast<qsizetype>(count));
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease row = obs_data_array_item(rows, i);
		list.append(ReadPlayListRow(row));
	}
	return list;
}
