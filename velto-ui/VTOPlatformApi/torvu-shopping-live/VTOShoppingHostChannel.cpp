/*
 * Asks a yes-or-no question in a dialog of fixed size that only its two buttons can end. Each
 * button's click reaches a slot through its object name, and both slots end in answer(), which
 * marks the question as answered before it finishes the dialog. Until that mark is set, close
 * events are ignored, and reject() does nothing at any time.
 */
#include "VTOShoppingHostChannel.h"

#include "VTOShoppingCalenderWidget.h"

#include <libwidgetkit/VTOStyle.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

VTOShoppingHostChannel::VTOShoppingHostChannel(QWidget *parent) : VTODialogView(parent)
{
	vto_set_css(this, {QStringLiteral("VTOShoppingHostChannel")});
	// Without a content widget the dialog itself carries the layout, and a name that is already
	// set is kept.
	QWidget *root = content() ? content() : this;
	if (root->objectName().isEmpty())
		root->setObjectName(QStringLiteral("VTOShoppingHostChannel"));

	auto *layout = new QVBoxLayout(root);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(25, 30, 25, 30);
	m_titleLabel = new QLabel(root);
	m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
	m_titleLabel->setAlignment(Qt::AlignCenter);
	layout->addWidget(m_titleLabel);
	layout->addItem(new QSpacerItem(0, 9, QSizePolicy::Minimum, QSizePolicy::Fixed));
	m_contentLabel = new QLabel(root);
	m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
	m_contentLabel->setAlignment(Qt::AlignCenter);
	m_contentLabel->setWordWrap(false);
	layout->addWidget(m_contentLabel);
	// The expanding spacer takes the spare height and so keeps the buttons at the bottom.
	layout->addItem(new QSpacerItem(0, 59, QSizePolicy::Minimum, QSizePolicy::Expanding));
	auto *buttons = new QHBoxLayout();
	buttons->setObjectName(QStringLiteral("horizontalLayout"));
	buttons->setSpacing(10);
	buttons->setContentsMargins(0, 10, 0, 0);
	buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	m_agreeButton = new QPushButton(root);
	m_agreeButton->setObjectName(QStringLiteral("agreeButton"));
	m_declineButton = new QPushButton(root);
	m_declineButton->setObjectName(QStringLiteral("declineButton"));
	for (QPushButton *button : {m_agreeButton, m_declineButton}) {
		// Without auto-default, Enter on a focused button does not answer the question by
		// accident.
		button->setAutoDefault(false);
		buttons->addWidget(button);
	}
	buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	layout->addLayout(buttons);
	// Links on_agreeButton_clicked and on_declineButton_clicked to the children named agreeButton
	// and declineButton. It has to run after the buttons exist and are named, and renaming one
	// side alone breaks the link.
	QMetaObject::connectSlotsByName(this);

	setHasMinButton(false);
	setHasCloseButton(false);
	setHasHLine(true);
	setMoveInContent(true);
	// Both calls carry the same size and have to change together.
	setFixedSize(410, 273);
	initSize(410, 273);
	setWindowTitle(tr("Alert.Title"));
	setResizeEnabled(false);
	m_titleLabel->setText(formatLineHeight(tr("torvushopping.liveinfo.host.channel.title"), 20));
	m_contentLabel->setText(formatLineHeight(tr("torvushopping.liveinfo.host.channel.content"), 18));
	m_agreeButton->setText(tr("torvushopping.liveinfo.rhythmicit.accept.title"));
	m_declineButton->setText(tr("torvushopping.liveinfo.rhythmicit.decline.title"));
}

QString VTOShoppingHostChannel::formatLineHeight(const QString &text, int lineHeight)
{
	QString body = text;
	// Rich text treats a newline as a plain space, so each one becomes a break tag.
	body.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
	// The text goes in last, so a "%1" inside a translation is not taken for the line height.
	return QStringLiteral("<p style=\"line-height:%1px\">%2<p>").arg(lineHeight).arg(body);
}

void VTOShoppingHostChannel::closeEvent(QCloseEvent *event)
{
	// Only Agree or Decline answers the question.
	if (!m_answered) {
		event->ignore();
		return;
	}
	VTODialogView::closeEvent(event);
}

void VTOShoppingHostChannel::reject()
{
	// Escape: the question stays until a button answers it.
}

void VTOShoppingHostChannel::on_agreeButton_clicked()
{
	answer(QDialog::Accepted);
}

void VTOShoppingHostChannel::on_declineButton_clicked()
{
	answer(QDialog::Rejected);
}

void VTOShoppingHostChannel::answer(int result)
{
	// Set before done(), so that a close event coming with it or after it is let through. Nothing
	// resets the flag, so one dialog guards one question.
	m_answered = true;
	done(result);
}
