#pragma once
// A scroll area under fixed rows shows no row cut by its top edge: the band
// the cut row would show in stays blank until the whole row has come in, so
// a scrolled field is never a sliver under the fixed part. The same holds at
// its bottom edge while notice, the bar under the area, shows.

class QScrollArea;
class QWidget;

void settings_clip_cut_rows(QScrollArea *area, QWidget *notice = nullptr);
