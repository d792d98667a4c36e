#pragma once
// A second start hands its scene-collection file to the running instance
// through a shared memory block that the running instance owns.

#include <QString>

// "VTOLauncherSharedMemory", kept apart per user.
QString launcher_shared_memory_key();
// Bytes of the block the running instance creates.
constexpr int k_launcher_shared_memory_size = 4096;

// Writes the path into the running instance's block, under the block's lock.
// Logs and does nothing else when there is no block to attach to.
void hand_over_scene_collection_path(const QString &path);

// The running instance's side: the path a second start left, cleared as it
// is read; empty when none was left.
QString take_handed_over_scene_collection_path();

// Lowercase hex MD5 of the file's bytes; empty when it cannot be read.
QString fileContentMd5(const QString &path);
