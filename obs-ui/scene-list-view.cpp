/*
 * Shows the scenes as tiles in a scrolling area and passes transition calls on to a child dialog.
 * The shared registry holds the scenes and their order; this view makes the tiles. AddSceneView()
 * lists a scene as pending, on whatever thread it is called, and createSceneView() gives it a tile
 * on the UI thread once the view has been shown. A current scene without a tile yet waits in
 * `pendingCurrent`. Changes to the list end in scheduleLayout(), which gathers them into one pass
 * through ensureCurrentItemVisible().
 */
#include "scene-list-view.hpp"

#include "scene/VTOFloatScrollBarScrollArea.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneTransitionsView.h"
#include "scene/VTOScrollAreaContent.h"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOSpinBox.h>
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
	// Starts at the object's parent and climbs; null when no ancestor is the main window, and
	// callers have to test for that.
	for (QObject *parent = object ? object->parent() : nullptr; parent; parent = parent->parent())
		if (auto *window = qobject_cast<OBSBasic *>(parent))
			return window;
	return nullptr;
}

} // namespace

VTOSceneListView::VTOSceneListView(QWidget *parent)
	: QFrame(parent), transitionsDialog(new VTOSceneTransitionsView(this))
{
	transitionsDialog->hide();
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
	// The scroll position is settled first, then the new order is saved at once instead of waiting
	// for a later save.
	connect(content, &VTOScrollAreaContent::DragFinished, this, [this] {
		ensureCurrentItemVisible(true);
		if (OBSBasic *window = main_window_of(this))
			window->SaveProjectImmediately();
		// TODO(OBSProjector): multiviews show the scenes in list order
	});
	connect(content, &VTOScrollAreaContent::DragMoving, this, [this](int, int y) {
		QScrollBar *bar = area->floatingBar();
		// `y` is a step, not a position: at 100, a step of 12 scrolls to 112. The bar clamps the
		// result to its range.
		bar->setValue(bar->value() + y);
	});
	// Queued, so the tiles are laid out after the content's resize event has returned and not from
	// inside it.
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
	// The entries were copied above because this empties the registry; the copy is what still
	// reaches the tiles. Deleting the null view of a pending scene does nothing.
	registry()->clear();
	for (const SceneEntry &entry : entries)
		delete entry.view;
}

void VTOSceneListView::placeScrollArea()
{
	// May run any number of times: an existing layout is used as it is, and the area is added only
	// if it is not in it yet.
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
	// Set before the loop, because createSceneView() returns early while it is false. Scenes
	// listed before the first show get their tiles here; later shows leave at the test above.
	tilesAllowed = true;
	for (const SceneEntry &entry : registry()->getSceneItems())
		if (!entry.view)
			createSceneView(OBSGetStrongRef(entry.source));
}

void VTOSceneListView::AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections, bool)
{
	SceneSignalList shared;
	shared.reserve(connections.size());
	// OBSSignal can be moved but not copied, so each goes into a shared pointer that copied entry
	// lists can hold. A handler stays connected until the last copy is gone.
	for (OBSSignal &connection : connections)
		shared.push_back(std::make_shared<OBSSignal>(std::move(connection)));
	// The OBSSource captured below holds a reference, which keeps the source alive until the
	// posted call has run.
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
	// The name is looked up now because the scene may have been renamed or removed since the call
	// was posted. A scene that is no longer pending already has its tile, so a posted call and
	// showEvent() reaching the same scene make only one.
	if (!registry()->findSceneSource(source, &name, &pending) || !pending)
		return;
	auto *view = new VTOSceneItemView(name, OBSScene(obs_scene_from_source(source)), displayMethod, content);
	view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	// TODO(VTOSceneListView): clicks, deletion and renaming from the tiles
	registry()->addScene(name, view);
	// SetCurrentItem() ran before this tile existed; its mark is applied now and the waiting name
	// is used up.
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
		// Cleared before the layout runs, so a change made during it can queue another pass.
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
	// Otherwise a later scene of the same name would become current as soon as its tile is made.
	if (pendingCurrent == name)
		pendingCurrent.clear();
	scheduleLayout();
	return true;
}

bool VTOSceneListView::RenameScene(const QString &prevName, const QString &newName)
{
	bool renamed = false;
	// Tiles are renamed while the entries still carry the old name; the registry follows once,
	// after the loop. A waiting current name is carried over too, so the mark is not lost.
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
	// The order is taken whole or not at all. With scenes A, B, C the names C, A, A, B give C, A,
	// B, as the second A finds no free entry; C, A gives two of three and is refused. Unknown
	// names are passed over, and an empty list is refused too.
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
		// Only the first entry of that name matches, and every other tile loses its mark. An
		// unknown name therefore leaves no tile marked and returns false.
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
	// Until the current scene has its tile, the waiting name answers instead.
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
	// The layout has to come before y() is read below, as it places the tiles. isHidden() tells
	// whether the bar itself was hidden, where isVisible() would also be false while a parent is
	// not shown.
	const int answer = content->layoutItems(displayMethod, !area->floatingBar()->isHidden());
	VTOSceneItemView *current = GetCurrentItem();
	// An answer of 1 from the layout keeps the scroll position, as does having no current tile.
	// The signal below goes out in either case.
	if (scroll && answer != 1 && current)
		area->verticalScrollBar()->setValue(current->y());
	emit rowsChanged();
}

void VTOSceneListView::setSceneDisplayMethod(int method)
{
	// Values outside the enum's range and the method already in use are ignored.
	if (method < DisplayMethodRealTime || method > DisplayMethodText || method == displayMethod)
		return;
	// Stored even when there are no scenes, because createSceneView() passes it to the tiles made
	// later.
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
	// Comes last and scrolls, so the current tile is brought back into view after the tiles have
	// changed their method.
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
	// This and the following transition methods forward to the dialog. Without one, setters do
	// nothing and getters answer null, zero, an empty array or 300 ms, so callers need no test of
	// their own.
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
	// Copied in the dialog's index order; each element holds its own reference, so the list stays
	// usable if a transition is removed from the dialog.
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
	// A lambda without captures turns into the plain function pointer the dialog takes; the
	// std::function travels through the data pointer and is cast back here. An empty one is
	// skipped.
	auto call = [](void *data, obs_source_t *transition) {
		const auto &callback = *static_cast<const std::function<void(obs_source_t *)> *>(data);
		if (callback)
			callback(transition);
	};
	// `created` is passed by address, so it can only be called while this method runs. The
	// const_cast is needed just for the void pointer; the lambda reads it as const again.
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
