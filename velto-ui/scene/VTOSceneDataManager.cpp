/*
 * Holds the ordered scene entries of each collection in one registry, guarded by a recursive
 * mutex, and answers lookups by name or by source. A scene may first be listed without a tile by
 * addPendingScene; addScene later finds that entry by name and hands its scene and connections to
 * the tile. Name and source counts let lookups skip or shorten the search, so code that adds,
 * renames or drops an entry must keep them up to date. References and connections that leave the
 * registry are released after the mutex is.
 */
#include "VTOSceneDataManager.h"
#include "app-access.hpp"

#include "VTOGraphicsHold.h"
#include "VTOSceneDisplay.h"

#include "main/VTODrawPen/VTODrawPenMgr.h"
#include "scene-collection-texts.hpp"

#include <atomic>

namespace {

// Atomic because currentCollectionKey reads it from whichever thread asks for the current
// collection.
std::atomic<config_t *> g_testConfig{nullptr};

VTODrawPenMgr *pens()
{
	return VTODrawPenMgr::instance();
}

// Entries leave the registry through this, so that their connections are
// cut after the lock is released: a disconnect waits for running handlers.
using Graveyard = SceneEntryList;

void retire(VTOSceneItemView *view)
{
	if (!view)
		return;
	view->SetRenderFlag(false);
	// Hidden first: a tile deleted while shown asks the X server where
	// the pointer is, once for it and once for each child.
	view->hide();
	// Deferred, so the tile is destroyed from the event loop and not under the registry's lock,
	// which callers may hold.
	view->deleteLater();
}

OBSWeakSource weak_of(obs_scene_t *scene)
{
	if (!scene)
		return nullptr;
	// The call returns a new weak reference. The returned OBSWeakSource takes its own, and this
	// one is released at the end of the scope.
	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(obs_scene_get_source(scene));
	return weak.Get();
}

} // namespace

VTOSceneDataManager *VTOSceneDataManager::instance()
{
	static VTOSceneDataManager manager;
	return &manager;
}

namespace {
// Runs during static initialisation. The lambda puts off building the manager until a scene order
// is first asked for, and the comma expression just gives the constant a value.
const bool scene_order_registered =
	(SceneOrder::setProvider([]() -> SceneOrder * { return VTOSceneDataManager::instance(); }), true);
} // namespace

QStringList VTOSceneDataManager::sceneNames() const
{
	QStringList names;
	for (const SceneEntry &entry : getSceneItems())
		names << entry.name;
	return names;
}

std::vector<OBSScene> VTOSceneDataManager::shownScenes() const
{
	std::vector<OBSScene> scenes;
	// Walks a copy of the list, so the registry is not locked while the views are asked for their
	// scenes.
	for (const SceneEntry &entry : getSceneItems())
		if (entry.view)
			scenes.emplace_back(entry.view->getScene());
	return scenes;
}

QString VTOSceneDataManager::currentCollectionKey()
{
	config_t *config = g_testConfig.load();
	if (!config)
		config = global_config();
	// A copy taken under the writers' lock: other threads ask while the main
	// thread switches collections.
	return QString::fromStdString(collection_file_setting(config));
}

void VTOSceneDataManager::setConfigForTesting(config_t *config)
{
	g_testConfig = config;
}

// Rebuilds both counts from the entries. An entry whose source can no longer be referenced makes
// the source counts incomplete, which sends lookups by source back to a full search.
void VTOSceneDataManager::Collection::recount(std::vector<OBSSource> &held)
{
	names.clear();
	sources.clear();
	sourcesCounted = true;
	for (const SceneEntry &entry : entries) {
		countName(entry.name);
		if (!entry.source)
			continue;
		OBSSourceAutoRelease strong = obs_weak_source_get_source(entry.source);
		if (!strong) {
			sourcesCounted = false;
			continue;
		}
		++sources[strong.Get()];
		// Takes a second reference before strong drops its own, so the release that could destroy
		// the source happens when the caller's vector goes.
		held.emplace_back(strong.Get());
	}
}

void VTOSceneDataManager::Collection::uncountName(const QString &name)
{
	// Names that reach zero are erased, and a name that was not counted is left alone.
	auto it = names.find(name);
	if (it != names.end() && --*it <= 0)
		names.erase(it);
}

void VTOSceneDataManager::Collection::countSource(obs_scene_t *scene)
{
	if (scene)
		++sources[obs_scene_get_source(scene)];
}

// A count of zero answers without a search. A count of one allows searching from the end, since
// the first match is then the sole one. With more, the search must start at the front: for the
// names A, B, A a lookup of A gives 0, where a search from the end would give 2.
int VTOSceneDataManager::Collection::indexOf(const QString &name) const
{
	const int count = names.value(name);
	if (count == 0)
		return -1;
	if (count == 1) {
		for (qsizetype i = entries.size() - 1; i >= 0; --i)
			if (entries[i].name == name)
				return int(i);
		return -1;
	}
	for (qsizetype i = 0; i < entries.size(); ++i)
		if (entries[i].name == name)
			return int(i);
	return -1;
}

int VTOSceneDataManager::Collection::indexOf(const obs_source_t *source) const
{
	auto *key = const_cast<obs_source_t *>(source);
	// With incomplete counts the source is treated as if listed twice, which forces the search
	// from the front and cannot wrongly report it as absent.
	const int count = sourcesCounted ? sources.value(source) : 2;
	if (count == 0)
		return -1;
	if (count == 1) {
		for (qsizetype i = entries.size() - 1; i >= 0; --i)
			if (obs_weak_source_references_source(entries[i].source, key))
				return int(i);
		return -1;
	}
	for (qsizetype i = 0; i < entries.size(); ++i)
		if (obs_weak_source_references_source(entries[i].source, key))
			return int(i);
	return -1;
}

// The caller must hold the mutex for as long as it uses the pointer, which leads into the
// registry. A collection not yet registered gives null and is not created, unlike with
// registry[key].
VTOSceneDataManager::Collection *VTOSceneDataManager::currentCollection()
{
	auto it = registry.find(currentCollectionKey());
	return it == registry.end() ? nullptr : &it->second;
}

SceneEntryList *VTOSceneDataManager::currentList()
{
	Collection *collection = currentCollection();
	return collection ? &collection->entries : nullptr;
}

const SceneEntryList *VTOSceneDataManager::list(const QString &key) const
{
	// An empty key stands for the current collection. The caller must hold the mutex.
	auto it = registry.find(key.isEmpty() ? currentCollectionKey() : key);
	return it == registry.end() ? nullptr : &it->second.entries;
}

void VTOSceneDataManager::addScene(const QString &name, VTOSceneItemView *view)
{
	pens()->addScene(name);
	std::lock_guard lock(mutex);
	Collection &collection = registry[currentCollectionKey()];
	SceneEntryList &entries = collection.entries;
	// The first entry of the name takes the view, as when a later one
	// carries the same name.
	if (const int index = collection.indexOf(name); index >= 0) {
		SceneEntry &entry = entries[index];
		// The registry owns its tiles: one replaced goes as a removed one does.
		if (entry.view != view)
			retire(entry.view);
		entry.view = view;
		// An entry that came through addPendingScene already has its source set and counted, so it
		// is not counted again here.
		if (view && !entry.source) {
			entry.source = weak_of(view->getScene());
			collection.countSource(view->getScene());
		}
		// Hands a pending entry's scene and connections to the tile and empties them here, so the
		// registry no longer keeps the scene alive.
		if (view && (entry.scene || !entry.connections.empty())) {
			view->SetData(entry.scene, std::move(entry.connections));
			entry.scene = nullptr;
			entry.connections.clear();
		}
		return;
	}
	SceneEntry entry{name, view, nullptr, {}, nullptr};
	if (view) {
		entry.source = weak_of(view->getScene());
		collection.countSource(view->getScene());
	}
	collection.countName(name);
	entries.append(std::move(entry));
}

void VTOSceneDataManager::addPendingScene(const QString &name, OBSScene scene, const SceneSignalList &connections)
{
	// Declared before the lock and so destroyed after it: locals go in reverse order.
	Graveyard gone;
	std::lock_guard lock(mutex);
	Collection &collection = registry[currentCollectionKey()];
	SceneEntryList &entries = collection.entries;
	// Counted even when an entry is replaced below. The old source keeps its count, which can cost
	// a longer search but not a wrong answer.
	collection.countSource(scene);
	if (const int index = collection.indexOf(name); index >= 0) {
		SceneEntry &entry = entries[index];
		// The copy keeps a reference to the old scene, so overwriting the entry under the lock
		// does not drop the last one.
		gone.append(entry);
		entry.scene = scene;
		entry.connections = connections;
		entry.source = weak_of(scene);
		return;
	}
	collection.countName(name);
	entries.append(SceneEntry{name, nullptr, scene, connections, weak_of(scene)});
}

// Returns the tile that takes the removed one's place, else the one before it. In A, B, C,
// removing B gives the tile of C and removing C gives that of B. The result is null when the name
// is unknown, the list becomes empty or that neighbour still waits for its tile.
VTOSceneItemView *VTOSceneDataManager::removeScene(const QString &name)
{
	pens()->removeScene(name);
	Graveyard gone;
	std::lock_guard lock(mutex);
	Collection *collection = currentCollection();
	if (!collection)
		return nullptr;
	SceneEntryList *entries = &collection->entries;
	const int i = collection->indexOf(name);
	if (i < 0)
		return nullptr;
	retire((*entries)[i].view);
	// Its source stays counted: a count may only be too high.
	collection->uncountName(name);
	gone.append(entries->takeAt(i));
	if (i < entries->size())
		return (*entries)[i].view;
	return i > 0 ? (*entries)[i - 1].view : nullptr;
}

VTOSceneItemView *VTOSceneDataManager::findScene(const QString &name) const
{
	std::lock_guard lock(mutex);
	auto it = registry.find(currentCollectionKey());
	if (it == registry.end())
		return nullptr;
	const int index = it->second.indexOf(name);
	return index < 0 ? nullptr : it->second.entries[index].view;
}

// Changes the first entry of the old name and leaves the tile's own name alone. The pens are told
// after the lock is released, whether or not an entry was found.
void VTOSceneDataManager::renameScene(const QString &oldName, const QString &newName)
{
	{
		std::lock_guard lock(mutex);
		if (Collection *collection = currentCollection()) {
			if (const int index = collection->indexOf(oldName); index >= 0) {
				collection->entries[index].name = newName;
				collection->uncountName(oldName);
				collection->countName(newName);
			}
		}
	}
	pens()->renameScene(oldName, newName);
}

SceneEntryList VTOSceneDataManager::getSceneItems(const QString &key) const
{
	std::lock_guard lock(mutex);
	const SceneEntryList *entries = list(key);
	// A copy, so that callers can walk it without the lock. The view pointers in it are shared
	// with the registry and stay owned by it.
	return entries ? *entries : SceneEntryList();
}

int VTOSceneDataManager::getSceneCount(const QString &key) const
{
	std::lock_guard lock(mutex);
	const SceneEntryList *entries = list(key);
	return entries ? int(entries->size()) : 0;
}

// Replaces a whole list and recounts it. On return the lock is released first, then the references
// in held, then the old entries in gone. Tiles of the old list are not retired here.
void VTOSceneDataManager::setSceneItems(const SceneEntryList &entries, const QString &key)
{
	Graveyard gone;
	std::vector<OBSSource> held;
	std::lock_guard lock(mutex);
	Collection &target = registry[key.isEmpty() ? currentCollectionKey() : key];
	gone.swap(target.entries);
	target.entries = entries;
	target.recount(held);
}

void VTOSceneDataManager::renameCollection(const QString &oldKey, const QString &newKey)
{
	Graveyard gone;
	std::lock_guard lock(mutex);
	auto it = registry.find(oldKey);
	if (it == registry.end() || oldKey == newKey)
		return;
	// Moved out before the erase, which ends the old element. The counts travel with the entries,
	// so no recount is needed, and entries already listed under the new key are dropped after the
	// lock.
	Collection moved = std::move(it->second);
	registry.erase(it);
	Collection &target = registry[newKey];
	gone.swap(target.entries);
	target = std::move(moved);
}

// Looks at the collections in key order, not at the current one first, and takes the first that
// has entries. If its first entry still waits for a tile, the result is empty.
QString VTOSceneDataManager::firstSceneName() const
{
	std::lock_guard lock(mutex);
	for (const auto &[key, collection] : registry) {
		const SceneEntryList &entries = collection.entries;
		if (entries.isEmpty())
			continue;
		const VTOSceneItemView *view = entries.front().view;
		return view ? view->getName() : QString();
	}
	return {};
}

// The target function gets the index and count from before the removal and must return 0 to count
// - 1, as the entry is taken out and then inserted at that index. Names and sources do not change,
// so the counts stay as they are.
void VTOSceneDataManager::moveByName(const QString &name, int (*target)(int index, int count))
{
	std::lock_guard lock(mutex);
	Collection *collection = currentCollection();
	if (!collection)
		return;
	SceneEntryList *entries = &collection->entries;
	const int i = collection->indexOf(name);
	if (i < 0)
		return;
	const int to = target(i, int(entries->size()));
	SceneEntry entry = entries->takeAt(i);
	entries->insert(to, std::move(entry));
}

void VTOSceneDataManager::moveToTop(const QString &name)
{
	moveByName(name, [](int, int) { return 0; });
}

void VTOSceneDataManager::moveUp(const QString &name)
{
	moveByName(name, [](int index, int) { return index > 0 ? index - 1 : index; });
}

void VTOSceneDataManager::moveDown(const QString &name)
{
	moveByName(name, [](int index, int count) { return index < count - 1 ? index + 1 : index; });
}

void VTOSceneDataManager::moveToBottom(const QString &name)
{
	moveByName(name, [](int, int count) { return count - 1; });
}

// The target is the index the entry has afterwards: in A, B, C, D a move from 0 to 2 gives B, C,
// A, D. Indexes outside the list change nothing.
void VTOSceneDataManager::moveInList(int from, int to)
{
	std::lock_guard lock(mutex);
	Collection *collection = currentCollection();
	SceneEntryList *entries = collection ? &collection->entries : nullptr;
	const int count = entries ? int(entries->size()) : 0;
	if (from == to || from < 0 || to < 0 || from >= count || to >= count)
		return;
	// An entry still waiting for its tile moves under its listed name.
	SceneEntry entry = entries->takeAt(from);
	if (entry.view && entry.view->getName() != entry.name) {
		collection->uncountName(entry.name);
		entry.name = entry.view->getName();
		collection->countName(entry.name);
	}
	entries->insert(to, std::move(entry));
}

// Cells are numbered row by row, and the entry goes in front of the one at the target cell. With 3
// columns and A to F, moving B from row 0, column 1 to row 1, column 1 gives s = 1 and t = 4.
// Taking B out shifts E to 3, so B is inserted at t - 1 and the list becomes A, C, D, B, E, F. A
// target past the last entry appends.
void VTOSceneDataManager::moveInGrid(int sourceRow, int sourceColumn, int targetRow, int targetColumn, int columns)
{
	if (sourceRow == targetRow && sourceColumn == targetColumn)
		return;
	std::lock_guard lock(mutex);
	Collection *collection = currentCollection();
	if (!collection)
		return;
	SceneEntryList *entries = &collection->entries;
	const int count = int(entries->size());
	const int s = sourceRow * columns + sourceColumn;
	if (s < 0 || s >= count)
		return;
	const int t = targetRow * columns + targetColumn;
	SceneEntry entry = entries->takeAt(s);
	if (entry.view && entry.view->getName() != entry.name) {
		collection->uncountName(entry.name);
		entry.name = entry.view->getName();
		collection->countName(entry.name);
	}
	const bool later = targetRow > sourceRow || (targetRow == sourceRow && targetColumn > sourceColumn);
	if (t >= count)
		entries->append(std::move(entry));
	else if (t <= 0)
		entries->prepend(std::move(entry));
	else
		entries->insert(later ? t - 1 : t, std::move(entry));
}

void VTOSceneDataManager::moveLastTo(int index)
{
	std::lock_guard lock(mutex);
	SceneEntryList *entries = currentList();
	if (!entries || index < 0 || index >= entries->size())
		return;
	SceneEntry last = entries->takeLast();
	// The index is checked against the size before the removal, so the highest one allowed puts
	// the entry back at the end.
	entries->insert(index, std::move(last));
}

void VTOSceneDataManager::clear()
{
	pens()->removeAllScenes();
	// Outlives the lock and the graphics hold below, so scene references and connections are
	// dropped after both.
	std::map<QString, Collection> gone;
	{
		std::lock_guard lock(mutex);
		gone.swap(registry);
	}
	// The tiles' displays go at once, all under one hold and outside the
	// lock: a libobs thread may ask for the scenes while it holds graphics.
	std::vector<VTOSceneItemView *> views;
	for (auto &[key, collection] : gone)
		for (SceneEntry &entry : collection.entries)
			if (entry.view)
				views.push_back(entry.view);
	const VTOGraphicsHold hold(views.size() > 1);
	for (VTOSceneItemView *view : views) {
		// The callback goes while the display still exists, as RemoveDrawCallback needs it to
		// unregister. The thumbnail follows, when no further frame can make it again.
		view->Display()->RemoveDrawCallback();
		view->Display()->DestroyDisplay();
		view->Display()->DestroyThumbnail();
		retire(view);
	}
}

bool VTOSceneDataManager::findSceneSource(obs_source_t *source, QString *name, bool *pending) const
{
	if (!source)
		return false;
	std::lock_guard lock(mutex);
	auto it = registry.find(currentCollectionKey());
	if (it == registry.end())
		return false;
	const int index = it->second.indexOf(source);
	if (index < 0)
		return false;
	// The view is compared with null but not used, which is what lets other threads call this.
	const SceneEntry &entry = it->second.entries[index];
	if (name)
		*name = entry.name;
	if (pending)
		*pending = entry.view == nullptr;
	return true;
}

std::vector<OBSSource> VTOSceneDataManager::sceneSources() const
{
	std::vector<OBSSource> sources;
	std::lock_guard lock(mutex);
	const SceneEntryList *entries = list(QString());
	if (!entries)
		return sources;
	for (const SceneEntry &entry : *entries) {
		OBSSourceAutoRelease strong = obs_weak_source_get_source(entry.source);
		if (strong)
			sources.emplace_back(strong.Get());
	}
	return sources;
}
