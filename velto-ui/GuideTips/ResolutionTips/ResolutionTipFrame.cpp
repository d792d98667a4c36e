/*
 * Builds the bubble's widgets by hand and keeps its size, place and painted background in step. A
 * resize redraws a cached image that painting merely copies, so the shape is worked out once per
 * size change. The owner hands over the button and the text first; updateSize then fits the height
 * to the text and moves the bubble beside the button. Setting the text alone changes neither size
 * nor place.
 */
#include "ResolutionTipFrame.h"

#include "log/log-wrappers.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr const char *k_module = "ResolutionTipFrame";
// The widths the main frame's look gives the tip and its text.
const char *const k_style = "ResolutionTipFrame { min-width: 264px; max-width: 264px; }"
			    "QLabel#ContentLabel { min-width: 210px; max-width: 210px; color: #ffffff;"
			    " background: transparent; }"
			    "QPushButton#CloseBtn { min-width: 14px; max-width: 14px; min-height: 14px;"
			    " max-height: 14px; border: none; background: transparent; color: #ffffff; }";
} // namespace

struct ResolutionTipFrame::Form {
	QHBoxLayout *horizontalLayout_2 = nullptr;
	QLabel *ContentLabel = nullptr;
	QFrame *ButtonFrame = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QPushButton *CloseBtn = nullptr;
};

ResolutionTipFrame::ResolutionTipFrame(QWidget *parent) : QFrame(parent), ui(std::make_unique<Form>())
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("ResolutionTipFrame"));
	resize(871, 138);
	setMouseTracking(true);
	ui->horizontalLayout_2 = new QHBoxLayout(this);
	ui->horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	ui->horizontalLayout_2->setSpacing(0);
	ui->horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
	ui->ContentLabel = new QLabel(this);
	ui->ContentLabel->setObjectName(QStringLiteral("ContentLabel"));
	ui->ContentLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	ui->ContentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	ui->ContentLabel->setWordWrap(true);
	ui->ContentLabel->setMouseTracking(true);
	ui->horizontalLayout_2->addWidget(ui->ContentLabel, 0, Qt::AlignLeft | Qt::AlignTop);
	ui->ButtonFrame = new QFrame(this);
	ui->ButtonFrame->setObjectName(QStringLiteral("ButtonFrame"));
	ui->ButtonFrame->setMouseTracking(true);
	ui->verticalLayout = new QVBoxLayout(ui->ButtonFrame);
	ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	ui->verticalLayout->setSpacing(0);
	ui->verticalLayout->setContentsMargins(0, 0, 0, 0);
	ui->CloseBtn = new QPushButton(ui->ButtonFrame);
	ui->CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
	ui->CloseBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	ui->CloseBtn->setMouseTracking(true);
	ui->verticalLayout->addWidget(ui->CloseBtn, 0, Qt::AlignRight | Qt::AlignTop);
	ui->horizontalLayout_2->addWidget(ui->ButtonFrame, 0, Qt::AlignRight | Qt::AlignTop);
	setStyleSheet(QString::fromLatin1(k_style));
	retranslate();
	// Links on_CloseBtn_clicked to the button by object name, so the names must be set before this
	// call and must match the slot's name.
	QMetaObject::connectSlotsByName(this);
}

// Defined here because unique_ptr needs the complete Form to delete it.
ResolutionTipFrame::~ResolutionTipFrame() = default;

void ResolutionTipFrame::retranslate()
{
	setWindowTitle(QCoreApplication::translate("ResolutionTipFrame", "Frame"));
	ui->ContentLabel->setText(QCoreApplication::translate("ResolutionTipFrame", "Resolution.ButtonTips"));
	ui->CloseBtn->setText(QString());
}

// Held through a QPointer: once the button is destroyed, updatePosition leaves the bubble where it
// is.
void ResolutionTipFrame::setButton(QWidget *button)
{
	m_button = button;
}

void ResolutionTipFrame::setText(const QString &text)
{
	ui->ContentLabel->setText(text);
}

QString ResolutionTipFrame::text() const
{
	return ui->ContentLabel->text();
}

QPushButton *ResolutionTipFrame::closeButton() const
{
	return ui->CloseBtn;
}

void ResolutionTipFrame::updateSize()
{
	const QFontMetrics metrics(ui->ContentLabel->font());
	// Starts below the label's 210 px, so a line that barely fits counts as wrapped and the height
	// errs on the tall side.
	const int width = 205 - metrics.leftBearing(QLatin1Char('c')) - metrics.rightBearing(QLatin1Char('c'));
	const QRect bounds =
		metrics.boundingRect(QRect(0, 0, width, 800),
				     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop | Qt::TextIncludeTrailingSpaces,
				     ui->ContentLabel->text());
	// With no leading and 48 px of text the height becomes 72. The resize event redraws the
	// background; an unchanged size sends none, but the place is still worked out again.
	resize(this->width(), metrics.leading() + bounds.height() + 24);
	updatePosition();
}

void ResolutionTipFrame::updatePosition()
{
	if (!parentWidget() || !m_button)
		return;
	// The right edge overlaps the button by 2 px and the middles line up: a bubble 84 px high
	// beside a button of 40 starts 22 px above it. The arrow's point, 9 px in from the edge, ends
	// 7 px short of the button.
	const QPoint at = m_button->mapToGlobal(QPoint(2 - width(), -(height() - m_button->height()) / 2));
	// A window moves in screen coordinates, a child in those of its parent.
	move(isWindow() ? at : parentWidget()->mapFromGlobal(at));
}

void ResolutionTipFrame::updateBackground()
{
	QPainterPath path;
	// Leaves room on the right for the arrow, whose base shares the body's right edge: at a width
	// of 264 the body ends at 247 and the arrow runs from 247 to 255.
	const QRectF body = QRectF(0, 0, width(), height()).adjusted(1, 1, -17, -1);
	path.addRoundedRect(body, 3, 3);
	const QPointF tip(width() - 9, height() / 2.0);
	path.moveTo(tip);
	path.lineTo(tip.x() - 2, tip.y() - 2);
	path.lineTo(tip.x() - 8, tip.y() - 7.5);
	path.lineTo(tip.x() - 8, tip.y() + 7.5);
	path.lineTo(tip.x() - 2, tip.y() + 2);
	path.closeSubpath();
	m_path = path;

	QImage image(size(), QImage::Format_RGBA8888);
	image.fill(Qt::transparent);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setClipPath(path);
	painter.fillPath(path, QBrush(m_fill));
	painter.end();
	m_background = image;
}

void ResolutionTipFrame::on_CloseBtn_clicked()
{
	close();
}

void ResolutionTipFrame::delayShow(bool visible, int time)
{
	// With this as context, the call is dropped if the bubble is destroyed first. Calls do not
	// cancel one another; each takes effect after its own delay. Sizing follows showing because
	// the style sheet's widths apply once the widget is polished, which showing ensures.
	QTimer::singleShot(time, this, [this, visible] {
		log_info(false, k_module, __FILE__, __LINE__, "delayShow");
		setVisible(visible);
		if (visible)
			updateSize();
	});
}

void ResolutionTipFrame::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.drawImage(QPoint(0, 0), m_background);
}

void ResolutionTipFrame::resizeEvent(QResizeEvent *event)
{
	QFrame::resizeEvent(event);
	updateBackground();
}

void ResolutionTipFrame::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() == QEvent::LanguageChange) {
		// Keeps a text the owner set: only the form's own texts change.
		const QString shown = ui->ContentLabel->text();
		retranslate();
		ui->ContentLabel->setText(shown);
	}
}
