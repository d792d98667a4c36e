/*
 * Declares an entry widget that is meant to sit in a menu, with a title, a badge and a greyed
 * state kept in a flag of its own.
 */
#pragma once
// A menu entry with a "new" badge beside its title; greyed while outputs
// run, and then deaf to clicks.

#include <QWidget>

class QHBoxLayout;
class QLabel;

class VTONewIconActionWidget : public QWidget {
	Q_OBJECT
	Q_PROPERTY(int textMarginLeft READ textMarginLeft WRITE setTextMarginLeft)
public:
	explicit VTONewIconActionWidget(const QString &title, QWidget *parent = nullptr);

	// Hiding keeps the entry's title and greyed state as they are.
	void setBadgeVisible(bool visible);
	bool isBadgeVisible() const;
	// Changes the colour and the mouse handling only; isEnabled() stays as it was.
	void setDisabledLook(bool disabled);
	bool hasDisabledLook() const { return disabledLook; }
	void setText(const QString &text);
	QString text() const;
	int textMarginLeft() const { return marginLeft; }
	void setTextMarginLeft(int margin);

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void paintEvent(QPaintEvent *event) override;

private:
	QHBoxLayout *layout = nullptr;
	QLabel *titleLabel = nullptr;
	QLabel *badgeLabel = nullptr;
	// Read by the hover, press and release handlers.
	bool disabledLook = false;
	int marginLeft = 8;
};
