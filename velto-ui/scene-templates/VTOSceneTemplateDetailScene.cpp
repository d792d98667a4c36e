/*
 * Shows one template: its name, resolution and scene count, a column of thumbnails, and a large
 * view of the chosen one. updateUI empties the page, fills it from the item and selects the first
 * thumbnail; a click on another goes through selectThumbnail, which moves the mark, to
 * showMainMedia, which fills the large view. Thumbnail views come from VTOSceneTemplateMediaManage
 * and are tracked by path in two maps, one for images and one for videos. clearUI must run before
 * the maps are filled again, as it finds the views to detach through them.
 */
#include "VTOSceneTemplateDetailScene.h"

#include "VTOMediaRender.h"
#include "VTONodeManager.h"
#include "VTOSceneTemplateContainer.h"
#include "VTOSceneTemplateMediaManage.h"
#include "VTOSceneTemplateWidgets.h"
#include "locale.hpp"

#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int k_detail_name_width = 834;

// The layout that receives the spacer owns it and deletes it.
QSpacerItem *detail_spacer(int w, int h, QSizePolicy::Policy hp, QSizePolicy::Policy vp)
{
	return new QSpacerItem(w, h, hp, vp);
}

} // namespace

// Builds the empty page only; the texts and thumbnails arrive with updateUI. The object names
// matter beyond styling, since the install button's slot is found by name.
VTOSceneTemplateDetailScene::VTOSceneTemplateDetailScene(QWidget *parent) : QWidget(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneTemplateDetailScene"));
	resize(1052, 553);
	auto *page = new QVBoxLayout(this);
	page->setObjectName(QStringLiteral("verticalLayout_5"));
	page->setSpacing(0);
	page->setContentsMargins(30, 25, 0, 30);

	auto *top = new QHBoxLayout();
	top->setObjectName(QStringLiteral("horizontalLayout_2"));
	top->setSpacing(0);
	m_returnButton = new VTOSceneTemplateReturnButton(this);
	m_returnButton->setObjectName(QStringLiteral("returnButton"));
	top->addWidget(m_returnButton);
	top->addItem(detail_spacer(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	page->addLayout(top);

	auto *head = new QHBoxLayout();
	head->setObjectName(QStringLiteral("horizontalLayout_4"));
	head->setSpacing(0);
	auto *leftFrame = new QFrame(this);
	leftFrame->setObjectName(QStringLiteral("leftFrame"));
	leftFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	leftFrame->setFrameShape(QFrame::NoFrame);
	leftFrame->setFrameShadow(QFrame::Raised);
	auto *left = new QVBoxLayout(leftFrame);
	left->setObjectName(QStringLiteral("verticalLayout"));
	left->setSpacing(0);
	left->setContentsMargins(0, 21, 0, 0);
	auto *nameRow = new QHBoxLayout();
	nameRow->setObjectName(QStringLiteral("horizontalLayout"));
	nameRow->setSpacing(0);
	m_name = new QLabel(leftFrame);
	m_name->setObjectName(QStringLiteral("detailSceneNameLabel"));
	m_name->setMinimumWidth(30);
	nameRow->addWidget(m_name);
	nameRow->addItem(detail_spacer(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	left->addLayout(nameRow);
	left->addItem(detail_spacer(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
	auto *infoRow = new QHBoxLayout();
	infoRow->setObjectName(QStringLiteral("horizontalLayout_3"));
	infoRow->setSpacing(0);
	m_resolution = new QLabel(leftFrame);
	m_resolution->setObjectName(QStringLiteral("detailResolutionLabel"));
	m_resolution->setMinimumWidth(30);
	infoRow->addWidget(m_resolution);
	// Kept in a member because updateUI collapses this gap whenever the tip button beside it is
	// hidden.
	m_tipSpacer = detail_spacer(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
	infoRow->addItem(m_tipSpacer);
	m_tipButton = new QPushButton(leftFrame);
	m_tipButton->setObjectName(QStringLiteral("detailSceneTipButton"));
	m_tipButton->setToolTip(lookup_text("SceneTemplate.Detail.Scene.Resolution.Tip"));
	infoRow->addWidget(m_tipButton);
	infoRow->addItem(detail_spacer(10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	auto *round = new QLabel(leftFrame);
	round->setObjectName(QStringLiteral("detailSceneRoundLabel"));
	infoRow->addWidget(round);
	infoRow->addItem(detail_spacer(10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	m_sceneCount = new QLabel(leftFrame);
	m_sceneCount->setObjectName(QStringLiteral("detailSceneCountLabel"));
	m_sceneCount->setMinimumWidth(30);
	infoRow->addWidget(m_sceneCount);
	infoRow->addItem(detail_spacer(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	left->addLayout(infoRow);
	left->addItem(detail_spacer(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	head->addWidget(leftFrame, 1);
	auto *rightFrame = new QFrame(this);
	rightFrame->setObjectName(QStringLiteral("rightFrame"));
	rightFrame->setMinimumWidth(240);
	rightFrame->setFrameShape(QFrame::NoFrame);
	auto *right = new QVBoxLayout(rightFrame);
	right->setObjectName(QStringLiteral("verticalLayout_2"));
	right->setContentsMargins(0, 0, 0, 0);
	right->addItem(detail_spacer(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	m_installButton = new VTOSceneInstallButton(rightFrame);
	m_installButton->setObjectName(QStringLiteral("installButton"));
	right->addWidget(m_installButton, 0, Qt::AlignCenter);
	right->addItem(detail_spacer(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	head->addWidget(rightFrame);
	page->addLayout(head);

	auto *body = new QHBoxLayout();
	body->setObjectName(QStringLiteral("horizontalLayout_5"));
	body->setSpacing(0);
	auto *display = new QFrame(this);
	display->setObjectName(QStringLiteral("displayFrame"));
	display->setMinimumWidth(500);
	display->setFrameShape(QFrame::NoFrame);
	auto *displayLayout = new QVBoxLayout(display);
	displayLayout->setObjectName(QStringLiteral("verticalLayout_3"));
	displayLayout->setContentsMargins(0, 0, 0, 0);
	displayLayout->setSpacing(0);
	// The video and image views share this frame, and showMainMedia keeps one of them visible at a
	// time.
	m_mainVideo = new VTOMediaRender(display);
	m_mainVideo->setObjectName(QStringLiteral("mainSceneVideoView"));
	displayLayout->addWidget(m_mainVideo);
	m_mainImage = new VTOSceneTemplateImageView(display);
	m_mainImage->setObjectName(QStringLiteral("mainSceneImageView"));
	m_mainImage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	displayLayout->addWidget(m_mainImage);
	body->addWidget(display, 1);
	auto *chooseFrame = new QFrame(this);
	chooseFrame->setObjectName(QStringLiteral("chooseListFrame"));
	chooseFrame->setFrameShape(QFrame::NoFrame);
	auto *chooseLayout = new QVBoxLayout(chooseFrame);
	chooseLayout->setObjectName(QStringLiteral("verticalLayout_4"));
	chooseLayout->setContentsMargins(20, 0, 13, 0);
	m_scrollArea = new QScrollArea(chooseFrame);
	m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
	m_scrollArea->setFrameShape(QFrame::NoFrame);
	m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	m_scrollArea->setWidgetResizable(true);
	auto *contents = new QWidget();
	contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	// The layout is set on the contents widget before setWidget, as QScrollArea requires;
	// setWidget then also takes ownership of the widget, which has no parent until that point.
	m_resourceLayout = new QVBoxLayout(contents);
	m_resourceLayout->setObjectName(QStringLiteral("verticalResourceLayout"));
	m_resourceLayout->setSpacing(8);
	m_resourceLayout->setContentsMargins(0, 0, 0, 0);
	m_scrollArea->setWidget(contents);
	chooseLayout->addWidget(m_scrollArea);
	body->addWidget(chooseFrame);
	page->addLayout(body, 1);

	// Connects on_installButton_clicked to the child named "installButton". It has to run after
	// the children are created and named, and renaming either the button or the slot breaks the
	// link without a compile error.
	QMetaObject::connectSlotsByName(this);
	connect(m_returnButton, &VTOSceneTemplateReturnButton::clicked, this, [this] {
		// Clearing first stops the playing videos before the page goes out of sight.
		clearUI();
		VTOSceneTemplateMediaManage::instance().showMainScene();
	});
	// Lets eventFilter shorten the title when the label is resized.
	m_name->installEventFilter(this);
	m_scrollArea->setContentsMargins(0, 0, 0, 0);
	m_mainVideo->hide();
	m_mainImage->hide();
	m_tipButton->hide();
}

VTOSceneTemplateDetailScene::~VTOSceneTemplateDetailScene()
{
	// Runs while the child widgets still exist, since QWidget deletes them only after this body,
	// so the views can still be stopped and disconnected.
	clearUI();
}

// Gives the scene name of the large view, or an empty string when it shows none. isVisibleTo asks
// whether a view would show if the page did, so the answer holds even while the page or the window
// is hidden.
QString VTOSceneTemplateDetailScene::shownSceneName() const
{
	if (m_mainVideo->isVisibleTo(this))
		return m_videoSceneName;
	return m_mainImage->imageLabel()->nameLabel()->isVisibleTo(m_mainImage)
		       ? m_mainImage->imageLabel()->nameLabel()->text()
		       : QString();
}

void VTOSceneTemplateDetailScene::updateUI(const SceneTemplateItem &item)
{
	// Must come before anything new is stored: it detaches the views of the template shown before,
	// whose click handlers would otherwise stay connected and act on this one.
	clearUI();
	// Set before the label's text, because a resize of the label makes eventFilter read the title
	// from m_item.
	m_item = item;
	// The list is empty when the package or its config.json is missing; the large view then simply
	// shows no scene names.
	m_sceneNames = VTONodeManager::getScenesNames(item);
	m_name->setText(item.title());
	const int width = item.width(), height = item.height();
	m_resolution->setText(lookup_text("SceneTemplate.Detail.Scene.Resolution")
				      .arg(QStringLiteral("%1 x %2").arg(width).arg(height)));
	// Only a template taller than wide gets the tip: 1080 x 1920 does, a square one does not.
	const bool portrait = width < height;
	m_tipButton->setVisible(portrait);
	if (portrait)
		m_tipSpacer->changeSize(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
	else
		m_tipSpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
	// A layout does not notice a changed spacer by itself; Qt asks for an invalidate after
	// changeSize.
	m_tipButton->parentWidget()->layout()->invalidate();
	// The count comes from the item's own attributes and not from m_sceneNames, so it does not
	// depend on the package being there.
	m_sceneCount->setText(lookup_text("SceneTemplate.Scene.Count")
				      .arg(item.item().attr(QStringLiteral("properties/scenesNumber")).toInt()));

	VTOSceneTemplateMediaManage &media = VTOSceneTemplateMediaManage::instance();
	const QStringList thumbnails = item.detailSceneThumbnails();
	// n is the position in the whole list, counting videos, images and skipped paths alike, since
	// showMainMedia derives the scene from it. A path that is neither video nor image gets no
	// view.
	for (int n = 0; n < thumbnails.size(); ++n) {
		const QString &path = thumbnails.at(n);
		if (VTOSceneTemplateMediaManage::isVideo(path)) {
			VTOMediaRender *view = media.getMediaRender(path);
			media.playVideo(path, view);
			// Path and index are captured by value, because the handler runs long after this loop
			// and its list are gone.
			connect(view, &VTOMediaRender::clicked, this, [this, path, n] { selectThumbnail(path, n); });
			m_resourceLayout->addWidget(view);
			view->show();
			m_videoThumbnails.insert(path, view);
		} else if (VTOSceneTemplateMediaManage::isImage(path)) {
			VTOSceneTemplateImageView *view = media.getImageView(path);
			connect(view, &VTOSceneTemplateImageView::clicked, this,
				[this, n](VTOSceneTemplateImageView *clicked) {
					selectThumbnail(clicked->imagePath(), n);
				});
			m_resourceLayout->addWidget(view);
			view->show();
			m_imageThumbnails.insert(path, view);
		}
	}
	// Takes up the spare height so that a short list stays at the top; clearUI removes it along
	// with the thumbnails.
	m_resourceLayout->addStretch();
	if (!thumbnails.isEmpty()) {
		selectThumbnail(thumbnails.first(), 0);
		// Brings the column back to the top, as it may still be scrolled from the previous
		// template.
		m_scrollArea->ensureVisible(0, 0, 50, 50);
	}
	vto_flush_style_recursive(this, -1);

	// The cast gives null when the page is not inside the template window, and the page then shows
	// no badge.
	auto *dialog = qobject_cast<VTOSceneTemplateContainer *>(vto_get_toplevel_view(this, vto_get_main_view()));
	if (dialog && item.item().attr(QStringLiteral("properties/ai")).toBool()) {
		// A reference to the pixmap the container keeps, so the address given to setIcon outlives
		// this call.
		const QPixmap &badge = dialog->getLocalizedAIBadge();
		m_mainImage->setAIBadge(badge, true);
		m_mainVideo->setIcon(&badge, true);
	} else {
		// Static because setIcon takes an address, which must not point to a local that ends with
		// this function. Setting an empty pixmap also removes the badge of a template shown
		// before.
		static const QPixmap none;
		m_mainImage->setAIBadge(none, true);
		m_mainVideo->setIcon(&none, true);
	}
}

// Keeps one thumbnail marked across both kinds. A path sits in one of the maps, and the lookup in
// the other gives null and skips that branch. With a video marked, a click on an image marks the
// image, unmarks the video and sets the video pointer to null. A click on the thumbnail already
// marked changes no mark but still reloads the large view.
void VTOSceneTemplateDetailScene::selectThumbnail(const QString &path, int index)
{
	if (VTOSceneTemplateImageView *view = m_imageThumbnails.value(path); view && view != m_currentImageThumbnail) {
		if (m_currentImageThumbnail)
			m_currentImageThumbnail->setSelected(false);
		m_currentImageThumbnail = view;
		view->setSelected(true);
		if (m_currentVideoThumbnail) {
			m_currentVideoThumbnail->setSelected(false);
			m_currentVideoThumbnail->update();
			m_currentVideoThumbnail = nullptr;
		}
	}
	if (VTOMediaRender *view = m_videoThumbnails.value(path); view && view != m_currentVideoThumbnail) {
		if (m_currentVideoThumbnail) {
			m_currentVideoThumbnail->setSelected(false);
			m_currentVideoThumbnail->update();
		}
		m_currentVideoThumbnail = view;
		view->setSelected(true);
		view->update();
		if (m_currentImageThumbnail) {
			m_currentImageThumbnail->setSelected(false);
			m_currentImageThumbnail = nullptr;
		}
	}
	showMainMedia(path, index);
}

void VTOSceneTemplateDetailScene::showMainMedia(const QString &path, int index)
{
	// The first thumbnail shows the template as a whole and has no scene name; those after it
	// follow the scene order, so index 3 takes m_sceneNames[2]. value() gives an empty string when
	// there are more thumbnails than names.
	const QString sceneName = index > 0 ? m_sceneNames.value(index - 1) : QString();
	VTOSceneTemplateMediaManage &media = VTOSceneTemplateMediaManage::instance();
	// Stopped whatever comes next: a video must not play on behind an image, and the same view may
	// be about to get another path.
	media.stopVideo(m_mainVideo);
	if (VTOSceneTemplateMediaManage::isVideo(path)) {
		m_mainVideo->show();
		// Kept beside the view's text because shownSceneName answers from this member for videos.
		m_videoSceneName = sceneName;
		m_mainVideo->setText(sceneName);
		m_mainImage->hide();
		media.playVideo(path, m_mainVideo);
	} else if (VTOSceneTemplateMediaManage::isImage(path)) {
		m_mainVideo->hide();
		m_mainImage->setImagePath(path);
		m_mainImage->show();
		m_mainImage->setSceneName(sceneName);
	}
}

// Returns the page to its empty state; calling it on an empty page does no harm. The thumbnail
// views are hidden and disconnected but not deleted here.
void VTOSceneTemplateDetailScene::clearUI()
{
	// takeAt hands the layout item to the caller, so it is deleted here. That frees only the item
	// and not the widget it wraps, which is why the loops below still have to hide the views.
	while (QLayoutItem *entry = m_resourceLayout->takeAt(0))
		delete entry;
	VTOSceneTemplateMediaManage &media = VTOSceneTemplateMediaManage::instance();
	for (VTOSceneTemplateImageView *view : std::as_const(m_imageThumbnails)) {
		// Cuts only the connections to this page. If the same view is handed out again, updateUI's
		// new connection is then the only one, and a click is not handled twice.
		disconnect(view, nullptr, this, nullptr);
		view->hide();
	}
	for (VTOMediaRender *view : std::as_const(m_videoThumbnails)) {
		disconnect(view, nullptr, this, nullptr);
		view->hide();
		media.stopVideo(view);
	}
	// Emptied last, since the loops above reach the views through these maps.
	m_imageThumbnails.clear();
	m_videoThumbnails.clear();
	media.stopVideo(m_mainVideo);
}

void VTOSceneTemplateDetailScene::on_installButton_clicked()
{
	// Works on m_item, the copy updateUI stored, so the button installs the template now on the
	// page.
	vto_scene_template_install_clicked(m_installButton, m_item, m_lastInstallTime);
}

bool VTOSceneTemplateDetailScene::eventFilter(QObject *watched, QEvent *event)
{
	// Shortens from the full title and not from the label's present text, so repeated resizes do
	// not cut it further each time. The limit is the fixed width, not the label's own. The event
	// is passed on, so the label still handles its resize.
	if (watched == m_name && event->type() == QEvent::Resize)
		m_name->setText(m_name->fontMetrics().elidedText(m_item.title(), Qt::ElideRight, k_detail_name_width));
	return QWidget::eventFilter(watched, event);
}
