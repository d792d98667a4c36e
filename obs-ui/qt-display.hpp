#pragma once
// The widget libobs renders into: previews, projectors, thumbnails.

#include <obs.hpp>

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QWindow;
class SurfaceEventFilter;
struct gs_window;

class OBSQTDisplay : public QWidget {
	Q_OBJECT
	Q_PROPERTY(QColor displayBackgroundColor READ BackgroundColor WRITE SetBackgroundColor)

public:
	// Later: no native window until CreateNativeWindow, for displays made
	// by the hundred of which only a few are ever on screen at once.
	enum class NativeWindow { Now, Later };

	explicit OBSQTDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
			      NativeWindow native = NativeWindow::Now);
	~OBSQTDisplay() override;

	void CreateNativeWindow();

	// Owners add their render callbacks to it; null until the native
	// window could first be drawn on, and again once its surface is gone.
	obs_display_t *GetDisplay() const { return display; }
	// Creates the display when it is missing and can be made now.
	void MakeDisplay();
	// Drops the display for good, as the close needs.
	void DestroyDisplay();
	// The owner's switch; the display also rests while its window is hidden
	// or minimised.
	void SetDisplayEnabled(bool enabled);
	bool DisplayEnabled() const { return enabledByOwner; }

	QColor BackgroundColor() const;
	void SetBackgroundColor(const QColor &color);
	void PushBackgroundColor();
	void UpdateDisplayColorSpace();

	void SetDisplayText(const QString &text);
	void HideDisplayText();

	virtual QSize DevicePixelSize() const;
	QPaintEngine *paintEngine() const override;

	bool IsSurfaceDestroyed() const { return destroying; }

signals:
	void DisplayCreated(OBSQTDisplay *window);
	void DisplayResized();
	// For code that embeds displays; never emitted here.
	void AdjustResizeView(QLabel *screen, QLabel *view, bool &handled);

protected:
	void paintEvent(QPaintEvent *event) override;
	void moveEvent(QMoveEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

	OBSDisplay display;

private:
	friend class SurfaceEventFilter;

	void AttachWindow();
	void OnVisibleChanged(bool visible);
	void OnScreenChanged(QScreen *screen);
	void ResizeDisplay();
	void ApplyEnabled();
	void SurfaceAboutToBeDestroyed();

	bool destroying = false;
	bool enabledByOwner = true;
	SurfaceEventFilter *surfaceFilter = nullptr;
	void MakeDisplayText();
	QLabel *displayText = nullptr;
	QMetaObject::Connection dpiConnection;
	QPointer<QWindow> attachedWindow;
	QPointer<QWidget> watchedTop;
	uint32_t backgroundColor = 0xFF4C4C4C;
};

// Drops the display of an OBSQTDisplay when its native surface goes away, and
// follows the widget when it gets a new native window.
class SurfaceEventFilter : public QObject {
	Q_OBJECT

public:
	explicit SurfaceEventFilter(OBSQTDisplay *display);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	OBSQTDisplay *owner;
};

// The widget's size in device pixels, each side rounded half away from zero.
QSize device_pixel_size(const QWidget *widget);
// Fills libobs' window record from a Qt window (X11 window id and display).
bool qt_window_to_gs_window(QWindow *window, gs_window &gswindow);
