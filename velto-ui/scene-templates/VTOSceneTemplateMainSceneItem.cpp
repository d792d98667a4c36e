/*
 * Draws one template as a tile that turns into a playing preview while the pointer rests on it.
 * Entering starts two timers: a single-shot one that swaps the still picture and intro for the
 * video and install view, and a repeating one that notices when the pointer has gone. The
 * m_entered flag joins the two sides, so that an enter is followed by one leave before the next
 * enter counts. Playback and the move to the detail page go through the shared media manager, and
 * updateUI may refill a tile at any point in this cycle.
 */
#include "VTOSceneTemplateMainSceneItem.h"

#include "VTOMediaRender.h"
#include "VTOSceneTemplateContainer.h"
#include "VTOSceneTemplateMediaManage.h"
#include "VTOSceneTemplateWidgets.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOViews.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The name is cut to this fixed width rather than to the label's own, because a new text can
// change the label's size and the cut would then depend on itself.
constexpr int k_tile_name_width = 196;

// The dialog above a widget, when it is the template dialog.
VTOSceneTemplateContainer *tile_dialog_of(QWidget *widget)
{
	// Gives null when the top-level widget is of another class or the tile is not yet placed in
	// the dialog, so callers must test the result.
	return qobject_cast<VTOSceneTemplateContainer *>(vto_get_toplevel_view(widget, vto_get_main_view()));
}

} // namespace

VTOSceneTemplateMainSceneItemIntroView::VTOSceneTemplateMainSceneItemIntroView(QWidget *parent) : QWidget(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneTemplateMainSceneItemIntroView"));
	resize(405, 76);
	auto *layout = new QVBoxLayout(this);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 10, 0, 0);
	auto *top = new QHBoxLayout();
	top->setObjectName(QStringLiteral("horizontalLayout_2"));
	top->setSpacing(0);
	top->addItem(new QSpacerItem(2, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	m_name = new QLabel(QStringLiteral("TextLabel"), this);
	m_name->setObjectName(QStringLiteral("nameLabel"));
	top->addWidget(m_name);
	top->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	layout->addLayout(top);
	layout->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
	auto *bottom = new QHBoxLayout();
	bottom->setObjectName(QStringLiteral("horizontalLayout"));
	bottom->setSpacing(0);
	m_resolution = new QLabel(QStringLiteral("TextLabel"), this);
	m_resolution->setObjectName(QStringLiteral("resolutionLabel"));
	bottom->addWidget(m_resolution);
	bottom->addItem(new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	auto *round = new QLabel(this);
	round->setObjectName(QStringLiteral("roundLabel"));
	round->setMinimumWidth(3);
	bottom->addWidget(round, 0, Qt::AlignVCenter);
	bottom->addItem(new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	m_sceneCount = new QLabel(QStringLiteral("TextLabel"), this);
	m_sceneCount->setObjectName(QStringLiteral("sceneCountLabel"));
	bottom->addWidget(m_sceneCount);
	bottom->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	layout->addLayout(bottom);
	layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	setAttribute(Qt::WA_StyledBackground);
	// Lets eventFilter see the name label's resizes and cut the title again.
	m_name->installEventFilter(this);
}

void VTOSceneTemplateMainSceneItemIntroView::updateUI(const SceneTemplateItem &item)
{
	// Kept because the label holds just the shortened title; a later cut has to start from the
	// full one.
	m_item = item;
	m_name->setText(m_name->fontMetrics().elidedText(item.title(), Qt::ElideRight, k_tile_name_width));
	m_resolution->setText(QStringLiteral("%1 x %2").arg(item.width()).arg(item.height()));
	// A missing or non-numeric count reads as 0.
	m_sceneCount->setText(lookup_text("SceneTemplate.Scene.Count")
				      .arg(item.item().attr(QStringLiteral("properties/scenesNumber")).toInt()));
}

bool VTOSceneTemplateMainSceneItemIntroView::eventFilter(QObject *watched, QEvent *event)
{
	// Until updateUI has supplied a title there is nothing to cut, and the label keeps its text.
	// The result depends on the title and font alone, so repeated resizes settle on the same text.
	if (watched == m_name && event->type() == QEvent::Resize && !m_item.title().isEmpty())
		m_name->setText(m_name->fontMetrics().elidedText(m_item.title(), Qt::ElideRight, k_tile_name_width));
	return QWidget::eventFilter(watched, event);
}

VTOSceneTemplateMainSceneItem::VTOSceneTemplateMainSceneItem(QWidget *parent) : QWidget(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneTemplateMainSceneItem"));
	resize(551, 485);
	auto *layout = new QVBoxLayout(this);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(10, 10, 10, 0);
	m_topImage = new VTOSceneTemplateImageView(this);
	m_topImage->setObjectName(QStringLiteral("mainSceneTopImageView"));
	m_topImage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	m_topImage->setMinimumHeight(115);
	m_topImage->setMaximumHeight(135);
	layout->addWidget(m_topImage);
	m_video = new VTOMediaRender(this);
	m_video->setObjectName(QStringLiteral("mainSceneTopVideoView"));
	m_video->setMinimumHeight(115);
	layout->addWidget(m_video);
	layout->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
	auto *row = new QHBoxLayout();
	row->setObjectName(QStringLiteral("horizontalLayout"));
	row->setSpacing(0);
	m_leftImage = new VTOSceneTemplateImageView(this);
	m_leftImage->setObjectName(QStringLiteral("mainSceneLeftImageView"));
	m_leftImage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	m_leftImage->setFixedSize(115, 65);
	row->addWidget(m_leftImage);
	row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	m_rightImage = new VTOSceneTemplateImageView(this);
	m_rightImage->setObjectName(QStringLiteral("mainSceneRightImageView"));
	m_rightImage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	m_rightImage->setFixedSize(115, 65);
	row->addWidget(m_rightImage);
	layout->addLayout(row);
	layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	m_intro = new VTOSceneTemplateMainSceneItemIntroView(this);
	m_intro->setObjectName(QStringLiteral("mainSceneIntroView"));
	m_intro->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	// Same height as the install view below. The two replace each other during a preview, so the
	// tile's lower edge does not jump.
	m_intro->setFixedHeight(64);
	layout->addWidget(m_intro);
	m_install = new VTOSceneTemplateMainSceneInstallView(this);
	m_install->setObjectName(QStringLiteral("mainSceneInstallView"));
	m_install->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	m_install->setFixedHeight(64);
	layout->addWidget(m_install);

	setAttribute(Qt::WA_StyledBackground);
	// The resting state is picture and intro; startPreview and stopPreview swap these two views in
	// and out.
	m_install->hide();
	m_video->hide();
	connect(&m_leaveCheckTimer, &QTimer::timeout, this, &VTOSceneTemplateMainSceneItem::checkLeave);
	// The preview starts once per enter, while the leave check keeps repeating until checkLeave
	// stops it.
	m_previewTimer.setSingleShot(true);
	connect(&m_previewTimer, &QTimer::timeout, this, &VTOSceneTemplateMainSceneItem::startPreview);
	// Reads m_item at the time of the click, so a tile reused for another template opens the one
	// it shows now and the connections need making only once.
	auto detail = [this] { VTOSceneTemplateMediaManage::instance().showDetailScene(m_item); };
	connect(m_video, &VTOMediaRender::clicked, this, detail);
	for (VTOSceneTemplateImageView *view : {m_topImage, m_leftImage, m_rightImage})
		connect(view, &VTOSceneTemplateImageView::clicked, this, detail);
}

VTOSceneTemplateMainSceneItem::~VTOSceneTemplateMainSceneItem()
{
	m_leaveCheckTimer.stop();
	m_previewTimer.stop();
	// The child widgets are destroyed later, by the base destructor, so m_video still exists here
	// and the shared manager can let go of it.
	VTOSceneTemplateMediaManage::instance().stopVideo(m_video);
}

bool VTOSceneTemplateMainSceneItem::pointerInside() const
{
	// Asks for the cursor's position now instead of trusting an event, so the timer and the event
	// handlers share one test.
	return rect().contains(mapFromGlobal(QCursor::pos()));
}

void VTOSceneTemplateMainSceneItem::checkEnter()
{
	// Already entered means the timers are running; starting them again would push the preview
	// back.
	if (!pointerInside() || m_entered)
		return;
	m_entered = true;
	m_leaveCheckTimer.stop();
	m_previewTimer.stop();
	m_leaveCheckTimer.start(VTOSceneTemplateMediaManage::scaledMs(100));
	// The delay keeps a pointer that merely crosses the list from starting videos. Before scaling,
	// an enter at 0 ms and a leave at 200 ms stop this timer before its 300 ms are up, and nothing
	// plays.
	m_previewTimer.start(VTOSceneTemplateMediaManage::scaledMs(300));
}

void VTOSceneTemplateMainSceneItem::checkLeave()
{
	// Also run by the timer: a leave that brings no leave event is seen.
	if (pointerInside() || !m_entered)
		return;
	// Cleared before the views are restored, so the next enter starts a fresh cycle.
	m_entered = false;
	m_leaveCheckTimer.stop();
	m_previewTimer.stop();
	stopPreview();
}

void VTOSceneTemplateMainSceneItem::enterEvent(QEnterEvent *event)
{
	checkEnter();
	QWidget::enterEvent(event);
}

void VTOSceneTemplateMainSceneItem::leaveEvent(QEvent *event)
{
	// A leave event that comes while the pointer is still within the tile's rectangle changes
	// nothing; the repeating timer catches the real leave later.
	checkLeave();
	QWidget::leaveEvent(event);
}

void VTOSceneTemplateMainSceneItem::startPreview()
{
	const QString video = m_item.mainSceneVideoPath();
	// A template without a video keeps its picture and intro under the pointer, and stopPreview
	// skips it by the same test.
	if (video.isEmpty())
		return;
	m_install->show();
	m_intro->hide();
	m_topImage->hide();
	m_video->show();
	VTOSceneTemplateMediaManage::instance().playVideo(video, m_video);
}

void VTOSceneTemplateMainSceneItem::stopPreview()
{
	if (m_item.mainSceneVideoPath().isEmpty())
		return;
	// Also runs when the pointer left before the preview began; the views then already have this
	// visibility and the calls change nothing.
	m_intro->show();
	m_install->hide();
	m_topImage->show();
	m_video->hide();
	VTOSceneTemplateMediaManage::instance().stopVideo(m_video);
}

void VTOSceneTemplateMainSceneItem::updateUI(const SceneTemplateItem &item)
{
	QElapsedTimer clock;
	clock.start();
	VTOSceneTemplateMediaManage &media = VTOSceneTemplateMediaManage::instance();
	// Stops the old template's clip while the pointer is on the tile, before m_item is replaced;
	// the new clip is started at the end, after the pictures and badge are set.
	if (m_entered)
		media.stopVideo(m_video);
	m_item = item;
	m_intro->updateUI(item);
	m_topImage->setImagePath(item.mainSceneImagePath());
	m_leftImage->setImagePath(item.mainSceneThumbnail1());
	m_rightImage->setImagePath(item.mainSceneThumbnail2());
	m_install->updateUI(item);
	VTOSceneTemplateContainer *dialog = tile_dialog_of(this);
	if (dialog && item.item().attr(QStringLiteral("properties/ai")).toBool()) {
		const QPixmap &badge = dialog->getAIBadgeIcon();
		m_topImage->setAIBadge(badge, false);
		m_video->setIcon(&badge, false);
	} else {
		// Tiles are reused, so a badge from the previous template has to be cleared with an empty
		// pixmap. It is static because setIcon receives its address, which thus stays valid after
		// this call.
		static const QPixmap none;
		m_topImage->setAIBadge(none, false);
		m_video->setIcon(&none, false);
	}
	if (m_entered && !m_item.mainSceneVideoPath().isEmpty())
		media.playVideo(m_item.mainSceneVideoPath(), m_video);
	log_info(false, "main/scene-template", __FILE__, __LINE__, "%s: duration=%lld",
		 "VTOSceneTemplateMainSceneItem::updateUI", static_cast<long long>(clock.elapsed()));
}
