#pragma once

#include "libwidgetkit/VTOToplevelView.h"

#include <QDialog>

#include <cstdint>

class QLabel;

// A side-bar window: its size and gap to the main frame when nothing is
// stored yet, and its feature (WindowConfigEnum::FeatureId of host-api).
struct DialogInfo {
	int32_t defaultWidth = 0;
	int32_t defaultHeight = 0;
	int32_t xOffset = 0;
	int32_t featureId = 0;
};

// The studio's dialog base: subclasses build their form in content().
class VTODialogView : public VTOToplevelView<QDialog> {
	Q_OBJECT

public:
	explicit VTODialogView(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
	explicit VTODialogView(const DialogInfo &info, QWidget *parent = nullptr);
	~VTODialogView() override;

	// Counted as a modal loop while it runs, so a closing main frame can end it.
	int exec() override;

	// The caption's title area (VTOTitleBar::titleLabel) and its width.
	QLabel *titleLabel() const;
	void setTitleCustomWidth(int width);

	// The window's one content widget, filling the content area.
	void setWidget(QWidget *widget);
	// Escape closes the window (true) or does nothing (false); unset, it
	// rejects the dialog as any dialog does.
	void setEscapeCloseEnabled(bool enabled);
	bool isEscapeCloseEnabled() const { return m_escapeClose == EscapeClose::Close; }

signals:
	void resizing(const QSize &size);
	void helpClicked();
	// After every show.
	void shown();

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;

private:
	enum class EscapeClose { Default, Close, Ignore };
	EscapeClose m_escapeClose = EscapeClose::Default;
};
