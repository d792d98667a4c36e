#pragma once
// The studio's search box: Return asks for a search, and a clear button
// that its owner shows while there is something to clear. Given an icon, it
// draws it at its left end: a click there asks to search for the text, a
// click in the text asks for the box's menu, and losing the focus to the
// user asks to close it.

#include <QIcon>
#include <QLineEdit>

class QToolButton;

class VTOSearchLineEdit : public QLineEdit {
	Q_OBJECT

public:
	explicit VTOSearchLineEdit(QWidget *parent = nullptr);

	void SetDeleteBtnVisible(bool visible);
	bool IsDeleteBtnVisible() const;

	void SetSearchIcon(const QIcon &icon);
	QIcon SearchIcon() const { return searchIcon; }
	// Where a click searches: the square at the left end, empty without an
	// icon.
	QRect SearchIconRect() const;

signals:
	void SearchTrigger(const QString &text);
	void SearchIconClicked(const QString &text);
	void SearchMenuRequested(bool show);

protected:
	void resizeEvent(QResizeEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void focusOutEvent(QFocusEvent *event) override;

private:
	void updateMargins();

	QToolButton *deleteBtn;
	QIcon searchIcon;
};
