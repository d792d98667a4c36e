// The main window's projectors: the slots that open each kind, the window
// hosting a projector, the rule that closes older ones on a monitor, the
// list the scene collection saves, and reopening saved ones.

#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "saved-projector-info.hpp"
#include "screen-utils.hpp"
#include "shortcut-filter.hpp"
#include "ui_OBSBasic.h"
#include "window-projector.hpp"

#include <libwidgetkit/VTODialogView.h>

#include <util/config-file.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// Highest monitor index accepted, inclusive, so a projector can go fullscreen on indexes 0 to 9.
// CreateProjector also refuses an index past the current screen list: with two screens, 2 is
// turned down although it is below 9.
constexpr int k_max_projector_monitor = 9;

// Reads as off when there is no global config, so callers need no check of their own.
bool projector_setting(const char *name)
{
	config_t *config = global_config();
	return config && config_get_bool(config, "BasicWindow", name);
}

// The monitor index travels as a dynamic property on the object that sent the signal. With no
// sender, no such property or a value that is not a number, the result is 0, the first screen.
int projector_sender_monitor(const QObject *sender)
{
	bool ok = false;
	const int monitor = sender ? sender->property("monitor").toInt(&ok) : 0;
	return ok ? monitor : 0;
}

} // namespace

// Names follow the order of QGuiApplication::screens(), the same list CreateProjector indexes with
// its monitor number, so position i here is monitor i there.
QStringList get_projector_monitor_names()
{
	QStringList names;
	const QList<QScreen *> screens = QGuiApplication::screens();
	for (int i = 0; i < screens.size(); ++i) {
		QScreen *screen = screens[i];
		const QRect geometry = screen->geometry();
		// Qt reports geometry in device-independent pixels. Multiplying by the ratio gives the
		// panel's own size: 1280x720 at ratio 1.5 is listed as 1920x1080. The position after the @
		// is not scaled.
		const qreal ratio = screen->devicePixelRatio();
		QString name = screen->name().simplified();
		if (name.isEmpty())
			name = QStringLiteral("%1 %2").arg(lookup_text("Display")).arg(i + 1);
		names << QStringLiteral("%1: %2x%3 @ %4,%5")
				 .arg(name, QString::number(geometry.width() * ratio, 'g', 6),
				      QString::number(geometry.height() * ratio, 'g', 6))
				 .arg(geometry.x())
				 .arg(geometry.y());
	}
	return names;
}

// A negative monitor asks for an ordinary window, 0 and up for fullscreen on that screen. Returns
// null without creating anything when the index is out of range; otherwise the window is already
// shown and entered in projectorWindows.
QWidget *OBSBasic::CreateProjector(obs_source_t *source, int monitor, ProjectorType type, bool isVertical)
{
	const int screens = int(QGuiApplication::screens().size());
	// -1 passes both tests, even with no screens attached, while every index from 0 up is checked
	// against the live list. The lookup in screens() further down relies on this.
	if (monitor > k_max_projector_monitor || monitor > screens - 1)
		return nullptr;

	// The window has no parent, so nothing deletes it along with the main window's widgets. It
	// goes away when closed, or through DestroyProjector or ClearProjectors.
	auto *window = new VTODialogView(nullptr, Qt::Window);
	window->setMinimumSize(10, 10);
	window->setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
	auto *projector = new OBSProjector(nullptr, source, monitor, type, this);

	// The close listener can outlive the projector, so it holds a QPointer, which turns null once
	// the projector is deleted, and emits only while it still exists.
	QPointer<OBSProjector> guard(projector);
	window->addCloseListener([guard]() {
		if (guard)
			emit guard->notifyClose();
	});
	window->setWidget(projector);
	if (QWidget *content = window->content())
		content->setStyleSheet(QStringLiteral("background-color: #000000"));
	// Projectors stay capturable when the studio hides its own windows.
	window->setProperty("isOBSProjectorWindow", true);
	// Asking for winId() makes Qt create the native window now. Before that, windowHandle() of a
	// window never shown is null and the property would not reach the QWindow.
	window->winId();
	if (QWindow *handle = window->windowHandle())
		handle->setProperty("isOBSProjectorWindow", true);

	// The connection is queued with the main window as receiver, so the slot may still run after
	// the projector window is deleted. The guarded pointer catches that case.
	QPointer<VTODialogView> windowGuard(window);
	connect(
		window, &VTODialogView::shown, this,
		[windowGuard]() {
			// The global setting is applied once per window; later shows find the property set and
			// leave the state alone. OpenSavedProjector sets the same property beforehand to keep
			// a saved choice from being overwritten.
			if (!windowGuard || windowGuard->property("isAlwaysOnTopFirstSetted").toBool())
				return;
			windowGuard->setProperty("isAlwaysOnTopFirstSetted", true);
			set_always_on_top(windowGuard, projector_setting("ProjectorAlwaysOnTop"));
		},
		Qt::QueuedConnection);

	if (monitor < 0) {
		setup_projector_frame(window, false);
		window->resize(480, 320);
		window->showNormal();
	} else {
		setup_projector_frame(window, true);
		// The window is moved onto the chosen screen first, because showFullScreen() fills the
		// screen the window is on.
		window->setGeometry(QGuiApplication::screens()[monitor]->geometry());
		window->showNormal();
		window->showFullScreen();
	}
	// The title went to the projector while it had no window yet.
	projector->RefreshTitle();

	projector->SetIsVertical(isVertical);

	// Closing deletes the window, which is what fires the destroyed handler below. With
	// WA_QuitOnClose off, an open projector does not count when Qt decides whether the last window
	// has closed.
	window->setAttribute(Qt::WA_DeleteOnClose, true);
	window->setAttribute(Qt::WA_QuitOnClose, false);
	if (shortcutFilter)
		window->installEventFilter(shortcutFilter);

	// Entries are emptied, not erased, so loops over projectorWindows can delete a window without
	// losing their place.
	connect(window, &QObject::destroyed, this, [this](QObject *gone) {
		for (ProjectorEntry &entry : projectorWindows) {
			// Qt clears guarded pointers before it emits destroyed, so the entry of the dying
			// window may already read null and no longer compare equal to it. The isNull test
			// catches that and also drops the projector pointer.
			if (entry.window.data() == gone || entry.window.isNull()) {
				entry.window = nullptr;
				entry.projector = nullptr;
			}
		}
	});

	// Applies to fullscreen projectors only; windowed ones neither close others nor get closed
	// here. It runs before the free slot search, so the new projector can take the slot it
	// vacates: if slot 0 held monitor 1, a new projector on monitor 1 empties slot 0 and then
	// moves in.
	if (monitor >= 0 && projector_setting("CloseExistingProjectors")) {
		for (auto it = projectorWindows.rbegin(); it != projectorWindows.rend(); ++it) {
			if (it->window && it->projector && it->projector != projector &&
			    it->projector->GetMonitor() == monitor)
				DestroyProjector(it->projector);
		}
	}

	// Slots of closed projectors are filled again before the list grows, so its length follows the
	// largest number open at once.
	auto freeEntry = std::find_if(projectorWindows.begin(), projectorWindows.end(),
				      [](const ProjectorEntry &entry) { return entry.window.isNull(); });
	if (freeEntry != projectorWindows.end()) {
		freeEntry->window = window;
		freeEntry->projector = projector;
	} else {
		projectorWindows.push_back({window, projector});
	}
	return window;
}

// Looks the entry up by projector but deletes the hosting window. A projector not in the list is
// ignored.
void OBSBasic::DestroyProjector(OBSProjector *projector)
{
	for (ProjectorEntry &entry : projectorWindows) {
		if (entry.projector.data() != projector)
			continue;
		delete entry.window.data();
		entry.window = nullptr;
		entry.projector = nullptr;
		return;
	}
}

// Leaves the emptied entries in the list, where CreateProjector finds them as free slots.
void OBSBasic::ClearProjectors()
{
	for (ProjectorEntry &entry : projectorWindows) {
		delete entry.window.data();
		entry.window = nullptr;
		entry.projector = nullptr;
	}
}

int OBSBasic::OpenProjectorCount() const
{
	return int(std::count_if(projectorWindows.begin(), projectorWindows.end(),
				 [](const ProjectorEntry &entry) { return entry.window && entry.projector; }));
}

void OBSBasic::SetProjectorsAlwaysOnTop(bool enable)
{
	for (ProjectorEntry &entry : projectorWindows) {
		if (!entry.window)
			continue;
		// Each projector gets its own override flag passed back unchanged, so a change of the
		// global setting is not recorded as the user's choice for that projector.
		if (entry.projector)
			entry.projector->SetIsAlwaysOnTop(enable, entry.projector->IsAlwaysOnTopOverridden());
		else
			set_always_on_top(entry.window, enable);
	}
}

void OBSBasic::UpdateProjectorsCursor()
{
	for (ProjectorEntry &entry : projectorWindows)
		if (entry.projector)
			entry.projector->UpdateCursor();
}

void OBSBasic::OpenProjector(obs_source_t *source, int monitor, ProjectorType type, bool isVertical)
{
	CreateProjector(source, monitor, type, isVertical);
}

void OBSBasic::OpenSourceProjector()
{
	// The item is held for the length of the call, since obs_sceneitem_get_source() returns a
	// pointer without a reference of its own.
	OBSSceneItem item = GetCurrentSceneItem();
	if (item)
		OpenProjector(obs_sceneitem_get_source(item), projector_sender_monitor(sender()), ProjectorType::Source,
			      false);
}

void OBSBasic::OpenSourceWindow()
{
	OBSSceneItem item = GetCurrentSceneItem();
	if (item)
		OpenProjector(obs_sceneitem_get_source(item), -1, ProjectorType::Source, false);
}

void OBSBasic::OpenSceneProjector()
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (scene)
		OpenProjector(obs_scene_get_source(scene), projector_sender_monitor(sender()), ProjectorType::Scene,
			      getIsVerticalPreviewFromAction());
}

void OBSBasic::OpenSceneWindow()
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (scene)
		OpenProjector(obs_scene_get_source(scene), -1, ProjectorType::Scene, getIsVerticalPreviewFromAction());
}

void OBSBasic::OpenPreviewProjector()
{
	// Preview, program and multiview projectors have no source of their own, so null is passed and
	// the type alone decides what is shown.
	OpenProjector(nullptr, projector_sender_monitor(sender()), ProjectorType::Preview,
		      getIsVerticalPreviewFromAction());
}

void OBSBasic::OpenPreviewWindow()
{
	OpenProjector(nullptr, -1, ProjectorType::Preview, getIsVerticalPreviewFromAction());
}

void OBSBasic::OpenStudioProgramProjector()
{
	OpenProjector(nullptr, projector_sender_monitor(sender()), ProjectorType::StudioProgram, false);
}

void OBSBasic::OpenStudioProgramWindow()
{
	OpenProjector(nullptr, -1, ProjectorType::StudioProgram, false);
}

void OBSBasic::OpenMultiviewProjector()
{
	OpenProjector(nullptr, projector_sender_monitor(sender()), ProjectorType::Multiview, false);
}

void OBSBasic::OpenMultiviewWindow()
{
	OpenProjector(nullptr, -1, ProjectorType::Multiview, false);
}

// Rebuilds one projector in three steps: create it, restore the user's own always-on-top choice,
// then place it if it is windowed. An entry that cannot be opened is skipped silently.
void OBSBasic::OpenSavedProjector(SavedProjectorInfo *info)
{
	if (!info)
		return;
	QWidget *window = nullptr;
	const auto type = ProjectorType(info->type);
	if (type == ProjectorType::Source || type == ProjectorType::Scene) {
		// Sources are found again by name, so one that was renamed or removed since saving opens
		// nothing. The reference taken here is released on return.
		OBSSourceAutoRelease source = obs_get_source_by_name(info->name.c_str());
		if (!source)
			return;
		// Saved entries carry no vertical flag, so reopened projectors are created with it off.
		window = CreateProjector(source, info->monitor, type, false);
	} else if (info->type >= int(ProjectorType::Preview) && info->type <= int(ProjectorType::Multiview)) {
		window = CreateProjector(nullptr, info->monitor, type, false);
	}
	if (!window)
		return;

	// The user's own always-on-top choice for this projector comes back
	// with it, and the first show leaves it alone.
	if (info->alwaysOnTopOverridden) {
		for (const ProjectorEntry &entry : projectorWindows) {
			if (entry.window == window && entry.projector) {
				// Set right after creation, before the event loop can run the queued shown
				// handler, which would otherwise apply the global setting over the saved choice.
				window->setProperty("isAlwaysOnTopFirstSetted", true);
				entry.projector->SetIsAlwaysOnTop(info->alwaysOnTop, true);
			}
		}
	}

	// Fullscreen projectors already have their place from the monitor index; only windowed ones go
	// on to use saved geometry.
	if (info->geometry.empty() || info->monitor >= 0)
		return;
	const QByteArray geometry = QByteArray::fromBase64(QByteArray::fromStdString(info->geometry));
	// Restoring would pull a window whose screen is gone onto the nearest
	// edge; it is centred on the primary screen instead.
	const QRect saved = vto::ui::toplevelView_savedNormalGeometry(geometry);
	// Bytes that give no valid rectangle are not treated as off screen. They go on to the restore
	// attempt, and the check after it judges where the window ended up.
	const bool offScreen = saved.isValid() && !is_rect_on_any_screen(saved);
	if (!offScreen) {
		auto *view = qobject_cast<VTODialogView *>(window);
		// Bytes of another studio are Qt's own.
		if (!view || !view->restoreGeometry(geometry))
			window->QWidget::restoreGeometry(geometry);
	}
	if (offScreen || !is_rect_on_any_screen(window->normalGeometry())) {
		QScreen *primary = QGuiApplication::primaryScreen();
		QWidget *frame = this->window();
		if (primary) {
			// The placed window takes the size of the main window's top-level frame. With an
			// available area of 1920x1040 at 0,0 and a 1280x720 frame, its top left corner lands
			// at 320,160.
			QRect placed(QPoint(), frame ? frame->size() : window->size());
			placed.moveCenter(primary->availableGeometry().center());
			window->setGeometry(placed);
		}
	}
}

// Hands the caller a new array that it must release. Emptied slots are skipped, so only projectors
// still open are saved.
obs_data_array_t *OBSBasic::SaveProjectors()
{
	obs_data_array_t *array = obs_data_array_create();
	for (const ProjectorEntry &entry : projectorWindows) {
		OBSProjector *projector = entry.projector;
		if (!projector)
			continue;
		OBSDataAutoRelease data = obs_data_create();
		const ProjectorType type = projector->GetProjectorType();
		if (type == ProjectorType::Source || type == ProjectorType::Scene) {
			OBSSource source = projector->GetSource();
			obs_data_set_string(data, "name", source ? obs_source_get_name(source) : "");
		}
		obs_data_set_int(data, "monitor", projector->GetMonitor());
		obs_data_set_int(data, "type", int(type));
		QByteArray geometry;
		if (auto *view = qobject_cast<VTODialogView *>(entry.window.data()))
			geometry = view->saveGeometry();
		else if (entry.window)
			geometry = entry.window->saveGeometry();
		// The geometry is raw binary, which a text value cannot carry intact; base64 makes it
		// storable, and OpenSavedProjector decodes it.
		obs_data_set_string(data, "geometry", geometry.toBase64().constData());
		// Written only for an overridden projector. Otherwise it loads as false, which does no
		// harm because OpenSavedProjector looks at it only when the override flag is set.
		if (projector->IsAlwaysOnTopOverridden())
			obs_data_set_bool(data, "alwaysOnTop", projector->IsAlwaysOnTop());
		obs_data_set_bool(data, "alwaysOnTopOverridden", projector->IsAlwaysOnTopOverridden());
		obs_data_array_push_back(array, data);
	}
	return array;
}

// Replaces the list and opens nothing; OpenSavedProjectors does that later. A null array counts as
// empty, so it just clears the list.
void OBSBasic::LoadSavedProjectors(obs_data_array_t *array)
{
	savedProjectors.clear();
	const size_t count = obs_data_array_count(array);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease data = obs_data_array_item(array, i);
		auto info = std::make_unique<SavedProjectorInfo>();
		info->monitor = int(obs_data_get_int(data, "monitor"));
		info->type = int(obs_data_get_int(data, "type"));
		info->geometry = obs_data_get_string(data, "geometry");
		info->name = obs_data_get_string(data, "name");
		info->alwaysOnTop = obs_data_get_bool(data, "alwaysOnTop");
		info->alwaysOnTopOverridden = obs_data_get_bool(data, "alwaysOnTopOverridden");
		savedProjectors.push_back(std::move(info));
	}
}

void OBSBasic::OpenSavedProjectors()
{
	// The list is kept afterwards, so a second call would open the windowed projectors again.
	for (const auto &info : savedProjectors)
		OpenSavedProjector(info.get());
}

void OBSBasic::InitMultiviewMenu()
{
	ui->viewMenu->addSeparator();
	connect(ui->menuMultiview->addAction(lookup_text("Windowed")), &QAction::triggered, this,
		&OBSBasic::OpenMultiviewWindow);
	multiviewProjectorMenu = new QMenu(lookup_text("Fullscreen"), ui->menuMultiview);
	ui->menuMultiview->addMenu(multiviewProjectorMenu);
	AddProjectorMonitorActions(multiviewProjectorMenu.data(), this, &OBSBasic::OpenMultiviewProjector);
	// The monitor entries are rebuilt whenever the pointer reaches the Multiview entry, so the
	// submenu matches the screens attached at that moment.
	connect(ui->menuMultiview->menuAction(), &QAction::hovered, this, &OBSBasic::RefreshMultiviewProjectorMenu);
}

QMenu *OBSBasic::MultiviewProjectorMenu() const
{
	return multiviewProjectorMenu;
}

void OBSBasic::RefreshMultiviewProjectorMenu()
{
	if (!multiviewProjectorMenu)
		return;
	multiviewProjectorMenu->clear();
	AddProjectorMonitorActions(multiviewProjectorMenu.data(), this, &OBSBasic::OpenMultiviewProjector);
}
