#include "VTODrawPenMgr.h"

#include "log/log-wrappers.hpp"

VTODrawPenMgr *VTODrawPenMgr::instance()
{
	static VTODrawPenMgr manager;
	return &manager;
}

void VTODrawPenMgr::addScene(const QString &name)
{
	// TODO(VTODrawPenMgr): the canvas gets the pen's drawing surface
	auto fresh = std::make_shared<VTODrawPenCanvas>(name);
	std::lock_guard lock(mutex);
	canvases[name] = std::move(fresh);
}

void VTODrawPenMgr::removeScene(const QString &name)
{
	std::shared_ptr<VTODrawPenCanvas> gone;
	std::lock_guard lock(mutex);
	auto it = canvases.find(name);
	if (it == canvases.end())
		return;
	gone = std::move(it->second);
	canvases.erase(it);
}

void VTODrawPenMgr::renameScene(const QString &oldName, const QString &newName)
{
	std::lock_guard lock(mutex);
	auto it = canvases.find(oldName);
	if (it == canvases.end() || oldName == newName)
		return;
	std::shared_ptr<VTODrawPenCanvas> moved = std::move(it->second);
	canvases.erase(it);
	canvases[newName] = std::move(moved);
}

void VTODrawPenMgr::clearScenes()
{
	std::map<QString, std::shared_ptr<VTODrawPenCanvas>> gone;
	std::lock_guard lock(mutex);
	gone.swap(canvases);
}

bool VTODrawPenMgr::hasScene(const QString &name) const
{
	std::lock_guard lock(mutex);
	return canvases.count(name) != 0;
}

std::shared_ptr<VTODrawPenCanvas> VTODrawPenMgr::canvas(const QString &name) const
{
	std::lock_guard lock(mutex);
	auto it = canvases.find(name);
	return it == canvases.end() ? nullptr : it->second;
}

QStringList VTODrawPenMgr::sceneNames() const
{
	std::lock_guard lock(mutex);
	QStringList names;
	for (const auto &[name, canvas] : canvases)
		names << name;
	return names;
}

void VTODrawPenMgr::SignalEvent()
{
	// TODO(VTODrawPenMgr): wake the drawing surface's wait
	log_info(false, "main/draw-pen", __FILE__, __LINE__, "%s requested; not available yet",
		 "VTODrawPenMgr::SignalEvent");
}
