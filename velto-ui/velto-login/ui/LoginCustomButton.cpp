/*
 * Builds a flat push button that carries its icon in a child label instead of the button's own
 * icon, which setIconImage fills later through a style sheet.
 */
#include "LoginCustomButton.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

LoginCustomButton::LoginCustomButton(QWidget *parent) : QPushButton(parent)
{
	buildForm();
}

LoginCustomButton::~LoginCustomButton() = default;

void LoginCustomButton::buildForm()
{
	setObjectName(QStringLiteral("LoginCustomButton"));
	resize(270, 45);
	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	setFlat(true);
	setWindowTitle(QCoreApplication::translate("VTOLoginCustomButton", "Form"));

	gridLayout = new QGridLayout(this);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));
	// No vertical margin: the label may grow to 45 pixels, the height the button starts with.
	gridLayout->setContentsMargins(11, 0, 0, 0);

	picButtonLabel = new QLabel(this);
	picButtonLabel->setObjectName(QStringLiteral("picButtonLabel"));
	picButtonLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	picButtonLabel->setMinimumSize(36, 36);
	picButtonLabel->setMaximumHeight(45);
	// At the left edge: a label the cell centres would sit on the text.
	gridLayout->addWidget(picButtonLabel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void LoginCustomButton::setIconImage(const QString &path)
{
	// Each call replaces the label's whole style sheet, and with it the previous picture.
	picButtonLabel->setStyleSheet(QStringLiteral("image: url(\"%1\")").arg(path));
}
