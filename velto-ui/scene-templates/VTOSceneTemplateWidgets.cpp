/*
 * Builds the browser's small widgets and turns clicks on them into installs, page switches or
 * signals. An install click runs from the strip to the shared click function, which wraps the
 * front end's blocking call between startInstall and finishInstall on the button. The picture view
 * keeps the loaded picture and watches its label's events, refitting on resize and emitting
 * clicked on release. Object names carry weight here: slots are connected by them, and the
 * selection frame's style rule matches one.
 */
#include "VTOSceneTemplateWidgets.h"

#include "VTOSceneTemplateMediaManage.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLoadingView.h"
#include "locale.hpp"

#include <host-api/frontend-callbacks.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QSpacerItem>

// False means either that no front-end callbacks are registered or that the callback itself
// returned false.
bool vto_scene_template_install(const SceneTemplateItem &item)
{
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	return callbacks && callbacks->vto_install_scene_template(item);
}

VTOSceneInstallButton::VTOSceneInstallButton(QWidget *parent) : QPushButton(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneInstallButton"));
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(6);
	layout->setContentsMargins(0, 0, 0, 0);
	// This spacer and its twin at the end share the spare width, which keeps spinner and text
	// centred as one group.
	layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	m_holder = new QWidget(this);
	m_holder->setObjectName(QStringLiteral("loadingBtn_SceneTemplate"));
	layout->addWidget(m_holder);
	m_label = new QLabel(lookup_text("SceneTemplate.Install.Button"), this);
	m_label->setObjectName(QStringLiteral("installLabel"));
	layout->addWidget(m_label);
	layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	// A hidden holder gives up its space, so the text sits in the middle alone until the spinner
	// shows.
	QSizePolicy policy = m_holder->sizePolicy();
	policy.setRetainSizeWhenHidden(false);
	m_holder->setSizePolicy(policy);
	m_holder->hide();
}

VTOSceneInstallButton::~VTOSceneInstallButton()
{
	if (m_spinner)
		VTOLoadingView::deleteLoadingView(m_spinner);
}

void VTOSceneInstallButton::startInstall()
{
	if (m_isLoading)
		return;
	startLoading();
	m_label->setText(lookup_text("SceneTemplate.Installing.Button"));
}

// Restores the idle text whatever the install returned, since the result isn't passed in, then
// brings the main window forward if there is one.
void VTOSceneInstallButton::finishInstall()
{
	stopLoading();
	m_label->setText(lookup_text("SceneTemplate.Install.Button"));
	if (QWidget *main = vto_get_main_view())
		main->activateWindow();
}

void VTOSceneInstallButton::startLoading()
{
	m_isLoading = true;
	if (!m_spinner) {
		m_spinner = VTOLoadingView::newLoadingView(
			m_holder, -1, nullptr, QStringLiteral(":resource/images/loading/black-loading-%1.svg"),
			QColor(239, 252, 53, 255));
		if (m_spinner) {
			// With these two attributes Qt doesn't fill the background before the spinner paints.
			m_spinner->setAttribute(Qt::WA_NoSystemBackground);
			m_spinner->setAttribute(Qt::WA_OpaquePaintEvent);
		}
	}
	m_holder->show();
}

void VTOSceneInstallButton::stopLoading()
{
	m_isLoading = false;
	m_holder->hide();
	if (m_spinner)
		VTOLoadingView::deleteLoadingView(m_spinner);
}

VTOSceneTemplateMainSceneInstallView::VTOSceneTemplateMainSceneInstallView(QWidget *parent) : QWidget(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneTemplateMainSceneInstallView"));
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	m_installButton = new VTOSceneInstallButton(this);
	m_installButton->setObjectName(QStringLiteral("installButton"));
	layout->addWidget(m_installButton);
	layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	m_detailButton = new QPushButton(lookup_text("SceneTemplate.View.Detail.Button"), this);
	m_detailButton->setObjectName(QStringLiteral("detailButton"));
	layout->addWidget(m_detailButton);
	// Binds on_installButton_clicked and on_detailButton_clicked to the children with those object
	// names. The names must be set before this call, and a renamed button needs its slot renamed
	// too; a further manual connect would run the slot twice per click.
	QMetaObject::connectSlotsByName(this);
	// A plain QWidget subclass doesn't draw its style sheet background without this attribute.
	setAttribute(Qt::WA_StyledBackground);
}

// The caller owns lastInstallTime, so each strip keeps its own guard, and its initial 0 lets the
// first click through. At clock scale 1, if an install ended at 5000, a click handled at 5400 is
// dropped (400 < 1000) and one at 6000 goes ahead.
void vto_scene_template_install_clicked(VTOSceneInstallButton *button, const SceneTemplateItem &item,
					qint64 &lastInstallTime)
{
	// The guard counts from the end of the last install, so a click queued
	// while an install ran is not a second install.
	if (QDateTime::currentMSecsSinceEpoch() - lastInstallTime < VTOSceneTemplateMediaManage::scaledMs(1000))
		return;
	button->startInstall();
	vto_scene_template_install(item);
	button->finishInstall();
	// Stamped after the install, not before: with a start time, a click queued during a
	// four-second install would already be past the one-second guard.
	lastInstallTime = QDateTime::currentMSecsSinceEpoch();
}

void VTOSceneTemplateMainSceneInstallView::on_installButton_clicked()
{
	vto_scene_template_install_clicked(m_installButton, m_item, m_lastInstallTime);
}

void VTOSceneTemplateMainSceneInstallView::on_detailButton_clicked()
{
	VTOSceneTemplateMediaManage::instance().showDetailScene(m_item);
}

VTOSceneTemplateBorderLabel::VTOSceneTemplateBorderLabel(QWidget *parent) : QLabel(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneTemplateBorderLabel"));
	resize(536, 308);
	setAlignment(Qt::AlignCenter);
	// A layout set on the label itself places badge and name over the picture, in opposite
	// corners; both stay hidden until they are given content.
	m_layout = new QHBoxLayout(this);
	m_layout->setObjectName(QStringLiteral("horizontalLayout"));
	m_layout->setSpacing(0);
	m_layout->setContentsMargins(6, 6, 20, 20);
	m_badge = new QLabel(this);
	m_badge->setObjectName(QStringLiteral("labelAIBadge"));
	m_badge->setStyleSheet(QStringLiteral("background-color: transparent;"));
	m_badge->setScaledContents(true);
	m_layout->addWidget(m_badge, 0, Qt::AlignLeft | Qt::AlignTop);
	m_name = new QLabel(this);
	m_name->setObjectName(QStringLiteral("sceneNameRoundLabel"));
	m_layout->addWidget(m_name, 0, Qt::AlignRight | Qt::AlignBottom);
	m_name->hide();
	m_badge->hide();
}

// The rule matches only the object name imageLabel, which the picture view assigns. Under the
// constructor's default name the frame would not appear, and the badge and name labels are never
// matched.
void VTOSceneTemplateBorderLabel::setSelected(bool selected)
{
	setStyleSheet(selected ? QStringLiteral("#imageLabel { border: 2px solid #EFFC35; }")
			       : QStringLiteral("#imageLabel { border: none; }"));
}

void VTOSceneTemplateBorderLabel::setSceneName(const QString &name)
{
	m_name->setText(name);
	// An empty name hides the pill, so no empty shape is left over the picture.
	m_name->setVisible(!name.isEmpty());
}

void VTOSceneTemplateBorderLabel::setAIBadge(const QPixmap &badge, bool large)
{
	if (badge.isNull()) {
		m_badge->hide();
	} else {
		// The first badge stays: a tile refilled with another template keeps
		// the one it has.
		if (m_badge->pixmap().isNull()) {
			m_badge->setPixmap(badge);
			// Fixes the label at a quarter of the pixmap's size, and scaled contents shrink the
			// picture to fit: a 160 by 64 badge shows at 40 by 16. Each arg call fills both places
			// of its marker, so minimum and maximum come out equal.
			m_badge->setStyleSheet(QStringLiteral("background:transparent; min-width:%1;max-width:%1; "
							      "min-height:%2;max-height:%2")
						       .arg(badge.width() / 4)
						       .arg(badge.height() / 4));
		}
		m_badge->show();
	}
	// Set on each call, even for a null badge, because the margins also place the name. Only the
	// left and top values differ; the name's corner keeps 20 either way.
	if (large)
		m_layout->setContentsMargins(20, 23, 20, 20);
	else
		m_layout->setContentsMargins(6, 6, 20, 20);
}

VTOSceneTemplateReturnButton::VTOSceneTemplateReturnButton(QWidget *parent) : QFrame(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneTemplateReturnButton"));
	resize(197, 36);
	setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
	setFrameShape(QFrame::NoFrame);
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(4);
	layout->setContentsMargins(12, 0, 12, 0);
	auto *arrow = new QLabel(this);
	arrow->setObjectName(QStringLiteral("arrowLabel"));
	arrow->setMinimumSize(30, 0);
	layout->addWidget(arrow, 0, Qt::AlignVCenter);
	auto *text = new QLabel(lookup_text("SceneTemplate.Scene.Return.Button"), this);
	text->setObjectName(QStringLiteral("returnLabel"));
	layout->addWidget(text, 0, Qt::AlignVCenter);
	layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// Qt doesn't reapply style rules when a dynamic property changes, so the flush has to follow the
// property; without it the old look would stay.
void VTOSceneTemplateReturnButton::setStatus(const char *status)
{
	setProperty("status", QString::fromLatin1(status));
	vto_flush_style_recursive(this, -1);
}

void VTOSceneTemplateReturnButton::mousePressEvent(QMouseEvent *event)
{
	setStatus("clicked");
	QFrame::mousePressEvent(event);
}

void VTOSceneTemplateReturnButton::mouseReleaseEvent(QMouseEvent *event)
{
	// The look is reset before clicked goes out, so a handler that switches pages leaves the
	// button in its normal state. The base class still runs on this object afterwards, so a
	// handler must not delete the button directly; deleteLater is the way.
	setStatus("normal");
	emit clicked();
	QFrame::mouseReleaseEvent(event);
}

void VTOSceneTemplateReturnButton::enterEvent(QEnterEvent *event)
{
	setStatus("hover");
	QFrame::enterEvent(event);
}

void VTOSceneTemplateReturnButton::leaveEvent(QEvent *event)
{
	setStatus("normal");
	QFrame::leaveEvent(event);
}

VTOSceneTemplateImageView::VTOSceneTemplateImageView(QWidget *parent) : QWidget(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneTemplateImageView"));
	resize(400, 300);
	auto *layout = new QVBoxLayout(this);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	m_label = new VTOSceneTemplateBorderLabel(this);
	m_label->setObjectName(QStringLiteral("imageLabel"));
	// updatePixmap already makes a fitted copy; scaled contents would stretch that copy over the
	// whole label and lose its proportions.
	m_label->setScaledContents(false);
	m_label->setAlignment(Qt::AlignCenter);
	// The picture never sets the label's size: the tile does.
	m_label->setMinimumSize(1, 1);
	m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
	layout->addWidget(m_label);
	setAttribute(Qt::WA_StyledBackground);
	// The label fills this view, so resizes and clicks are caught there, before the label handles
	// them.
	m_label->installEventFilter(this);
}

// Setting the same path again returns at once, so a file changed on disk is not read again. An
// empty path or an unreadable file gives a null pixmap, which clears the old picture.
void VTOSceneTemplateImageView::setImagePath(const QString &path)
{
	if (path == m_imagePath)
		return;
	m_imagePath = path;
	// At its own size: the view scales it to the label on every resize.
	m_pixmap = path.isEmpty() ? QPixmap() : QPixmap::fromImage(QImageReader(path).read());
	if (m_pixmap.isNull())
		m_label->clear();
	updatePixmap();
}

// Scales from the kept original, never from the label's last copy, so repeated resizes don't add
// up to a blur. A 1920 by 1080 picture in a 400 by 300 label becomes 400 by 225, centred with
// bands above and below.
void VTOSceneTemplateImageView::updatePixmap()
{
	if (m_pixmap.isNull())
		return;
	m_label->setPixmap(
		m_pixmap.scaled(m_label->width(), m_label->height(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

bool VTOSceneTemplateImageView::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == m_label) {
		// The label already has its new size when this event arrives, so updatePixmap can read
		// width and height directly.
		if (event->type() == QEvent::Resize)
			updatePixmap();
		else if (event->type() == QEvent::MouseButtonRelease)
			emit clicked(this);
	}
	// The event isn't consumed: the label still gets it after the filter.
	return QWidget::eventFilter(watched, event);
}
