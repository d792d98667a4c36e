#pragma once

#include <QTextEdit>

// The studio's multi-line text field. It holds plain text only: pasted or
// dropped rich text arrives as its words, and setText never reads markup.
class VTOTextEdit : public QTextEdit {
	Q_OBJECT

public:
	explicit VTOTextEdit(QWidget *parent = nullptr);
	~VTOTextEdit() override;

	// The text as typed, markup included ("a<b>" stays those four characters).
	void setText(const QString &text);

protected:
	void insertFromMimeData(const QMimeData *source) override;
};
