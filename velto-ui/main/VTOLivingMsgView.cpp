#include "VTOLivingMsgView.h"
#include "app-access.hpp"

#include "VTOMainView.h"
#include "obs-app.hpp"
#include "studio-window-calls.hpp"

#include <host-api/host-api.h>
#include <host-api/window-config.h>
#include <libwidgetkit/VTOStyle.h>
#include <util/config-file.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace {

std::atomic<int> refresh_interval_ms{1000};

QString translated(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

} // namespace

// --- entry ----------------------------------------------------------------------------

VTOLivingMsgItem::VTOLivingMsgItem(const QString &text, qint64 timeMs, int type, QWidget *parent)
	: QWidget(parent), msg(text), time(timeMs), toastType(type)
{
	setObjectName(QStringLiteral("VTOLivingMsgItem"));
	resize(260, 79);
	setWindowTitle(tr("Form"));
	auto *row = new QHBoxLayout(this);
	row->setObjectName(QStringLiteral("horizontalLayout"));
	row->setSpacing(5);
	row->setContentsMargins(0, 0, 0, 0);
	icon = new QLabel(this);
	icon->setObjectName(QStringLiteral("label_icon"));
	row->addWidget(icon, 0, Qt::AlignRight | Qt::AlignTop);
	auto *column = new QVBoxLayout;
	column->setObjectName(QStringLiteral("verticalLayout"));
	column->setSpacing(10);
	msgLabel = new QLabel(this);
	msgLabel->setObjectName(QStringLiteral("label_msg"));
	msgLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	msgLabel->setWordWrap(true);
	msgLabel->setOpenExternalLinks(true);
	msgLabel->setAlignment(Qt::AlignTop);
	timeLabel = new QLabel(this);
	timeLabel->setObjectName(QStringLiteral("label_time"));
	timeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	timeLabel->setAlignment(Qt::AlignTop);
	column->addWidget(msgLabel);
	column->addWidget(timeLabel);
	row->addLayout(column, 1);

	vto_flush_style(msgLabel);
	timeLabel->setText(translated("chat.note.time.justnow"));
	setType(type);
	adjustSize();
}

void VTOLivingMsgItem::setMsg(const QString &text)
{
	msg = text;
	msgLabel->setText(text);
	msgLabel->adjustSize();
	msgLabel->setWordWrap(true);
	msgLabel->setAlignment(Qt::AlignTop);
}

void VTOLivingMsgItem::setType(int type)
{
	toastType = type;
	vto_flush_style(icon, "type", type);
}

QString VTOLivingMsgItem::timeText() const
{
	return timeLabel->text();
}

void VTOLivingMsgItem::updateTime(qint64 nowMs)
{
	const qint64 minutes = (nowMs - time) / 60000;
	QString text;
	if (minutes < 0)
		text.clear();
	else if (minutes == 0)
		text = translated("chat.note.time.justnow");
	else if (minutes == 1)
		text = translated("chat.note.time.1minute");
	else if (minutes < 60)
		text = QStringLiteral("%1 %2").arg(minutes).arg(translated("chat.note.time.minutesago"));
	else if (minutes < 120)
		text = translated("chat.note.time.1hour");
	else
		text = QStringLiteral("%1 %2").arg(minutes / 60).arg(translated("chat.note.time.hoursago"));
	if (timeLabel->text() != text)
		timeLabel->setText(text);
}

// --- list -----------------------------------------------------------------------------

void VTOLivingMsgView::setRefreshIntervalMs(int ms)
{
	refresh_interval_ms = ms > 0 ? ms : 1000;
}

VTOLivingMsgView::VTOLivingMsgView(DialogInfo info, QWidget *parent) : VTOSideBarDialogView(info, parent)
{
	vto_set_css(this, {QStringLiteral("VTOLivingMsgView")});
	setObjectName(QStringLiteral("VTOLivingMsgView"));
	QWidget *form = content();
	auto *outer = new QVBoxLayout(form);
	outer->setObjectName(QStringLiteral("verticalLayout_2"));
	outer->setSpacing(0);
	outer->setContentsMargins(4, 0, 0, 4);
	pages = new QStackedWidget(form);
	pages->setObjectName(QStringLiteral("stackedWidget"));
	outer->addWidget(pages);

	auto *empty = new QWidget;
	empty->setObjectName(QStringLiteral("page"));
	auto *emptyLayout = new QVBoxLayout(empty);
	emptyLayout->setObjectName(QStringLiteral("verticalLayout_3"));
	emptyLayout->setSpacing(0);
	emptyLayout->setContentsMargins(0, 0, 0, 0);
	emptyLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	auto *emptyInner = new QVBoxLayout;
	emptyInner->setObjectName(QStringLiteral("verticalLayout_4"));
	emptyInner->setSpacing(20);
	auto *noIcon = new QLabel(empty);
	noIcon->setObjectName(QStringLiteral("labelNoMsgIcon"));
	noIcon->setAlignment(Qt::AlignCenter);
	auto *noText = new QLabel(translated("Live.toast.no.message"), empty);
	noText->setObjectName(QStringLiteral("label_NoMsgInfo"));
	noText->setAlignment(Qt::AlignCenter);
	emptyInner->addWidget(noIcon);
	emptyInner->addWidget(noText);
	emptyLayout->addLayout(emptyInner);
	emptyLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	pages->addWidget(empty);

	auto *listPage = new QWidget;
	listPage->setObjectName(QStringLiteral("page_2"));
	auto *listPageLayout = new QVBoxLayout(listPage);
	listPageLayout->setObjectName(QStringLiteral("verticalLayout"));
	listPageLayout->setSpacing(0);
	listPageLayout->setContentsMargins(0, 0, 0, 0);
	auto *scroll = new QScrollArea(listPage);
	scroll->setObjectName(QStringLiteral("scrollArea"));
	scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	scroll->setWidgetResizable(true);
	scroll->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	auto *contents = new QWidget;
	contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	listLayout = new QVBoxLayout(contents);
	listLayout->setObjectName(QStringLiteral("livingMsgMainLayout"));
	listLayout->setSpacing(20);
	listLayout->setContentsMargins(15, 20, 19, 15);
	listLayout->setAlignment(Qt::AlignTop);
	listLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	scroll->setWidget(contents);
	listPageLayout->addWidget(scroll);
	pages->addWidget(listPage);

	setHasMinButton(true);
	setHasMaxResButton(true);
	pages->setCurrentIndex(0);
	setWindowTitle(translated("Alert.Title"));
	refreshTimer = new QTimer(this);
	connect(refreshTimer, &QTimer::timeout, this, &VTOLivingMsgView::refreshTimes);
	refreshTimer->start(refresh_interval_ms);
	setMinimumSize(300, 400);
}

VTOLivingMsgView::~VTOLivingMsgView()
{
	qDeleteAll(items);
}

void VTOLivingMsgView::addMsg(const QString &text, qint64 timeMs, int type)
{
	auto *item = new VTOLivingMsgItem(text, timeMs, type);
	item->setMsg(text);
	items.append(item);
	listLayout->insertWidget(0, item);
}

void VTOLivingMsgView::clearMsgs()
{
	for (VTOLivingMsgItem *item : items) {
		item->setParent(nullptr);
		delete item;
	}
	items.clear();
	updatePage();
	update();
}

QList<VTOLivingMsgView::Message> VTOLivingMsgView::allMessages() const
{
	QList<Message> all;
	all.reserve(items.size());
	for (const VTOLivingMsgItem *item : items)
		all.append({item->message(), item->timeMs(), item->type()});
	return all;
}

void VTOLivingMsgView::updatePage()
{
	pages->setCurrentIndex(items.isEmpty() ? 0 : 1);
}

int VTOLivingMsgView::currentPage() const
{
	return pages->currentIndex();
}

void VTOLivingMsgView::refreshTimes()
{
	updatePage();
	now = QDateTime::currentMSecsSinceEpoch();
	for (VTOLivingMsgItem *item : items)
		item->updateTime(now);
}

void VTOLivingMsgView::showView(bool visible)
{
	setVisible(visible);
	config_t *config = global_config();
	if (visible && config && config_get_bool(config, "LivingMsgView", "MaximizedState"))
		showMaximized();
}

void VTOLivingMsgView::showEvent(QShowEvent *event)
{
	if (VTOMainView *frame = studio_window_main_view())
		frame->updateSideBarButtonShowMode(4, true);
	vto_window_right_margin_fit(this);
	VTOSideBarDialogView::showEvent(event);
}

void VTOLivingMsgView::hideEvent(QHideEvent *event)
{
	if (VTOMainView *frame = studio_window_main_view())
		frame->updateSideBarButtonShowMode(4, false);
	emit hideSignal();
	VTOSideBarDialogView::hideEvent(event);
}

void VTOLivingMsgView::closeEvent(QCloseEvent *event)
{
	// The list lives as long as the frame; closing only hides it.
	hide();
	event->ignore();
}

QString format_toast_link(const QString &message, const QString &url, const QString &linkText)
{
	const QString link =
		QStringLiteral("<a href=\"%1\"><span style=\"color:#effc35;\">%2</span></a>").arg(url, linkText);
	QString html = message;
	if (!url.isEmpty())
		html.replace(url, link, Qt::CaseInsensitive);
	html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
	return html;
}
