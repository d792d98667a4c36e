#include "libwidgetkit/VTOImageTextButton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSizePolicy>

VTOImageTextButton::VTOImageTextButton(QWidget *parent) : QPushButton(parent)
{
	setFocusPolicy(Qt::NoFocus);
	m_layout = new QHBoxLayout(this);
	m_layout->setContentsMargins(0, 0, 0, 0);
	m_layout->setSpacing(5);
	m_image = new QLabel(this);
	m_image->setObjectName(QStringLiteral("imageLabel"));
	m_text = new QLabel(this);
	m_text->setObjectName(QStringLiteral("textLabel"));
	for (QLabel *label : {m_image, m_text}) {
		label->setAttribute(Qt::WA_TransparentForMouseEvents);
		// Hidden content keeps its room.
		QSizePolicy policy = label->sizePolicy();
		policy.setRetainSizeWhenHidden(true);
		label->setSizePolicy(policy);
	}
	m_layout->addWidget(m_image);
	m_layout->addWidget(m_text);
	updateAlignment();
}

VTOImageTextButton::~VTOImageTextButton() = default;

void VTOImageTextButton::setLabelText(const QString &text, bool elide)
{
	m_fullText = text;
	m_elide = elide;
	QSizePolicy policy = m_text->sizePolicy();
	policy.setHorizontalPolicy(elide ? QSizePolicy::Ignored : QSizePolicy::Preferred);
	m_text->setSizePolicy(policy);
	updateShownText();
	updateGeometry();
}

QString VTOImageTextButton::shownText() const
{
	return m_text->text();
}

void VTOImageTextButton::onlyHideContent(bool hide)
{
	m_contentHidden = hide;
	m_image->setVisible(!hide);
	m_text->setVisible(!hide);
	setAttribute(Qt::WA_TransparentForMouseEvents, hide);
	updateShownText();
}

void VTOImageTextButton::seIsLeftAlign(bool left)
{
	m_leftAlign = left;
	updateAlignment();
}

QSize VTOImageTextButton::sizeHint() const
{
	QSize hint = m_layout->sizeHint();
	if (!m_elide) {
		const QMargins margins = contentsMargins();
		hint.setWidth(m_image->sizeHint().width() + m_layout->spacing() +
			      m_text->fontMetrics().horizontalAdvance(m_fullText) + margins.left() + margins.right());
	}
	return hint;
}

QSize VTOImageTextButton::minimumSizeHint() const
{
	if (m_elide)
		return QSize(m_image->minimumSizeHint().width(), m_layout->minimumSize().height());
	return sizeHint();
}

void VTOImageTextButton::resizeEvent(QResizeEvent *event)
{
	QPushButton::resizeEvent(event);
	updateShownText();
}

void VTOImageTextButton::updateShownText()
{
	QString shown = m_fullText;
	if (m_elide) {
		const int room = contentsRect().width() - m_image->sizeHint().width() - m_layout->spacing();
		shown = m_text->fontMetrics().elidedText(m_fullText, Qt::ElideRight, qMax(room, 0));
	}
	m_text->setText(shown);
	setToolTip(!m_contentHidden && shown != m_fullText ? m_fullText : QString());
}

void VTOImageTextButton::updateAlignment()
{
	m_layout->setAlignment(m_leftAlign ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
	m_text->setAlignment(m_leftAlign ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
}
