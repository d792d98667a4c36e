#pragma once
// A frameless top-level window of our own caption (title, minimise and close
// buttons) over a content widget that the subclass fills.

#include "libwidgetkit/VTOToplevelView.h"

#include <QWidget>

class VTOWindow : public VTOToplevelView<QWidget> {
	Q_OBJECT

public:
	explicit VTOWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
	~VTOWindow() override;

	// Off: the window keeps its width; only the height follows a drag.
	void setWidthResizeEnabled(bool enabled);
	bool isWidthResizeEnabled() const { return m_widthResizeEnabled; }

private:
	bool m_widthResizeEnabled = true;
};
