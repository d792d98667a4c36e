/*
 * Lays an image label and a text label over a push button whose own text is not used here. The
 * text label keeps the full text, asks the layout for its whole width and shows a cut version
 * where that is allowed. The button takes its size hints from this layout. It also stores the text
 * and the elide flag, so that onlyHideContent can bring text and tooltip back after hiding.
 */
#include "libwidgetkit/VTOImageTextButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSizePolicy>

namespace {

// The text part: asks for the whole text's width and, when it may be cut,
// shows what fits the width it gets.
class VTOImageTextButtonLabel : public QLabel {
public:
	using QLabel::QLabel;

	void setFullText(const QString &text, bool elide)
	{
		fullText = text;
		elideText = elide;
		// Needed on its own: the cut text may come out the same as before although the new full
		// text wants another width.
		updateGeometry();
		showText();
	}
	QSize sizeHint() const override
	{
		// The width is replaced below, because QLabel measures the shown text: a hint from a cut
		// text would keep the label narrow and the text cut.
		QSize hint = QLabel::sizeHint();
		const QMargins margins = contentsMargins();
		// The cut measures a little wider than the advance.
		const QFontMetrics metrics = fontMetrics();
		const int width = qMax(metrics.horizontalAdvance(fullText), metrics.boundingRect(fullText).width()) + 2;
		// If the wider measure is 80, the hint is 82 plus the margins on both sides.
		hint.setWidth(width + margins.left() + margins.right() + 2 * margin());
		return hint;
	}
	QSize minimumSizeHint() const override
	{
		QSize hint = QLabel::minimumSizeHint();
		// A text that may be cut lets the layout shrink the label to nothing; any other holds its
		// full width as the minimum.
		if (elideText)
			hint.setWidth(0);
		else
			hint.setWidth(sizeHint().width());
		return hint;
	}

	QString fullText;
	bool elideText = false;

protected:
	void resizeEvent(QResizeEvent *event) override
	{
		QLabel::resizeEvent(event);
		showText();
	}
	// A style sheet's font changes the width the text needs.
	void changeEvent(QEvent *event) override
	{
		QLabel::changeEvent(event);
		if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
			updateGeometry();
			showText();
		}
	}

private:
	void showText()
	{
		// QLabel draws inside margin() on both sides, so that room is lost to the text. The result
		// can be negative in a tiny label and is clamped below.
		const int room = contentsRect().width() - 2 * margin();
		setText(elideText ? fontMetrics().elidedText(fullText, Qt::ElideRight, qMax(room, 0)) : fullText);
		// The tooltip goes on the button, as the label lets the mouse through. isVisibleTo looks
		// at the label's own state, so it also works before the window is shown.
		if (auto *button = parentWidget())
			button->setToolTip(text() != fullText && isVisibleTo(button) ? fullText : QString());
	}
};

VTOImageTextButtonLabel *image_text_part(QLabel *label)
{
	// Holds only for m_text, which the constructor makes with this type; m_image is a plain
	// QLabel.
	return static_cast<VTOImageTextButtonLabel *>(label);
}

} // namespace

VTOImageTextButton::VTOImageTextButton(QWidget *parent) : QPushButton(parent)
{
	setFocusPolicy(Qt::NoFocus);
	m_layout = new QHBoxLayout(this);
	m_layout->setContentsMargins(0, 0, 0, 0);
	m_layout->setSpacing(5);
	m_image = new QLabel(this);
	m_image->setObjectName(QStringLiteral("imageLabel"));
	m_text = new VTOImageTextButtonLabel(this);
	m_text->setObjectName(QStringLiteral("textLabel"));
	for (QLabel *label : {m_image, m_text}) {
		// Clicks and hovering must reach the button, not the labels on top of it.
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
	if (elide) {
		// A cut text lets the button shrink below its wish.
		QSizePolicy own = sizePolicy();
		own.setHorizontalPolicy(QSizePolicy::Preferred);
		setSizePolicy(own);
	}
	image_text_part(m_text)->setFullText(text, elide);
	updateGeometry();
}

QString VTOImageTextButton::shownText() const
{
	return m_text->text();
}

void VTOImageTextButton::onlyHideContent(bool hide)
{
	m_contentHidden = hide;
	// Visibility comes before setFullText below, which sets a tooltip only for a label that is not
	// hidden.
	m_image->setVisible(!hide);
	m_text->setVisible(!hide);
	// While its content is hidden the button keeps its place, but the mouse acts on what lies
	// beneath.
	setAttribute(Qt::WA_TransparentForMouseEvents, hide);
	if (hide)
		setToolTip(QString());
	else
		image_text_part(m_text)->setFullText(m_fullText, m_elide);
}

void VTOImageTextButton::seIsLeftAlign(bool left)
{
	m_leftAlign = left;
	updateAlignment();
}

QSize VTOImageTextButton::sizeHint() const
{
	// QPushButton's own hint would measure its own text and icon and know nothing of the labels.
	return m_layout->sizeHint();
}

QSize VTOImageTextButton::minimumSizeHint() const
{
	// With a text that may be cut, this falls below sizeHint by the width of that text.
	return m_layout->minimumSize();
}

void VTOImageTextButton::updateAlignment()
{
	m_layout->setAlignment(m_leftAlign ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
	m_text->setAlignment(m_leftAlign ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
}
