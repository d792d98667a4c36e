/*
 * Builds checkable picture and colour buttons for use in a QButtonGroup, and a frame that behaves
 * like a button. Two local helpers give the three QPushButton classes the object name, properties
 * and check state that style sheets select on, then refresh the style and join the group. The push
 * buttons either paint their content themselves or leave it to a style sheet or a child label. The
 * frame turns raw mouse events into hovered and pressed properties, restyles itself on each change
 * and emits clicked.
 */
#include "VTOPropertiesExtraUI.h"

#include <libwidgetkit/VTOApngLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

void set_up_group_button(QPushButton *button, int type, int id, bool checked)
{
	button->setObjectName(QStringLiteral("imageGroupBtn"));
	button->setProperty("type", type);
	button->setProperty("id", id);
	button->setCheckable(true);
	button->setChecked(checked);
}

// Runs after set_up_group_button, because the style refresh has to see the name, type and id
// already in place. The group may be null, and then the button is only styled.
void set_initial_check(QPushButton *button, QButtonGroup *group, int id, bool checked)
{
	button->setProperty("checked", checked);
	vto_flush_style_recursive(button, -1);
	if (group)
		group->addButton(button, id);
}

} // namespace

ImageButton::ImageButton(QButtonGroup *group, int type, const QString &imagePath, int id, bool checked)
{
	set_up_group_button(this, type, id, checked);
	set_initial_check(this, group, id, checked);
	if (!imagePath.isEmpty())
		picture.load(imagePath);
}

void ImageButton::paintEvent(QPaintEvent *event)
{
	// The painter lives inside this block so that it ends before QPushButton::paintEvent opens its
	// own on the same widget. With no picture loaded only the plain push button is drawn.
	if (!picture.isNull()) {
		QPainter painter(this);
		painter.setRenderHint(QPainter::Antialiasing);
		painter.save();
		QPainterPath path;
		path.addRoundedRect(rect(), 0, 0);
		painter.setClipPath(path);
		painter.drawPixmap(path.boundingRect().toRect(),
				   picture.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
		painter.setPen(Qt::NoPen);
		painter.drawPath(path);
		painter.restore();
	}
	// The style sheet's border goes over the picture.
	QPushButton::paintEvent(event);
}

BorderImageButton::BorderImageButton(QButtonGroup *group, int type, const QString &text, int id, bool checked,
				     bool isImage_)
	: isImage(isImage_)
{
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	borderLabel = new QLabel(this);
	layout->addWidget(borderLabel);
	// The rule matches only a button of type 3 below a VTOPropertiesView. The path is the last
	// arg, so a percent sign and digit inside it are not taken for a placeholder.
	if (isImage)
		setStyleSheet(QStringLiteral("VTOPropertiesView #%1[type=\"3\"][id=\"%2\"] {image:url(%3);}")
				      .arg(QStringLiteral("imageGroupBtn"))
				      .arg(id)
				      .arg(text));
	else
		setProperty("color", text);
	borderLabel->setObjectName(QStringLiteral("boderLabel"));
	set_up_group_button(this, type, id, checked);
	// Keeps sibling buttons exclusive even when no group was given.
	setAutoExclusive(true);
	set_initial_check(this, group, id, checked);
}

void BorderImageButton::paintEvent(QPaintEvent *event)
{
	QPushButton::paintEvent(event);
	if (isImage)
		return;
	// A text that is no number is black; the colour's own alpha is not shown.
	const qint64 value = property("color").toString().toLongLong();
	// Red is the lowest byte. The text 16744448 is 0xFF8000, which gives red 0, green 128 and blue
	// 255. The value is read as 64 bits because a set alpha byte takes it past the range of a
	// signed int.
	QColor color(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
	color.setAlpha(255);
	QPainter painter(this);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.save();
	painter.setPen(QPen(QBrush(Qt::white), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
	painter.setBrush(QBrush(color, Qt::SolidPattern));
	// The inset keeps the white outline inside the widget: contents of 24 by 24 give a dot of 20
	// by 20.
	painter.drawEllipse(contentsRect().adjusted(2, 2, -2, -2));
	painter.restore();
}

ImageAPNGButton::ImageAPNGButton(QButtonGroup *group, int type, const QString &moviePath, int id, bool checked,
				 const QSize &size)
{
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	// Qt reads no animated PNG here: the label decodes it.
	m_movie = new VTOApngLabel(this);
	auto *movieLabel = m_movie;
	layout->addWidget(movieLabel);
	movieSize = size;
	movieLabel->setScaledContents(true);
	// A size with a zero or negative side counts as empty and leaves the label's size to the
	// layout.
	if (!movieSize.isEmpty())
		movieLabel->setFixedSize(movieSize);
	movieLabel->setFileName(moviePath, QByteArrayLiteral("APNG"));
	movieLabel->setObjectName(QStringLiteral("movieLabel"));
	movieLabel->start();
	auto *inner = new QHBoxLayout(movieLabel);
	inner->setContentsMargins(0, 0, 0, 0);
	inner->setSpacing(0);
	// As a child of the movie label, the border is drawn over the animation.
	auto *border = new QLabel(movieLabel);
	border->setObjectName(QStringLiteral("movieBorderLabel"));
	inner->addWidget(border);
	set_up_group_button(this, type, id, checked);
	setAutoExclusive(true);
	set_initial_check(this, group, id, checked);
}

CameraVirtualBackgroundStateButton::CameraVirtualBackgroundStateButton(const QString &text, QWidget *parent,
								       std::function<void()> clickedCallback)
	: QFrame(parent)
{
	setProperty("showHandCursor", true);
	setProperty("ui-step.customButton", true);
	setObjectName(QStringLiteral("cameraVirtualBackgroundButton"));
	auto *icon = new QLabel(this);
	icon->setObjectName(QStringLiteral("icon"));
	auto *label = new QLabel(text, this);
	label->setObjectName(QStringLiteral("text"));
	// The two labels cover most of the frame, so they need tracking too; otherwise moves with no
	// mouse button held would not be reported over them.
	for (QWidget *widget :
	     {static_cast<QWidget *>(this), static_cast<QWidget *>(icon), static_cast<QWidget *>(label)})
		widget->setAttribute(Qt::WA_MouseTracking);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(2);
	layout->addWidget(icon);
	layout->addWidget(label);
	// An empty std::function would throw when called, so it is never connected.
	if (clickedCallback)
		connect(this, &CameraVirtualBackgroundStateButton::clicked, this, std::move(clickedCallback));
}

void CameraVirtualBackgroundStateButton::setHovered(bool value)
{
	// Mouse moves call this constantly; the early return limits the costly restyling to real
	// changes. The flush is needed because Qt does not re-evaluate property selectors by itself.
	if (hovered == value)
		return;
	hovered = value;
	setProperty("hovered", value);
	vto_flush_style_recursive(this, -1);
}

void CameraVirtualBackgroundStateButton::setPressed(bool value)
{
	if (pressed == value)
		return;
	pressed = value;
	setProperty("pressed", value);
	vto_flush_style_recursive(this, -1);
}

bool CameraVirtualBackgroundStateButton::event(QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		setPressed(true);
		break;
	// A press that is dragged outside and released there clears the pressed look but emits no
	// click.
	case QEvent::MouseButtonRelease:
		setPressed(false);
		if (rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
			emit clicked();
		break;
	case QEvent::MouseMove:
		// While a mouse button is held, moves from outside the frame still arrive here, so the
		// position decides and not the mere arrival of the event.
		setHovered(rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()));
		break;
	case QEvent::Enter:
		setHovered(true);
		break;
	case QEvent::Leave:
		setHovered(false);
		break;
	default:
		break;
	}
	return QFrame::event(event);
}
