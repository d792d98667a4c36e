#pragma once
// The question whether a shopping broadcast may also be shown on the host
// channel: exec answers QDialog::Accepted for Agree, QDialog::Rejected for
// Decline. A close not from the two buttons (the window manager's, Escape)
// is ignored, so the broadcaster answers with one of them.

#include <libwidgetkit/VTODialogView.h>

class QCloseEvent;
class QLabel;
class QPushButton;

class VTOShoppingHostChannel : public VTODialogView {
	Q_OBJECT
public:
	explicit VTOShoppingHostChannel(QWidget *parent = nullptr);

	QLabel *titleLabel() const { return m_titleLabel; }
	QLabel *contentLabel() const { return m_contentLabel; }
	QPushButton *agreeButton() const { return m_agreeButton; }
	QPushButton *declineButton() const { return m_declineButton; }

	// The rich text of a label: the line height in pixels, newlines as line breaks.
	static QString formatLineHeight(const QString &text, int lineHeight);

	void reject() override;

protected:
	void closeEvent(QCloseEvent *event) override;

private slots:
	void on_declineButton_clicked();
	void on_agreeButton_clicked();

private:
	void answer(int result);

	QLabel *m_titleLabel = nullptr;
	QLabel *m_contentLabel = nullptr;
	QPushButton *m_agreeButton = nullptr;
	QPushButton *m_declineButton = nullptr;
	bool m_answered = false;
};
