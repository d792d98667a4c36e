#pragma once
// The drawing canvas of each scene, kept under the scene's name so that
// the strokes follow the scene list's adds, removals and renames.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

// What is drawn on one scene; empty until the pen exists.
class VTODrawPenCanvas {
public:
	explicit VTODrawPenCanvas(const QString &sceneName) : createdFor(sceneName) {}
	const QString createdFor;
};

class VTODrawPenMgr {
public:
	static VTODrawPenMgr *instance();

	void addScene(const QString &name);
	void removeScene(const QString &name);
	void renameScene(const QString &oldName, const QString &newName);
	void clearScenes();

	bool hasScene(const QString &name) const;
	// Null when the name has no canvas.
	std::shared_ptr<VTODrawPenCanvas> canvas(const QString &name) const;
	QStringList sceneNames() const;
	// Wakes the pen's drawing surface after a scene change.
	void SignalEvent();

private:
	VTODrawPenMgr() = default;

	mutable std::mutex mutex;
	std::map<QString, std::shared_ptr<VTODrawPenCanvas>> canvases;
};
