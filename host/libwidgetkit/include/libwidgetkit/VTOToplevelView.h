#pragma once
// Top-level windows of the studio: a system-framed or frameless window with a
// caption of our own, a content area for the subclass's form, saved geometry
// and close hooks.

#include "libwidgetkit/VTOTitleBar.h"
#include "libwidgetkit/VTOWidgetCloseHook.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class QWindowStateChangeEvent;

namespace vto::ui {
// Picks the constructor of a view whose own form draws its caption.
struct OwnCaption {};

// Opaque bytes describing where a top-level widget is (normal geometry,
// maximised or full screen, screen).
QByteArray toplevelView_saveGeometry(const QWidget *view);
// Reapplies saved bytes, keeping the window on an existing screen. False for
// bytes that are not ours.
bool toplevelView_restoreGeometry(QWidget *view, const QByteArray &geometry);
// The normal geometry saved in the bytes; invalid for bytes that are not ours.
QRect toplevelView_savedNormalGeometry(const QByteArray &geometry);
} // namespace vto::ui

class VTOToplevelFrameFilter;

class VTOToplevelWidget {
public:
	// Asked before the window closes; false keeps it open.
	using CloseEventCallback = std::function<bool(QCloseEvent *)>;

	virtual ~VTOToplevelWidget();

	virtual QWidget *self() const = 0;
	virtual int titleBarHeight() const;
	// The size the window opens with; applied at once.
	virtual void initSize(const QSize &size);
	void initSize(int width, int height) { initSize(QSize(width, height)); }
	virtual QByteArray saveGeometry() const;
	virtual bool restoreGeometry(const QByteArray &geometry);
	virtual void windowStateChanged(QWindowStateChangeEvent *event);
	// Called before the window is first shown unless a geometry was restored
	// already; the default centres it over its owner (or the screen) unless
	// it was moved before.
	virtual void onRestoreGeometry();

	// Both null for a view that draws its own caption.
	QWidget *content() const { return m_content; }
	VTOTitleBar *titleBar() const { return m_titleBar; }
	bool hasOwnCaption() const { return m_ownCaption; }
	QSize initialSize() const { return m_initSize; }

	void setResizeEnabled(bool enabled);
	bool isResizeEnabled() const { return m_resizeEnabled; }
	// Dragging the empty parts of the content moves the window.
	void setMoveInContent(bool enabled);
	bool isMoveInContent() const { return m_moveInContent; }
	// Drops the desktop's frame; our caption takes its place.
	void disableWinSystemBorder();
	bool isFrameless() const { return m_frameless; }
	void setHasCaption(bool hasCaption);
	bool hasCaption() const { return m_hasCaption; }
	void setHasHelpButton(bool has);
	void setHelpButtonToolTip(const QString &toolTip);
	void setHasMinButton(bool has);
	void setHasMaxResButton(bool has);
	void setHasCloseButton(bool has);
	// The line under the caption; views without one draw straight into the content.
	void setHasHLine(bool has);
	bool hasHLine() const { return m_hasHLine; }
	// macOS keeps room for its traffic lights; nothing to do elsewhere.
	void addMacTopMargin() {}
	void setCloseEventCallback(CloseEventCallback callback) { m_closeCallback = std::move(callback); }

protected:
	// Without the built-in caption the view lays out its own form; a press
	// in its top titleBarHeight() pixels that passes through transparent
	// widgets (VTOTransparentForMouseEvents.h) drags the window.
	void toplevelInit(QWidget *view, bool builtInCaption = true);
	// The callback's verdict on a close request.
	bool toplevelAllowClose(QCloseEvent *event) const;
	// Runs onRestoreGeometry once, before the first show.
	void toplevelBeforeShow();
	void toplevelStateChanged(QEvent *event);
	void markGeometryRestored() { m_geometryRestored = true; }

private:
	friend class VTOToplevelFrameFilter;
	friend bool vto::ui::toplevelView_restoreGeometry(QWidget *, const QByteArray &);

	void updateFrame();
	void setWindowHint(Qt::WindowType hint, bool on);

	QWidget *m_view = nullptr;
	QPointer<VTOTitleBar> m_titleBar;
	QPointer<QWidget> m_content;
	QPointer<VTOToplevelFrameFilter> m_filter;
	QSize m_initSize;
	CloseEventCallback m_closeCallback;
	bool m_resizeEnabled = true;
	bool m_moveInContent = false;
	bool m_frameless = false;
	bool m_hasCaption = true;
	bool m_hasHLine = true;
	bool m_geometryRestored = false;
	bool m_ownCaption = false;
};

template<class QtWidget> class VTOToplevelView : public QtWidget, public VTOWidgetCloseHook, public VTOToplevelWidget {
public:
	explicit VTOToplevelView(QWidget *parent = nullptr, Qt::WindowFlags flags = {}) : QtWidget(parent, flags)
	{
		toplevelInit(this);
	}
	VTOToplevelView(vto::ui::OwnCaption, QWidget *parent = nullptr, Qt::WindowFlags flags = {})
		: QtWidget(parent, flags)
	{
		toplevelInit(this, false);
	}

	QWidget *self() const override { return const_cast<VTOToplevelView *>(this); }

	// Ours, not QWidget's, so the bytes carry the maximised state as well.
	using VTOToplevelWidget::restoreGeometry;
	using VTOToplevelWidget::saveGeometry;

	void setVisible(bool visible) override
	{
		if (visible)
			toplevelBeforeShow();
		QtWidget::setVisible(visible);
	}

protected:
	void closeEvent(QCloseEvent *event) override
	{
		if (!toplevelAllowClose(event) || !canCloseCheck()) {
			event->ignore();
			return;
		}
		notifyClose();
		QtWidget::closeEvent(event);
	}

	void changeEvent(QEvent *event) override
	{
		QtWidget::changeEvent(event);
		toplevelStateChanged(event);
	}
};
