#pragma once
// A side-view tile: an icon and a text, or, while hovered with its overlay
// enabled, the two import choices in their place.

#include <QWidget>

class QLabel;
class QPushButton;

class VTOClickButton : public QWidget {
	Q_OBJECT

public:
	explicit VTOClickButton(QWidget *parent = nullptr);

	void SetText(const QString &text);
	void SetOverlayEnabled(bool enabled);

	QPushButton *base() const { return baseContent; }
	QPushButton *overlayView() const { return overlay; }
	QPushButton *importFromLocal() const { return importFromLocalBtn; }
	QPushButton *importFromOther() const { return importFromOtherBtn; }

signals:
	void newBtnClicked();
	void importFromLocalBtnClicked();
	void importFromOtherBtnClicked();

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;

private:
	QPushButton *iconButton;
	QLabel *textLabel;
	QPushButton *baseContent;
	QPushButton *overlay;
	QPushButton *importFromLocalBtn;
	QPushButton *importFromOtherBtn;
	bool overlayEnabled = false;
};
