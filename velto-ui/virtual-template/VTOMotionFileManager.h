#pragma once
// Whether the files of a virtual-background item are still on disk.

#include <QStringList>

// TODO(VTOMotionFileManager): the item's own motion files and their download; until then the paths a caller names.
class VTOMotionFileManager {
public:
	static VTOMotionFileManager *instance();

	// Every non-empty path names an existing file.
	bool filesPresent(const QStringList &paths) const;

private:
	VTOMotionFileManager() = default;
};
