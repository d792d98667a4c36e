// The docks' title buttons: detach, and the extra buttons of each dock; the
// docks' visibility record and the chat dock's first place.

#include "VTOBasic.h"

#include "VTODrawPen/VTODrawPenView.h"
#include "VTOMainView.h"
#include "VTOPlatformApi/zrb2b/VTOZRB2bBroSettingsManager.h"
#include "beside-frame-placement.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneListView.h"
#include "ui_OBSBasic.h"
#include "window-dock-browser.hpp"
#include "window-dock.hpp"

#include <libwidgetkit/VTODock.h>
#include <libwidgetkit/VTODockTitle.h>
#include <libwidgetkit/VTOMenuPushButton.h>
#include <libwidgetkit/VTOViews.h>

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// A dock detached within this distance of where it sat is moved off it.
constexpr int k_detach_nudge = 20;
// Live pictures are offered up to this many scenes.
constexpr int k_realtime_scene_limit = 10;

// Asks the dock itself for its title widget, which suits set-up; later code that merely looks uses
// existing_title_of. Null for a dock that is not a VTODock.
VTODockTitle *title_of(QDockWidget *dock)
{
	auto *vto = qobject_cast<VTODock *>(dock);
	return vto ? vto->titleWidget() : nullptr;
}

// Only a title already made: looking must not replace Qt's own title.
VTODockTitle *existing_title_of(QDockWidget *dock)
{
	return dock ? qobject_cast<VTODockTitle *>(dock->titleBarWidget()) : nullptr;
}

} // namespace

// The action and the dock are tied both ways: a click toggles the dock, and a dock that changes
// state by any other means, such as dragging, corrects the action's text. The object name matters,
// because setDockDetachButtonsEnabled finds the button in a title by it.
QAction *VTOBasic::makeDetachAction(QDockWidget *dock, QObject *parent)
{
	auto *action = new QAction(parent);
	action->setObjectName(QStringLiteral("detachBtn"));
	action->setEnabled(!ui->lockDocks->isChecked());
	setDetachActionText(action, dock->isFloating());
	// The connections live as long as the main window object, the action and the dock allow, so
	// the lambdas hold guarded pointers: whichever of the two goes first reads as null, and the
	// functions called test for that.
	QPointer<QDockWidget> guardedDock = dock;
	QPointer<QAction> guardedAction = action;
	connect(action, &QAction::triggered, this,
		[this, guardedDock, guardedAction] { toggleDockDetached(guardedDock, guardedAction); });
	connect(dock, &QDockWidget::topLevelChanged, this, [this, guardedDock, guardedAction](bool floating) {
		setDetachActionText(guardedAction, floating);
		// The chat dock keeps its close button in both states. toggleDockDetached hides it when it
		// reattaches a dock that is no browser dock; the signal from setFloating comes after that
		// and shows it again.
		if (guardedDock && guardedDock->objectName() == QLatin1String("chatDock"))
			if (VTODockTitle *title = existing_title_of(guardedDock))
				title->setCloseButtonVisible(true);
	});
	return action;
}

QMenu *VTOBasic::createSceneDisplayMethodMenu()
{
	auto *menu = new QMenu(lookup_text("Setting.Scene.Display.Method"), ui->scenesFrame);
	menu->setObjectName(QStringLiteral("displayMethodMenu"));
	const char *keys[3] = {"Setting.Scene.Display.Realtime.View", "Setting.Scene.Display.Thumbnail.View",
			       "Setting.Scene.Display.Text.View"};
	// The position in the list is the method number that is stored and compared: 0 is the live
	// view, 1 the thumbnails, 2 the text. Reordering the keys would change what a saved number
	// means.
	for (int method = 0; method < 3; ++method) {
		QAction *action = menu->addAction(lookup_text(keys[method]));
		action->setCheckable(true);
		connect(action, &QAction::triggered, this, [this, method] { setSceneDisplayMethod(method); });
		sceneDisplayActions[method] = action;
	}
	// Marks are worked out each time the menu opens, since both the method and the number of
	// scenes can change in between. With 10 scenes the live view can be chosen, with 11 it is
	// greyed out; the method in use is not changed here.
	connect(menu, &QMenu::aboutToShow, this, [this] {
		const int method = getSceneDisplayMethod();
		for (int i = 0; i < 3; ++i)
			sceneDisplayActions[i]->setChecked(i == method);
		sceneDisplayActions[0]->setEnabled(VTOSceneDataManager::instance()->getSceneCount() <=
						   k_realtime_scene_limit);
	});
	return menu;
}

// Each dock's part is guarded by its detach action, so a repeated call adds no second set of
// buttons. The guards are separate: one dock can be set up while another already is.
void VTOBasic::setupDockTitleButtons()
{
	if (!sceneDetachAction) {
		QWidget *frame = ui->scenesFrame;
		auto *add =
			new QAction(QIcon(QStringLiteral(":/dock-tools/images/add.svg")), lookup_text("Add"), frame);
		add->setObjectName(QStringLiteral("addBtn"));
		add->setToolTip(lookup_text("Basic.Main.AddSceneDlg.Title"));
		connect(add, &QAction::triggered, ui->actionAddScene, &QAction::trigger);
		auto *switchEffect = new QAction(QIcon(QStringLiteral(":/dock-tools/images/transition.svg")),
						 lookup_text("Basic.SceneTransitions"), frame);
		switchEffect->setObjectName(QStringLiteral("switchEffectBtn"));
		switchEffect->setToolTip(lookup_text("Basic.SceneTransitions"));
		if (auto *list = qobject_cast<VTOSceneListView *>(SceneList()))
			connect(switchEffect, &QAction::triggered, list,
				&VTOSceneListView::OnSceneSwitchEffectBtnClicked);
		auto *exportAction = new QAction(lookup_text("Scene.Collection.Export"), frame);
		exportAction->setObjectName(QStringLiteral("exportBtn"));
		connect(exportAction, &QAction::triggered, this, [this] {
			// The collection's name and file are read at the click, not when the action is made,
			// so the export follows a change of collection. A missing value is passed on as an
			// empty string.
			config_t *global = App() ? App()->GlobalConfig() : nullptr;
			const char *name = global ? config_get_string(global, "Basic", "SceneCollection") : nullptr;
			const char *file = global ? config_get_string(global, "Basic", "SceneCollectionFile") : nullptr;
			on_actionExportSceneCollection_triggered_with_path(QString::fromUtf8(name ? name : ""),
									   QString::fromUtf8(file ? file : ""), this);
		});
		sceneDetachAction = makeDetachAction(ui->scenesDock, frame);
		if (VTODockTitle *title = title_of(ui->scenesDock)) {
			// Inside the title's layout: a child of the dock alone would lie over the title.
			if (QWidget *collection = SceneCollectionTitleButton())
				title->addTitleWidget(collection);
			title->setButtonActions({add, switchEffect});
			title->setAdvButtonActions({sceneDetachAction.data(), exportAction});
			title->setAdvButtonMenu(createSceneDisplayMethodMenu());
		}
	}
	if (!sourceDetachAction) {
		auto *add = new QAction(QIcon(QStringLiteral(":/dock-tools/images/add.svg")), lookup_text("Add"),
					ui->sources);
		add->setObjectName(QStringLiteral("addSourceBtn"));
		add->setToolTip(lookup_text("AddSource"));
		connect(add, &QAction::triggered, ui->actionAddSource, &QAction::trigger);
		sourceDetachAction = makeDetachAction(ui->sourcesDock, ui->sources);
		if (VTODockTitle *title = title_of(ui->sourcesDock)) {
			title->setButtonActions({add});
			title->setAdvButtonActions({sourceDetachAction.data()});
		}
	}
	if (!chatDetachAction) {
		chatDetachAction = makeDetachAction(ui->chatDock, ui->chatDock);
		if (VTODockTitle *title = title_of(ui->chatDock)) {
			title->setAdvButtonActions({chatDetachAction.data()});
			title->setCloseButtonVisible(true);
		}
	}
}

void VTOBasic::setDetachActionText(QAction *action, bool floating)
{
	if (!action)
		return;
	action->setText(lookup_text(floating ? "main.mainframe.tooltip.reattach" : "main.mainframe.tooltip.detach"));
}

void VTOBasic::toggleDockDetached(QDockWidget *dock, QAction *action)
{
	if (!dock)
		return;
	// The state is read once, before anything changes, and the text is set for the state the dock
	// is about to enter.
	const bool floating = dock->isFloating();
	const bool browser = qobject_cast<BrowserDock *>(dock) != nullptr;
	setDetachActionText(action, !floating);
	// A browser dock can be closed in either state; another dock gets its close button on
	// detaching and loses it on reattaching, unless a topLevelChanged handler shows it again.
	if (VTODockTitle *title = existing_title_of(dock))
		title->setCloseButtonVisible(browser || !floating);
	if (floating) {
		dock->setFloating(false);
	} else {
		// Measured while the dock still sits in the frame: once it floats, the same call would
		// give its new place and the two could not be compared.
		const QPoint docked = dock->mapToGlobal(QPoint(0, 0));
		dock->setFloating(true);
		const QPoint now = dock->pos();
		const QPoint placed = detachedPosition(docked, now);
		if (placed != now)
			dock->move(placed);
	}
	// A dock that was hidden would otherwise change state with nothing to see.
	if (dock->isHidden())
		dock->show();
}

// Both distances must be under the limit for the dock to be moved. Docked at (100, 100) and
// floated to (110, 105), it goes to (120, 120); floated to (100, 130), it stays, as it is already
// 30 lower. A distance of exactly 20 also stays.
QPoint VTOBasic::detachedPosition(QPoint docked, QPoint floated)
{
	if (std::abs(floated.x() - docked.x()) < k_detach_nudge && std::abs(floated.y() - docked.y()) < k_detach_nudge)
		return docked + QPoint(k_detach_nudge, k_detach_nudge);
	return floated;
}

// For the docks made at run time. The uuid given here has to equal the dock's own "uuid" property,
// and the dock has to be in one of the three lists, or a click finds nothing to toggle. With
// forceDetachText the button reads "detach" even if the dock floats at this moment.
void VTOBasic::addDockDetachButton(VTODock *dock, const QString &uuid, bool forceDetachText)
{
	if (!dock)
		return;
	auto *action = new QAction(this);
	action->setObjectName(QStringLiteral("detachBtn"));
	action->setProperty("uuid", uuid);
	action->setEnabled(!ui->lockDocks->isChecked());
	setDetachActionText(action, forceDetachText ? false : dock->isFloating());
	connect(action, &QAction::triggered, this, [this, action] {
		const QString id = action->property("uuid").toString();
		for (const QList<std::shared_ptr<QDockWidget>> *docks :
		     {&apiExtraDocks, &zrb2bBrowserDocks, &browserExtraDocks})
			for (qsizetype i = docks->size() - 1; i >= 0; --i) {
				// The dock is looked up by its id at each click rather than held by the action, so
				// an entry that has left the lists is not touched. The search ends at the first
				// match, starting from the newest entry.
				QDockWidget *found = (*docks)[i].get();
				if (!found || found->property("uuid").toString() != id)
					continue;
				toggleDockDetached(found, action);
				if (VTODockTitle *title = existing_title_of(found))
					title->updateTitle(QString());
				return;
			}
	});
	// The dock goes with its title, and the action with the dock.
	connect(dock, &QObject::destroyed, action, &QObject::deleteLater);
	VTODockTitle *title = dock->titleWidget();
	title->setCloseButtonVisible(qobject_cast<BrowserDock *>(dock) != nullptr || dock->isFloating());
	title->setAdvButtonActions({action});
	// The dock is both sender and captured pointer, so the lambda cannot run after it is gone. The
	// matching action is searched in the title by uuid, because the title's buttons may have been
	// replaced since.
	connect(dock, &QDockWidget::topLevelChanged, this, [dock](bool floating) {
		const QString id = dock->property("uuid").toString();
		VTODockTitle *own = existing_title_of(dock);
		if (!own)
			return;
		for (QAction *candidate : own->GetAdvButtonActions()) {
			if (candidate->property("uuid").toString() != id)
				continue;
			setDetachActionText(candidate, floating);
			own->setCloseButtonVisible(true);
			return;
		}
	});
}

BrowserDock *VTOBasic::createBrowserDock(const QString &title, const QString &url, const QString &uuid,
					 bool firstCreate, const QByteArray &geometry)
{
	// The address comes from the cloud service (or was stored from it): a
	// page only for http and https; the dock keeps the value in its list.
	const bool web = vto_zrb2b_is_web_address(url);
	if (!web)
		log_warn(false, "main/main-frame", __FILE__, __LINE__,
			 "the cloud dock %s has no http or https address: its page stays blank",
			 title.toUtf8().constData());
	BrowserDock *dock = OBSBasic::createBrowserDock(title, web ? url : QStringLiteral("about:blank"), uuid,
							firstCreate, geometry, true);
	// The three lists run in parallel: index i is the same dock in each, so they must grow and
	// shrink together. The address kept is the one received, even when the page shown is blank.
	zrb2bBrowserDocks.append(HoldExtraDock(dock));
	zrb2bBrowserDockNames.append(title);
	zrb2bBrowserDockUrls.append(url);
	return dock;
}

// Changes the record alone, not the dock's visible title. An index out of range, such as -1 from a
// failed search, is ignored.
void VTOBasic::setZrb2bBrowserDockName(int index, const QString &name)
{
	if (index >= 0 && index < zrb2bBrowserDockNames.size())
		zrb2bBrowserDockNames[index] = name;
}

void VTOBasic::setZrb2bBrowserDockUrl(int index, const QString &url)
{
	if (index >= 0 && index < zrb2bBrowserDockUrls.size())
		zrb2bBrowserDockUrls[index] = url;
}

// The argument says whether the docks are locked, so true disables the buttons. Docks added later
// are not reached from here; they read the lock's state themselves when their action is made.
void VTOBasic::setDockDetachButtonsEnabled(bool locked)
{
	const bool enabled = !locked;
	for (const QPointer<QAction> &action :
	     {sceneDetachAction, sourceDetachAction, chatDetachAction, mixerDetachAction})
		if (action)
			action->setEnabled(enabled);
	// Titles are also told by object name, which covers a detach button that none of the held
	// actions stands for.
	for (QDockWidget *dock :
	     {static_cast<QDockWidget *>(ui->scenesDock), static_cast<QDockWidget *>(ui->sourcesDock),
	      static_cast<QDockWidget *>(ui->mixerDock), static_cast<QDockWidget *>(ui->chatDock)})
		if (VTODockTitle *title = existing_title_of(dock))
			title->setAdvButtonActionsEnabledByObjName(QStringLiteral("detachBtn"), enabled);
	// Among the extra docks just those of the OBSDock class are followed, and an empty entry drops
	// out at the cast.
	for (const QList<std::shared_ptr<QDockWidget>> *docks :
	     {&apiExtraDocks, &zrb2bBrowserDocks, &browserExtraDocks})
		for (qsizetype i = docks->size() - 1; i >= 0; --i)
			if (qobject_cast<OBSDock *>((*docks)[i].get()))
				if (VTODockTitle *title = existing_title_of((*docks)[i].get()))
					title->setAdvButtonActionsEnabledByObjName(QStringLiteral("detachBtn"),
										   enabled);
}

namespace {

// A screen wide enough for the frame and the chat beside it, whose frame
// stands centred with no room on either side: the frame moves aside, or the
// chat would lie over the program view and the mixer.
void makeRoomBesideFrame(QWidget *frame, int room)
{
	const QScreen *screen = frame->screen();
	if (!screen || frame->isMaximized() || frame->isFullScreen())
		return;
	// The size includes the window's edges, so the room is reckoned from the full outline.
	const QRect outer(frame->mapToGlobal(QPoint(0, 0)), frame->frameGeometry().size());
	const QRect placed = vto_make_room_beside_frame(outer, screen->availableGeometry(), room);
	// Moved by the difference, not to the computed corner, because pos() and the mapped corner can
	// differ by the window's edges. A rectangle that goes from x 400 to x 300 shifts the frame by
	// -100, whatever that offset is.
	if (placed != outer)
		frame->move(frame->pos() + placed.topLeft() - outer.topLeft());
}

} // namespace

void VTOBasic::InitChatDockGeometry()
{
	VTOMainView *frame = getMainView();
	if (!frame || !ui->chatDock)
		return;
	const QPoint corner = frame->mapToGlobal(QPoint(frame->frameGeometry().width(), 0));
	ui->chatDock->printChatGeometryLog(QStringLiteral("InitChatDockGeometry before"));
	// A provisional place, 5 to the right of the frame, to give the window its size before its
	// edges are measured; the final place is set below.
	ui->chatDock->setGeometry(corner.x() + 5, corner.y(), 300, 817);
	// Its window's edges are known once the window exists; measured before,
	// they are none and the placed dock ends past the screen by their width.
	ui->chatDock->winId();
	const QRect outer = ui->chatDock->frameGeometry();
	const QRect inner = ui->chatDock->geometry();
	// The widths of the window's edges on each side: if the outline starts at y 70 and the content
	// at y 100, the top edge is 30.
	const QMargins edges(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
			     outer.bottom() - inner.bottom());
	makeRoomBesideFrame(frame, outer.width() + 5);
	// Placement works with the full outline, while setGeometry takes the content's rectangle, so
	// the edges are taken off again. The frame has to be moved before this, as the place is
	// derived from where it stands.
	ui->chatDock->setGeometry(vto_place_beside_main_frame(frame, outer.size(), 5).marginsRemoved(edges));
	ui->chatDock->printChatGeometryLog(QStringLiteral("InitChatDockGeometry after"));
}

// Opposite sense to setDockDetachButtonsEnabled, which takes the locked state: true here enables
// the buttons.
void VTOBasic::setDetachButtonsEnabled(bool enabled)
{
	setDockDetachButtonsEnabled(!enabled);
}

// Qt reports a docked widget as not visible while its main window is hidden, so the record is
// meaningful when taken with the window still shown.
void VTOBasic::saveDocksVisibleState()
{
	for (QDockWidget *dock :
	     {static_cast<QDockWidget *>(ui->scenesDock), static_cast<QDockWidget *>(ui->sourcesDock),
	      static_cast<QDockWidget *>(ui->mixerDock), static_cast<QDockWidget *>(ui->chatDock)})
		dock->setProperty("vis", dock->isVisible());
}

bool VTOBasic::IsDrawPenMode() const
{
	// A view that was never made or is already gone casts to null and counts as not drawing.
	auto *view = qobject_cast<VTODrawPenView *>(drawPenView.data());
	return view && view->isDrawPenActive();
}
