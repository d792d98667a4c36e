#pragma once
// The source's play-list rows ("play list" array of obs_data) and the
// records they stand for. Numbers travel as decimal text, flags as booleans.

#include "music/VTOBgmItemData.h"

#include <obs.h>

#include <QList>

VTOBgmItemData ReadPlayListRow(obs_data_t *row);
// Overwrites the row's keys of the record; other keys ("method") stay.
void WritePlayListRow(obs_data_t *row, const VTOBgmItemData &data);
// The rows of settings' "play list", in order; empty without one.
QList<VTOBgmItemData> ReadPlayList(obs_data_t *settings);
