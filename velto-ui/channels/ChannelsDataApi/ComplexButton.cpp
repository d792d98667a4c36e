/*
 * Makes a frame with an icon button and a text button act as a single button. The frame filters
 * its own events and those of both parts, so a press, release or hover on any of the three goes
 * through eventFilter(), which puts one shared state on all of them with setState() and emits
 * clicked() on release.
 */
#include "ComplexButton.h"
#include "ui_ComplexButton.h"

#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QHBoxLayout>

#include <utility>

ComplexButton::ComplexButton(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::ComplexButton>())
{
	ui->setupUi(this);
	installEventFilter(this);
	ui->IconButton->installEventFilter(this);
	ui->TextButton->installEventFilter(this);
	setAttribute(Qt::WA_Hover);
}

ComplexButton::~ComplexButton() = default;

void ComplexButton::setText(const QString &text)
{
	ui->TextButton->setText(text);
}

QString ComplexButton::text() const
{
	return ui->TextButton->text();
}

// Stretches are added to those already in the layout. Centre with a factor of 5 puts a stretch of
// 5 at each end of the row, so the icon and text stay together in the middle.
void ComplexButton::setAlignment(int alignment, int stretch)
{
	auto *box = ui->horizontalLayout;
	if (alignment == Qt::AlignLeft) {
		box->addStretch(stretch);
	} else if (alignment == Qt::AlignRight) {
		box->insertStretch(0, stretch);
	} else if (alignment == Qt::AlignCenter) {
		box->insertStretch(0, stretch);
		box->addStretch(stretch);
	}
}

void ComplexButton::setState(const QString &state)
{
	ui->IconButton->setProperty("state", state);
	for (QWidget *widget : {static_cast<QWidget *>(ui->IconButton), static_cast<QWidget *>(ui->TextButton),
				static_cast<QWidget *>(this)})
		vto_flush_style(widget, "state", state);
}

void ComplexButton::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() == QEvent::LanguageChange)
		setWindowTitle(QStringLiteral("Frame"));
}

bool ComplexButton::eventFilter(QObject *watched, QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		m_pressed = true;
		setState(QStringLiteral("pressed"));
		break;
	case QEvent::MouseButtonRelease:
		setState(QStringLiteral("normal"));
		// A part ignores a release outside itself (and a disabled part any
		// release), so the frame sees the same release again: one click a press.
		if (std::exchange(m_pressed, false) && isEnabled())
			emit clicked();
		break;
	case QEvent::Enter:
		setState(QStringLiteral("hover"));
		break;
	case QEvent::Leave:
		// Moving from one part to the other gives the first part a Leave too; only leaving the
		// whole frame ends the hover.
		if (watched == this)
			setState(QStringLiteral("normal"));
		break;
	case QEvent::EnabledChange:
		if (auto *widget = qobject_cast<QWidget *>(watched); widget && !widget->isEnabled())
			setState(QStringLiteral("disbaled"));
		break;
	default:
		break;
	}
	return QFrame::eventFilter(watched, event);
}
