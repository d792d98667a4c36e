#pragma once
// The recordings in progress, kept on disk while they run, so that the start
// after a crash or a kill can name the ones it cut short: their files hold
// what was recorded until then.

#include <QString>
#include <QStringList>

// Notes the files of the recordings in progress now; none removes the note.
void note_recordings_in_progress(const QStringList &files);

// The files of recordings that a run which ended without stopping them left
// (those still on disk); the note goes with them. A note of this process's
// own recordings stays.
QStringList take_cut_recordings();
