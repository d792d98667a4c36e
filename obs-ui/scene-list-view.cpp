#include "scene-list-view.hpp"

#include "scene/VTOSceneTransitionsView.h"

#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOSpinBox.h>

#include <QListWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

VTOSceneListView::VTOSceneListView(QWidget *parent)
	: QFrame(parent), list(new QListWidget(this)), transitionsDialog(new VTOSceneTransitionsView(this))
{
	transitionsDialog->hide();
}

VTOSceneListView::~VTOSceneListView()
{
	std::vector<std::shared_ptr<Row>> gone;
	{
		std::lock_guard lock(rowsMutex);
		gone.swap(rows);
	}
	// Disconnected outside the lock: a disconnect waits for running handlers.
}

void VTOSceneListView::AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections, bool)
{
	auto row = std::make_shared<Row>();
	row->name = name.toStdString();
	row->scene = obs_scene_get_source(scene);
	row->connections = std::move(connections);
	{
		std::lock_guard lock(rowsMutex);
		rows.push_back(std::move(row));
	}
	scheduleRefresh();
}

bool VTOSceneListView::RemoveSceneView(const QString &name)
{
	std::shared_ptr<Row> removed;
	{
		std::lock_guard lock(rowsMutex);
		auto it = std::find_if(rows.begin(), rows.end(),
				       [&](const auto &row) { return row->name == name.toStdString(); });
		if (it == rows.end())
			return false;
		removed = *it;
		rows.erase(it);
	}
	if (currentName == name)
		currentName.clear();
	scheduleRefresh();
	return true;
}

bool VTOSceneListView::RenameScene(const QString &prevName, const QString &newName)
{
	bool renamed = false;
	{
		std::lock_guard lock(rowsMutex);
		for (auto &row : rows) {
			if (row->name == prevName.toStdString()) {
				row->name = newName.toStdString();
				renamed = true;
			}
		}
	}
	if (currentName == prevName)
		currentName = newName;
	if (renamed)
		scheduleRefresh();
	return renamed;
}

bool VTOSceneListView::HasScene(obs_scene_t *scene) const
{
	obs_source_t *source = obs_scene_get_source(scene);
	std::lock_guard lock(rowsMutex);
	return std::any_of(rows.begin(), rows.end(), [&](const auto &row) { return row->scene.Get() == source; });
}

std::vector<std::string> VTOSceneListView::getSceneOrder() const
{
	std::lock_guard lock(rowsMutex);
	std::vector<std::string> names;
	for (const auto &row : rows)
		names.push_back(row->name);
	return names;
}

int VTOSceneListView::getSceneCount() const
{
	std::lock_guard lock(rowsMutex);
	return static_cast<int>(rows.size());
}

std::string VTOSceneListView::getFirstSceneName() const
{
	std::lock_guard lock(rowsMutex);
	return rows.empty() ? std::string() : rows.front()->name;
}

bool VTOSceneListView::setSceneOrder(const std::vector<std::string> &names)
{
	{
		std::lock_guard lock(rowsMutex);
		if (names.size() != rows.size())
			return false;
		std::vector<std::shared_ptr<Row>> ordered;
		for (const std::string &name : names) {
			auto it = std::find_if(rows.begin(), rows.end(), [&](const auto &row) {
				return row->name == name &&
				       std::find(ordered.begin(), ordered.end(), row) == ordered.end();
			});
			if (it == rows.end())
				return false;
			ordered.push_back(*it);
		}
		rows.swap(ordered);
	}
	scheduleRefresh();
	return true;
}

void VTOSceneListView::clear()
{
	std::vector<std::shared_ptr<Row>> gone;
	{
		std::lock_guard lock(rowsMutex);
		gone.swap(rows);
	}
	currentName.clear();
	scheduleRefresh();
}

bool VTOSceneListView::SetCurrentItem(const QString &name)
{
	std::lock_guard lock(rowsMutex);
	for (const auto &row : rows) {
		if (row->name == name.toStdString()) {
			currentName = name;
			scheduleRefresh();
			return true;
		}
	}
	return false;
}

QString VTOSceneListView::currentItemName() const
{
	return currentName;
}

void VTOSceneListView::ensureCurrentItemVisible()
{
	refreshRows();
	if (QListWidgetItem *item = list->currentItem())
		list->scrollToItem(item);
}

void VTOSceneListView::scheduleRefresh()
{
	// Coalesced through the event loop; rows may change on any thread.
	QMetaObject::invokeMethod(this, &VTOSceneListView::refreshRows, Qt::QueuedConnection);
}

void VTOSceneListView::refreshRows()
{
	// The form gives the frame its layout after construction.
	if (layout() && layout()->indexOf(list) < 0)
		layout()->addWidget(list);
	const std::vector<std::string> names = getSceneOrder();
	list->clear();
	for (const std::string &name : names) {
		auto *item = new QListWidgetItem(QString::fromStdString(name), list);
		if (QString::fromStdString(name) == currentName)
			list->setCurrentItem(item);
	}
	emit rowsChanged();
}

void VTOSceneListView::clearTransitions()
{
	if (transitionsDialog)
		transitionsDialog->clearTransitions();
}

void VTOSceneListView::addTransitions(const std::vector<OBSSource> &list)
{
	if (transitionsDialog)
		transitionsDialog->addTransitions(list);
}

void VTOSceneListView::AddTransition(obs_source_t *transition)
{
	if (transitionsDialog)
		transitionsDialog->appendTransition(transition);
}

void VTOSceneListView::initTransition(obs_source_t *transition)
{
	if (transitionsDialog)
		transitionsDialog->initTransition(transition);
}

void VTOSceneListView::enableTransitionWidgets(bool enable)
{
	if (transitionsDialog)
		transitionsDialog->enableTransitionWidgets(enable);
}

std::vector<OBSSource> VTOSceneListView::transitions() const
{
	std::vector<OBSSource> list;
	for (int i = 0; i < getTransitionCount(); ++i)
		list.push_back(getTransitionAt(i));
	return list;
}

obs_source_t *VTOSceneListView::findTransition(const char *name) const
{
	return transitionsDialog ? transitionsDialog->findTransition(name) : nullptr;
}

OBSSource VTOSceneListView::getCurrentTransition() const
{
	return transitionsDialog ? transitionsDialog->getCurrentTransition() : nullptr;
}

OBSSource VTOSceneListView::getTransitionAt(int index) const
{
	return transitionsDialog ? transitionsDialog->getTransitionAt(index) : nullptr;
}

int VTOSceneListView::getTransitionCount() const
{
	return transitionsDialog ? transitionsDialog->getTransitionCount() : 0;
}

QComboBox *VTOSceneListView::getTransitionComboBox() const
{
	return transitionsDialog ? transitionsDialog->getTransitionComboBox() : nullptr;
}

QSpinBox *VTOSceneListView::getTransitionDurationWidget() const
{
	return transitionsDialog ? transitionsDialog->getTransitionDurationWidget() : nullptr;
}

obs_data_array_t *VTOSceneListView::SaveTransitions() const
{
	return transitionsDialog ? transitionsDialog->saveTransitions() : obs_data_array_create();
}

void VTOSceneListView::LoadTransitions(obs_data_array_t *array, obs_source_t *fallback, int ms, const char *name,
				       const std::function<void(obs_source_t *)> &created)
{
	if (!transitionsDialog)
		return;
	auto call = [](void *data, obs_source_t *transition) {
		const auto &callback = *static_cast<const std::function<void(obs_source_t *)> *>(data);
		if (callback)
			callback(transition);
	};
	transitionsDialog->loadTransitions(array, fallback, ms, name, call,
					   const_cast<std::function<void(obs_source_t *)> *>(&created));
}

void VTOSceneListView::SetTransition(obs_source_t *transition)
{
	if (transitionsDialog)
		transitionsDialog->setTransition(OBSSource(transition));
}

obs_source_t *VTOSceneListView::currentTransition() const
{
	// The list keeps the reference.
	return getCurrentTransition().Get();
}

void VTOSceneListView::setTransitionDuration(int ms)
{
	if (transitionsDialog)
		transitionsDialog->setTransitionDuration(ms);
}

int VTOSceneListView::transitionDuration() const
{
	return transitionsDialog ? transitionsDialog->getTransitionDuration() : 300;
}
