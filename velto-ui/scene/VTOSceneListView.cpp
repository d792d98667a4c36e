/*
 * Fills the scenes panel and handles what the user does there, while the order and the entries
 * themselves live in the shared registry that nearly every method reads afresh. A scene is first
 * listed as pending and gets its tile on the UI thread, but not before the panel's first show; a
 * choice of current scene made before then waits in pendingCurrent. Changes of rows or order end
 * in ensureCurrentItemVisible, directly or through the queued scheduleLayout, which places the
 * tiles and emits rowsChanged. Clicks, renames, deletions and drags come back as tile or content
 * signals and are passed on to the main window, found through the parent chain. The transition
 * methods forward to a dialog that the list creates hidden.
 */
#include "VTOSceneListView.h"

#include "locale.hpp"
#include "main/VTOBasic.h"
#include "message-boxes.hpp"
#include "scene/VTOFloatScrollBarScrollArea.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneTransitionsView.h"
#include "scene/VTOScrollAreaContent.h"
#include "window-basic-main.hpp"
#include "window-projector.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOSpinBox.h>
#include <libwidgetkit/VTOStyle.h>
#include <obs-compat/obs-compat.h>

#include <QContextMenuEvent>
#include <QPointer>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include <QHash>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

VTOSceneDataManager *registry()
{
	return VTOSceneDataManager::instance();
}

// Starts at the object's parent, never the object itself, and gives null when no main window is
// above it. The list looks the window up at each use instead of storing it, so a move to another
// parent needs no care, but callers must check for null.
OBSBasic *main_window_of(const QObject *object)
{
	for (QObject *parent = object ? object->parent() : nullptr; parent; parent = parent->parent())
		if (auto *window = qobject_cast<OBSBasic *>(parent))
			return window;
	return nullptr;
}

// displayMethodName states this interval as "5sec", so the two have to change together.
constexpr int k_thumbnail_interval_ms = 5000;

// Before any window is made: the base makes its list with the window.
const bool scene_list_registered =
	(OBSSceneList::setMaker([](QWidget *parent) -> OBSSceneList * { return new VTOSceneListView(parent); }), true);

} // namespace

VTOSceneListView::VTOSceneListView(QWidget *parent)
	: OBSSceneList(parent), transitionsDialog(new VTOSceneTransitionsView(this))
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
	connect(content, &VTOScrollAreaContent::DragFinished, this, &VTOSceneListView::OnDragFinished);
	// The y passed in is a step, not a position. QScrollBar clamps the sum to its range, so a drag
	// held at either end just stops there.
	connect(content, &VTOScrollAreaContent::DragMoving, this, [this](int, int y) {
		QScrollBar *bar = area->floatingBar();
		bar->setValue(bar->value() + y);
	});
	// Queued so that the layout runs from the event loop and not inside the content's own resize
	// event, where placing tiles could resize it again.
	connect(
		content, &VTOScrollAreaContent::resizeEventChanged, this,
		[this](bool) { ensureCurrentItemVisible(true); }, Qt::QueuedConnection);
	// The form gives the frame its layout after construction.
	vto_async_call(this, [this] { placeScrollArea(); });

	// Only connected here: the timer runs once StartRefreshThumbnailTimer is called in the
	// thumbnail method.
	connect(&thumbnailTimer, &QTimer::timeout, this, &VTOSceneListView::RefreshSceneThumbnail);
	setLiveState(false);
	setRecordState(false);
}

VTOSceneListView::~VTOSceneListView()
{
	thumbnailTimer.stop();
	// The tiles are children of the content and die with it; the registry
	// must not keep them, nor scenes past the engine's shutdown.
	const SceneEntryList entries = registry()->getSceneItems();
	// The loop below works on the copy taken before this call, because the registry no longer has
	// the entries afterwards.
	registry()->clear();
	// A scene that never got a tile has a null view, which delete accepts. A deleted tile leaves
	// its parent's child list, so the content does not delete it a second time.
	for (const SceneEntry &entry : entries)
		delete entry.view;
}

// Can be called any number of times: it adds a layout only if there is none and the area only if
// it is not in it yet. That is why the deferred call, the first show and each layout pass can all
// use it without knowing which comes first.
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
	OBSSceneList::showEvent(event);
	placeScrollArea();
	if (tilesAllowed)
		return;
	// Set before the loop, since createSceneView returns at once while this is false. Scenes
	// listed before the first show get their tiles here; later ones get them from AddSceneView.
	tilesAllowed = true;
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries)
		if (!entry.view)
			createSceneView(OBSGetStrongRef(entry.source));
}

// May run on a thread other than the UI thread. With loading set, layouts are held back until
// createSceneDisplays lifts the hold, so a load must end with that call or the tiles stay
// unplaced.
void VTOSceneListView::AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections,
				    bool loading)
{
	if (loading)
		content->holdRealizing(true);
	// The connections are moved out of the caller's vector into shared pointers, so that the
	// registry and the tile can both keep them alive without connecting twice.
	SceneSignalList shared;
	shared.reserve(connections.size());
	for (OBSSignal &connection : connections)
		shared.push_back(std::make_shared<OBSSignal>(std::move(connection)));
	// Takes a reference of its own: the queued call below copies it, which keeps the scene alive
	// until the UI thread gets to it.
	OBSSource source = obs_scene_get_source(scene);
	// Listed before a creating libobs thread goes on; the tile needs the UI
	// thread, which must not be waited for here.
	registry()->addPendingScene(name, OBSScene(scene), shared);
	if (QThread::currentThread() == thread())
		createSceneView(source);
	else
		vto_async_call(this, [this, source] { createSceneView(source); });
}

// Runs on the UI thread, from AddSceneView or from the first show. Both can arrive for the same
// scene, so it asks the registry whether the scene is still pending before it builds anything.
void VTOSceneListView::createSceneView(OBSSource source)
{
	// A tile's display makes its native window at once; made before the
	// window is first shown, it would not survive the window's move into
	// the main frame.
	if (!tilesAllowed)
		return;
	// Read from the registry now and not handed over by AddSceneView, because the scene may have
	// been renamed or removed while a queued call was waiting.
	QString name;
	bool pending = false;
	if (!registry()->findSceneSource(source, &name, &pending) || !pending)
		return;
	auto *view = new VTOSceneItemView(name, OBSScene(obs_scene_from_source(source)), displayMethod, content);
	// Until it is first in view: one shown with the content would be
	// styled and laid out, which most tiles of a long list never need.
	view->hide();
	view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	connect(view, &VTOSceneItemView::MouseButtonClicked, this, &VTOSceneListView::OnMouseButtonClicked);
	connect(view, &VTOSceneItemView::ModifyButtonClicked, this, &VTOSceneListView::OnModifySceneButtonClicked);
	connect(view, &VTOSceneItemView::DeleteButtonClicked, this, &VTOSceneListView::OnDeleteSceneButtonClicked);
	// Queued: the editor is still being taken down when it reports.
	connect(view, &VTOSceneItemView::FinishingEditName, this, &VTOSceneListView::OnFinishingEditName,
		Qt::QueuedConnection);
	registry()->addScene(name, view);
	// SetCurrentItem was called for this scene before it had a tile; the flag it could not set
	// then is set now.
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
		// Lowered before the layout runs, so that a change made during the layout can queue
		// another one.
		layoutQueued = false;
		ensureCurrentItemVisible(false);
	});
}

// Returns false, with nothing changed or saved, if no entry has the name. The check comes first
// because a null from removeScene would not tell an unknown name from a scene without a neighbour.
bool VTOSceneListView::RemoveSceneView(const QString &name)
{
	const SceneEntryList entries = registry()->getSceneItems();
	const bool listed = std::any_of(entries.begin(), entries.end(),
					[&](const SceneEntry &entry) { return entry.name == name; });
	if (!listed)
		return false;
	VTOSceneItemView *neighbour = registry()->removeScene(name);
	if (pendingCurrent == name)
		pendingCurrent.clear();
	OBSBasic *window = main_window_of(this);
	// Switches to the neighbour only if the removal left no current tile and no choice is waiting
	// for its tile. Removing a scene that is not current therefore leaves the output alone.
	if (window && neighbour && !GetCurrentItem() && pendingCurrent.isEmpty())
		window->SetCurrentScene(OBSSource(obs_scene_get_source(neighbour->getScene())), false);
	ensureCurrentItemVisible(true);
	setFocus(Qt::OtherFocusReason);
	if (window)
		window->SaveProjectImmediately();
	return true;
}

// The rename typed by a user: it checks the name, records an undo step, then changes the tile, the
// libobs source and the registry, which each hold the name. RenameScene is the counterpart that
// leaves the source untouched.
void VTOSceneListView::RenameSceneItem(VTOSceneItemView *item, obs_source_t *source, const QString &text)
{
	if (!item || !source)
		return;
	const char *current = obs_source_get_name(source);
	const QString oldName = QString::fromUtf8(current ? current : "");
	// Trims the ends and folds inner runs of blanks into one space: "  Main   Cam " becomes "Main
	// Cam". If the scene is already called that, the method returns below without an undo step.
	const QString newName = text.simplified();
	// Blanks around the current name are no rename either.
	if (text == oldName || newName == oldName)
		return;

	OBSBasic *window = main_window_of(this);
	// Looks through sources of other kinds as well as scenes, so a scene cannot take the name of
	// an input either. The call returns a new reference, which the holder releases.
	OBSSourceAutoRelease taken = obs_get_source_by_name(newName.toUtf8().constData());
	if (taken || newName.isEmpty()) {
		// The tile may still show the rejected text, so the old name is put back before the
		// message box blocks.
		item->SetName(oldName);
		message_box_warning(window, lookup_text("Alert.Title"),
				    lookup_text(newName.isEmpty() ? "NoNameEntered.Text" : "NameExists.Text"));
		return;
	}

	if (window) {
		// By UUID: a rename elsewhere in between must not lose the scene
		// nor hit another source that took its name.
		auto renameTo = [](const std::string &name) {
			return [name](const std::string &uuid) {
				OBSSourceAutoRelease renamed = obs_get_source_by_uuid(uuid.c_str());
				if (renamed)
					obs_source_set_name(renamed, name.c_str());
			};
		};
		// Serves as the data of both undo and redo; the two callbacks differ only in the name they
		// captured by value, which must outlive this call.
		const std::string uuid = obs_source_get_uuid(source);
		window->UndoStack().add_action(lookup_text("Undo.Rename").arg(newName), renameTo(oldName.toStdString()),
					       renameTo(newName.toStdString()), uuid, uuid, false);
	}

	item->SetName(newName);
	obs_source_set_name(source, newName.toUtf8().constData());
	registry()->renameScene(oldName, newName);
	if (pendingCurrent == oldName)
		pendingCurrent = newName;
	emit SceneRenameFinished();
}

// Updates the list's own records only: no libobs source is renamed, no undo step is added and
// SceneRenameFinished is not emitted. The result tells whether an entry had the old name; a
// waiting current scene is renamed either way.
bool VTOSceneListView::RenameScene(const QString &prevName, const QString &newName)
{
	bool renamed = false;
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries) {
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

std::vector<OBSSource> VTOSceneListView::getSceneSources() const
{
	return registry()->sceneSources();
}

// Names in registry order, one for each entry, duplicates included, which is the form
// setSceneOrder takes back.
std::vector<std::string> VTOSceneListView::getSceneOrder() const
{
	std::vector<std::string> names;
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries)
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

// Applies the order only if it covers every scene; otherwise it returns false and leaves the list
// as it was. Names without a scene are skipped, so extra ones do no harm, while a missing one
// makes the result too short.
bool VTOSceneListView::setSceneOrder(const std::vector<std::string> &names)
{
	const SceneEntryList entries = registry()->getSceneItems();
	// Each name's rows in list order, taken from the front: a load orders
	// every scene at once, so one pass, not one search a name. The rows of
	// a name are chained, each to the next of that name.
	QHash<QString, int> firstRow;
	firstRow.reserve(entries.size());
	std::vector<int> nextRow(size_t(entries.size()), -1);
	// Goes backwards so that each chain starts at the lowest row. For rows A, B, A, row 2 sets A
	// to 3, row 1 sets B to 2, and row 0 stores 2 as its next row and sets A to 1.
	for (int i = int(entries.size()) - 1; i >= 0; --i) {
		int &first = firstRow[entries[i].name];
		if (first != 0)
			nextRow[size_t(i)] = first - 1;
		// One above the row, so that a new entry's 0 means none.
		first = i + 1;
	}
	SceneEntryList ordered;
	ordered.reserve(entries.size());
	for (const std::string &name : names) {
		// A name listed twice takes one scene: the order must not drop another.
		auto found = firstRow.find(QString::fromStdString(name));
		if (found == firstRow.end() || *found == 0)
			continue;
		// With the names A, A, B and rows A, B, A, the first A takes row 0 and moves its chain on
		// to 2 + 1 = 3, the second takes row 2 and leaves -1 + 1 = 0, and B takes row 1. A third A
		// would find 0 and be skipped.
		const int row = *found - 1;
		ordered.append(entries[row]);
		*found = nextRow[size_t(row)] + 1;
	}
	// The count is asked of the registry again and not taken from the copy, as another thread may
	// have listed a scene in between.
	if (ordered.isEmpty() || ordered.size() != registry()->getSceneCount())
		return false;
	registry()->setSceneItems(ordered);
	scheduleLayout();
	return true;
}

void VTOSceneListView::clear()
{
	registry()->clear();
	// Left in place, it would make a later scene of the same name current as soon as its tile is
	// created.
	pendingCurrent.clear();
	scheduleLayout();
}

// An unknown name returns false before any flag is touched, so the previous current scene stays.
// Otherwise every tile is visited, because the old one has to lose its flag as well.
bool VTOSceneListView::SetCurrentItem(const QString &name)
{
	const SceneEntryList entries = registry()->getSceneItems();
	const auto match = std::find_if(entries.begin(), entries.end(),
					[&](const SceneEntry &entry) { return entry.name == name; });
	if (match == entries.end())
		return false;
	OBSBasic *window = main_window_of(this);
	for (auto it = entries.begin(); it != entries.end(); ++it) {
		// Compares positions, not names: if two entries share the name, only the first becomes
		// current.
		const bool chosen = it == match;
		if (chosen && window) {
			// The entry's reference is weak, so a strong one is taken for the length of this
			// block.
			OBSSourceAutoRelease source = obs_weak_source_get_source(it->source);
			if (obs_scene_t *scene = obs_scene_from_source(source))
				window->SetScene(scene);
		}
		// Without a tile there is no flag to set; the name waits for createSceneView. A choice
		// that has its tile cancels any earlier waiting one.
		if (chosen && !it->view)
			pendingCurrent = name;
		else if (chosen)
			pendingCurrent.clear();
		if (it->view)
			it->view->SetCurrentFlag(chosen);
	}
	scheduleLayout();
	return true;
}

void VTOSceneListView::SetCurrentItem(const VTOSceneItemView *item)
{
	if (item)
		SetCurrentItem(item->getName());
}

// Falls back to the scene still waiting for its tile, so the answer is right during a load too. It
// is empty if nothing has been chosen.
QString VTOSceneListView::currentItemName() const
{
	const VTOSceneItemView *current = GetCurrentItem();
	return current ? current->getName() : pendingCurrent;
}

VTOSceneItemView *VTOSceneListView::GetCurrentItem() const
{
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries)
		if (entry.view && entry.view->GetCurrentFlag())
			return entry.view;
	return nullptr;
}

// The index counts all entries, including those without a tile, and is -1 if no tile is current.
int VTOSceneListView::GetCurrentRow() const
{
	const SceneEntryList entries = registry()->getSceneItems();
	for (int i = 0; i < entries.size(); ++i)
		if (entries[i].view && entries[i].view->GetCurrentFlag())
			return i;
	return -1;
}

// Answers 0 both for the first row and for a name that no tile has, unlike GetCurrentRow with its
// -1, so 0 alone does not prove that the scene is there.
int VTOSceneListView::getSceneRow(const QString &name) const
{
	const SceneEntryList entries = registry()->getSceneItems();
	for (int i = 0; i < entries.size(); ++i)
		if (entries[i].view && entries[i].view->getName() == name)
			return i;
	return 0;
}

// Like the three moves after it, this acts on the current tile and does nothing without one. The
// registry is reordered first, since the layout that follows has to place the tiles in the new
// order and then scroll to the moved one.
void VTOSceneListView::moveSceneToTop()
{
	if (const VTOSceneItemView *current = GetCurrentItem()) {
		registry()->moveToTop(current->getName());
		ensureCurrentItemVisible(true);
	}
}

void VTOSceneListView::moveSceneUp()
{
	if (const VTOSceneItemView *current = GetCurrentItem()) {
		registry()->moveUp(current->getName());
		ensureCurrentItemVisible(true);
	}
}

void VTOSceneListView::moveSceneDown()
{
	if (const VTOSceneItemView *current = GetCurrentItem()) {
		registry()->moveDown(current->getName());
		ensureCurrentItemVisible(true);
	}
}

void VTOSceneListView::moveSceneToBottom()
{
	if (const VTOSceneItemView *current = GetCurrentItem()) {
		registry()->moveToBottom(current->getName());
		ensureCurrentItemVisible(true);
	}
}

QList<VTOSceneItemView *> VTOSceneListView::findItemsByName(const QString &name) const
{
	QList<VTOSceneItemView *> views;
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries)
		if (entry.view && entry.name == name)
			views.append(entry.view);
	return views;
}

// Lays out the tiles and, if asked, scrolls to the current one. rowsChanged is emitted on both
// ways out, so listeners hear of new rows even while the layout is held.
void VTOSceneListView::ensureCurrentItemVisible(bool scroll)
{
	placeScrollArea();
	// A load lays out its tiles once, when they are all there: until then
	// they are hidden, and each layout would place every one of them.
	if (content->realizingHeld()) {
		emit rowsChanged();
		return;
	}
	// isHidden tells whether the bar itself is hidden; isVisible would also be false whenever the
	// panel or its window is not shown, and the row width would come out differently.
	const int answer = content->layoutItems(displayMethod, !area->floatingBar()->isHidden());
	VTOSceneItemView *current = GetCurrentItem();
	// Has to follow the layout, because y() is the tile's new place within the content. An answer
	// of 1 from layoutItems leaves the scroll position alone.
	if (scroll && answer != 1 && current)
		area->verticalScrollBar()->setValue(current->y());
	emit rowsChanged();
}

// Values outside the enum and the method already in use are ignored, so a stored setting can be
// passed in unchecked.
void VTOSceneListView::setSceneDisplayMethod(int method)
{
	if (method < DisplayMethodRealTime || method > DisplayMethodText || method == displayMethod)
		return;
	displayMethod = DisplayMethod(method);
	// With an empty list only the method is stored; createSceneView hands it to the tiles made
	// later.
	const SceneEntryList entries = registry()->getSceneItems();
	if (entries.isEmpty())
		return;
	for (const SceneEntry &entry : entries)
		if (entry.view)
			entry.view->SetSceneDisplayMethod(displayMethod);
	// Refreshed once right away, as the timer's first tick comes only after a full interval.
	if (displayMethod == DisplayMethodThumbnail) {
		RefreshSceneThumbnail();
		StartRefreshThumbnailTimer();
	} else {
		StopRefreshThumbnailTimer();
		RefreshSceneThumbnail();
	}
	ensureCurrentItemVisible(true);
}

const char *VTOSceneListView::displayMethodName(int method)
{
	switch (method) {
	case DisplayMethodRealTime:
		return "Real-time screen";
	case DisplayMethodThumbnail:
		return "Thumbnail(5sec)";
	case DisplayMethodText:
		return "Text";
	default:
		return "Unknown";
	}
}

// Ends a load. The hold has to be lifted before the layout is queued, since
// ensureCurrentItemVisible places nothing while it lasts.
void VTOSceneListView::createSceneDisplays()
{
	content->holdRealizing(false);
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries)
		if (entry.view)
			entry.view->CreateDisplay();
	// The tiles now in view get theirs with their places.
	scheduleLayout();
}

void VTOSceneListView::setDevicePixelRatio(float ratio)
{
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries)
		if (entry.view)
			entry.view->SetDevicePixelRatio(ratio);
}

// The new state is not kept: the argument is ignored and the tiles are asked to refresh their
// badges. setRecordState does the same.
void VTOSceneListView::setLiveState(bool)
{
	AsyncRefreshSceneBadge();
}

void VTOSceneListView::setRecordState(bool)
{
	AsyncRefreshSceneBadge();
}

void VTOSceneListView::programSceneChanged()
{
	AsyncRefreshSceneBadge();
}

void VTOSceneListView::studioModeChanged()
{
	AsyncRefreshSceneBadge();
}

// The queued call moves the work to the list's thread, so this can be called from another one.
// Calls are not merged: each queues its own refresh.
void VTOSceneListView::AsyncRefreshSceneBadge()
{
	QMetaObject::invokeMethod(this, &VTOSceneListView::RefreshSceneBadge, Qt::QueuedConnection);
}

void VTOSceneListView::RefreshSceneBadge()
{
	// A refresh queued earlier can still be delivered while the application is closing.
	if (vto_get_app_exiting())
		return;
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries)
		if (entry.view)
			entry.view->RefreshSceneBadge();
}

// A running timer is left alone, because starting it again would begin the interval anew and put
// off the next refresh.
void VTOSceneListView::StartRefreshThumbnailTimer()
{
	if (!thumbnailTimer.isActive() && displayMethod == DisplayMethodThumbnail)
		thumbnailTimer.start(k_thumbnail_interval_ms);
}

void VTOSceneListView::StopRefreshThumbnailTimer()
{
	if (thumbnailTimer.isActive())
		thumbnailTimer.stop();
}

void VTOSceneListView::RefreshSceneThumbnail()
{
	const SceneEntryList entries = registry()->getSceneItems();
	for (const SceneEntry &entry : entries)
		if (entry.view)
			entry.view->RefreshSceneThumbnail();
}

void VTOSceneListView::OnSceneSwitchEffectBtnClicked()
{
	if (!transitionsDialog)
		transitionsDialog = new VTOSceneTransitionsView(this);
	transitionsDialog->show();
	transitionsDialog->raise();
}

// Switches to the clicked scene, unless it is the current one already, so repeated clicks start no
// new transition.
void VTOSceneListView::OnMouseButtonClicked(VTOSceneItemView *item)
{
	OBSBasic *window = main_window_of(this);
	if (!window || !item)
		return;
	OBSSceneAutoRelease current = window->GetCurrentScene();
	if (current.Get() == item->getScene().Get())
		return;
	// A counted reference and a guarded window pointer go into the closure: when it is queued, the
	// scene could be removed or the window closed before it runs.
	OBSSource source = obs_scene_get_source(item->getScene());
	const QPointer<OBSBasic> guarded = window;
	auto switchTo = [guarded, source] {
		if (!guarded)
			return;
		guarded->SetCurrentSceneWithoutInterrupt(source, false);
		if (auto *studio = qobject_cast<VTOBasic *>(guarded.data()))
			studio->OnScenesCurrentItemChanged();
	};
	// A transition cut short settles on this turn; the switch follows on the next.
	if (window->InterruptPrevTransiton())
		QMetaObject::invokeMethod(this, switchTo, Qt::QueuedConnection);
	else
		switchTo();
}

void VTOSceneListView::OnModifySceneButtonClicked(VTOSceneItemView *) {}

void VTOSceneListView::OnDeleteSceneButtonClicked(VTOSceneItemView *item)
{
	OBSBasic *window = main_window_of(this);
	if (window && item)
		window->DeleteSelectedScene(item->getScene());
}

void VTOSceneListView::OnFinishingEditName(const QString &text, VTOSceneItemView *item)
{
	if (item)
		RenameSceneItem(item, obs_scene_get_source(item->getScene()), text);
}

// A finished drag may have changed the order, so the tiles are placed again, the project is saved
// and the multiviews, which show the scenes too, are refreshed.
void VTOSceneListView::OnDragFinished()
{
	ensureCurrentItemVisible(true);
	if (OBSBasic *window = main_window_of(this))
		window->SaveProjectImmediately();
	OBSProjector::RefreshMultiviews();
}

void VTOSceneListView::contextMenuEvent(QContextMenuEvent *event)
{
	OBSBasic *window = main_window_of(this);
	// The tile under the pointer, or none over empty space.
	VTOSceneItemView *clicked = nullptr;
	// childAt gives the innermost widget, such as the label in a tile's row, so the search climbs
	// its parents until it meets a tile or this list.
	for (QWidget *at = childAt(event->pos()); at && at != this && !clicked; at = at->parentWidget())
		clicked = qobject_cast<VTOSceneItemView *>(at);
	if (window)
		window->OnScenesCustomContextMenuRequested(clicked);
	event->accept();
}

void VTOSceneListView::OnScrollBarVisibleChanged(bool)
{
	// Text rows are narrower while the floating bar shows.
	if (displayMethod == DisplayMethodText)
		vto_async_call(this, [this] { ensureCurrentItemVisible(false); });
}

// This and the following transition methods pass the call to the dialog. Without one, the setters
// do nothing and the getters answer with null, an empty list or a count of 0, except where a
// method has its own fallback.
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

// Each element holds its own reference, so the result stays usable after the dialog's list is
// cleared.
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

// The fallback is a new empty array and not null, so the caller has an array to store and release
// even without a dialog.
obs_data_array_t *VTOSceneListView::SaveTransitions() const
{
	return transitionsDialog ? transitionsDialog->saveTransitions() : obs_data_array_create();
}

void VTOSceneListView::LoadTransitions(obs_data_array_t *array, obs_source_t *fallback, int ms, const char *name,
				       const std::function<void(obs_source_t *)> &created)
{
	if (!transitionsDialog)
		return;
	// Takes a plain function and a data pointer, so the lambda captures nothing and gets the
	// std::function back from its address. An empty function is skipped, as calling it would
	// throw.
	auto call = [](void *data, obs_source_t *transition) {
		const auto &callback = *static_cast<const std::function<void(obs_source_t *)> *>(data);
		if (callback)
			callback(transition);
	};
	// The address of the caller's function is passed on, so it is valid only until this method
	// returns. The const_cast is needed just to fit the untyped pointer; the lambda reads it as
	// const again.
	transitionsDialog->loadTransitions(array, fallback, ms, name, call,
					   const_cast<std::function<void(obs_source_t *)> *>(&created));
}

void VTOSceneListView::SetTransition(obs_source_t *transition)
{
	if (transitionsDialog)
		transitionsDialog->setTransition(OBSSource(transition));
}

// The temporary OBSSource drops its reference on return, so the pointer is borrowed: the caller
// must not release it, and must take a reference to keep it for longer.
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

// In milliseconds, as in setTransitionDuration; 300 is the answer when there is no dialog to ask.
int VTOSceneListView::transitionDuration() const
{
	return transitionsDialog ? transitionsDialog->getTransitionDuration() : 300;
}
