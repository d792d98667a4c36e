#include "scene-list-view.hpp"

#include "scene/VTOFloatScrollBarScrollArea.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOScrollAreaContent.h"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

VTOSceneDataManager *registry()
{
	return VTOSceneDataManager::instance();
}

OBSBasic *main_window_of(const QObject *object)
{
	for (QObject *parent = object ? object->parent() : nullptr; parent; parent = parent->parent())
		if (auto *window = qobject_cast<OBSBasic *>(parent))
			return window;
	return nullptr;
}

} // namespace

VTOSceneListView::VTOSceneListView(QWidget *parent) : QFrame(parent)
{
	area = new VTOFloatScrollBarScrollArea(this);
	area->setObjectName(QStringLiteral("scrollArea"));
	area->setFrameShape(QFrame::NoFrame);
	area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	area->setWidgetResizable(true);
	content = new VTOScrollAreaContent;
	content->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	content->setGeometry(0, 0, 360, 685);
	area->setWidget(content);
	vto_add_css(this, {QStringLiteral("VTOScene")});
	area->floatingBar()->setMouseTracking(true);

	connect(area, &VTOFloatScrollBarScrollArea::ScrollBarVisibleChanged, this,
		&VTOSceneListView::OnScrollBarVisibleChanged);
	connect(content, &VTOScrollAreaContent::DragFinished, this, [this] {
		ensureCurrentItemVisible(true);
		if (OBSBasic *window = main_window_of(this))
			window->SaveProjectImmediately();
		// TODO(OBSProjector): multiviews show the scenes in list order
	});
	connect(content, &VTOScrollAreaContent::DragMoving, this, [this](int, int y) {
		QScrollBar *bar = area->floatingBar();
		bar->setValue(bar->value() + y);
	});
	connect(
		content, &VTOScrollAreaContent::resizeEventChanged, this,
		[this](bool) { ensureCurrentItemVisible(true); }, Qt::QueuedConnection);
	// The form gives the frame its layout after construction.
	vto_async_call(this, [this] { placeScrollArea(); });
}

VTOSceneListView::~VTOSceneListView()
{
	// The tiles are children of the content and die with it; the registry
	// must not keep them, nor scenes past the engine's shutdown.
	const SceneEntryList entries = registry()->getSceneItems();
	registry()->clear();
	for (const SceneEntry &entry : entries)
		delete entry.view;
}

void VTOSceneListView::placeScrollArea()
{
	if (!layout()) {
		auto *box = new QVBoxLayout(this);
		box->setContentsMargins(0, 0, 0, 0);
		box->setSpacing(0);
	}
	if (layout()->indexOf(area) < 0)
		layout()->addWidget(area);
}

void VTOSceneListView::showEvent(QShowEvent *event)
{
	QFrame::showEvent(event);
	placeScrollArea();
	if (tilesAllowed)
		return;
	tilesAllowed = true;
	for (const SceneEntry &entry : registry()->getSceneItems())
		if (!entry.view)
			createSceneView(OBSGetStrongRef(entry.source));
}

void VTOSceneListView::AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections, bool)
{
	SceneSignalList shared;
	shared.reserve(connections.size());
	for (OBSSignal &connection : connections)
		shared.push_back(std::make_shared<OBSSignal>(std::move(connection)));
	OBSSource source = obs_scene_get_source(scene);
	// Listed before a creating libobs thread goes on; the tile needs the UI
	// thread, which must not be waited for here.
	registry()->addPendingScene(name, OBSScene(scene), shared);
	if (QThread::currentThread() == thread())
		createSceneView(source);
	else
		vto_async_call(this, [this, source] { createSceneView(source); });
}

void VTOSceneListView::createSceneView(OBSSource source)
{
	// A tile's display makes its native window at once; made before the
	// window is first shown, it would not survive the window's move into
	// the main frame.
	if (!tilesAllowed)
		return;
	QString name;
	bool pending = false;
	if (!registry()->findSceneSource(source, &name, &pending) || !pending)
		return;
	auto *view = new VTOSceneItemView(name, OBSScene(obs_scene_from_source(source)), displayMethod, content);
	view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	// TODO(VTOSceneListView): clicks, deletion and renaming from the tiles
	registry()->addScene(name, view);
	if (pendingCurrent == name) {
		view->SetCurrentFlag(true);
		pendingCurrent.clear();
	}
	scheduleLayout();
}

void VTOSceneListView::scheduleLayout()
{
	// One layout for a burst of changes: a load adds every scene in a row.
	if (layoutQueued)
		return;
	layoutQueued = true;
	vto_async_call(this, [this] {
		layoutQueued = false;
		ensureCurrentItemVisible(false);
	});
}

bool VTOSceneListView::RemoveSceneView(const QString &name)
{
	const SceneEntryList entries = registry()->getSceneItems();
	const bool listed = std::any_of(entries.begin(), entries.end(),
					[&](const SceneEntry &entry) { return entry.name == name; });
	if (!listed)
		return false;
	registry()->removeScene(name);
	if (pendingCurrent == name)
		pendingCurrent.clear();
	scheduleLayout();
	return true;
}

bool VTOSceneListView::RenameScene(const QString &prevName, const QString &newName)
{
	bool renamed = false;
	for (const SceneEntry &entry : registry()->getSceneItems()) {
		if (entry.name != prevName)
			continue;
		renamed = true;
		if (entry.view)
			entry.view->SetName(newName);
	}
	if (renamed)
		registry()->renameScene(prevName, newName);
	if (pendingCurrent == prevName)
		pendingCurrent = newName;
	return renamed;
}

bool VTOSceneListView::HasScene(obs_scene_t *scene) const
{
	return registry()->findSceneSource(obs_scene_get_source(scene));
}

std::vector<std::string> VTOSceneListView::getSceneOrder() const
{
	std::vector<std::string> names;
	for (const SceneEntry &entry : registry()->getSceneItems())
		names.push_back(entry.name.toStdString());
	return names;
}

int VTOSceneListView::getSceneCount() const
{
	return registry()->getSceneCount();
}

std::string VTOSceneListView::getFirstSceneName() const
{
	const SceneEntryList entries = registry()->getSceneItems();
	return entries.isEmpty() ? std::string() : entries.front().name.toStdString();
}

bool VTOSceneListView::setSceneOrder(const std::vector<std::string> &names)
{
	const SceneEntryList entries = registry()->getSceneItems();
	SceneEntryList ordered;
	std::vector<bool> taken(size_t(entries.size()), false);
	for (const std::string &name : names) {
		const QString wanted = QString::fromStdString(name);
		// A name listed twice takes one scene: the order must not drop another.
		for (int i = 0; i < entries.size(); ++i) {
			if (!taken[size_t(i)] && entries[i].name == wanted) {
				taken[size_t(i)] = true;
				ordered.append(entries[i]);
				break;
			}
		}
	}
	if (ordered.isEmpty() || ordered.size() != registry()->getSceneCount())
		return false;
	registry()->setSceneItems(ordered);
	scheduleLayout();
	return true;
}

void VTOSceneListView::clear()
{
	registry()->clear();
	pendingCurrent.clear();
	scheduleLayout();
}

bool VTOSceneListView::SetCurrentItem(const QString &name)
{
	bool found = false;
	for (const SceneEntry &entry : registry()->getSceneItems()) {
		const bool match = !found && entry.name == name;
		found = found || match;
		if (match && !entry.view)
			pendingCurrent = name;
		if (entry.view)
			entry.view->SetCurrentFlag(match);
	}
	if (found)
		scheduleLayout();
	return found;
}

QString VTOSceneListView::currentItemName() const
{
	const VTOSceneItemView *current = GetCurrentItem();
	return current ? current->getName() : pendingCurrent;
}

VTOSceneItemView *VTOSceneListView::GetCurrentItem() const
{
	for (const SceneEntry &entry : registry()->getSceneItems())
		if (entry.view && entry.view->GetCurrentFlag())
			return entry.view;
	return nullptr;
}

QList<VTOSceneItemView *> VTOSceneListView::findItemsByName(const QString &name) const
{
	QList<VTOSceneItemView *> views;
	for (const SceneEntry &entry : registry()->getSceneItems())
		if (entry.view && entry.name == name)
			views.append(entry.view);
	return views;
}

void VTOSceneListView::ensureCurrentItemVisible(bool scroll)
{
	placeScrollArea();
	const int answer = content->layoutItems(displayMethod, !area->floatingBar()->isHidden());
	VTOSceneItemView *current = GetCurrentItem();
	if (scroll && answer != 1 && current)
		area->verticalScrollBar()->setValue(current->y());
	emit rowsChanged();
}

void VTOSceneListView::setSceneDisplayMethod(int method)
{
	if (method < DisplayMethodRealTime || method > DisplayMethodText || method == displayMethod)
		return;
	displayMethod = DisplayMethod(method);
	const SceneEntryList entries = registry()->getSceneItems();
	if (entries.isEmpty())
		return;
	for (const SceneEntry &entry : entries)
		if (entry.view)
			entry.view->SetSceneDisplayMethod(displayMethod);
	// TODO(VTOSceneListView): the thumbnail timer follows the method
	for (const SceneEntry &entry : entries)
		if (entry.view)
			entry.view->RefreshSceneThumbnail();
	ensureCurrentItemVisible(true);
}

void VTOSceneListView::OnScrollBarVisibleChanged(bool)
{
	// Text rows are narrower while the floating bar shows.
	if (displayMethod == DisplayMethodText)
		vto_async_call(this, [this] { ensureCurrentItemVisible(false); });
}

void VTOSceneListView::clearTransitions()
{
	transitionList.clear();
	current = nullptr;
}

void VTOSceneListView::AddTransition(obs_source_t *transition)
{
	if (transition)
		transitionList.emplace_back(transition);
}

obs_source_t *VTOSceneListView::findTransition(const char *name) const
{
	if (!name)
		return nullptr;
	for (const OBSSource &transition : transitionList)
		if (std::strcmp(obs_source_get_name(transition), name) == 0)
			return transition;
	return nullptr;
}

obs_data_array_t *VTOSceneListView::SaveTransitions() const
{
	obs_data_array_t *array = obs_data_array_create();
	for (const OBSSource &transition : transitionList) {
		if (!obs_source_configurable(transition))
			continue;
		OBSDataAutoRelease entry = obs_data_create();
		OBSDataAutoRelease settings = obs_source_get_settings(transition);
		obs_data_set_string(entry, "name", obs_source_get_name(transition));
		obs_data_set_string(entry, "id", obs_source_get_id(transition));
		obs_data_set_obj(entry, "settings", settings);
		obs_data_array_push_back(array, entry);
	}
	return array;
}

void VTOSceneListView::LoadTransitions(obs_data_array_t *array, obs_source_t *fallback, int ms, const char *name,
				       const std::function<void(obs_source_t *)> &created)
{
	const size_t count = obs_data_array_count(array);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease entry = obs_data_array_item(array, i);
		const char *id = obs_data_get_string(entry, "id");
		// A transition of a module that is not loaded cannot run.
		if (!obs_source_get_display_name(id))
			continue;
		OBSDataAutoRelease settings = obs_data_get_obj(entry, "settings");
		OBSSourceAutoRelease transition =
			obs_source_create_private(id, obs_data_get_string(entry, "name"), settings);
		if (!transition)
			continue;
		if (created)
			created(transition);
		AddTransition(transition);
	}
	duration = ms;
	obs_source_t *chosen = findTransition(name);
	SetTransition(chosen ? chosen : fallback);
}

void VTOSceneListView::SetTransition(obs_source_t *transition)
{
	current = transition;
}
