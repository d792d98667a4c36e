#pragma once
// The studio's search box: Return asks for a search, and a clear button
// that its owner shows while there is something to clear.

#include <QLineEdit>

class QToolButton;

class VTOSearchLineEdit : public QLineEdit {
	Q_OBJECT

public:
	explicit VTOSearchLineEdit(QWidget *parent = nullptr);

	void SetDeleteBtnVisible(bool visible);
	bool IsDeleteBtnVisible() const;

signals:
	void SearchTrigger(const QString &text);

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	QToolButton *deleteBtn;
};
