/*
 * Builds the sign-in pages inside one QStackedWidget that fills the window without margins. The
 * stack is created first, because the pages receive it both as the means to switch between them
 * and as their Qt parent, which deletes them. The background page is made current last, so it
 * shows first.
 */
#include "VTOLoginView.h"

#include "LoginBackgroundView.h"
#include "LoginWithEmailView.h"
#include "SignupWithEmailView.h"

#include <QStackedWidget>
#include <QVBoxLayout>

VTOLoginView::VTOLoginView(QWidget *parent) : QWidget(parent)
{
	setObjectName(QStringLiteral("VTOLoginView"));
	resize(696, 564);
	setWindowTitle(QString());
	verticalLayout = new QVBoxLayout(this);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);
	stackedWidget = new QStackedWidget(this);
	stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
	verticalLayout->addWidget(stackedWidget);

	// Every page switches pages through this stack.
	m_background = new LoginBackgroundView(stackedWidget, stackedWidget);
	stackedWidget->addWidget(m_background);
	stackedWidget->addWidget(new LoginWithEmailView(stackedWidget, stackedWidget));
	stackedWidget->addWidget(new SignupWithEmailView(stackedWidget, stackedWidget));
	stackedWidget->setCurrentWidget(m_background);
}

VTOLoginView::~VTOLoginView() = default;
