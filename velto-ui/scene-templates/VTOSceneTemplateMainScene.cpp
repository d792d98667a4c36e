/*
 * Builds the template list page and keeps its tiles in step with the group chosen in the combo
 * box. Control runs from the state of the downloaded list through updateComboBoxList,
 * updateSceneList and refreshItems to fillGroup, which ends with tiles, the loading overlay or the
 * retry overlay on view. Signals for a finished item, a failed group or a new list re-enter that
 * path at the matching step. The resource manager answers through callbacks, so a page id and two
 * atomic flags carry each request over to the widget work that follows it.
 */
#include "VTOSceneTemplateMainScene.h"

#include "SceneTemplateItem.h"
#include "VTOSceneTemplateMainSceneItem.h"
#include "common/VTOResourceFailureText.h"
#include "flow-layout.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char *k_main_scene_module = "main/scene-template";

void main_scene_log(const char *what)
{
	// The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
	// The line logged is this one, not the caller's.
	log_info(false, k_main_scene_module, __FILE__, __LINE__, "%s", what);
}

} // namespace

VTOSceneTemplateMainScene::VTOSceneTemplateMainScene(QWidget *parent) : QWidget(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOSceneTemplateMainScene"));
	resize(647, 539);
	auto *layout = new QVBoxLayout(this);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 25, 0, 0);
	auto *titleRow = new QHBoxLayout();
	titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
	titleRow->setSpacing(0);
	titleRow->addItem(new QSpacerItem(30, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
	m_title = new QLabel(lookup_text("SceneTemplate.Description"), this);
	m_title->setObjectName(QStringLiteral("mainSceneTitle"));
	m_title->setWordWrap(true);
	titleRow->addWidget(m_title);
	layout->addLayout(titleRow);
	layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
	auto *comboRow = new QHBoxLayout();
	comboRow->setObjectName(QStringLiteral("horizontalLayout"));
	comboRow->setSpacing(0);
	comboRow->addItem(new QSpacerItem(30, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	m_comboBox = new VTOComboBox(this);
	m_comboBox->setObjectName(QStringLiteral("mainSceneComboBox"));
	comboRow->addWidget(m_comboBox);
	comboRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	layout->addLayout(comboRow);
	layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
	m_scrollArea = new QScrollArea(this);
	m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
	// The list area follows the viewport's size, so the flow layout wraps to the visible width and
	// the resize events that eventFilter waits for arrive.
	m_scrollArea->setWidgetResizable(true);
	m_listArea = new QWidget();
	m_listArea->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	m_listArea->setGeometry(0, 0, 645, 428);
	m_scrollArea->setWidget(m_listArea);
	layout->addWidget(m_scrollArea);

	vto_add_css(this, {QStringLiteral("VTOLoadingBtn")});
	m_flowLayout = new FlowLayout(nullptr, 0, 15, 15);
	m_flowLayout->SetHideNewItems(false);
	m_flowLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	m_flowLayout->setContentsMargins(30, 0, 0, 10);
	m_listArea->setLayout(m_flowLayout);

	CategorySceneTemplate &category = CategorySceneTemplate::instance();
	// Runs when the selection changes by hand; updateComboBoxList blocks this signal while it
	// rebuilds the entries. A group that had already failed sends no new failure signal on being
	// selected, so its state is asked for here.
	connect(m_comboBox, &QComboBox::currentTextChanged, this, [this] {
		updateSceneList();
		const QString groupId = currentGroupId();
		if (!groupId.isEmpty() && vto::rsm::getResourceManager()->getGroupState(CategorySceneTemplate::id(),
											groupId) == vto::rsm::Failed)
			alertDownloadFailed();
	});
	connect(&category, &CategorySceneTemplate::onItemDownloaded, this, [this](const SceneTemplateItem &item) {
		log_info(false, k_main_scene_module, __FILE__, __LINE__, "CategorySceneTemplate::onItemDownloaded: %s",
			 item.itemId().toUtf8().constData());
		// An item can belong to several groups; the page refreshes just when the selected one is
		// among them.
		const QString groupId = currentGroupId();
		if (!groupId.isEmpty() && item.item().groups.contains(groupId))
			refreshItems(groupId);
	});
	connect(&category, &CategorySceneTemplate::onGroupDownloadFailed, this, [this](const QString &groupId) {
		if (groupId != currentGroupId())
			return;
		// The list leaves its loading overlay for the retry one.
		refreshItems(groupId);
		// A hidden page still refreshes its list but raises no alert over whatever is shown
		// instead.
		if (isVisible())
			alertDownloadFailed();
	});
	connect(&category, &CategorySceneTemplate::onJsonDownloaded, this, [this] {
		main_scene_log("CategorySceneTemplate::onJsonDownloaded");
		updateComboBoxList();
	});
	// The list may have arrived before the connections above were made, so the present state is
	// read once here rather than waiting for a signal.
	updateComboBoxList();
	m_listArea->installEventFilter(this);
}

VTOSceneTemplateMainScene::~VTOSceneTemplateMainScene()
{
	// hideLoading stops the timer only when an overlay exists. The second stop covers an overlay
	// that was already destroyed along with its host, which leaves m_loadingView null.
	hideLoading();
	m_loadingEvent.stopLoadingTimer();
}

QList<VTOSceneTemplateMainSceneItem *> VTOSceneTemplateMainScene::tiles() const
{
	QList<VTOSceneTemplateMainSceneItem *> list;
	// Hidden tiles stay in the layout and are listed too; fillGroup relies on this to reuse them
	// by position.
	for (int i = 0; i < m_flowLayout->count(); ++i)
		if (auto *tile = qobject_cast<VTOSceneTemplateMainSceneItem *>(m_flowLayout->itemAt(i)->widget()))
			list << tile;
	return list;
}

QString VTOSceneTemplateMainScene::currentGroupId() const
{
	// The entry's data holds the raw group id, while its text is the translated name. An empty
	// combo box gives an empty string, which callers take as no group selected.
	return m_comboBox->currentData().toString();
}

void VTOSceneTemplateMainScene::updateComboBoxList()
{
	CategorySceneTemplate &category = CategorySceneTemplate::instance();
	const int state = vto::rsm::getResourceManager()->getJsonState(CategorySceneTemplate::id());
	if (state == vto::rsm::NotReady || state == vto::rsm::Downloading) {
		// Nothing is fetched yet; onJsonDownloaded calls this method again once the list is there.
		showLoading(m_listArea);
		return;
	}
	if (state == vto::rsm::Failed) {
		hideLoading();
		showRetry(vto_resource_list_unreadable_text(CategorySceneTemplate::id()));
		return;
	}
	// Taken while the page surely exists and compared later, so that a callback or posted call
	// that outlives the page stops before it touches a widget.
	const quint64 pageId = vto_get_qobject_id(this);
	vto::rsm::getResourceManager()->getGroups(
		CategorySceneTemplate::id(), [this, pageId](const QList<vto::rsm::Group> &delivered) {
			// The posted lambda runs after this callback has returned, so it carries its own copy
			// of the list and not the caller's reference.
			const QList<vto::rsm::Group> groups = delivered;
			if (!vto_check_qobject_id(this, pageId))
				return;
			vto_async_invoke(this, [this, pageId, groups] {
				// Checked a second time because the page can be destroyed between posting and
				// running.
				if (!vto_check_qobject_id(this, pageId))
					return;
				// clear() and the first addItem() would both emit currentTextChanged and start
				// refreshes on a half-filled box. With signals blocked, the single updateSceneList
				// below does the work, for the first group, which QComboBox selects by itself when
				// filled from empty.
				const QSignalBlocker blocker(m_comboBox);
				m_comboBox->clear();
				for (const vto::rsm::Group &group : groups)
					m_comboBox->addItem(lookup_text(group.groupId.toUtf8().constData()),
							    group.groupId);
				updateSceneList();
			});
		});
	(void)category;
}

void VTOSceneTemplateMainScene::updateSceneList()
{
	// The old group's tiles vanish at once, since the new group's contents come later through a
	// callback. They are kept in the layout for reuse.
	for (VTOSceneTemplateMainSceneItem *tile : tiles())
		tile->hide();
	const QString groupId = currentGroupId();
	if (!groupId.isEmpty())
		refreshItems(groupId);
}

void VTOSceneTemplateMainScene::refreshItems(const QString &groupId)
{
	log_info(false, k_main_scene_module, __FILE__, __LINE__, "%p-%s: group=%s", static_cast<void *>(this),
		 "VTOSceneTemplateMainScene::refreshItems", groupId.toUtf8().constData());
	const quint64 pageId = vto_get_qobject_id(this);
	vto::rsm::getResourceManager()->getGroup(CategorySceneTemplate::id(), groupId,
						 [this, pageId, groupId](const vto::rsm::Group &group) {
							 // Leaves before the pending flag is taken, so an invalid answer does
							 // not hold up later refreshes.
							 if (!group.isValid())
								 return;
							 // One refresh waits at a time; one wanted meanwhile follows it,
							 // for whichever group is current then.
							 if (m_refreshPending.exchange(true)) {
								 m_refreshAgain = true;
								 return;
							 }
							 if (!vto_check_qobject_id(this, pageId)) {
								 return;
							 }
							 // Callbacks may come on any thread, while Qt widgets must be changed
							 // on the GUI thread, so the filling is handed over to the page.
							 vto_async_invoke(this, [this, pageId, groupId, group] {
								 if (vto_check_qobject_id(this, pageId))
									 fillGroup(groupId, group);
							 });
						 });
}

void VTOSceneTemplateMainScene::fillGroup(const QString &groupId, const vto::rsm::Group &group)
{
	if (groupId != currentGroupId()) {
		// The list moved on to another group while this one waited.
		m_refreshPending = false;
		// The refresh started below already reads the current group, so a remembered request would
		// only repeat it.
		m_refreshAgain = false;
		if (!currentGroupId().isEmpty())
			refreshItems(currentGroupId());
		return;
	}
	// Taken before tiles are added. New ones are appended behind these, so positions match and the
	// hiding loop below concerns old tiles alone.
	const QList<VTOSceneTemplateMainSceneItem *> existing = tiles();
	// Counts accepted items, not positions in the group. With five entries of which three are
	// ready and valid, and four old tiles, tiles 0 to 2 are refilled and tile 3 is hidden; with
	// two old tiles, one is created.
	int index = 0;
	for (const vto::rsm::Item &entry : group.items) {
		const SceneTemplateItem item(entry);
		if (entry.state() != vto::rsm::Ready || !CategorySceneTemplate::isItemValid(item))
			continue;
		log_info(false, k_main_scene_module, __FILE__, __LINE__, "%p-%s: index:%d, group:%s, item:%s is valid",
			 static_cast<void *>(this),
			 "VTOSceneTemplateMainScene::refreshItems::<lambda_1>::()::<lambda_1>::operator ()", index,
			 groupId.toUtf8().constData(), entry.itemId.toUtf8().constData());
		VTOSceneTemplateMainSceneItem *tile = index < existing.size() ? existing.at(index) : nullptr;
		if (!tile) {
			tile = new VTOSceneTemplateMainSceneItem();
			tile->setObjectName(QStringLiteral("VTOSceneTemplateMainSceneItem"));
			// Adding the tile to the installed layout also gives it m_listArea as parent. This
			// must precede updateUI, which looks up the dialog above the tile.
			m_flowLayout->addWidget(tile);
		}
		tile->updateUI(item);
		tile->show();
		++index;
	}
	// Tiles of a longer list shown before stay out of this one.
	for (int i = index; i < existing.size(); ++i)
		existing.at(i)->hide();
	// One usable item is enough to show the list, even if others in the group failed or are still
	// on their way. Without one, a failed group gets the retry overlay and any other state the
	// loading one.
	if (index > 0) {
		hideLoading();
		hideRetry();
	} else if (vto::rsm::getResourceManager()->getGroupState(CategorySceneTemplate::id(), groupId) ==
		   vto::rsm::Failed) {
		hideLoading();
		showRetry(vto_resource_failure_text(CategorySceneTemplate::id(), group.items));
	} else {
		hideRetry();
		showLoading(m_listArea);
	}
	// Cleared before the follow-up is started: with the flag still set, the follow-up's callback
	// would merely mark itself as wanted again and never fill the list.
	m_refreshPending = false;
	if (m_refreshAgain.exchange(false) && !currentGroupId().isEmpty())
		refreshItems(currentGroupId());
}

void VTOSceneTemplateMainScene::alertDownloadFailed()
{
	// The alert can let events through while it is open, and further failures may then arrive;
	// they are dropped until it closes.
	if (m_alertShowing)
		return;
	m_alertShowing = true;
	const QPointer<VTOSceneTemplateMainScene> self(this);
	const QString reason = vto_resource_failure_text(
		CategorySceneTemplate::id(), CategorySceneTemplate::instance().getGroup(currentGroupId()).items);
	// If there is no reason to insert, trimmed() removes the blank its place leaves at the end of
	// the text.
	vto_alert_error_message(vto_get_toplevel_view(this, vto_get_main_view()), lookup_text("Alert.Title"),
				vto_resource_text("SceneTemplate.Alert.Download.Failed", "VTOSceneTemplateMainScene")
					.arg(reason)
					.trimmed(),
				QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	// The page may have been deleted while the alert was open, so the member is touched only if
	// the guarded pointer still holds.
	if (self)
		m_alertShowing = false;
}

void VTOSceneTemplateMainScene::showLoading(QWidget *host)
{
	main_scene_log("VTOSceneTemplateMainScene::showLoading");
	// Removes an earlier overlay first, so there is at most one, and the timer is not left running
	// on a deleted button.
	hideLoading();
	m_loadingParent = host;
	auto *overlay = new QWidget(host);
	overlay->setObjectName(QStringLiteral("loadingBG"));
	overlay->setStyleSheet(QStringLiteral("background-color: #272727;"));
	// The overlay is in no layout, so it is sized by hand here and kept in step by eventFilter
	// when the list area is the host.
	overlay->setGeometry(QRect(QPoint(0, 0), host->size()));
	auto *layout = new QVBoxLayout(overlay);
	layout->setSpacing(20);
	layout->addStretch();
	auto *button = new QPushButton(overlay);
	button->setObjectName(QStringLiteral("loadingBtn"));
	button->setStyleSheet(QStringLiteral("background-color: transparent;"));
	layout->addWidget(button, 0, Qt::AlignHCenter);
	auto *label = new QLabel(lookup_text("SceneTemplate.Label.Loading"), overlay);
	label->setObjectName(QStringLiteral("labelLoading"));
	layout->addWidget(label, 0, Qt::AlignHCenter);
	layout->addStretch();
	// A child created under an already visible parent stays hidden until shown; raising then puts
	// it above the tiles.
	overlay->show();
	overlay->raise();
	m_loadingView = overlay;
	m_loadingEvent.startLoadingTimer(button, 100);
}

void VTOSceneTemplateMainScene::hideLoading()
{
	main_scene_log("VTOSceneTemplateMainScene::hideLoading");
	m_loadingParent = nullptr;
	if (m_loadingView) {
		// The timer drives the button inside the overlay, so it stops before the delete destroys
		// that button.
		m_loadingEvent.stopLoadingTimer();
		delete m_loadingView.data();
		m_loadingView = nullptr;
	}
}

void VTOSceneTemplateMainScene::showRetry(const QString &reason)
{
	main_scene_log("VTOSceneTemplateMainScene::showRetry");
	// Built once and then hidden and shown again, unlike the loading overlay; later calls change
	// just the reason.
	if (!m_retryView) {
		m_retryView = new QWidget(m_listArea);
		m_retryView->setObjectName(QStringLiteral("retryBG"));
		m_retryView->setGeometry(QRect(QPoint(0, 0), m_listArea->size()));
		m_retryView->setStyleSheet(QStringLiteral("background-color: #272727;"));
		auto *layout = new QVBoxLayout(m_retryView);
		layout->setSpacing(22);
		layout->addStretch();
		auto *logo = new QLabel(m_retryView);
		logo->setFixedSize(90, 90);
		logo->setScaledContents(true);
		logo->setPixmap(QPixmap(QStringLiteral(":/resource/images/scene-template/ic_velto.svg")));
		logo->setStyleSheet(QStringLiteral("min-width:90px; max-width:90px; min-height:90px; max-height:90px"));
		layout->addWidget(logo, 0, Qt::AlignHCenter);
		auto *label = new QLabel(lookup_text("SceneTemplate.Label.Retry"), m_retryView);
		label->setObjectName(QStringLiteral("labelRetry"));
		label->setAlignment(Qt::AlignCenter);
		layout->addWidget(label, 0, Qt::AlignHCenter);
		m_retryReason = new QLabel(m_retryView);
		m_retryReason->setObjectName(QStringLiteral("labelRetryReason"));
		m_retryReason->setAlignment(Qt::AlignCenter);
		m_retryReason->setWordWrap(true);
		m_retryReason->setMaximumWidth(560);
		layout->addWidget(m_retryReason, 0, Qt::AlignHCenter);
		auto *button = new QPushButton(lookup_text("SceneTemplate.Button.Retry"), m_retryView);
		button->setObjectName(QStringLiteral("buttonRetry"));
		connect(button, &QPushButton::clicked, this, &VTOSceneTemplateMainScene::retry);
		layout->addWidget(button, 0, Qt::AlignHCenter);
		layout->addStretch();
	}
	m_retryReason->setText(reason);
	// Its lines as many as the text needs: a centred label in a column
	// takes the width and height of its hint, a wrapped one's a guess.
	const int width = std::min(560, std::max(200, m_retryView->width() - 60));
	m_retryReason->setFixedSize(width, m_retryReason->heightForWidth(width));
	m_retryReason->setVisible(!reason.isEmpty());
	m_retryView->show();
	m_retryView->raise();
}

void VTOSceneTemplateMainScene::hideRetry()
{
	if (m_retryView)
		m_retryView->hide();
}

void VTOSceneTemplateMainScene::retry()
{
	// Without a network the retry overlay stays up, so the user can press the button again.
	if (!vto_get_network_state()) {
		VTOAlertView::warning(vto_get_toplevel_view(this, vto_get_main_view()), lookup_text("Alert.Title"),
				      lookup_text("login.check.note.network"), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
		return;
	}
	// The loading overlay is raised before the retry one goes, so the bare list does not show
	// between them. The download starts last, when the page is ready for its signals.
	showLoading(m_listArea);
	hideRetry();
	CategorySceneTemplate::instance().download();
}

bool VTOSceneTemplateMainScene::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == m_listArea && event->type() == QEvent::Resize) {
		// The size comes from the event, and both overlays are set because either may exist, shown
		// or hidden. The event is then passed on, so the list area still lays itself out.
		const QRect area(QPoint(0, 0), static_cast<QResizeEvent *>(event)->size());
		if (m_loadingView)
			m_loadingView->setGeometry(area);
		if (m_retryView)
			m_retryView->setGeometry(area);
	}
	return QWidget::eventFilter(watched, event);
}
