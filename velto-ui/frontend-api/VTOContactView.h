#pragma once
// The contact dialog. Modal; it shows what the caller filled in for the
// question and tells the user the form cannot be sent from here yet.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// TODO(VTOContactView): the full contact form (e-mail, question type, attachments, upload)
class VTOContactView : public VTODialogView {
	Q_OBJECT

public:
	// message prefills the question; additionalMessage goes with it.
	VTOContactView(const QString &message, const QString &additionalMessage, QWidget *parent = nullptr);
	~VTOContactView() override;

	// The question as the dialog holds it.
	QString question() const;
	QString additionalMessage() const { return m_additional; }

private:
	QString m_additional;
	QPlainTextEdit *m_question = nullptr;
	QPushButton *m_close = nullptr;
};
