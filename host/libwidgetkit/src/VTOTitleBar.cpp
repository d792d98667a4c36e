/*
 * Builds a caption row of a title and four buttons and passes their clicks on as signals, leaving
 * the action to whoever connects. Help, minimise and maximise start hidden, while close starts
 * shown.
 */
#include "libwidgetkit/VTOTitleBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

QPushButton *make_caption_button(QWidget *parent, const char *name, const QString &glyph)
{
	auto *button = new QPushButton(glyph, parent);
	button->setObjectName(QLatin1String(name));
	button->setFlat(true);
	// A click on a caption button must not take the keyboard focus from the field being edited.
	button->setFocusPolicy(Qt::NoFocus);
	button->setFixedSize(28, 28);
	return button;
}

} // namespace

VTOTitleBar::VTOTitleBar(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("titleBar"));
	m_title = new QLabel(this);
	m_title->setObjectName(QStringLiteral("titleLabel"));
	m_help = make_caption_button(this, "helpButton", QStringLiteral("?"));
	m_min = make_caption_button(this, "minButton", QString(QChar(0x2013)));
	m_maxRes = make_caption_button(this, "maxResButton", QString(QChar(0x25A1)));
	m_close = make_caption_button(this, "closeButton", QString(QChar(0x00D7)));
	m_help->hide();
	m_min->hide();
	m_maxRes->hide();

	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(12, 0, 6, 0);
	layout->setSpacing(2);
	layout->addWidget(m_title, 1);
	// Takes what a title of fixed width leaves, so the buttons stay right.
	layout->addStretch(0);
	layout->addWidget(m_help);
	layout->addWidget(m_min);
	layout->addWidget(m_maxRes);
	layout->addWidget(m_close);

	connect(m_help, &QPushButton::clicked, this, &VTOTitleBar::helpClicked);
	connect(m_min, &QPushButton::clicked, this, &VTOTitleBar::minClicked);
	connect(m_maxRes, &QPushButton::clicked, this, &VTOTitleBar::maxResClicked);
	connect(m_close, &QPushButton::clicked, this, &VTOTitleBar::closeClicked);
}

VTOTitleBar::~VTOTitleBar() = default;

void VTOTitleBar::setTitle(const QString &title)
{
	m_title->setText(title);
}

QString VTOTitleBar::title() const
{
	return m_title->text();
}

// A positive width fixes the label; zero or less hands it back to the layout. setFixedWidth sets
// both the minimum and the maximum, so both have to be undone.
void VTOTitleBar::setTitleWidth(int width)
{
	if (width > 0) {
		m_title->setFixedWidth(width);
		return;
	}
	m_title->setMinimumWidth(0);
	m_title->setMaximumWidth(QWIDGETSIZE_MAX);
}

void VTOTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
	// A double click stands for the maximise button, so it does nothing extra while that button is
	// hidden. isHidden() looks at the button's own setting, not at whether the window is on
	// screen.
	if (event->button() == Qt::LeftButton && !m_maxRes->isHidden())
		emit maxResClicked();
	QFrame::mouseDoubleClickEvent(event);
}
