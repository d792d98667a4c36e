#pragma once
// A fixed word list offered under a line edit; a picked word replaces the
// edit's text. One completer a line edit, destroyed with it.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QWidget;

class VTOCompleter : public QObject {
	Q_OBJECT
public:
	// popupParent owns nothing: the completer's parent is the line edit.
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

signals:
	void activated(const QString &text);

private:
	QPointer<QLineEdit> lineEdit;
	QStringList wordList;
};
