#pragma once
// The consent to the terms of recurring and voluntary-review products, with
// the terms as a web page: exec answers 1 for Agree, 0 for Decline. A close
// not from the two buttons (the window manager's, Escape) is ignored.
// Agree waits until the page has loaded, so nobody agrees to terms unseen.

#include <libwidgetkit/VTODialogView.h>

class QCloseEvent;
class QPushButton;
class QWidget;

class VTOShoppingRhythmicity : public VTODialogView {
	Q_OBJECT
public:
	explicit VTOShoppingRhythmicity(QWidget *parent = nullptr);
	~VTOShoppingRhythmicity() override;

	// Only an http or https address is shown; anything else leaves Agree off.
	void setURL(const QString &url);

	QPushButton *agreeButton() const { return m_agreeButton; }
	QPushButton *declineButton() const { return m_declineButton; }
	QWidget *pageWidget() const { return m_page; }

	void reject() override;

protected:
	void closeEvent(QCloseEvent *event) override;

private:
	void on_agreeButton_clicked();
	void on_declineButton_clicked();
	void answer(int result);

	QWidget *m_pageHolder = nullptr;
	QWidget *m_page = nullptr;
	QPushButton *m_agreeButton = nullptr;
	QPushButton *m_declineButton = nullptr;
	bool m_answered = false;
};
