#pragma once
// The shopping live's notice on the automatic extraction of product
// sections, one web page in a small modal window.

#include <libwidgetkit/VTODialogView.h>

class QCefWidget;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

class VTOEndTipView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOEndTipView(QWidget *parent = nullptr);
	~VTOEndTipView() override;

	void done(int result) override;
	void accept() override;

	// The page's widget once made; null before and without panels.
	QCefWidget *browserWidget() const { return cefWidget; }

public slots:
	void onTimeOut();

private:
	void setupForm();

	QLabel *topTitle = nullptr;
	QWidget *contentWidget = nullptr;
	QWidget *okWidget = nullptr;
	QPushButton *okButton = nullptr;
	QTimer *timer = nullptr;
	QCefWidget *cefWidget = nullptr;
};
