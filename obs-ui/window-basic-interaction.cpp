/*
 * Shows one source in a dialog and turns the Qt input events of its preview into libobs
 * interaction calls. Input reaches the Send functions through the event filter; mouse and wheel
 * positions are then converted by MapToSourceXY. That conversion takes its placement from the same
 * FitAndCenter call as the drawing, so a click lands on the source pixel shown under the pointer.
 * The drawing flag, shared by constructor, closeEvent and destructor, tells whether the draw
 * callback is registered. The source's own signals close or retitle the window.
 */
#include "window-basic-interaction.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "qt-display.hpp"
#include "shortcut-filter.hpp"
#include "window-basic-main.hpp"
#include "window-basic-properties.hpp"

#include <graphics/graphics.h>
#include <obs-interaction.h>
#include <util/config-file.h>

#include <QCloseEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

// The dialog is the parent of the layout and the preview, so Qt deletes them and this struct holds
// plain pointers. The size set here stays unless the constructor finds a usable saved one.
void Ui::OBSBasicInteraction::setupUi(QDialog *dialog)
{
	if (dialog->objectName().isEmpty())
		dialog->setObjectName(QStringLiteral("OBSBasicInteraction"));
	dialog->resize(664, 562);
	dialog->setSizeGripEnabled(true);
	verticalLayout = new QVBoxLayout(dialog);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	preview = new OBSQTDisplay(dialog);
	preview->setObjectName(QStringLiteral("preview"));
	QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	policy.setHorizontalStretch(0);
	policy.setVerticalStretch(0);
	preview->setSizePolicy(policy);
	preview->setMinimumSize(20, 20);
	verticalLayout->addWidget(preview);
}

// The member source is declared before the two signals and so is initialised first; both take
// their handler from it, since source_ has been moved from by then.
OBSBasicInteraction::OBSBasicInteraction(QWidget *parent, OBSSource source_)
	: QDialog(parent), main(qobject_cast<OBSBasic *>(parent)), ui(std::make_unique<Ui::OBSBasicInteraction>()),
	  source(std::move(source_)),
	  removeSignal(obs_source_get_signal_handler(source), "remove", OBSBasicInteraction::OnSourceRemoved, this),
	  renameSignal(obs_source_get_signal_handler(source), "rename", OBSBasicInteraction::OnSourceRenamed, this)
{
	eventFilter.reset(BuildEventFilter());

	config_t *config = App() ? App()->GlobalConfig() : nullptr;
	const int cx = config ? int(config_get_int(config, "InteractionWindow", "cx")) : 0;
	const int cy = config ? int(config_get_int(config, "InteractionWindow", "cy")) : 0;

	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
	ui->setupUi(this);

	// Without tracking, Qt reports moves only while a button is held, and hovering would not reach
	// the source. Key events need the focus, which StrongFocus grants by click and by Tab.
	ui->preview->setMouseTracking(true);
	ui->preview->setFocusPolicy(Qt::StrongFocus);
	ui->preview->installEventFilter(eventFilter.get());

	// Both sides must exceed 400, so a missing entry, read as 0, or a saved 400 by 900 leaves the
	// 664 by 562 of setupUi.
	if (cx > 400 && cy > 400)
		resize(cx, cy);

	setWindowTitle(lookup_text("Basic.InteractionWindow").arg(QString::fromUtf8(obs_source_get_name(source))));

	// The display may exist already or be created later, so this runs from both places below; the
	// flag keeps a second run from registering the callback twice.
	auto addDrawCallback = [this]() {
		if (drawing)
			return;
		obs_display_add_draw_callback(ui->preview->GetDisplay(), OBSBasicInteraction::RenderInteractionPreview,
					      this);
		drawing = true;
	};
	connect(ui->preview, &OBSQTDisplay::DisplayCreated, this, addDrawCallback);
	if (ui->preview->GetDisplay())
		addDrawCallback();
}

OBSBasicInteraction::~OBSBasicInteraction()
{
	// Events Qt makes while the widgets go must no longer reach the source.
	ui->preview->removeEventFilter(eventFilter.get());
	eventFilter.reset();
	// The callback goes before source is cleared, because it reads that member for each frame.
	// After an accepted close the flag is already false and nothing is removed a second time.
	if (drawing && ui->preview->GetDisplay())
		obs_display_remove_draw_callback(ui->preview->GetDisplay(),
						 OBSBasicInteraction::RenderInteractionPreview, this);
	removeSignal.Disconnect();
	renameSignal.Disconnect();
	source = nullptr;
}

OBSQTDisplay *OBSBasicInteraction::Preview() const
{
	return ui->preview;
}

OBSEventFilter *OBSBasicInteraction::BuildEventFilter()
{
	// True marks an event as handled, false leaves it to Qt's normal processing. The caller owns
	// the returned filter.
	return new OBSEventFilter([this](QObject *, QEvent *event) {
		switch (event->type()) {
		case QEvent::MouseButtonPress:
		case QEvent::MouseButtonRelease:
		case QEvent::MouseButtonDblClick:
			return SendMouseClick(static_cast<QMouseEvent *>(event));
		case QEvent::MouseMove:
			return SendMouseMove(static_cast<QMouseEvent *>(event));
		case QEvent::Enter: {
			auto *enter = static_cast<QEnterEvent *>(event);
			// Entering counts as a move with no buttons, so the source learns the pointer's
			// position before the first real movement.
			QMouseEvent move(QEvent::MouseMove, enter->position(), enter->scenePosition(),
					 enter->globalPosition(), Qt::NoButton, Qt::NoButton, enter->modifiers());
			return SendMouseMove(&move);
		}
		case QEvent::Leave:
			return SendLeave();
		case QEvent::Wheel:
			return SendMouseWheel(static_cast<QWheelEvent *>(event));
		case QEvent::FocusIn:
		case QEvent::FocusOut:
			return SendFocus(event->type() == QEvent::FocusIn);
		case QEvent::KeyPress:
		case QEvent::KeyRelease:
			return SendKey(static_cast<QKeyEvent *>(event));
		default:
			return false;
		}
	});
}

void OBSBasicInteraction::RenderInteractionPreview(void *data, uint32_t cx, uint32_t cy)
{
	auto *window = static_cast<OBSBasicInteraction *>(data);
	obs_source_t *shown = window->source;
	if (!shown)
		return;
	// A source without a size yet reports 0; at least 1 keeps the fit and the projection from
	// working with an empty area.
	const uint32_t sourceCX = std::max(obs_source_get_width(shown), 1u);
	const uint32_t sourceCY = std::max(obs_source_get_height(shown), 1u);
	const OBSBasicProperties::Placement place = OBSBasicProperties::FitAndCenter(sourceCX, sourceCY, cx, cy);

	gs_viewport_push();
	gs_projection_push();
	// The projection spans the source's own pixels and the viewport scales them into place. The
	// sRGB state, projection and viewport are put back in reverse order, as whatever is drawn next
	// shares them.
	const bool previous = gs_set_linear_srgb(true);
	gs_ortho(0.0f, float(sourceCX), 0.0f, float(sourceCY), -100.0f, 100.0f);
	gs_set_viewport(place.x, place.y, place.width, place.height);
	obs_source_video_render(shown);
	gs_set_linear_srgb(previous);
	gs_projection_pop();
	gs_viewport_pop();
}

void OBSBasicInteraction::OnSourceRemoved(void *data, calldata_t *)
{
	// The signal can arrive on a thread other than the window's; invokeMethod then queues the call
	// to the window's thread, where widgets must be used.
	QMetaObject::invokeMethod(static_cast<OBSBasicInteraction *>(data), "close");
}

void OBSBasicInteraction::OnSourceRenamed(void *data, calldata_t *params)
{
	// The signal's parameters last only for this call, so the title is built now and handed over
	// as a QString of its own.
	const QString title =
		lookup_text("Basic.InteractionWindow").arg(QString::fromUtf8(calldata_string(params, "new_name")));
	QMetaObject::invokeMethod(static_cast<OBSBasicInteraction *>(data), "setWindowTitle", Q_ARG(QString, title));
}

// Works in device pixels, as the drawing does. With pixel ratio 1, scale 0.5, place.x 0 and
// place.y 210, the point (480, 480) becomes (960, 540). relX and relY are filled in even when the
// result is false, and may then lie outside the source.
bool OBSBasicInteraction::MapToSourceXY(int x, int y, int &relX, int &relY) const
{
	const float ratio = float(devicePixelRatioF());
	const int mx = int(std::roundf(float(x) * ratio));
	const int my = int(std::roundf(float(y) * ratio));
	const qreal previewRatio = ui->preview->devicePixelRatioF();
	const uint32_t cx = uint32_t(std::lround(ui->preview->width() * previewRatio));
	const uint32_t cy = uint32_t(std::lround(ui->preview->height() * previewRatio));
	const uint32_t sourceCX = std::max(obs_source_get_width(source), 1u);
	const uint32_t sourceCY = std::max(obs_source_get_height(source), 1u);
	const OBSBasicProperties::Placement place = OBSBasicProperties::FitAndCenter(sourceCX, sourceCY, cx, cy);
	// A positive place.x means bars at the left and right, so only x is shifted; otherwise only y
	// is, by an offset that may be 0.
	if (place.x > 0) {
		relX = int(float(mx - place.x) / place.scale);
		relY = int(float(my) / place.scale);
	} else {
		relX = int(float(mx) / place.scale);
		relY = int(float(my - place.y) / place.scale);
	}
	return relX >= 0 && relX <= int(sourceCX) && relY >= 0 && relY <= int(sourceCY);
}

// Mouse and wheel callers pass true for mouseEvent, which leaves out the key pad flag.
int OBSBasicInteraction::TranslateKeyModifiers(const QInputEvent *event, bool mouseEvent)
{
	int modifiers = 0;
	const Qt::KeyboardModifiers held = event->modifiers();
	if (held & Qt::ShiftModifier)
		modifiers |= INTERACT_SHIFT_KEY;
	if (held & Qt::AltModifier)
		modifiers |= INTERACT_ALT_KEY;
	if (held & Qt::ControlModifier)
		modifiers |= INTERACT_CONTROL_KEY;
	// Meta is not passed on.
	if (!mouseEvent && (held & Qt::KeypadModifier))
		modifiers |= INTERACT_IS_KEY_PAD;
	return modifiers;
}

// buttons() holds the buttons still down during the event, so on a release the released one is no
// longer among them; SendMouseClick passes that one separately.
int OBSBasicInteraction::TranslateMouseModifiers(const QMouseEvent *event)
{
	int modifiers = TranslateKeyModifiers(event, true);
	const Qt::MouseButtons buttons = event->buttons();
	if (buttons & Qt::LeftButton)
		modifiers |= INTERACT_MOUSE_LEFT;
	if (buttons & Qt::MiddleButton)
		modifiers |= INTERACT_MOUSE_MIDDLE;
	if (buttons & Qt::RightButton)
		modifiers |= INTERACT_MOUSE_RIGHT;
	return modifiers;
}

bool OBSBasicInteraction::SendMouseClick(QMouseEvent *event)
{
	const bool mouseUp = event->type() == QEvent::MouseButtonRelease;
	// Qt reports a double click as press, release, double click, release, so the source receives
	// downs with counts 1 and 2, and both releases with count 1.
	const uint32_t clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
	obs_mouse_event mouse = {};
	mouse.modifiers = uint32_t(TranslateMouseModifiers(event));
	int32_t button = MOUSE_LEFT;
	switch (event->button()) {
	case Qt::LeftButton:
		button = MOUSE_LEFT;
		break;
	case Qt::RightButton:
		button = MOUSE_RIGHT;
		break;
	case Qt::MiddleButton:
		button = MOUSE_MIDDLE;
		break;
	default:
		blog(LOG_WARNING, "unknown button type %d", int(event->button()));
		return false;
	}
	const QPoint at = event->position().toPoint();
	// A press outside the picture is not sent, yet still counts as handled.
	const bool inside = MapToSourceXY(at.x(), at.y(), mouse.x, mouse.y);
	// A release always goes, so a drag that ends outside still finishes.
	if (mouseUp || inside)
		obs_source_send_mouse_click(source, &mouse, button, mouseUp, clickCount);
	return true;
}

bool OBSBasicInteraction::SendMouseMove(QMouseEvent *event)
{
	obs_mouse_event mouse = {};
	mouse.modifiers = uint32_t(TranslateMouseModifiers(event));
	const QPoint at = event->position().toPoint();
	// Outside the picture, in the bars for instance, the move is sent as a leave, so the source
	// can drop its hover state.
	const bool leave = !MapToSourceXY(at.x(), at.y(), mouse.x, mouse.y);
	obs_source_send_mouse_move(source, &mouse, leave);
	return true;
}

bool OBSBasicInteraction::SendLeave()
{
	obs_mouse_event mouse = {};
	obs_source_send_mouse_move(source, &mouse, true);
	return true;
}

bool OBSBasicInteraction::SendMouseWheel(QWheelEvent *event)
{
	obs_mouse_event mouse = {};
	mouse.modifiers = uint32_t(TranslateKeyModifiers(event, true));
	int xDelta = 0;
	int yDelta = 0;
	const QPoint pixel = event->pixelDelta();
	const QPoint angle = event->angleDelta();
	// Pixel deltas, when the device gives them, win over angle deltas. The angle picks the axis in
	// both cases, and only one axis is sent: angle (0, 120) without pixels gives yDelta 120, while
	// angle (0, 40) with pixels (0, 5) gives yDelta 5.
	if (!pixel.isNull()) {
		if (angle.x() != 0)
			xDelta = pixel.x();
		else
			yDelta = pixel.y();
	} else {
		if (angle.x() != 0)
			xDelta = angle.x();
		else
			yDelta = angle.y();
	}
	const QPointF at = event->position();
	if (MapToSourceXY(int(at.x()), int(at.y()), mouse.x, mouse.y))
		obs_source_send_mouse_wheel(source, &mouse, xDelta, yDelta);
	return true;
}

bool OBSBasicInteraction::SendFocus(bool focus)
{
	obs_source_send_focus(source, focus);
	return true;
}

bool OBSBasicInteraction::SendKey(QKeyEvent *event)
{
	const QByteArray text = event->text().toUtf8();
	obs_key_event key = {};
	key.modifiers = uint32_t(TranslateKeyModifiers(event, false));
	// The pointer leads into the local text, which therefore has to live until the send below
	// returns. A key without text gives an empty string, not null.
	key.text = const_cast<char *>(text.constData());
	key.native_modifiers = event->nativeModifiers();
	key.native_scancode = event->nativeScanCode();
	key.native_vkey = event->nativeVirtualKey();
	obs_source_send_key_click(source, &key, event->type() == QEvent::KeyRelease);
	return true;
}

void OBSBasicInteraction::closeEvent(QCloseEvent *event)
{
	// The base class decides first: if the close is refused, the window stays open, keeps drawing
	// and saves no size.
	QDialog::closeEvent(event);
	if (!event->isAccepted())
		return;
	if (config_t *config = App() ? App()->GlobalConfig() : nullptr) {
		config_set_int(config, "InteractionWindow", "cx", width());
		config_set_int(config, "InteractionWindow", "cy", height());
	}
	if (drawing && ui->preview->GetDisplay())
		obs_display_remove_draw_callback(ui->preview->GetDisplay(),
						 OBSBasicInteraction::RenderInteractionPreview, this);
	drawing = false;
}

void OBSBasicInteraction::UpdateColorSpaces()
{
	for (OBSQTDisplay *display : findChildren<OBSQTDisplay *>())
		display->UpdateDisplayColorSpace();
}

// A move may take the window to a screen of another colour space; the
// screen signal covers changes of the screen itself.
void OBSBasicInteraction::moveEvent(QMoveEvent *event)
{
	QDialog::moveEvent(event);
	UpdateColorSpaces();
	// The native handle can be null early on, so the connection waits for the first move that
	// finds one. The flag keeps later moves from connecting again.
	if (QWindow *handle = windowHandle(); handle && !screenWatched) {
		screenWatched = true;
		connect(handle, &QWindow::screenChanged, this, &OBSBasicInteraction::UpdateColorSpaces);
	}
}
