/*
 * A line edit with a button laid over its right end that switches between masked and plain text.
 * The echo mode, the button's "password" property and m_hidden describe one state and have to
 * change together.
 */
#include "LoginPasswordLineEdit.h"

#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

LoginPasswordLineEdit::LoginPasswordLineEdit(QWidget *parent) : VTOLineEdit(parent)
{
	buildForm();
	// Finds stateButton by its object name, so buildForm has to run first.
	QMetaObject::connectSlotsByName(this);

	horizontalLayout->setContentsMargins(0, 0, 6, 0);
	setEchoMode(QLineEdit::Password);
	stateButton->setProperty("password", QStringLiteral("true"));
	// Without its own cursor the button would inherit the text cursor of the line edit.
	stateButton->setCursor(Qt::ArrowCursor);
	// Reachable by mouse only: Tab skips the button.
	stateButton->setFocusPolicy(Qt::ClickFocus);
}

LoginPasswordLineEdit::~LoginPasswordLineEdit() = default;

void LoginPasswordLineEdit::buildForm()
{
	setObjectName(QStringLiteral("LoginPasswordLineEdit"));
	resize(400, 82);
	setWindowTitle(QCoreApplication::translate("VTOLoginPasswordLineEdit", "Form"));

	horizontalLayout = new QHBoxLayout(this);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setContentsMargins(0, 0, 6, 0);
	horizontalLayout->addItem(new QSpacerItem(341, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

	stateButton = new QPushButton(this);
	stateButton->setObjectName(QStringLiteral("stateButton"));
	stateButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	stateButton->setFlat(true);
	horizontalLayout->addWidget(stateButton);
}

void LoginPasswordLineEdit::on_stateButton_clicked()
{
	if (m_hidden) {
		setEchoMode(QLineEdit::Normal);
		stateButton->setProperty("password", QStringLiteral("false"));
	} else {
		setEchoMode(QLineEdit::Password);
		stateButton->setProperty("password", QStringLiteral("true"));
	}
	// Qt does not re-evaluate property selectors in a style sheet by itself when a property
	// changes.
	vto_flush_style(stateButton);
	m_hidden = !m_hidden;
}
