/*
 * Keeps the scenes twice, as Row records in `rows` and as items in `rowsView`, matched by index,
 * so removals, moves and reorders change both. rowsMutex guards the records alone; it is let go
 * before the widget or the main window is called. Changes made by the code block the widget's
 * signals, so that they do not come back as a user's rename. Clicks and renames go to libobs or to
 * the main window, which is looked up among the parents. The transitions live in the picker's item
 * data, and SetTransition puts the chosen one on output channel 0.
 */
#include "plain-scene-list.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "window-basic-main.hpp"

#include <obs-compat/obs-compat.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Gives a null source for empty item data, as with an index outside the picker.
OBSSource plain_transition_of(const QVariant &data)
{
	return data.value<OBSSource>();
}

// Queued, because transition signals may be raised on a libobs thread while the slot must run on
// the window's own. The slot is found by its name at run time, so renaming it in the window breaks
// this without a compile error.
void plain_queue_on_window(void *window, const char *slot)
{
	QMetaObject::invokeMethod(static_cast<QObject *>(window), slot, Qt::QueuedConnection);
}

} // namespace

struct OBSPlainSceneList::Row final : OBSSceneListItem {
	Row(OBSPlainSceneList *owner, const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections)
		: owner(owner), name(name), scene(scene), connections(std::move(connections))
	{
	}

	OBSScene getScene() const override { return scene; }
	// Opens the row's editor; the edited text then arrives in rowRenamed. rowOf locks rowsMutex,
	// so the caller must not hold it. A name no longer listed gives row -1, for which the widget
	// has no item, and nothing happens.
	void OnRenameOperation() override
	{
		const int row = owner->rowOf(name);
		if (QListWidgetItem *item = owner->rowsView->item(row))
			owner->rowsView->editItem(item);
	}

	OBSPlainSceneList *owner;
	QString name;
	// The list holds the collection's scenes, as the studio's does: a
	// loaded scene nothing else holds lives until it is removed.
	OBSScene scene;
	// Declared after `scene`, so the signals are disconnected before the scene's reference is
	// dropped.
	std::vector<OBSSignal> connections;
};

OBSPlainSceneList::OBSPlainSceneList(QWidget *parent) : OBSSceneList(parent)
{
	auto *box = new QVBoxLayout(this);
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(0);
	rowsView = new QListWidget(this);
	rowsView->setObjectName(QStringLiteral("plainSceneRows"));
	rowsView->setFrameShape(QFrame::NoFrame);
	// A double click does not open the editor; only the platform's edit key or OnRenameOperation
	// does.
	rowsView->setEditTriggers(QAbstractItemView::EditKeyPressed);
	box->addWidget(rowsView, 1);

	auto *picker = new QHBoxLayout;
	picker->setContentsMargins(4, 4, 4, 4);
	transitions = new QComboBox(this);
	transitions->setObjectName(QStringLiteral("plainTransitions"));
	transitions->setAccessibleName(lookup_text("Transition"));
	picker->addWidget(transitions, 1);
	auto *durationLabel = new QLabel(lookup_text("Basic.TransitionDuration"), this);
	picker->addWidget(durationLabel);
	duration = new QSpinBox(this);
	duration->setObjectName(QStringLiteral("plainTransitionDuration"));
	// The box clamps what setTransitionDuration passes in: 0 becomes 2, and 20000 becomes 10000.
	duration->setRange(2, 10000);
	duration->setSingleStep(50);
	duration->setValue(300);
	duration->setSuffix(QStringLiteral(" ms"));
	durationLabel->setBuddy(duration);
	picker->addWidget(duration);
	box->addLayout(picker);

	// Connected after the starting values are set, so building the list does not report the 300 ms
	// to the window.
	connect(rowsView, &QListWidget::itemClicked, this, &OBSPlainSceneList::rowClicked);
	connect(rowsView, &QListWidget::itemChanged, this, &OBSPlainSceneList::rowRenamed);
	// Runs for changes made by code as well as by the user, unless the picker's signals are
	// blocked.
	connect(transitions, &QComboBox::currentIndexChanged, this, [this] { SetTransition(getCurrentTransition()); });
	connect(duration, &QSpinBox::valueChanged, this, [this](int ms) {
		if (OBSBasic *main = window())
			main->OnTransitionDurationValueChanged(ms);
	});
}

OBSPlainSceneList::~OBSPlainSceneList() = default;

// Looked up at each call by walking up the parents. Null when the list does not sit under a main
// window, so callers check it.
OBSBasic *OBSPlainSceneList::window() const
{
	for (QObject *up = parent(); up; up = up->parent())
		if (auto *main = qobject_cast<OBSBasic *>(up))
			return main;
	return nullptr;
}

// Takes rowsMutex, which is not recursive: calling this with the lock held would deadlock. The
// first row of that name wins; -1 means none.
int OBSPlainSceneList::rowOf(const QString &name) const
{
	std::lock_guard lock(rowsMutex);
	for (size_t i = 0; i < rows.size(); ++i)
		if (rows[i]->name == name)
			return int(i);
	return -1;
}

void OBSPlainSceneList::showRows()
{
	QStringList names;
	{
		// The names are copied under the lock and the widget is rebuilt without it.
		std::lock_guard lock(rowsMutex);
		for (const auto &row : rows)
			names.append(row->name);
	}
	const int current = rowsView->currentRow();
	const QString currentName = rowsView->currentItem() ? rowsView->currentItem()->text() : QString();
	QSignalBlocker blocker(rowsView);
	rowsView->clear();
	for (const QString &name : names) {
		auto *item = new QListWidgetItem(name, rowsView);
		item->setFlags(item->flags() | Qt::ItemIsEditable);
	}
	const int again = names.indexOf(currentName);
	// The selection follows the name; if that is gone, the old row number is kept within the list.
	// With row 4 current and 3 names left, min(4, 2) selects row 2; with no names left the result
	// is -1, no selection.
	rowsView->setCurrentRow(again >= 0 ? again : std::min(current, int(names.size()) - 1));
}

void OBSPlainSceneList::AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections,
				     bool)
{
	{
		std::lock_guard lock(rowsMutex);
		rows.push_back(std::make_unique<Row>(this, name, scene, std::move(connections)));
	}
	// Widgets may be touched on their own thread only. The record is already listed, and the
	// queued rebuild reads the whole list, so several waiting rebuilds do no harm.
	if (QThread::currentThread() != thread()) {
		QMetaObject::invokeMethod(this, &OBSPlainSceneList::showRows, Qt::QueuedConnection);
		return;
	}
	// Setting the flags changes the item, which would otherwise reach rowRenamed.
	QSignalBlocker blocker(rowsView);
	auto *item = new QListWidgetItem(name, rowsView);
	item->setFlags(item->flags() | Qt::ItemIsEditable);
}

bool OBSPlainSceneList::RemoveSceneView(const QString &name)
{
	const int row = rowOf(name);
	if (row < 0)
		return false;
	// Read before the item is taken out, since that moves the widget's current row.
	const bool wasCurrent = rowsView->currentRow() == row;
	// Outlives the lock below: the row and its scene reference are released when the function
	// returns, after the window has been called.
	std::unique_ptr<Row> gone;
	{
		std::lock_guard lock(rowsMutex);
		gone = std::move(rows[size_t(row)]);
		rows.erase(rows.begin() + row);
	}
	{
		QSignalBlocker blocker(rowsView);
		// takeItem hands the item over to the caller, so it has to be deleted here.
		delete rowsView->takeItem(row);
	}
	OBSBasic *main = window();
	// The current scene that goes hands over to its neighbour.
	if (main && wasCurrent && rowsView->count() > 0) {
		// The row that moved up into the gap, or the new last one. Removing row 2 of 3 leaves 2
		// rows, so min(2, 1) picks row 1.
		const int next = std::min(row, rowsView->count() - 1);
		rowsView->setCurrentRow(next);
		OBSScene neighbour;
		{
			std::lock_guard lock(rowsMutex);
			neighbour = rows[size_t(next)]->getScene();
		}
		main->SetCurrentScene(OBSSource(obs_scene_get_source(neighbour)), false);
	}
	if (main)
		main->SaveProjectImmediately();
	return true;
}

// Changes the record and the shown text, not the libobs source. Returns false when the old name is
// not listed, which makes a repeated call for the same rename harmless.
bool OBSPlainSceneList::RenameScene(const QString &prevName, const QString &newName)
{
	const int row = rowOf(prevName);
	if (row < 0)
		return false;
	{
		std::lock_guard lock(rowsMutex);
		rows[size_t(row)]->name = newName;
	}
	if (QListWidgetItem *item = rowsView->item(row)) {
		QSignalBlocker blocker(rowsView);
		item->setText(newName);
	}
	return true;
}

bool OBSPlainSceneList::HasScene(obs_scene_t *scene) const
{
	std::lock_guard lock(rowsMutex);
	// Compares the scene pointers, not the names.
	return std::any_of(rows.begin(), rows.end(), [&](const auto &row) { return row->scene.Get() == scene; });
}

std::vector<std::string> OBSPlainSceneList::getSceneOrder() const
{
	std::vector<std::string> names;
	std::lock_guard lock(rowsMutex);
	for (const auto &row : rows)
		names.push_back(row->name.toStdString());
	return names;
}

std::vector<OBSSource> OBSPlainSceneList::getSceneSources() const
{
	std::vector<OBSSource> sources;
	std::lock_guard lock(rowsMutex);
	for (const auto &row : rows)
		sources.emplace_back(obs_scene_get_source(row->scene));
	return sources;
}

int OBSPlainSceneList::getSceneCount() const
{
	std::lock_guard lock(rowsMutex);
	return int(rows.size());
}

std::string OBSPlainSceneList::getFirstSceneName() const
{
	std::lock_guard lock(rowsMutex);
	return rows.empty() ? std::string() : rows.front()->name.toStdString();
}

// The names must be the listed ones in another order. All checks come before the first move, so a
// false return leaves the rows as they were.
bool OBSPlainSceneList::setSceneOrder(const std::vector<std::string> &names)
{
	{
		std::lock_guard lock(rowsMutex);
		if (names.size() != rows.size())
			return false;
		// Maps each name to its row numbers. With rows A, B, C and names C, A, B, `picked` becomes
		// 2, 0, 1.
		std::unordered_multimap<std::string, size_t> at;
		for (size_t i = 0; i < rows.size(); ++i)
			at.emplace(rows[i]->name.toStdString(), i);
		// Each row once: a name listed twice takes a second row of that name.
		std::vector<size_t> picked;
		picked.reserve(rows.size());
		for (const std::string &name : names) {
			auto found = at.find(name);
			if (found == at.end())
				return false;
			picked.push_back(found->second);
			at.erase(found);
		}
		std::vector<std::unique_ptr<Row>> ordered;
		ordered.reserve(rows.size());
		for (size_t index : picked)
			ordered.push_back(std::move(rows[index]));
		rows = std::move(ordered);
	}
	// Called after the block above has ended, as showRows takes the same lock.
	showRows();
	return true;
}

void OBSPlainSceneList::clear()
{
	// Released outside the lock: a scene's end runs libobs' signals.
	std::vector<std::unique_ptr<Row>> gone;
	{
		std::lock_guard lock(rowsMutex);
		gone.swap(rows);
	}
	QSignalBlocker blocker(rowsView);
	rowsView->clear();
}

// Selects the row of that name and hands its scene to the window. False when the name is not
// listed; without a window the row is still selected.
bool OBSPlainSceneList::SetCurrentItem(const QString &name)
{
	const int row = rowOf(name);
	if (row < 0)
		return false;
	OBSScene scene;
	{
		std::lock_guard lock(rowsMutex);
		// A counted copy, so the scene stays alive once the lock is released and the window is
		// called.
		scene = rows[size_t(row)]->getScene();
	}
	if (OBSBasic *main = window(); main && scene)
		main->SetScene(scene);
	QSignalBlocker blocker(rowsView);
	rowsView->setCurrentRow(row);
	return true;
}

// The pointer belongs to `rows` and dies with its row; callers must not keep it past a removal or
// clear().
OBSSceneListItem *OBSPlainSceneList::GetCurrentItem() const
{
	const int row = rowsView->currentRow();
	std::lock_guard lock(rowsMutex);
	return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)].get() : nullptr;
}

// Made for steps of 1 and -1: swapping two records matches taking an item out and putting it back
// only for neighbours. A longer step would put the widget and the records in different orders.
void OBSPlainSceneList::moveCurrentBy(int step)
{
	const int from = rowsView->currentRow();
	const int to = from + step;
	{
		std::lock_guard lock(rowsMutex);
		// Stops at both ends and when nothing is selected: row 0 moved up gives -1, the last row
		// moved down gives the row count.
		if (from < 0 || to < 0 || size_t(to) >= rows.size())
			return;
		std::swap(rows[size_t(from)], rows[size_t(to)]);
	}
	QSignalBlocker blocker(rowsView);
	// The item is taken out before the insertion, so `to` counts in the shortened list. Moving row
	// 1 of 3 down leaves 2 items, and inserting at 2 appends it.
	rowsView->insertItem(to, rowsView->takeItem(from));
	rowsView->setCurrentRow(to);
}

void OBSPlainSceneList::moveSceneUp()
{
	moveCurrentBy(-1);
}

void OBSPlainSceneList::moveSceneDown()
{
	moveCurrentBy(1);
}

void OBSPlainSceneList::ensureCurrentItemVisible(bool scroll)
{
	if (scroll && rowsView->currentItem())
		rowsView->scrollToItem(rowsView->currentItem());
}

void OBSPlainSceneList::rowClicked(QListWidgetItem *item)
{
	OBSBasic *main = window();
	const int row = rowsView->row(item);
	OBSScene scene;
	{
		std::lock_guard lock(rowsMutex);
		if (row < 0 || size_t(row) >= rows.size())
			return;
		scene = rows[size_t(row)]->getScene();
	}
	OBSSceneAutoRelease current = main ? main->GetCurrentScene() : nullptr;
	// A click on the scene that is already current does nothing.
	if (main && scene && current.Get() != scene.Get())
		main->SetCurrentScene(OBSSource(obs_scene_get_source(scene)), false);
}

// Runs once the item shows the new text, so the old name comes from the record. Refused names are
// put back; an accepted one goes to libobs, with an undo step when there is a window.
void OBSPlainSceneList::rowRenamed(QListWidgetItem *item)
{
	const int row = rowsView->row(item);
	QString oldName;
	OBSScene scene;
	{
		std::lock_guard lock(rowsMutex);
		if (row < 0 || size_t(row) >= rows.size())
			return;
		oldName = rows[size_t(row)]->name;
		scene = rows[size_t(row)]->getScene();
	}
	obs_source_t *source = obs_scene_get_source(scene);
	// Trims the ends and turns inner runs of white space into one space: "  Main   Cam " becomes
	// "Main Cam".
	const QString newName = item->text().simplified();
	if (!source || newName == oldName) {
		QSignalBlocker blocker(rowsView);
		// Needed even for an equal name, as the typed text may still differ from it in its spaces.
		item->setText(oldName);
		return;
	}
	OBSBasic *main = window();
	// Looks among all the public sources of libobs, not only the scenes, so the name of an input
	// is refused too.
	OBSSourceAutoRelease taken = obs_get_source_by_name(newName.toUtf8().constData());
	if (taken || newName.isEmpty()) {
		{
			QSignalBlocker blocker(rowsView);
			// Put back before the box opens, so the refused name does not stay in the list behind
			// it.
			item->setText(oldName);
		}
		message_box_warning(main, lookup_text("Alert.Title"),
				    lookup_text(newName.isEmpty() ? "NoNameEntered.Text" : "NameExists.Text"));
		return;
	}
	if (main) {
		// By UUID: another source may take the name in between.
		auto renameTo = [](const std::string &name) {
			return [name](const std::string &uuid) {
				OBSSourceAutoRelease renamed = obs_get_source_by_uuid(uuid.c_str());
				if (renamed)
					obs_source_set_name(renamed, name.c_str());
			};
		};
		const std::string uuid = obs_source_get_uuid(source);
		// Undo sets the old name and redo the new one; both are given the same UUID to find the
		// source.
		main->UndoStack().add_action(lookup_text("Undo.Rename").arg(newName), renameTo(oldName.toStdString()),
					     renameTo(newName.toStdString()), uuid, uuid, false);
	}
	// libobs' rename signal renames the row.
	obs_source_set_name(source, newName.toUtf8().constData());
	// If the signal has already renamed the row, the old name is not found and this call does
	// nothing.
	RenameScene(oldName, newName);
}

void OBSPlainSceneList::clearTransitions()
{
	{
		// Without the block, emptying the picker would run SetTransition with null and clear
		// output channel 0.
		QSignalBlocker blocker(transitions);
		transitions->clear();
	}
	// Disconnects the stop signals and drops the references held for them.
	watched.clear();
}

// Signals are left on: in an empty picker the first added item becomes current and runs
// SetTransition at once. Null entries are skipped.
void OBSPlainSceneList::addTransitions(const std::vector<OBSSource> &list)
{
	for (const OBSSource &transition : list)
		if (transition)
			transitions->addItem(QString::fromUtf8(obs_source_get_name(transition)),
					     QVariant::fromValue(transition));
	transitions->setCurrentIndex(0);
}

void OBSPlainSceneList::AddTransition(obs_source_t *transition)
{
	if (transition)
		transitions->addItem(QString::fromUtf8(obs_source_get_name(transition)),
				     QVariant::fromValue(OBSSource(transition)));
}

// Ties the transition's two stop signals to the main window. Does nothing for a null transition or
// without a window.
void OBSPlainSceneList::initTransition(obs_source_t *transition)
{
	OBSBasic *main = window();
	if (!transition || !main)
		return;
	signal_handler_t *handler = obs_source_get_signal_handler(transition);
	Watched entry;
	entry.transition = transition;
	entry.videoStop.Connect(
		handler, "transition_video_stop",
		[](void *data, calldata_t *) { plain_queue_on_window(data, "TransitionStopped"); }, main);
	entry.stop.Connect(
		handler, "transition_stop",
		[](void *data, calldata_t *) { plain_queue_on_window(data, "TransitionFullyStopped"); }, main);
	watched.push_back(std::move(entry));
}

void OBSPlainSceneList::enableTransitionWidgets(bool enable)
{
	transitions->setEnabled(enable);
	duration->setEnabled(enable);
}

// Exact match, first one wins. The pointer carries no reference of its own: the picker's item data
// keeps the source alive, so it holds until the picker is cleared.
obs_source_t *OBSPlainSceneList::findTransition(const char *name) const
{
	if (!name)
		return nullptr;
	for (int i = 0; i < transitions->count(); ++i) {
		OBSSource transition = plain_transition_of(transitions->itemData(i));
		const char *own = obs_source_get_name(transition);
		if (own && std::strcmp(own, name) == 0)
			return transition;
	}
	return nullptr;
}

OBSSource OBSPlainSceneList::getCurrentTransition() const
{
	return plain_transition_of(transitions->currentData());
}

OBSSource OBSPlainSceneList::getTransitionAt(int index) const
{
	return plain_transition_of(transitions->itemData(index));
}

int OBSPlainSceneList::getTransitionCount() const
{
	return transitions->count();
}

QComboBox *OBSPlainSceneList::getTransitionComboBox() const
{
	return transitions;
}

QSpinBox *OBSPlainSceneList::getTransitionDurationWidget() const
{
	return duration;
}

// The caller owns the returned array and must release it.
obs_data_array_t *OBSPlainSceneList::SaveTransitions() const
{
	obs_data_array_t *array = obs_data_array_create();
	for (int i = 0; i < transitions->count(); ++i) {
		OBSSource transition = getTransitionAt(i);
		// A transition without settings to change is left out.
		if (!transition || !obs_source_configurable(transition))
			continue;
		OBSDataAutoRelease entry = obs_data_create();
		OBSDataAutoRelease settings = obs_source_get_settings(transition);
		obs_data_set_string(entry, "name", obs_source_get_name(transition));
		obs_data_set_string(entry, "id", obs_obj_get_id(transition));
		obs_data_set_obj(entry, "settings", settings);
		obs_data_array_push_back(array, entry);
	}
	return array;
}

// Restores what SaveTransitions wrote, then sets the duration and the current transition. A null
// array adds nothing, and `fallback` is used when no transition is named `current`.
void OBSPlainSceneList::LoadTransitions(obs_data_array_t *array, obs_source_t *fallback, int ms, const char *current,
					const std::function<void(obs_source_t *)> &created)
{
	const size_t count = array ? obs_data_array_count(array) : 0;
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease entry = obs_data_array_item(array, i);
		OBSDataAutoRelease settings = obs_data_get_obj(entry, "settings");
		OBSSourceAutoRelease transition = obs_source_create_private(
			obs_data_get_string(entry, "id"), obs_data_get_string(entry, "name"), settings);
		// An invalid transition is kept out of the picker, yet `created` below is still called
		// with it.
		if (!obs_obj_invalid(transition)) {
			initTransition(transition);
			// Keeps the first item added to an empty picker from becoming the output before the
			// wanted one is known.
			QSignalBlocker blocker(transitions);
			AddTransition(transition);
		}
		if (created)
			created(transition);
	}
	obs_source_t *chosen = findTransition(current);
	setTransitionDuration(ms);
	SetTransition(chosen ? chosen : fallback);
}

// Also takes a transition that is not in the picker: the picker then keeps its index while the
// output changes. Null clears output channel 0.
void OBSPlainSceneList::SetTransition(obs_source_t *transition)
{
	int index = -1;
	for (int i = 0; i < transitions->count() && index < 0; ++i)
		if (getTransitionAt(i).Get() == transition)
			index = i;
	if (index >= 0 && index != transitions->currentIndex()) {
		// Otherwise the index change would call this method again.
		QSignalBlocker blocker(transitions);
		transitions->setCurrentIndex(index);
	}
	// The old transition hands the scenes it showed to the new one.
	OBSSourceAutoRelease old = obs_get_output_source(0);
	if (old && transition) {
		// The swap must enclose the change of the output source: begin before it, end after it.
		obs_transition_swap_begin(transition, old);
		obs_set_output_source(0, transition);
		obs_transition_swap_end(transition, old);
	} else {
		obs_set_output_source(0, transition);
	}
	// A fixed transition has a length of its own, so the duration box is hidden for it.
	const bool fixed = transition && obs_transition_fixed(transition);
	duration->setVisible(!fixed);
	if (OBSBasic *main = window())
		main->OnTransitionSet();
}

obs_source_t *OBSPlainSceneList::currentTransition() const
{
	// The picker keeps the reference.
	return getCurrentTransition().Get();
}

void OBSPlainSceneList::setTransitionDuration(int ms)
{
	// Reaches the window through valueChanged, but only when the clamped value differs from the
	// present one.
	duration->setValue(ms);
}

int OBSPlainSceneList::transitionDuration() const
{
	return duration->value();
}
