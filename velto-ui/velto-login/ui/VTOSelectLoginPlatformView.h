#pragma once
// The page on which the user picks the platform to sign in with. For now an
// empty page that knows the login container's page stack.

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

class VTOSelectLoginPlatformView : public QWidget {
	Q_OBJECT

public:
	explicit VTOSelectLoginPlatformView(QWidget *parent = nullptr);
	~VTOSelectLoginPlatformView() override;

	// The stack of the login container, not owned.
	void setPageStack(QStackedWidget *stack);
	QStackedWidget *pageStack() const { return m_pageStack; }

private:
	QPointer<QStackedWidget> m_pageStack;
};
