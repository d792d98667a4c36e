#pragma once
// A fixed word list offered under a line edit as it gets focus, is clicked
// or edited; a picked word replaces the edit's text. One completer a line
// edit, destroyed with it.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QWidget;
class VTOCompleterPopupList;

class VTOCompleter : public QObject {
	Q_OBJECT
public:
	// The completer's parent is the line edit; popupParent parents the list.
	VTOCompleter(QWidget *popupParent, QLineEdit *lineEdit, const QStringList &words);
	~VTOCompleter() override;

	// Null when the line edit has a completer already.
	static VTOCompleter *attachCompleter(QWidget *popupParent, QLineEdit *lineEdit, const QStringList &words);
	// The completer attached to the line edit, null when none.
	static VTOCompleter *attached(const QLineEdit *lineEdit);

	const QStringList &words() const { return wordList; }
	// A word taken from the list: the edit gets it, without its change
	// signals, and activated follows when it differs from the text.
	void pick(const QString &word);
	VTOCompleterPopupList *popupList() const;

signals:
	void activated(const QString &text);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QPointer<QLineEdit> lineEdit;
	bool editGoing = false;
	QStringList wordList;
	QPointer<VTOCompleterPopupList> popup;
	// Off while the list hands a key to the edit.
	bool focusOutGuard = true;
};
