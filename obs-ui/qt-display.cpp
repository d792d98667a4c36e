#include "qt-display.hpp"

#include "frontend-resources.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <obs-nix-platform.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cmath>

QSize device_pixel_size(const QWidget *widget)
{
	const qreal ratio = widget->devicePixelRatioF();
	return {static_cast<int>(std::lround(widget->width() * ratio)),
		static_cast<int>(std::lround(widget->height() * ratio))};
}

bool qt_window_to_gs_window(QWindow *window, gs_window &gswindow)
{
	gswindow.id = static_cast<uint32_t>(window->winId());
	gswindow.display = nullptr;
	if (qApp->nativeInterface<QNativeInterface::QX11Application>()) {
		// The engine names the window on its own connection; Qt's xcb
		// window creation ends with a round trip, so the server knows it.
		gswindow.display = obs_get_nix_platform_display();
		return true;
	}
	// On Wayland the engine draws into the window's own surface.
	if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
		QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
		gswindow.display = native ? native->nativeResourceForWindow("surface", window) : nullptr;
		return gswindow.display != nullptr;
	}
	return true;
}

SurfaceEventFilter::SurfaceEventFilter(OBSQTDisplay *display) : QObject(display), owner(display) {}

bool SurfaceEventFilter::eventFilter(QObject *watched, QEvent *event)
{
	const bool result = QObject::eventFilter(watched, event);
	if (event->type() == QEvent::WindowStateChange && watched == owner->window())
		owner->ApplyEnabled();
	if (watched == owner) {
		if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show ||
		    event->type() == QEvent::ParentChange)
			owner->AttachWindow();
	} else if (qobject_cast<QWindow *>(watched) && event->type() == QEvent::PlatformSurface &&
		   static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
			   QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
		owner->SurfaceAboutToBeDestroyed();
	}
	return result;
}

OBSQTDisplay::OBSQTDisplay(QWidget *parent, Qt::WindowFlags flags, NativeWindow native) : QWidget(parent, flags)
{
	vto_init_frontend_resources();

	setAttribute(Qt::WA_PaintOnScreen);
	setAttribute(Qt::WA_StaticContents);
	setAttribute(Qt::WA_NoSystemBackground);
	setAttribute(Qt::WA_OpaquePaintEvent);
	setAttribute(Qt::WA_DontCreateNativeAncestors);

	// The sheet styles the text and gives the background colour; displays
	// made by the hundred set their own colour, and get it with their text.
	if (native == NativeWindow::Now)
		vto_add_css(this, {QStringLiteral("VTOQTDisplay")});

	// The native window may be replaced (reparenting); the filter follows it.
	surfaceFilter = new SurfaceEventFilter(this);
	installEventFilter(surfaceFilter);
	if (native == NativeWindow::Now)
		CreateNativeWindow();

	// Displays made by the hundred never show a text: theirs comes when
	// asked, with the layout that holds it.
	if (native == NativeWindow::Now)
		MakeDisplayText();
}

void OBSQTDisplay::MakeDisplayText()
{
	if (displayText)
		return;
	if (styleSheet().isEmpty())
		vto_add_css(this, {QStringLiteral("VTOQTDisplay")});
	displayText = new QLabel(this);
	// Native, to show over the engine's surface.
	displayText->setAttribute(Qt::WA_NativeWindow);
	displayText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	displayText->setAlignment(Qt::AlignCenter);
	displayText->setWordWrap(true);
	displayText->setIndent(-1);
	displayText->setObjectName(QStringLiteral("displayText"));
	displayText->hide();
	QLayout *box = layout();
	if (!box) {
		box = new QVBoxLayout(this);
		box->setContentsMargins(0, 0, 0, 0);
		box->setSpacing(0);
	}
	box->addWidget(displayText);
}

void OBSQTDisplay::CreateNativeWindow()
{
	setAttribute(Qt::WA_NativeWindow);
	winId();
	AttachWindow();
}

OBSQTDisplay::~OBSQTDisplay()
{
	// QWidget's destructor closes the native window after our members are
	// gone; neither the filter nor the window's signals may reach them then.
	delete surfaceFilter;
	if (attachedWindow)
		disconnect(attachedWindow, nullptr, this, nullptr);
	display = nullptr;
}

void OBSQTDisplay::AttachWindow()
{
	// A minimised window shows none of its displays.
	QWidget *top = window();
	if (top != this && top != watchedTop) {
		if (watchedTop)
			watchedTop->removeEventFilter(surfaceFilter);
		watchedTop = top;
		top->installEventFilter(surfaceFilter);
		ApplyEnabled();
	}
	QWindow *window = windowHandle();
	if (!window || window == attachedWindow)
		return;
	attachedWindow = window;
	connect(window, &QWindow::visibleChanged, this, &OBSQTDisplay::OnVisibleChanged);
	connect(window, &QWindow::screenChanged, this, &OBSQTDisplay::OnScreenChanged);
	window->installEventFilter(surfaceFilter);
}

void OBSQTDisplay::MakeDisplay()
{
	if (display || destroying)
		return;
	// A display needs the engine's graphics; a widget shown before video
	// was reset waits for its next paint.
	if (!obs_initialized() || !obs_get_video())
		return;
	QWindow *window = windowHandle();
	// An X11 window takes the engine's surface as soon as it is mapped,
	// without waiting for the expose a busy first paint holds back; a
	// Wayland surface exists only once exposed.
	const bool x11 = qApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
	if (!window || !(window->isExposed() || (x11 && window->isVisible())))
		return;

	const QSize size = DevicePixelSize();
	gs_init_data info = {};
	info.cx = static_cast<uint32_t>(size.width());
	info.cy = static_cast<uint32_t>(size.height());
	info.num_backbuffers = 0;
	info.format = GS_BGRA;
	info.zsformat = GS_ZS_NONE;
	info.adapter = 0;
	if (!qt_window_to_gs_window(window, info.window))
		return;

	display = obs_display_create(&info, backgroundColor);
	ApplyEnabled();
	if (display)
		emit DisplayCreated(this);
}

QColor OBSQTDisplay::BackgroundColor() const
{
	return QColor(backgroundColor & 0xFF, (backgroundColor >> 8) & 0xFF, (backgroundColor >> 16) & 0xFF,
		      (backgroundColor >> 24) & 0xFF);
}

void OBSQTDisplay::SetBackgroundColor(const QColor &color)
{
	const uint32_t packed = static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
				static_cast<uint32_t>(color.blue()) << 16 | static_cast<uint32_t>(color.alpha()) << 24;
	if (packed == backgroundColor)
		return;
	backgroundColor = packed;
	PushBackgroundColor();
}

void OBSQTDisplay::PushBackgroundColor()
{
	obs_display_set_background_color(display, backgroundColor);
}

void OBSQTDisplay::UpdateDisplayColorSpace()
{
	if (display)
		obs_display_update_color_space(display);
}

void OBSQTDisplay::SetDisplayText(const QString &text)
{
	MakeDisplayText();
	displayText->setText(text);
	displayText->show();
}

void OBSQTDisplay::HideDisplayText()
{
	if (displayText)
		displayText->hide();
}

QSize OBSQTDisplay::DevicePixelSize() const
{
	return device_pixel_size(this);
}

QPaintEngine *OBSQTDisplay::paintEngine() const
{
	return nullptr;
}

void OBSQTDisplay::paintEvent(QPaintEvent *event)
{
	MakeDisplay();
	QWidget::paintEvent(event);
}

void OBSQTDisplay::moveEvent(QMoveEvent *event)
{
	QWidget::moveEvent(event);
	UpdateDisplayColorSpace();
}

void OBSQTDisplay::resizeEvent(QResizeEvent *event)
{
	QWidget::resizeEvent(event);
	MakeDisplay();
	if (isVisible() && display)
		ResizeDisplay();
	emit DisplayResized();
}

bool OBSQTDisplay::nativeEvent(const QByteArray &, void *, qintptr *)
{
	// X11 has no display-change message; moves and screen changes cover it.
	return false;
}

void OBSQTDisplay::OnVisibleChanged(bool visible)
{
	if (!visible) {
		// Qt's Wayland platform destroys a window's surface when it is
		// hidden, right after this signal, with no surface event: the
		// engine must stop drawing into it first. The next show makes a
		// new display.
		if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
			display = nullptr;
		// An unmapped window shows nothing: drawing it each frame (the
		// program view of a turned-off preview, a closed dock) is wasted.
		ApplyEnabled();
		return;
	}
	if (!display)
		MakeDisplay();
	else
		ResizeDisplay();
	ApplyEnabled();
}

void OBSQTDisplay::OnScreenChanged(QScreen *screen)
{
	MakeDisplay();
	disconnect(dpiConnection);
	if (screen) {
		dpiConnection = connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this]() {
			ResizeDisplay();
			emit DisplayResized();
		});
	}
	ResizeDisplay();
	emit DisplayResized();
}

void OBSQTDisplay::SetDisplayEnabled(bool enabled)
{
	enabledByOwner = enabled;
	ApplyEnabled();
}

void OBSQTDisplay::ApplyEnabled()
{
	if (!display)
		return;
	const QWindow *native = windowHandle();
	const bool enabled = enabledByOwner && native && native->isVisible() && !window()->isMinimized();
	if (obs_display_enabled(display) != enabled)
		obs_display_set_enabled(display, enabled);
}

void OBSQTDisplay::ResizeDisplay()
{
	if (!display)
		return;
	const QSize size = DevicePixelSize();
	obs_display_resize(display, static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height()));
}

void OBSQTDisplay::DestroyDisplay()
{
	SurfaceAboutToBeDestroyed();
}

void OBSQTDisplay::SurfaceAboutToBeDestroyed()
{
	display = nullptr;
	destroying = true;
}
