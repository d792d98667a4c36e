/*
 * Draws a button with a title, detail and optional badge, and a drop-down of scheduled entries
 * whose remaining time is rewritten by a timer. The button hands the entries to the menu, which
 * drops the ended ones, builds a row widget for each of the rest and sizes itself before it is
 * shown. A click travels from the list through the menu's signal to the button, which passes the
 * id on and hides the menu. Hiding clears the rows, so each opening needs the entries again.
 * Spinner position and downloaded thumbnails are shared by all rows of the process.
 */
#include "VTOScheduleCombox.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"
#include "common/VTOClock.h"
#include "log/log-wrappers.hpp"
#include "main/object-validity.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <array>

namespace {

constexpr const char *k_sche_module = "VTOScheduleComboxMenu";
const QString k_sche_default_thumb = QStringLiteral(":/images/img-kmova-profile.svg");
// The button compares its "platform" property with the first spelling, a row compares its
// platformName with the second. Both comparisons are case-sensitive, so the two are not
// interchangeable.
const QString k_sche_torvu_shopping_button = QStringLiteral("TorvuShopping");
const QString k_sche_torvu_shopping_row = QStringLiteral("torvushopping");
// Used in both directions: a countdown to the start appears only within this many seconds, and an
// ended entry stays listed for this long after its end.
constexpr int k_sche_recent_window_secs = 600;
constexpr int k_sche_visible_rows = 5;
constexpr int k_sche_thumb_side = 34;

// Spelled out so that every frame is a path the resource check can open.
const std::array<QString, 8> k_sche_spinner_frames = {
	QStringLiteral(":/resource/images/loading/loading-1.svg"),
	QStringLiteral(":/resource/images/loading/loading-2.svg"),
	QStringLiteral(":/resource/images/loading/loading-3.svg"),
	QStringLiteral(":/resource/images/loading/loading-4.svg"),
	QStringLiteral(":/resource/images/loading/loading-5.svg"),
	QStringLiteral(":/resource/images/loading/loading-6.svg"),
	QStringLiteral(":/resource/images/loading/loading-7.svg"),
	QStringLiteral(":/resource/images/loading/loading-8.svg"),
};

// Shared by every row of the process, on the GUI thread only.
QHash<QString, QString> &sche_thumbnail_cache()
{
	// Maps an image URL to the path its finished download gave. Entries stay until the process
	// ends.
	static QHash<QString, QString> cache;
	return cache;
}
// 0 until the first spinner tick, then 1 to 8. A new loading row goes on from the frame the last
// one reached.
int g_sche_spinner_frame = 0;

// Minutes are not carried into hours: 65 gives "01:05" and 3725 gives "62:05".
QString sche_min_sec(qint64 secs)
{
	return QString::asprintf("%02ld:%02ld", long(secs / 60), long(secs % 60));
}

void sche_spinner_frame(QLabel *label, int frame)
{
	// Frames count from 1 and the array from 0. The clamp lets the initial 0 show the first image,
	// as 1 does, while 8 gives index 7.
	const int index = qBound(1, frame, int(k_sche_spinner_frames.size())) - 1;
	label->setStyleSheet(QStringLiteral("image: url(\"%1\");").arg(k_sche_spinner_frames[size_t(index)]));
	vto_flush_style(label);
}

} // namespace

// ---- The button ---------------------------------------------------------------------------

VTOScheduleCombox::VTOScheduleCombox(QWidget *parent) : QPushButton(parent)
{
	vto_add_css(this, {QStringLiteral("VTOScheduleCombox")});

	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);

	auto *spacer = new QLabel(this);
	spacer->setObjectName(QStringLiteral("scheduleLabel1"));
	m_titleLabel = new QLabel(this);
	m_titleLabel->setObjectName(QStringLiteral("scheduletTitleLabel"));
	m_titleLabel->setTextFormat(Qt::PlainText);
	m_titleLabel->setOpenExternalLinks(false);
	m_titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
	m_iconLabel = new QLabel(this);
	m_iconLabel->setObjectName(QStringLiteral("scheduleIconLabel"));
	QSizePolicy iconPolicy = m_iconLabel->sizePolicy();
	// A hidden badge must give up its room, or a gap would stay after the title.
	iconPolicy.setRetainSizeWhenHidden(false);
	m_iconLabel->setSizePolicy(iconPolicy);
	m_iconLabel->hide();
	m_detailLabel = new QLabel(this);
	m_detailLabel->setObjectName(QStringLiteral("scheduletDetailLabel"));
	m_dropLabel = new QLabel(this);
	m_dropLabel->setObjectName(QStringLiteral("dropLabel"));

	layout->addWidget(spacer);
	layout->addWidget(m_titleLabel);
	layout->addWidget(m_iconLabel);
	layout->addStretch();
	layout->addWidget(m_detailLabel);
	layout->addWidget(m_dropLabel);

	m_menu = new VTOScheduleComboxMenu(this);
	setButtonState(Ty_Normal);

	connect(m_menu, &VTOScheduleComboxMenu::scheduleItemClicked, this, [this](const QString &id) {
		emit menuItemClicked(id);
		m_menu->hide();
	});
	connect(m_menu, &VTOScheduleComboxMenu::scheduleItemExpired, this,
		[this](std::vector<QString> ids) { emit menuItemExpired(ids); });
	// The menu's own signals drive the pressed look, so it is reset however the menu closes, not
	// only after a click on a row.
	connect(m_menu, &QMenu::aboutToHide, this, [this] { setButtonState(Ty_Normal); });
	connect(m_menu, &QMenu::aboutToShow, this, [this] { setButtonState(Ty_On); });
}

void VTOScheduleCombox::showScheduleMenu(const std::vector<VTOScheComboxItemData> &datas)
{
	// Filled before the visibility test: a call while the menu is open refreshes its rows and size
	// in place, and a closed menu already has its size when it is shown.
	m_menu->setupDatas(datas, width());
	if (!m_menu->isHidden())
		return;
	setButtonState(Ty_On);
	// show() returns at once, so the caller goes on while the menu is open.
	m_menu->show();
	m_menu->setFixedWidth(width());
	m_menu->listWidget()->setFixedWidth(width());
	// The menu is a window of its own, so it is placed in screen coordinates.
	m_menu->move(mapToGlobal(rect().bottomLeft()));
}

void VTOScheduleCombox::setTitleAndDetail(const QString &title, const QString &detail)
{
	// The detail goes first because setTitleText measures it to find the room left for the title.
	m_detailLabel->setText(detail);
	setTitleText(title);
}

void VTOScheduleCombox::setTitleDetailAndBadge(const QString &title, const QString &detail, bool showBadge)
{
	m_detailLabel->setText(detail);
	// Stored before setTitleText, which reads it both to show the icon and to reserve its width.
	// setTitleAndDetail leaves the flag as it was.
	m_showBadge = showBadge;
	setTitleText(title);
}

void VTOScheduleCombox::setButtonEnable(bool enable)
{
	if (enable == isEnabled())
		return;
	// The enabled flag must change first: setButtonState reads it, and would still choose
	// Ty_Disabled for a button being enabled.
	setEnabled(enable);
	setButtonState(enable ? Ty_Normal : Ty_Disabled);
}

bool VTOScheduleCombox::isMenuHidden() const
{
	return m_menu->isHidden();
}

bool VTOScheduleCombox::isMenuInvalid() const
{
	return !m_menu || !vto_object_is_valid(m_menu);
}

// While the button is disabled the argument is ignored, so a closing menu or a leaving pointer
// cannot give it the normal look. A state outside the four names changes nothing.
void VTOScheduleCombox::setButtonState(int state)
{
	static const char *const names[] = {"Ty_Normal", "Ty_Hover", "Ty_On", "Ty_Disabled"};
	const char *name = nullptr;
	if (!isEnabled())
		name = names[Ty_Disabled];
	else if (state >= Ty_Normal && state <= Ty_Disabled)
		name = names[state];
	if (!name)
		return;
	setProperty("type", QString::fromLatin1(name));
	// Qt does not re-evaluate style sheet rules when a dynamic property changes, so the style is
	// refreshed by hand.
	vto_flush_style_recursive(this, 1);
}

void VTOScheduleCombox::setTitleText(const QString &title)
{
	// The full title is kept, so a later resize elides from it and not from the shortened text on
	// the label.
	m_title = title;
	int reserved = 55;
	if (property("platform").toString() == k_sche_torvu_shopping_button) {
		m_iconLabel->setVisible(m_showBadge);
		vto_flush_style(m_iconLabel);
		reserved = m_showBadge ? 98 : 60;
	}
	// Room for the title is the button's width less the reserved part and the detail. With a width
	// of 300 and a detail of 60 pixels that is 300 - 55 - 60 = 185, or 300 - 98 - 60 = 142 when
	// the badge shows.
	int available = width() - reserved;
	if (!m_detailLabel->text().isEmpty())
		available -= m_detailLabel->fontMetrics().horizontalAdvance(m_detailLabel->text());
	m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, qMax(0, available)));
}

void VTOScheduleCombox::enterEvent(QEnterEvent *event)
{
	// While the menu is open the button keeps its Ty_On look, whether the pointer enters or
	// leaves.
	if (m_menu->isHidden())
		setButtonState(Ty_Hover);
	QPushButton::enterEvent(event);
}

void VTOScheduleCombox::leaveEvent(QEvent *event)
{
	if (m_menu->isHidden())
		setButtonState(Ty_Normal);
	QPushButton::leaveEvent(event);
}

// A new width changes how much of the title fits, so it is elided again. The queued call is
// dropped if the button is destroyed first.
void VTOScheduleCombox::resizeEvent(QResizeEvent *event)
{
	QPushButton::resizeEvent(event);
	// After the layout has given the labels their new widths.
	QMetaObject::invokeMethod(
		this, [this] { setTitleText(m_title); }, Qt::QueuedConnection);
}

// ---- The menu -----------------------------------------------------------------------------

VTOScheduleComboxMenu::VTOScheduleComboxMenu(QWidget *parent) : QMenu(parent)
{
	m_list = new QListWidget(this);
	m_list->setObjectName(QStringLiteral("scheduleListWidget"));
	auto *listLayout = new QHBoxLayout(m_list);
	listLayout->setContentsMargins(0, 0, 0, 0);
	m_list->setViewMode(QListView::ListMode);

	auto *action = new QWidgetAction(this);
	action->setDefaultWidget(m_list);
	addAction(action);
	// The menu filters its own events, so eventFilter sees keys and presses before QMenu's
	// handlers do.
	installEventFilter(this);
	setWindowFlag(Qt::NoDropShadowWindowHint);

	m_tick = new QTimer(this);
	m_tick->setInterval(vto::clock::interval(1000));
	connect(m_tick, &QTimer::timeout, this, &VTOScheduleComboxMenu::updateDetailLabel);
	connect(m_list, &QListWidget::itemClicked, this, &VTOScheduleComboxMenu::onListItemClicked);
}

// Gives the text for an entry's detail line at this moment, and sets finished only for a countdown
// entry whose time after the end has run out. Both setupDatas and the tick use it, so a row's
// first text and its later ones follow the same rules.
QString VTOScheduleComboxMenu::getDetailTime(const VTOScheComboxItemData &data, bool &finished)
{
	finished = false;
	if (!data.needCountdown)
		return data.timeText;
	const qint64 now = qint32(vto::clock::nowSecs());
	if (data.beforeStart) {
		const qint64 diff = qint64(data.startTime) - now;
		// From 599 seconds down to 1 the text counts, "09:59 left" to "00:01 left". At 600 or
		// more, and once the start has passed, the entry's fixed text is shown, and finished stays
		// false.
		if (diff >= 1 && diff < k_sche_recent_window_secs)
			return sche_min_sec(diff) + QStringLiteral(" left");
		return data.timeText;
	}
	const QString text = tr("LiveInfo.kmova.schedule.Recently.streamed");
	if (now - data.endTime >= k_sche_recent_window_secs) {
		finished = true;
		return text.arg(QStringLiteral("00:00"));
	}
	// Counts down from the end of the stream: with an end at 1000 and now at 1100, 1000 - 1100 +
	// 600 = 500 seconds, shown as "08:20".
	return text.arg(sche_min_sec(qint64(data.endTime) - now + k_sche_recent_window_secs));
}

void VTOScheduleComboxMenu::setupDatas(const std::vector<VTOScheComboxItemData> &datas, int width)
{
	// Stopped on each refill and started again below only if a row that was added needs a
	// countdown.
	m_tick->stop();
	clearRows();

	int height = 2;
	int shown = 0;
	bool countdown = false;
	for (const VTOScheComboxItemData &data : datas) {
		bool finished = false;
		const QString detail = getDetailTime(data, finished);
		// Ended entries get no row at all. Placeholder entries are passed over here and considered
		// only if nothing else was added.
		if (finished || data.type == NoScheduleItem)
			continue;
		addScheduleItem(detail, data, data.itemHeight);
		// Only the first five rows add to the height; the rest are reached by scrolling. Seven
		// rows of 50 pixels give 2 + 5 * 50 = 252.
		if (shown < k_sche_visible_rows)
			height += data.itemHeight;
		++shown;
		countdown = countdown || data.needCountdown;
	}
	// With no other row, the first placeholder entry alone is shown, with its fixed text. If there
	// is none, the list stays empty at a height of 2.
	if (shown == 0) {
		for (const VTOScheComboxItemData &data : datas) {
			if (data.type != NoScheduleItem)
				continue;
			addScheduleItem(data.timeText, data, data.itemHeight);
			++shown;
			height += data.itemHeight;
			break;
		}
	}

	m_list->setFixedSize(width, height);
	setFixedSize(width, height);
	const bool scrolls = shown > k_sche_visible_rows;
	m_list->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
	m_list->verticalScrollBar()->setEnabled(scrolls);
	m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

	if (countdown && !m_tick->isActive()) {
		m_tick->setInterval(vto::clock::interval(1000));
		m_tick->start();
	}
}

void VTOScheduleComboxMenu::addScheduleItem(const QString &detail, const VTOScheComboxItemData &data, int height)
{
	auto *item = new QListWidgetItem();
	// The item carries the whole entry for onListItemClicked; the row widget holds its own copy,
	// which the tick reads.
	item->setData(Qt::UserRole, QVariant::fromValue(data));
	auto *row = new VTOScheduleComboxItem(data, 1.0, m_list);
	// The constructor writes timeText into the detail line, so the computed text has to be set
	// after it.
	row->setDetailText(detail);
	item->setSizeHint(QSize(0, height));
	m_list->addItem(item);
	m_list->setItemWidget(item, row);
	m_rows.push_back(row);
}

void VTOScheduleComboxMenu::clearRows()
{
	// m_rows only borrows the row widgets, which go with their items in the list's clear(), so the
	// pointers are dropped first.
	m_rows.clear();
	m_list->clear();
}

void VTOScheduleComboxMenu::updateDetailLabel()
{
	// Ids are gathered and sent after the loop, because a slot that refills the menu would change
	// m_rows while it is being walked. A finished row stays in place, so its id is sent on each
	// tick until the menu is refilled or closed.
	std::vector<QString> expired;
	for (VTOScheduleComboxItem *row : m_rows) {
		const VTOScheComboxItemData &data = row->data();
		if (!data.needCountdown)
			continue;
		bool finished = false;
		row->setDetailText(getDetailTime(data, finished));
		// An entry without an id still shows its last text but is not reported, as the owner could
		// not tell which one ended.
		if (finished && !data.id.isEmpty())
			expired.push_back(data.id);
	}
	if (!expired.empty())
		emit scheduleItemExpired(expired);
}

void VTOScheduleComboxMenu::onListItemClicked(QListWidgetItem *item)
{
	if (!item)
		return;
	const QVariant value = item->data(Qt::UserRole);
	// A copy, not a reference into the item: the button hides the menu in answer to the signal,
	// and that deletes the item while the id is still in use.
	const VTOScheComboxItemData data = value.canConvert<VTOScheComboxItemData>()
						   ? value.value<VTOScheComboxItemData>()
						   : VTOScheComboxItemData();
	// Only header rows ignore a click; a loading or placeholder row reports its id like any other.
	if (data.type == HeaderItem)
		return;
	emit scheduleItemClicked(data.id);
}

bool VTOScheduleComboxMenu::eventFilter(QObject *watched, QEvent *event)
{
	if (watched != this)
		return QMenu::eventFilter(watched, event);
	switch (event->type()) {
	case QEvent::KeyPress: {
		const int key = static_cast<QKeyEvent *>(event)->key();
		if (key == Qt::Key_Return || key == Qt::Key_Enter) {
			// Enter acts on the row under the mouse pointer, not on the list's current row. itemAt
			// expects viewport coordinates, hence the mapping.
			const QPoint at = m_list->viewport()->mapFromGlobal(QCursor::pos());
			if (QListWidgetItem *item = m_list->itemAt(at))
				onListItemClicked(item);
			else
				hide();
		}
		// Every key press that gets here is swallowed, Escape and the arrows included, so QMenu's
		// keyboard handling does not run.
		return true;
	}
	case QEvent::MouseButtonPress:
	case QEvent::MouseButtonDblClick: {
		auto *button = parentWidget();
		const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
		// The press arrives at the menu even when it lies over the button, so the test is made in
		// screen coordinates. Presses elsewhere go on to QMenu.
		if (button && QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(at)) {
			// Swallowed, so that the press does not reach the button and reopen the menu.
			QTimer::singleShot(1, this, [this] {
				log_info(false, k_sche_module, __FILE__, __LINE__,
					 "eventFilter singleShot to hide menu");
				hide();
			});
			return true;
		}
		break;
	}
	default:
		break;
	}
	return QMenu::eventFilter(watched, event);
}

void VTOScheduleComboxMenu::hideEvent(QHideEvent *event)
{
	// With m_rows empty, a tick that comes after the menu has closed finds nothing to do.
	clearRows();
	QMenu::hideEvent(event);
}

// ---- One row ------------------------------------------------------------------------------

VTOScheduleComboxItem::VTOScheduleComboxItem(const VTOScheComboxItemData &data, double scale, QWidget *parent)
	: QWidget(parent), m_data(data), m_scale(scale)
{
	// Must come first: it creates the labels and containers that the rest of the constructor
	// configures.
	setupForm();

	if (m_data.type == HeaderItem) {
		m_bgWidget->setProperty("status", QStringLiteral("header"));
		vto_flush_style_recursive(m_bgWidget);
	}

	m_imgLabel->setPixmapPath(QString());

	QSizePolicy iconPolicy = m_iconLabel->sizePolicy();
	iconPolicy.setRetainSizeWhenHidden(false);
	m_iconLabel->setSizePolicy(iconPolicy);
	m_iconLabel->setVisible(m_data.showBadge);

	// The image column is kept for a spinner or a thumbnail; otherwise it is hidden and the text
	// moves to the left edge.
	if (m_data.type != LoadingItem && m_data.imgUrl.isEmpty()) {
		m_leftWidget->hide();
	} else {
		const bool loading = m_data.type == LoadingItem;
		vto_flush_style(m_imgLabel, "loading", loading);
		if (loading) {
			// Nothing of the avatar's own may cover the spinner.
			m_imgLabel->setDefaultAvatarPath(QString());
			sche_spinner_frame(m_imgLabel, g_sche_spinner_frame);
			// A child of the row, so the animation ends when the row is deleted.
			m_spinner = new QTimer(this);
			m_spinner->setInterval(vto::clock::interval(300));
			connect(m_spinner, &QTimer::timeout, this, &VTOScheduleComboxItem::updateProgress);
			m_spinner->start();
		} else {
			m_imgLabel->setDefaultAvatarPath(k_sche_default_thumb);
			// Set before the download starts, as a cached thumbnail replaces it at once. Otherwise
			// it stays visible until the download answers.
			m_imgLabel->setPixmapPath(k_sche_default_thumb);
			m_imgLabel->setPadding(0);
			m_imgLabel->setUseContentsRect(true);
			downloadThumImage(m_imgLabel, m_data.imgUrl);
		}
	}

	m_rightImageLabel->setVisible(m_data.showLock);

	m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
	// The layout has not given the row its width yet, so this is a first cut that resizeEvent
	// repeats.
	m_titleLabel->setText(getElidedTitle());

	m_detailLabel->setText(m_data.timeText);
	m_detailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	// A NormalItem row, or one with no timeText, has a title only, which is then centred
	// vertically instead of resting on the detail line.
	m_detailLabel->setHidden(m_data.type == NormalItem || m_detailLabel->text().isEmpty());
	if (m_detailLabel->isHidden())
		m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

	const QString selected = m_data.isSelected ? QStringLiteral("true") : QStringLiteral("false");
	vto_flush_style(m_titleLabel, "selected", selected);
	vto_flush_style(m_detailLabel, "selected", selected);
	if (m_data.platformName == k_sche_torvu_shopping_row)
		vto_flush_style(m_detailLabel, "expired",
				m_data.isExpired ? QStringLiteral("true") : QStringLiteral("false"));
}

void VTOScheduleComboxItem::setupForm()
{
	auto *rowLayout = new QHBoxLayout(this);
	rowLayout->setContentsMargins(0, 0, 0, 0);
	rowLayout->setSpacing(0);

	m_bgWidget = new QWidget(this);
	m_bgWidget->setObjectName(QStringLiteral("bgWidget"));
	m_bgWidget->setAttribute(Qt::WA_StyledBackground);
	rowLayout->addWidget(m_bgWidget);
	auto *bgLayout = new QHBoxLayout(m_bgWidget);
	bgLayout->setSpacing(0);
	bgLayout->setContentsMargins(12, 0, 6, 0);

	m_leftWidget = new QWidget(m_bgWidget);
	m_leftWidget->setObjectName(QStringLiteral("leftWidget"));
	auto *leftLayout = new QHBoxLayout(m_leftWidget);
	leftLayout->setSpacing(0);
	leftLayout->setContentsMargins(0, 0, 9, 0);
	m_imgLabel = new ComplexHeaderIcon(m_leftWidget);
	m_imgLabel->setObjectName(QStringLiteral("imgLabel"));
	leftLayout->addWidget(m_imgLabel);

	m_rightWidget = new QWidget(m_bgWidget);
	m_rightWidget->setObjectName(QStringLiteral("rightWidget"));
	auto *rightLayout = new QVBoxLayout(m_rightWidget);
	rightLayout->setSpacing(4);
	rightLayout->setContentsMargins(0, 10, 0, 10);
	// This expanding spacer and its twin at the bottom share the spare height, which keeps the
	// title and detail centred as a block.
	rightLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	auto *titleLayout = new QHBoxLayout();
	titleLayout->setSpacing(4);
	m_titleLabel = new QLabel(m_rightWidget);
	m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
	m_titleLabel->setTextFormat(Qt::PlainText);
	m_titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
	m_iconLabel = new QLabel(m_rightWidget);
	m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
	titleLayout->addWidget(m_titleLabel);
	titleLayout->addWidget(m_iconLabel);
	// Takes the spare width, so the badge stays next to the title instead of drifting to the right
	// edge.
	titleLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	rightLayout->addLayout(titleLayout);
	m_detailLabel = new QLabel(m_rightWidget);
	m_detailLabel->setObjectName(QStringLiteral("detailLabel"));
	m_detailLabel->setTextInteractionFlags(Qt::NoTextInteraction);
	rightLayout->addWidget(m_detailLabel);
	rightLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

	m_rightImageLabel = new QLabel(m_bgWidget);
	m_rightImageLabel->setObjectName(QStringLiteral("rightImageLabel"));

	bgLayout->addWidget(m_leftWidget);
	// The stretch gives the text column all the width that the thumbnail and lock leave.
	bgLayout->addWidget(m_rightWidget, 1);
	bgLayout->addWidget(m_rightImageLabel);
}

void VTOScheduleComboxItem::setDetailText(const QString &text)
{
	// The constructor decides whether a row has a detail line. A hidden one ignores later texts,
	// so a countdown entry with an empty timeText shows no time.
	if (m_detailLabel && !m_detailLabel->isHidden())
		m_detailLabel->setText(text);
}

QString VTOScheduleComboxItem::cachedThumbnailPath(const QString &url)
{
	// Gives an empty string for a URL that has not been downloaded successfully.
	return sche_thumbnail_cache().value(url);
}

void VTOScheduleComboxItem::resizeEvent(QResizeEvent *event)
{
	m_titleLabel->setText(getElidedTitle());
	QWidget::resizeEvent(event);
}

void VTOScheduleComboxItem::updateProgress()
{
	// Steps 1 to 8 and wraps to 1. The number is shared, so with several loading rows each row's
	// timer moves it on.
	g_sche_spinner_frame = g_sche_spinner_frame < 8 ? g_sche_spinner_frame + 1 : 1;
	sche_spinner_frame(m_imgLabel, g_sche_spinner_frame);
}

QString VTOScheduleComboxItem::getElidedTitle() const
{
	// Cut from the entry's full title, not the label's text, so a widened row shows more of it
	// again.
	return m_titleLabel->fontMetrics().elidedText(m_data.title, Qt::ElideRight,
						      qMax(0, m_rightWidget->width() - 10));
}

void VTOScheduleComboxItem::showThumbnail(const QString &path)
{
	m_imgLabel->setPixmap(path, QSize(k_sche_thumb_side, k_sche_thumb_side), true, m_scale);
	m_imgLabel->update();
}

void VTOScheduleComboxItem::downloadThumImage(const QLabel *label, const QString &url)
{
	// A URL fetched before is answered from the cache at once, with no request.
	const QString cached = sche_thumbnail_cache().value(url);
	if (!cached.isEmpty()) {
		if (vto_object_is_valid(const_cast<QLabel *>(label)))
			showThumbnail(cached);
		return;
	}
	// The row owns the label: a live label means a live row.
	QPointer<const QLabel> guard(label);
	// The menu may refill or close before the answer comes, deleting this row. The guard is
	// therefore tested before anything reached through the captured row is used.
	VTOAPICommon::downloadImageAsync(label, url, [this, guard, url](bool ok, const QString &path) {
		if (!guard || !vto_object_is_valid(const_cast<QLabel *>(guard.data())))
			return;
		if (!ok) {
			showThumbnail(k_sche_default_thumb);
			return;
		}
		showThumbnail(path);
		// Only successes are stored, so after a failure the next row with this URL tries the
		// download again.
		sche_thumbnail_cache().insert(url, path);
	});
}
