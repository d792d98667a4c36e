#pragma once
// The login window's sign-in pages: the background page with the platform
// choice first, then the e-mail login and the e-mail sign-up.

#include <QWidget>

class QStackedWidget;
class QVBoxLayout;
class LoginBackgroundView;

class VTOLoginView : public QWidget {
	Q_OBJECT

public:
	explicit VTOLoginView(QWidget *parent = nullptr);
	~VTOLoginView() override;

	QStackedWidget *pageStack() const { return stackedWidget; }
	LoginBackgroundView *backgroundPage() const { return m_background; }

private:
	QVBoxLayout *verticalLayout = nullptr;
	QStackedWidget *stackedWidget = nullptr;
	LoginBackgroundView *m_background = nullptr;
};
