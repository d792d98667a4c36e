/*
 * Shows a source, a scene, the preview, the program output or the multiview in a projector, either
 * windowed or filling a monitor. libobs calls the static draw functions with the projector as
 * their data; these read the weakly held source, fit it into the display and draw nothing until
 * construction is complete. One showing count is held for the source in weakSource and moves along
 * when the preview scene changes. Source signals are passed on through Qt's meta-object system,
 * and the ways to close meet in EscapeTriggered(). Where a surrounding dialog exists, geometry,
 * title and on-top state are applied to that dialog.
 */
#include "window-projector.hpp"
#include "app-access.hpp"

#include "locale.hpp"
#include "multiview/multiview.hpp"
#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "shortcut-filter.hpp"
#include "window-basic-main-scene-switch.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTODialogView.h>
#include <libwidgetkit/VTOViews.h>

#include <graphics/graphics.h>
#include <util/config-file.h>

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// Class-wide: every multiview projector, and whether their layouts are
// being rebuilt (written and read only inside the graphics context).
std::vector<OBSProjector *> &open_multiview_projectors()
{
	static std::vector<OBSProjector *> list;
	return list;
}
std::atomic<bool> g_updating_multiview{false};

// The fallback counts only while there is no configuration at all; otherwise the configuration's
// own value or default is returned, even if it differs.
bool projector_config_bool(const char *name, bool fallback = false)
{
	config_t *config = global_config();
	return config ? config_get_bool(config, "BasicWindow", name) : fallback;
}

// The studio's own icon, whatever the desktop's theme offers.
QIcon projector_icon()
{
	return QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.ico"));
}

// Entering the graphics context waits for a frame in progress. Once this returns after raising the
// flag, no multiview is in the middle of drawing, and later frames see the flag and skip.
void projector_set_multiview_updating(bool updating)
{
	obs_enter_graphics();
	g_updating_multiview = updating;
	obs_leave_graphics();
}

} // namespace

// Fits a w x h picture into cx x cy, centred and with its aspect ratio kept. 1920x1080 in
// 1000x500: 1000*1080 exceeds 1920*500, so height limits; the width is 1920*500/1080 = 888 and x
// is 500-444 = 56. In 1000x1000 width limits: the height is 562 and y is 500-281 = 219. An empty
// target returns a default ProjectorFit.
ProjectorFit projector_fit(uint32_t w, uint32_t h, uint32_t cx, uint32_t cy)
{
	w = std::max(w, 1u);
	h = std::max(h, 1u);
	ProjectorFit fit;
	if (cx == 0 || cy == 0)
		return fit;
	// In whole numbers: w x scale in floats comes out a pixel short.
	const uint64_t W = w, H = h, CX = cx, CY = cy;
	// Cross-multiplied comparison of cx/cy with w/h, which needs no division; 64-bit operands keep
	// products of 32-bit sizes from overflowing.
	if (CX * H > W * CY) {
		fit.width = int(W * CY / H);
		fit.height = int(cy);
		fit.scale = float(cy) / float(h);
	} else {
		fit.width = int(cx);
		fit.height = int(H * CX / W);
		fit.scale = float(cx) / float(w);
	}
	fit.x = int(cx) / 2 - fit.width / 2;
	fit.y = int(cy) / 2 - fit.height / 2;
	fit.cx = fit.width;
	fit.cy = fit.height;
	return fit;
}

// Full screen drops the caption, so Escape is enabled as a way to close; a window has its caption
// back and does not close on Escape through the dialog. A null window is ignored.
void setup_projector_frame(VTODialogView *window, bool fullscreen)
{
	if (!window)
		return;
	window->setEscapeCloseEnabled(fullscreen);
	window->setHasCaption(!fullscreen);
	if (!fullscreen) {
		window->setWindowIcon(projector_icon());
		window->setHasMinButton(true);
		window->setHasMaxResButton(true);
	}
}

OBSProjector::OBSProjector(QWidget *parent, obs_source_t *source, int monitor, ProjectorType type_, OBSBasic *main_)
	: OBSQTDisplay(parent, Qt::Window), type(type_), main(main_)
{
	// The weak reference lets the source be destroyed while it is projected; each use has to ask
	// for a strong one and cope with null.
	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(source);
	weakSource = weak.Get();
	if (source) {
		signal_handler_t *handler = obs_source_get_signal_handler(source);
		sigs.emplace_back(handler, "rename", OBSSourceRenamed, this);
		sigs.emplace_back(handler, "destroy", OBSSourceDestroyed, this);
	}

	isAlwaysOnTop = projector_config_bool("ProjectorAlwaysOnTop");
	if (isAlwaysOnTop)
		setWindowFlag(Qt::WindowStaysOnTopHint, true);

	// Screen capture of our own windows leaves projectors capturable.
	winId();
	// windowHandle() is null until a native window exists, so the winId() call has to come first.
	if (QWindow *window = windowHandle())
		window->setProperty("isOBSProjectorWindow", true);
	setProperty("isOBSProjectorWindow", true);

	setWindowIcon(projector_icon());
	if (monitor < 0)
		resize(480, 270);
	else
		SetMonitor(monitor);

	UpdateProjectorTitle(source ? QString::fromUtf8(obs_source_get_name(source)) : QString());

	auto *escape = new QAction(this);
	escape->setShortcut(Qt::Key_Escape);
	escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
	addAction(escape);
	connect(escape, &QAction::triggered, this, &OBSProjector::EscapeTriggered);

	setAttribute(Qt::WA_DeleteOnClose, true);
	setAttribute(Qt::WA_QuitOnClose, false);
	installEventFilter(CreateShortcutFilter(this));

	// Registers the draw function that fits the projector's type with the current display. It runs
	// for each display created, and does nothing while there is none.
	auto addDrawCallback = [this]() {
		obs_display_t *display = GetDisplay();
		if (!display)
			return;
		// A display made again (a new surface) must not draw us twice.
		obs_display_remove_draw_callback(display, OBSRenderMultiview, this);
		obs_display_remove_draw_callback(display, OBSRender, this);
		if (type == ProjectorType::Multiview)
			obs_display_add_draw_callback(display, OBSRenderMultiview, this);
		else
			obs_display_add_draw_callback(display, OBSRender, this);
		obs_display_set_background_color(display, 0x000000);
	};
	connect(this, &OBSQTDisplay::DisplayCreated, this, addDrawCallback);
	// A display made while constructing announced itself before the connection.
	addDrawCallback();

	connect(qApp, &QGuiApplication::screenRemoved, this, &OBSProjector::ScreenRemoved);

	// The draw callback may already be registered by now; OBSRenderMultiview() holds back until
	// ready is set. The list entry lets UpdateMultiviewProjectors() reach this object and must be
	// taken out again in the destructor.
	if (type == ProjectorType::Multiview) {
		multiview = std::make_unique<Multiview>(mainWindow());
		UpdateMultiview();
		open_multiview_projectors().push_back(this);
	}

	if (auto *app = App())
		app->RaiseSleepInhibition();

	// Tells the source it is visible. This is the count that followPreviewScene() moves and the
	// destructor gives back.
	if (source)
		obs_source_inc_showing(source);
	// Comes after the members that the draw functions read, since those can be called from the
	// graphics thread before the constructor is through.
	ready = true;
	activateWindow();
}

// The order matters: signals are disconnected first so none arrives at a half-destroyed object,
// then drawing is stopped, and only then are the showing count and the multiview that the draw
// functions use given up.
OBSProjector::~OBSProjector()
{
	sigs.clear();
	if (obs_display_t *display = GetDisplay()) {
		obs_display_remove_draw_callback(display, OBSRender, this);
		obs_display_remove_draw_callback(display, OBSRenderMultiview, this);
	}
	// Nothing draws from here on: the held source can be let go.
	if (OBSSourceAutoRelease source = weakSource.source())
		obs_source_dec_showing(source);

	// Leaving the pointer in the list would make the next layout update call into a deleted
	// projector.
	if (type == ProjectorType::Multiview) {
		multiview.reset();
		auto &list = open_multiview_projectors();
		list.erase(std::remove(list.begin(), list.end(), this), list.end());
	}
	if (auto *app = App())
		app->LowerSleepInhibition();
	screen = nullptr;
	weakSource = nullptr;
}

OBSBasic *OBSProjector::mainWindow() const
{
	if (main)
		return main;
	return main_window();
}

// Returns a strong reference, or null once the source is gone. The temporary's own reference is
// released after OBSSource has taken one.
OBSSource OBSProjector::GetSource() const
{
	OBSSourceAutoRelease source = weakSource.source();
	return OBSSource(source.Get());
}

// Null when the projector is its own top-level window or sits in some other kind of window, so
// callers must handle that.
VTODialogView *OBSProjector::DialogView() const
{
	QWidget *top = window();
	return top == this ? nullptr : qobject_cast<VTODialogView *>(top);
}

void OBSProjector::SetIsAlwaysOnTop(bool onTop, bool overridden)
{
	isAlwaysOnTop = onTop;
	isAlwaysOnTopOverridden = overridden;
	if (VTODialogView *dialog = DialogView())
		set_always_on_top(dialog, onTop);
}

// A windowed projector keeps its cursor, and so does a multiview, where the mouse picks scenes. It
// reads savedMonitor, so that must be set before the call.
void OBSProjector::SetHideCursor()
{
	if (savedMonitor < 0)
		return;
	const bool hide = projector_config_bool("HideProjectorCursor") && type != ProjectorType::Multiview;
	setCursor(hide ? Qt::BlankCursor : Qt::ArrowCursor);
}

// Gives the size to draw in, at least 1x1 so that later divisions and projections stay valid.
// Without a source it is the base size of the vertical or the main canvas. With chatTemplate set,
// a chat template is asked for its browser size through its proc handler, and missing answers
// become 1.
QSize OBSProjector::baseSize(obs_source_t *source, bool chatTemplate) const
{
	if (!source) {
		obs_video_info ovi = {};
		const bool known = isVertical ? vto_get_vertical_video_info(&ovi) : obs_get_video_info(&ovi);
		if (!known)
			return {1, 1};
		return {int(std::max(ovi.base_width, 1u)), int(std::max(ovi.base_height, 1u))};
	}
	if (chatTemplate && type == ProjectorType::ChatTemplate) {
		calldata_t data = {};
		proc_handler_t *procs = obs_source_get_proc_handler(source);
		int w = 0, h = 0;
		if (procs && proc_handler_call(procs, "get_browser_size", &data)) {
			w = int(calldata_int(&data, "width"));
			h = int(calldata_int(&data, "height"));
		}
		calldata_free(&data);
		return {std::max(w, 1), std::max(h, 1)};
	}
	return {int(std::max(obs_source_get_width(source), 1u)), int(std::max(obs_source_get_height(source), 1u))};
}

// Runs before each preview frame. In studio mode the projector follows the current scene; outside
// it weakSource is emptied, which makes OBSRender() draw the main texture. The new source's count
// goes up before the old one's goes down, and the strong reference in shown keeps the old source
// alive until then. If nothing changed, the counts stay untouched.
void OBSProjector::followPreviewScene()
{
	OBSBasic *window = mainWindow();
	OBSSourceAutoRelease shown = weakSource.source();
	if (main_window_studio_mode(window)) {
		OBSSceneAutoRelease scene = main_window_current_scene(window);
		obs_source_t *current = obs_scene_get_source(scene);
		if (current == shown.Get())
			return;
		if (current)
			obs_source_inc_showing(current);
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(current);
		weakSource = weak.Get();
	} else {
		if (!shown)
			return;
		weakSource = nullptr;
	}
	// The source that was shown is no longer: its count goes down with it.
	if (shown)
		obs_source_dec_showing(shown);
}

void OBSProjector::OBSRender(void *data, uint32_t cx, uint32_t cy)
{
	auto *self = static_cast<OBSProjector *>(data);
	if (!self->ready)
		return;

	if (self->type == ProjectorType::Preview)
		self->followPreviewScene();

	// The strong reference keeps the source alive for the whole frame, even if it is removed
	// elsewhere meanwhile.
	OBSSourceAutoRelease source = self->weakSource.source();
	const QSize base = self->baseSize(source, true);
	const ProjectorFit fit = projector_fit(uint32_t(base.width()), uint32_t(base.height()), cx, cy);

	// The viewport places the picture inside the display and leaves bars around it, while the
	// projection keeps drawing in the source's own units. Both are pushed here and must be popped
	// before returning, or the next thing drawn inherits them.
	gs_projection_push();
	gs_viewport_push();
	gs_set_viewport(fit.x, fit.y, fit.cx, fit.cy);
	gs_ortho(0.0f, float(base.width()), 0.0f, float(base.height()), -100.0f, 100.0f);

	if (source) {
		if (self->type == ProjectorType::ChatTemplate) {
			calldata_t call = {};
			if (proc_handler_t *procs = obs_source_get_proc_handler(source))
				proc_handler_call(procs, "chat_browser_render", &call);
			calldata_free(&call);
		} else if (self->isVertical) {
			vto_source_video_render_vertical(source);
		} else {
			obs_source_video_render(source);
		}
	} else if (self->isVertical) {
		vto_render_vertical_main_texture();
	} else {
		obs_render_main_texture();
	}

	gs_viewport_pop();
	gs_projection_pop();
}

// Skipped frames show just the display's background. Draw() gets the full display size and does
// not go through projector_fit().
void OBSProjector::OBSRenderMultiview(void *data, uint32_t cx, uint32_t cy)
{
	auto *self = static_cast<OBSProjector *>(data);
	if (g_updating_multiview || !self->ready || !self->multiview)
		return;
	self->multiview->Draw(cx, cy);
}

// The names are copied into QStrings at once, because the signal's data does not outlive the
// signal. From another thread the call is queued to the projector's own thread. The slot is found
// by its name as text, so renaming RenameProjector() means changing the string too.
void OBSProjector::OBSSourceRenamed(void *data, calldata_t *params)
{
	auto *self = static_cast<OBSProjector *>(data);
	const QString oldName = QString::fromUtf8(calldata_string(params, "prev_name"));
	const QString newName = QString::fromUtf8(calldata_string(params, "new_name"));
	QMetaObject::invokeMethod(self, "RenameProjector", Q_ARG(QString, oldName), Q_ARG(QString, newName));
}

// Goes through the meta-object call as well, since widgets may not be closed from the thread that
// destroys a source.
void OBSProjector::OBSSourceDestroyed(void *data, calldata_t *)
{
	auto *self = static_cast<OBSProjector *>(data);
	QMetaObject::invokeMethod(self, "EscapeTriggered");
}

// The flag spans the whole loop, so no projector draws a layout that is only half rebuilt.
void OBSProjector::UpdateMultiviewProjectors()
{
	projector_set_multiview_updating(true);
	for (OBSProjector *projector : open_multiview_projectors())
		projector->UpdateMultiview();
	projector_set_multiview_updating(false);
}

// Reads the settings anew: layout, names and areas go to the multiview, while the two mouse
// settings stay here for the click handlers.
void OBSProjector::UpdateMultiview()
{
	config_t *config = global_config();
	const auto layout = config ? MultiviewLayout(config_get_int(config, "BasicWindow", "MultiviewLayout"))
				   : MultiviewLayout::HorizontalTop;
	const bool names = projector_config_bool("MultiviewDrawNames", true);
	const bool areas = projector_config_bool("MultiviewDrawAreas", true);
	mouseSwitching = projector_config_bool("MultiviewMouseSwitch", true);
	transitionOnDoubleClick = projector_config_bool("TransitionOnDoubleClick");
	if (multiview)
		multiview->Refresh(layout, names, areas);
}

// The wording depends on the monitor, so a mode change has to be recorded before this is called.
// Sources and scenes add their name after " - "; a chat template has no key and shows its bare
// name.
void OBSProjector::UpdateProjectorTitle(QString name)
{
	const bool windowed = GetMonitor() == -1;
	const char *key = nullptr;
	bool withName = false;
	switch (type) {
	case ProjectorType::Source:
		key = windowed ? "SourceWindow" : "SourceProjector";
		withName = true;
		break;
	case ProjectorType::Scene:
		key = windowed ? "SceneWindow" : "SceneProjector";
		withName = true;
		break;
	case ProjectorType::Preview:
		key = windowed ? "PreviewWindow" : "PreviewProjector";
		break;
	case ProjectorType::StudioProgram:
		key = windowed ? "StudioProgramWindow" : "StudioProgramProjector";
		break;
	case ProjectorType::Multiview:
		key = windowed ? "MultiviewWindowed" : "MultiviewProjector";
		break;
	case ProjectorType::ChatTemplate:
		break;
	}
	QString title = key ? lookup_text(key) : name;
	if (withName)
		title += QStringLiteral(" - ") + name;

	if (VTODialogView *dialog = DialogView())
		dialog->setWindowTitle(title);
	else
		setWindowTitle(title);
}

void OBSProjector::RefreshTitle()
{
	OBSSource source = GetSource();
	UpdateProjectorTitle(source ? QString::fromUtf8(obs_source_get_name(source)) : QString());
}

void OBSProjector::RenameProjector(QString oldName, QString newName)
{
	if (oldName != newName)
		UpdateProjectorTitle(newName);
}

// Asking for the monitor already recorded does nothing. An index beyond the list is recorded but
// leaves screen null: with two screens, monitor 2 moves no window.
void OBSProjector::SetMonitor(int monitor)
{
	if (monitor == savedMonitor)
		return;
	savedMonitor = monitor;
	SetHideCursor();
	const QList<QScreen *> screens = QGuiApplication::screens();
	screen = monitor >= 0 && monitor < screens.size() ? screens[monitor] : nullptr;
	VTODialogView *dialog = DialogView();
	if (!dialog || !screen)
		return;
	// The geometry picks the screen, because showFullScreen() fills the one the window is on.
	// Going through showNormal() lets a window that is already full screen move to another
	// monitor.
	dialog->setGeometry(screen->geometry());
	dialog->showNormal();
	dialog->showFullScreen();
}

void OBSProjector::OpenFullScreenProjector()
{
	VTODialogView *dialog = DialogView();
	if (!dialog)
		return;
	// Saved only when coming from a window; hopping between monitors would otherwise overwrite it
	// with a full-screen size.
	if (!dialog->isFullScreen())
		prevGeometry = dialog->geometry();
	setup_projector_frame(dialog, true);
	bool ok = false;
	// The monitor number is a property of the menu action that sent the signal, so this is meant
	// to run as a slot; without a sender ok stays false.
	const int monitor = sender() ? sender()->property("monitor").toInt(&ok) : -1;
	if (!ok)
		return;
	SetMonitor(monitor);
	OBSSource source = GetSource();
	UpdateProjectorTitle(source ? QString::fromUtf8(obs_source_get_name(source)) : QString());
}

void OBSProjector::OpenWindowedProjector()
{
	VTODialogView *dialog = DialogView();
	if (dialog) {
		setup_projector_frame(dialog, false);
		dialog->showNormal();
	}
	setCursor(Qt::ArrowCursor);
	if (dialog) {
		// A null rectangle means the projector was never windowed before, so it gets the default
		// size.
		if (!prevGeometry.isNull())
			dialog->setGeometry(prevGeometry);
		else
			dialog->resize(480, 270);
	}
	// Must be reset before the title is built, which would otherwise use the projector wording. It
	// also lets SetMonitor() accept the same monitor again later.
	savedMonitor = -1;
	OBSSource source = GetSource();
	UpdateProjectorTitle(source ? QString::fromUtf8(obs_source_get_name(source)) : QString());
	screen = nullptr;
}

// Shrinks the widget until the bars are gone. A 1000x1000 widget showing 1920x1080 fits 1000x562,
// so the target height is 1000 + 2*281 - 2*500 = 562 and the dialog loses 438 in height. The
// halves round as in projector_fit(), so an odd or even side stays odd or even.
void OBSProjector::ResizeToContent()
{
	OBSSource source = GetSource();
	const QSize base = baseSize(source, false);
	const int W = width(), H = height();
	if (W <= 0 || H <= 0)
		return;
	const ProjectorFit fit =
		projector_fit(uint32_t(base.width()), uint32_t(base.height()), uint32_t(W), uint32_t(H));
	const int targetW = W + 2 * (fit.width / 2) - 2 * (W / 2);
	const int targetH = H + 2 * (fit.height / 2) - 2 * (H / 2);
	const QSize delta(targetW - W, targetH - H);
	resize(targetW, targetH);
	// The widget fills its window: the window shrinks with it.
	if (VTODialogView *dialog = DialogView())
		dialog->resize(dialog->size() + delta);
}

void OBSProjector::AlwaysOnTopToggled(bool alwaysOnTop)
{
	SetIsAlwaysOnTop(alwaysOnTop, true);
}

// A windowed projector has no screen recorded and stays open when a monitor goes away. The
// pointers are merely compared.
void OBSProjector::ScreenRemoved(QScreen *screen_)
{
	if (GetMonitor() < 0 || !screen)
		return;
	if (screen == screen_)
		EscapeTriggered();
}

// With a surrounding dialog the dialog is closed as a whole. Otherwise deletion waits for the
// event loop, because this can be called from the projector's own event handlers.
void OBSProjector::EscapeTriggered()
{
	if (VTODialogView *dialog = DialogView())
		dialog->close();
	else
		deleteLater();
}

void OBSProjector::closeEvent(QCloseEvent *event)
{
	EscapeTriggered();
	event->accept();
}

// The entries depend on the mode: back to a window when on a monitor, fitting to content when
// windowed and not maximised. The caller runs the menu and deletes it.
QMenu *OBSProjector::BuildContextMenu()
{
	auto *popup = new QMenu(this);
	const QString sheet = QStringLiteral("border: 1px  solid #111111;  background-color: #2d2d2d;");

	auto *fullscreen = new QMenu(lookup_text("Fullscreen"), popup);
	fullscreen->setStyleSheet(sheet);
	AddProjectorMonitorActions(fullscreen, this, &OBSProjector::OpenFullScreenProjector);
	popup->addMenu(fullscreen);
	popup->setStyleSheet(sheet);

	if (GetMonitor() >= 0) {
		connect(popup->addAction(lookup_text("Windowed")), &QAction::triggered, this,
			&OBSProjector::OpenWindowedProjector);
	} else {
		VTODialogView *dialog = DialogView();
		const bool maximised = dialog ? dialog->isMaximized() : isMaximized();
		if (!maximised)
			connect(popup->addAction(lookup_text("ResizeProjectorWindowToContent")), &QAction::triggered,
				this, &OBSProjector::ResizeToContent);
	}

	QAction *onTop = popup->addAction(lookup_text("Basic.MainMenu.View.AlwaysOnTop"));
	onTop->setCheckable(true);
	// Checked before the connection is made; otherwise building the menu would already fire the
	// toggle and mark the setting as overridden.
	onTop->setChecked(isAlwaysOnTop);
	connect(onTop, &QAction::toggled, this, &OBSProjector::AlwaysOnTopToggled);

	connect(popup->addAction(lookup_text("Close")), &QAction::triggered, this, &OBSProjector::EscapeTriggered);

	// Closing the projector while the menu runs must leave the menu alive.
	QPointer<QMenu> guard(popup);
	connect(this, &OBSProjector::notifyClose, popup, [guard]() {
		if (guard)
			guard->setParent(nullptr, guard->windowFlags());
	});
	return popup;
}

void OBSProjector::mousePressEvent(QMouseEvent *event)
{
	OBSQTDisplay::mousePressEvent(event);

	if (event->button() == Qt::RightButton) {
		// exec() runs its own event loop, in which the projector itself may be closed and deleted.
		// Afterwards only the guarded menu pointer is touched, and the handler returns without
		// using a member.
		QPointer<QMenu> popup = BuildContextMenu();
		vto_push_modal_view(popup);
		popup->exec(QCursor::pos());
		if (popup) {
			vto_pop_modal_view(popup);
			delete popup.data();
		}
		return;
	}

	if (type != ProjectorType::Multiview || !mouseSwitching || event->button() != Qt::LeftButton || !multiview)
		return;
	OBSBasic *window = mainWindow();
	if (!window)
		return;
	// The position and size() are both in widget coordinates, as the hit test needs them to agree.
	const QPoint pos = event->position().toPoint();
	OBSSource source = multiview->SourceAtPosition(pos.x(), pos.y(), size());
	if (!source)
		return;
	OBSSceneAutoRelease current = main_window_current_scene(window);
	if (obs_scene_get_source(current) != source.Get())
		main_window_set_current_scene(window, source, false);
}

// Qt delivers the first press of a double click to mousePressEvent(), which has already made the
// scene current; this second step takes it to program. It applies in studio mode alone, needs both
// mouse settings, and does nothing if the source is already in program.
void OBSProjector::mouseDoubleClickEvent(QMouseEvent *event)
{
	OBSQTDisplay::mouseDoubleClickEvent(event);

	if (type != ProjectorType::Multiview || !mouseSwitching || !transitionOnDoubleClick || !multiview)
		return;
	OBSBasic *window = mainWindow();
	if (!main_window_studio_mode(window) || event->button() != Qt::LeftButton)
		return;
	const QPoint pos = event->position().toPoint();
	OBSSource source = multiview->SourceAtPosition(pos.x(), pos.y(), size());
	if (!source)
		return;
	if (main_window_program_source(window) != source)
		main_window_transition_to(window, source);
}
