// The main window's docks: the built-in ones, the registers of plug-in and
// browser docks, their Docks menu entries, the lock, the side corners, the
// reset, and the small View toggles that sit beside them.

#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"
#include "window-dock-browser.hpp"
#include "window-dock-youtube-app.hpp"
#include "window-main-frame.hpp"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>

#include <util/platform.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QSignalBlocker>

#include <initializer_list>

namespace {

constexpr const char *k_module = "main/main-frame";

constexpr QDockWidget::DockWidgetFeatures k_all_features =
	QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
// The main panels can be moved about but never closed.
constexpr QDockWidget::DockWidgetFeatures k_main_features =
	QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;

// The elapsed time is compared with <=, so a refresh goes through from 5,000,000,000 ns, five
// seconds, after the last one.
constexpr uint64_t k_youtube_refresh_gap_ns = 4999999999ULL;

QDockWidget::DockWidgetFeatures extra_features(bool locked)
{
	return locked ? QDockWidget::NoDockWidgetFeatures : k_all_features;
}

// Walks from the last entry, as removing dead ones needs.
void prune_dead(QList<QPointer<QDockWidget>> &docks, QStringList &names)
{
	// Going backwards, a removal does not move the entries still to be visited. The two lists run
	// in parallel: the same index leaves both, and the size test covers a shorter list of names.
	for (qsizetype i = docks.size() - 1; i >= 0; --i) {
		if (docks[i])
			continue;
		docks.removeAt(i);
		if (i < names.size())
			names.removeAt(i);
	}
}

} // namespace

std::shared_ptr<QDockWidget> OBSBasic::HoldExtraDock(QDockWidget *dock)
{
	// A dock its parent or a plug-in already deleted is not deleted again.
	QPointer<QDockWidget> guarded = dock;
	// The deleter ignores the pointer it is handed and goes by the guard, which is null if the
	// dock died elsewhere. A browser dock has its embedded browser closed first, while the dock
	// still exists.
	return std::shared_ptr<QDockWidget>(dock, [guarded](QDockWidget *) {
		if (auto *browser = qobject_cast<BrowserDock *>(guarded.data()))
			browser->closeEmbeddedBrowser();
		delete guarded.data();
	});
}

void OBSBasic::SetupBuiltInDocks()
{
	for (QDockWidget *dock :
	     {static_cast<QDockWidget *>(ui->scenesDock), static_cast<QDockWidget *>(ui->sourcesDock),
	      static_cast<QDockWidget *>(ui->mixerDock), static_cast<QDockWidget *>(ui->chatDock)}) {
		SetupDockToggleAction(dock);
		ui->menuDocks->addAction(dock->toggleViewAction());
		// The studio's own views show them later.
		dock->hide();
	}
	// A reset hides the controls and the statistics: their entries bring them back.
	for (QDockWidget *dock :
	     {static_cast<QDockWidget *>(controlsDock.data()), static_cast<QDockWidget *>(statsDock.data())}) {
		if (!dock)
			continue;
		SetupDockToggleAction(dock);
		ui->menuDocks->addAction(dock->toggleViewAction());
	}
}

void OBSBasic::SetupDockToggleAction(QDockWidget *dock)
{
	if (!dock)
		return;
	QAction *action = dock->toggleViewAction();
	// Qt's own handler hangs on this signal too and is dropped here, so the lambda below alone
	// shows and hides the dock. A second call likewise replaces the earlier lambda instead of
	// stacking another.
	disconnect(action, &QAction::triggered, nullptr, nullptr);

	QPointer<QDockWidget> guarded = dock;
	connect(action, &QAction::triggered, this, [this, guarded](bool checked) {
		if (!guarded)
			return;
		// The dock's signals are held back while the menu changes its visibility, so listeners to
		// visibilityChanged are not told; the vis property records the chosen state.
		const QSignalBlocker blocker(guarded.data());
		// The chat entry does not show the dock: it asks the main frame for its chat view and
		// leaves the vis property alone.
		if (guarded->objectName() == QLatin1String("chatDock")) {
			if (OBSMainFrame *frame = mainFrameApi())
				frame->showChatView(true, false);
			return;
		}
		guarded->setVisible(checked);
		guarded->setProperty("vis", checked);
	});
	// Whoever disables the entry sees it enabled again at once; the blocker keeps that from
	// emitting enabledChanged a second time.
	connect(action, &QAction::enabledChanged, this, [action](bool enabled) {
		if (enabled)
			return;
		const QSignalBlocker blocker(action);
		action->setEnabled(true);
	});
}

// Falls back to a forced reset, which asks nothing, when no layout is stored, the text is empty or
// restoreState refuses it. The warning is logged only in the last case.
void OBSBasic::RestoreDockState()
{
	config_t *global = global_config();
	const char *state = global ? config_get_string(global, "BasicWindow", "DockState") : nullptr;
	// fromBase64 skips what is not Base64, so a damaged text is caught by restoreState.
	if (state && *state && restoreState(QByteArray::fromBase64(QByteArray(state)))) {
		saveDocksVisibleState();
		return;
	}
	if (state && *state)
		log_warn(false, k_module, __FILE__, __LINE__, "the saved dock layout could not be restored");
	on_resetDocks_triggered(true);
}

// setChecked emits toggled only on a change, so with a stored false and an unticked action nothing
// would reach the docks. The slots are therefore called directly, and the actions are set with
// their signals blocked, which keeps the slots from running twice.
void OBSBasic::RestoreDockModes()
{
	config_t *global = global_config();
	const bool locked = global && config_get_bool(global, "BasicWindow", "DocksLocked");
	const bool side = global && config_get_bool(global, "BasicWindow", "SideDocks");
	on_lockDocks_toggled(locked);
	{
		const QSignalBlocker blocker(ui->lockDocks);
		ui->lockDocks->setChecked(locked);
	}
	on_sideDocks_toggled(side);
	const QSignalBlocker blocker(ui->sideDocks);
	ui->sideDocks->setChecked(side);
}

// A fixed set of built-in names counts as used, as do the names in the three registers below; the
// comparison is case-sensitive.
bool OBSBasic::IsDockNameUsed(const QString &name) const
{
	static const char *const reserved[] = {"scenesDock",      "sourcesDock",  "mixerDock",
					       "transitionsDock", "controlsDock", "statsDock"};
	for (const char *used : reserved)
		if (name == QLatin1String(used))
			return true;
	return legacyExtraDockNames.contains(name) || customExtraDockNames.contains(name) ||
	       apiExtraDockNames.contains(name);
}

void OBSBasic::AddDockWidget(QDockWidget *dock, Qt::DockWidgetArea area, bool browserDock, bool zrb2bDock)
{
	if (!dock || dock->objectName().isEmpty())
		return;

	SetupDockToggleAction(dock);
	dock->setFeatures(extra_features(ui->lockDocks->isChecked()));
	addDockWidget(area, dock);

	QMenu *menu = ui->menuDocks;
	if (zrb2bDock && !zrb2bDocksSeparator)
		zrb2bDocksSeparator = menu->addSeparator();
	// The browser separator goes in front of the cloud-B2B one if that is already there, so the
	// order of the groups does not depend on which kind of dock came first.
	if (browserDock && !browserDocksSeparator)
		browserDocksSeparator =
			zrb2bDocksSeparator ? menu->insertSeparator(zrb2bDocksSeparator) : menu->addSeparator();

	// Plug-in docks, then the browser group, then the cloud-B2B group.
	QAction *entry = dock->toggleViewAction();
	// Null means the end of the menu. Adding a browser dock, then a plug-in dock, then a cloud-B2B
	// dock gives plug-in entry, separator, browser entry, separator, cloud-B2B entry, since the
	// plug-in entry is inserted before the browser separator.
	QAction *before = nullptr;
	if (zrb2bDock)
		before = nullptr;
	else if (browserDock)
		before = zrb2bDocksSeparator.data();
	else
		before = browserDocksSeparator ? browserDocksSeparator.data() : zrb2bDocksSeparator.data();
	if (before)
		menu->insertAction(before, entry);
	else
		menu->addAction(entry);

	// Browser and cloud-B2B docks are not entered in the plug-in register here. The YouTube
	// control panel is the exception, so that RemoveDockWidget can find it by name. Past this
	// point HoldExtraDock takes over the ownership.
	if (zrb2bDock || (browserDock && dock->objectName() != QLatin1String("youtubeLiveControlPanel")))
		return;
	apiExtraDockNames.append(dock->objectName());
	apiExtraDocks.append(HoldExtraDock(dock));
}

// The register keeps a guarded pointer and no ownership. Name and dock are appended together
// because the name repair and the removal find one through the index of the other. No entry is
// added to the Docks menu here.
void OBSBasic::AddCustomDockWidget(QDockWidget *dock)
{
	if (!dock)
		return;
	connect(dock, &QObject::objectNameChanged, this, &OBSBasic::RepairCustomExtraDockName);
	dock->setFeatures(extra_features(ui->lockDocks->isChecked()));
	addDockWidget(Qt::RightDockWidgetArea, dock);
	customExtraDockNames.append(dock->objectName());
	customExtraDocks.append(dock);
}

// Makes a menu action of its own and returns it, where AddDockWidget uses the dock's toggle
// action. The dock is not placed in an area here.
QAction *OBSBasic::AddLegacyDockWidget(QDockWidget *dock)
{
	if (!dock)
		return nullptr;
	connect(dock, &QObject::objectNameChanged, this, &OBSBasic::RepairOldExtraDockName);

	auto *action = new QAction(dock->windowTitle(), ui->menuDocks);
	if (browserDocksSeparator)
		ui->menuDocks->insertAction(browserDocksSeparator, action);
	else
		ui->menuDocks->addAction(action);
	action->setCheckable(true);
	AssignDockToggle(dock, action);

	legacyExtraDocks.append(dock);
	legacyExtraDockNames.append(dock->objectName());
	dock->setFeatures(extra_features(ui->lockDocks->isChecked()));

	prune_dead(legacyExtraDocks, legacyExtraDockNames);
	return action;
}

void OBSBasic::AssignDockToggle(QDockWidget *dock, QAction *action)
{
	if (!dock || !action)
		return;
	// Two connections keep the action and the dock in step both ways. Each handler blocks the
	// signals of the object it changes, so the change does not bounce back, and each has that
	// object as its context, so the connection ends with it.
	QPointer<QDockWidget> guardedDock = dock;
	QPointer<QAction> guardedAction = action;
	// While exiting, docks being destroyed must not write their visibility back.
	connect(dock->toggleViewAction(), &QAction::toggled, action, [guardedAction](bool checked) {
		if (vto_get_app_exiting() || !guardedAction)
			return;
		const QSignalBlocker blocker(guardedAction.data());
		guardedAction->setChecked(checked);
	});
	connect(action, &QAction::toggled, dock, [guardedDock](bool checked) {
		if (vto_get_app_exiting() || !guardedDock)
			return;
		const QSignalBlocker blocker(guardedDock.data());
		guardedDock->setVisible(checked);
		guardedDock->setProperty("vis", checked);
	});
}

// Gives a renamed dock back the name it was registered under. It works only as a slot: sender() is
// the dock, and a direct call finds no sender and returns.
void OBSBasic::RepairOldExtraDockName()
{
	auto *dock = qobject_cast<QDockWidget *>(sender());
	if (!dock)
		return;
	// setObjectName emits objectNameChanged, which would call this slot again. At the end the
	// former blocking state is put back, which need not be unblocked.
	const bool wasBlocked = dock->blockSignals(true);
	const qsizetype index = legacyExtraDocks.indexOf(dock);
	if (index < 0 || index >= legacyExtraDockNames.size()) {
		log_warn(false, k_module, __FILE__, __LINE__, "A dock got its object name changed");
	} else {
		const QString &name = legacyExtraDockNames[index];
		log_warn(false, k_module, __FILE__, __LINE__, "The dock '%s' got its object name restored",
			 name.toUtf8().constData());
		dock->setObjectName(name);
	}
	dock->blockSignals(wasBlocked);
}

// Works as RepairOldExtraDockName does, but on the custom lists, where a dock must sit at the same
// index as its name.
void OBSBasic::RepairCustomExtraDockName()
{
	auto *dock = qobject_cast<QDockWidget *>(sender());
	if (!dock)
		return;
	const bool wasBlocked = dock->blockSignals(true);
	const qsizetype index = customExtraDocks.indexOf(dock);
	if (index < 0 || index >= customExtraDockNames.size()) {
		log_warn(false, k_module, __FILE__, __LINE__, "A custom dock got its object name changed");
	} else {
		const QString &name = customExtraDockNames[index];
		log_warn(false, k_module, __FILE__, __LINE__, "The custom dock '%s' got its object name restored",
			 name.toUtf8().constData());
		dock->setObjectName(name);
	}
	dock->blockSignals(wasBlocked);
}

// Looks through the plug-in, custom and cloud-B2B registers in that order and stops at the first
// match; an unknown name changes nothing. Ownership decides the rest: docks with a holder have it
// released, custom docks are only detached from the window.
void OBSBasic::RemoveDockWidget(const QString &name)
{
	if (const qsizetype i = apiExtraDockNames.indexOf(name); i >= 0) {
		apiExtraDockNames.removeAt(i);
		if (i < apiExtraDocks.size()) {
			// Releasing the holder deletes the dock.
			apiExtraDocks[i].reset();
			apiExtraDocks.removeAt(i);
		}
		return;
	}
	if (const qsizetype i = customExtraDockNames.indexOf(name); i >= 0) {
		customExtraDockNames.removeAt(i);
		if (i < customExtraDocks.size()) {
			// The plug-in owns it: only taken out of the window.
			if (QDockWidget *dock = customExtraDocks[i].data())
				removeDockWidget(dock);
			customExtraDocks.removeAt(i);
		}
		return;
	}
	if (const qsizetype i = zrb2bBrowserDockNames.indexOf(name); i >= 0) {
		zrb2bBrowserDockNames.removeAt(i);
		if (i < zrb2bBrowserDockUrls.size())
			zrb2bBrowserDockUrls.removeAt(i);
		if (i < zrb2bBrowserDocks.size()) {
			zrb2bBrowserDocks[i].reset();
			zrb2bBrowserDocks.removeAt(i);
		}
		if (zrb2bBrowserDocks.isEmpty())
			zrb2bDocksSeparator.clear();
	}
}

// Unlocked, the main panels become movable and floatable and the other docks closable as well;
// locking takes all of this away from both groups.
void OBSBasic::on_lockDocks_toggled(bool lock)
{
	const QDockWidget::DockWidgetFeatures main = lock ? QDockWidget::NoDockWidgetFeatures : k_main_features;
	for (QDockWidget *dock :
	     {static_cast<QDockWidget *>(ui->scenesDock), static_cast<QDockWidget *>(ui->sourcesDock),
	      static_cast<QDockWidget *>(ui->mixerDock), static_cast<QDockWidget *>(controlsDock)})
		if (dock)
			dock->setFeatures(main);

	const QDockWidget::DockWidgetFeatures extra = extra_features(lock);
	if (statsDock)
		statsDock->setFeatures(extra);
	ui->chatDock->setFeatures(extra);
	for (const QList<std::shared_ptr<QDockWidget>> *docks :
	     {&apiExtraDocks, &zrb2bBrowserDocks, &browserExtraDocks})
		for (const std::shared_ptr<QDockWidget> &dock : *docks)
			if (dock)
				dock->setFeatures(extra);
	for (const QPointer<QDockWidget> &dock : customExtraDocks)
		if (dock)
			dock->setFeatures(extra);
	for (qsizetype i = legacyExtraDocks.size() - 1; i >= 0; --i) {
		if (QDockWidget *dock = legacyExtraDocks[i].data()) {
			dock->setFeatures(extra);
			continue;
		}
		legacyExtraDocks.removeAt(i);
		if (i < legacyExtraDockNames.size())
			legacyExtraDockNames.removeAt(i);
	}

	setDockDetachButtonsEnabled(lock);
}

// Decides which areas get the window's corners: with side docks the left and right areas run the
// full height, otherwise the top and bottom areas run the full width.
void OBSBasic::on_sideDocks_toggled(bool side)
{
	setCorner(Qt::TopLeftCorner, side ? Qt::LeftDockWidgetArea : Qt::TopDockWidgetArea);
	setCorner(Qt::TopRightCorner, side ? Qt::RightDockWidgetArea : Qt::TopDockWidgetArea);
	setCorner(Qt::BottomLeftCorner, side ? Qt::LeftDockWidgetArea : Qt::BottomDockWidgetArea);
	setCorner(Qt::BottomRightCorner, side ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
}

// force skips the question, which RestoreDockState relies on for its fallback. A No returns before
// a dock is moved, though dead legacy entries have been dropped by then.
void OBSBasic::on_resetDocks_triggered(bool force)
{
	prune_dead(legacyExtraDocks, legacyExtraDockNames);

	// The cloud-B2B docks come back by themselves, so they alone ask nothing.
	const bool hasExtraDocks = !legacyExtraDocks.isEmpty() || !apiExtraDocks.isEmpty() ||
				   !customExtraDocks.isEmpty() || !browserExtraDocks.isEmpty();
	if (!force && hasExtraDocks) {
		const VTOAlertView::Button answer = VTOAlertView::question(
			this, lookup_text("ResetUIWarning.Title"), lookup_text("ResetUIWarning.Text"),
			QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton);
		if (answer == QDialogButtonBox::No)
			return;
	}

	// rect().center() is relative to the window, so the frame's corner is added to get a screen
	// position. A window at 100,50 of 1200 by 800 gives 699,449; a dock of 300 by 200 is then
	// moved to 550,350, which centres it there.
	const QPoint centre = frameGeometry().topLeft() + rect().center();
	auto park = [&centre](QDockWidget *dock) {
		dock->show();
		dock->setFloating(true);
		dock->move(centre - dock->rect().center());
		dock->hide();
	};
	for (qsizetype i = legacyExtraDocks.size() - 1; i >= 0; --i) {
		if (QDockWidget *dock = legacyExtraDocks[i].data()) {
			park(dock);
			dock->setProperty("vis", false);
		}
	}
	for (qsizetype i = apiExtraDocks.size() - 1; i >= 0; --i)
		if (apiExtraDocks[i])
			park(apiExtraDocks[i].get());
	for (qsizetype i = customExtraDocks.size() - 1; i >= 0; --i)
		if (customExtraDocks[i])
			park(customExtraDocks[i].data());
	for (qsizetype i = zrb2bBrowserDocks.size() - 1; i >= 0; --i)
		if (zrb2bBrowserDocks[i])
			park(zrb2bBrowserDocks[i].get());
	for (qsizetype i = browserExtraDocks.size() - 1; i >= 0; --i)
		if (browserExtraDocks[i])
			park(browserExtraDocks[i].get());

	// The starting layout is applied after the extra docks have been floated and hidden, so they
	// take up no room in the dock areas when the built-in panels are laid out.
	restoreState(startingDockLayout);

	ui->scenesDock->show();
	ui->sourcesDock->show();
	ui->mixerDock->show();
	if (controlsDock)
		controlsDock->hide();
	ui->chatDock->hide();

	if (config_t *global = global_config()) {
		config_set_bool(global, "ChatConfig", "isResetDockClicked", true);
		config_save_safe(global, "tmp", nullptr);
	}
	saveDocksVisibleState();

	if (statsDock) {
		statsDock->hide();
		statsDock->setFloating(true);
	}

	const QList<QDockWidget *> mainDocks = {ui->scenesDock, ui->sourcesDock, ui->mixerDock};
	// Qt treats these sizes as wishes and scales them to the space there is, so equal or nearly
	// equal numbers give three panels of about the same size.
	resizeDocks(mainDocks, {210, 210, 210}, Qt::Vertical);
	resizeDocks(mainDocks, {509, 509, 510}, Qt::Horizontal);

	activateWindow();
	// This fires toggled only if the action was ticked; the corners then go back to the top and
	// bottom areas.
	ui->sideDocks->setChecked(false);
}

void OBSBasic::on_resetUI_triggered()
{
	// A No to the dock question leaves the docks alone, not the toggles.
	on_resetDocks_triggered(false);
	ui->toggleListboxToolbars->setChecked(true);
	ui->toggleContextBar->setChecked(true);
	ui->toggleSourceIcons->setChecked(true);
	ui->toggleStatusBar->setChecked(true);
	if (config_t *global = global_config())
		config_set_bool(global, "BasicWindow", "gridMode", false);
}

void OBSBasic::on_OBSBasic_customContextMenuRequested(const QPoint &pos)
{
	QWidget *child = childAt(pos);
	const QPoint globalPos = mapToGlobal(pos);
	if (!child) {
		ui->menuDocks->exec(globalPos);
		return;
	}
	// A widget goes on from here only with an object name and a class name containing Dock. Three
	// built-in names then lead to the menus of their panels, and other names open nothing.
	const QString name = child->objectName();
	if (name.isEmpty() || !QString::fromLatin1(child->metaObject()->className()).contains(QLatin1String("Dock")))
		return;
	if (name == QLatin1String("scenesDock"))
		emit ui->scenesFrame->customContextMenuRequested(globalPos);
	else if (name == QLatin1String("sourcesDock"))
		emit ui->sources->customContextMenuRequested(globalPos);
	else if (name == QLatin1String("mixerDock"))
		StackedMixerAreaContextMenuRequested();
}

void OBSBasic::on_sourcePropertiesButton_clicked()
{
	on_actionSourceProperties_triggered();
}

void OBSBasic::on_sourceFiltersButton_clicked()
{
	OpenFilters();
}

void OBSBasic::on_sourceInteractButton_clicked()
{
	OpenInteraction(nullptr);
}

void OBSBasic::RefreshYouTubeAppDock()
{
	// The console is driven by page scripts.
	if (!YouTubeAppDock::PageScriptsAvailable())
		return;
	const uint64_t now = os_gettime_ns();
	if (now - lastYouTubeAppDockRefresh <= k_youtube_refresh_gap_ns)
		return;
	// The time is noted only when a rebuild goes ahead, so calls that come too early do not push
	// the next one further off.
	lastYouTubeAppDockRefresh = now;
	if (youTubeAppDock)
		RemoveDockWidget(youTubeAppDock->objectName());
	youTubeAppDock = new YouTubeAppDock(QStringLiteral("YouTube Live Control Panel"), this);
}

QDockWidget *OBSBasic::GetYouTubeAppDock() const
{
	return youTubeAppDock.data();
}

void OBSBasic::RemoveYouTubeAppDock()
{
	if (!YouTubeAppDock::PageScriptsAvailable())
		return;
	if (youTubeAppDock)
		RemoveDockWidget(youTubeAppDock->objectName());
	// Cleared even if no register held the name, so GetYouTubeAppDock returns null from here on.
	youTubeAppDock.clear();
}
