#pragma once
// The list under a completer's line edit: the words that hold the edit's
// text, five rows at most in view, the rest scrolling. A click on a word
// reports it; the edit keeps the keyboard.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QScrollArea;

class VTOCompleterPopupList : public QFrame {
	Q_OBJECT
public:
	VTOCompleterPopupList(QWidget *parent, QLineEdit *lineEdit, const QStringList &words);

signals:
	void activated(const QString &text);

public slots:
	// Shows the words holding text (case-sensitive) under the line edit;
	// hides when none does.
	void showPopup(const QString &text);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QPointer<QLineEdit> lineEdit;
	QScrollArea *scrollArea = nullptr;
	QList<QLabel *> labels;
};
