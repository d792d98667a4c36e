/*
 * Builds the closing page for a recording, a rehearsal or a live, chosen by the page type given to
 * the constructor. setupForm creates the widgets, then fillPage sets their texts, hides what the
 * type does not use and fixes the window size. For a live it adds one VTOLiveEndItem per live
 * channel, sizes the list to at most three visible rows and has the row titles cut again once the
 * layout has settled. The folder button opens the profile's recording folder, and a row's tip
 * button opens VTOEndTipView.
 */
#include "VTOLiveEndDialog.h"
#include "app-access.hpp"

#include "VTOEndTipView.h"
#include "VTOLiveEndItem.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"

#include <host-api/frontend-callbacks.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <util/config-file.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_end_dialog_module = "main/end";
// Room after the folder, kept when the folder is cut.
const QString k_end_save_tail = QStringLiteral("       ");
constexpr int k_end_save_width = 550;
constexpr int k_end_width = 720;
// Height of one VTOLiveEndItem, 70, plus the spacing of 5 that channelLayout puts between rows.
constexpr int k_end_row_pitch = 75;

// Without a global config this is false, so a live or rehearsal page then has no folder line.
bool end_record_when_streaming()
{
	config_t *global = global_config();
	return global && config_get_bool(global, "BasicWindow", "RecordWhenStreaming");
}

// Missing callbacks or a null value give an empty string, so callers need no null check.
QString end_profile_string(const char *section, const char *name)
{
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	const char *value = callbacks ? callbacks->vto_basic_config_get_string(section, name) : nullptr;
	return value ? QString::fromUtf8(value) : QString();
}

} // namespace

// fillPage needs the widgets from setupForm, and adjustSize needs the title that fillPage sets, so
// keep this order.
VTOLiveEndDialog::VTOLiveEndDialog(int pageType, QWidget *parent) : VTODialogView(parent), type(pageType)
{
	setObjectName(QStringLiteral("VTOLiveEndDialog"));
	setupForm();
	vto_add_css(this, {QStringLiteral("VTOLiveEndDialog")});

	setWindowTitle(QString());
	setHasMinButton(false);
	setHasCloseButton(true);
	setHasHLine(false);
	setResizeEnabled(false);
	setAttribute(Qt::WA_AlwaysShowToolTips);
	addMacTopMargin();

	log_info(false, k_end_dialog_module, __FILE__, __LINE__, "VTOEnd Dialog Show");
	fillPage();
	titleLabel->adjustSize();

	connect(okButton, &QPushButton::clicked, this, &VTOLiveEndDialog::okButtonClicked);
	connect(savePushButton, &QPushButton::clicked, this, &VTOLiveEndDialog::openFileSavePath);
}

VTOLiveEndDialog::~VTOLiveEndDialog()
{
	log_info(false, k_end_dialog_module, __FILE__, __LINE__, "VTOEnd Dialog is uniniting");
}

void VTOLiveEndDialog::setupForm()
{
	QWidget *form = content();
	auto *outer = new QVBoxLayout(form);
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 20);

	topWidget = new QWidget(form);
	topWidget->setObjectName(QStringLiteral("topWidget"));
	auto *topLayout = new QVBoxLayout(topWidget);
	topLayout->setContentsMargins(0, 0, 0, 0);
	titleLabel = new QLabel(QStringLiteral("Live End"), topWidget);
	titleLabel->setObjectName(QStringLiteral("titleLabel"));
	titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
	topLayout->addWidget(titleLabel);
	topLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
	outer->addWidget(topWidget);

	channelScroll = new QScrollArea(form);
	channelScroll->setObjectName(QStringLiteral("channelScroll"));
	channelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	channelScroll->setWidgetResizable(true);
	channelScroll->setFrameShape(QFrame::NoFrame);
	channelContents = new QWidget(channelScroll);
	channelContents->setObjectName(QStringLiteral("scrollAreaWidgetContentsChannel"));
	channelLayout = new QVBoxLayout(channelContents);
	channelLayout->setSpacing(5);
	channelLayout->setContentsMargins(0, 0, 11, 0);
	channelScroll->setWidget(channelContents);
	outer->addWidget(channelScroll);

	rehearsalWidget = new QWidget(form);
	rehearsalWidget->setObjectName(QStringLiteral("Rehearsalwidget"));
	auto *rehearsalLayout = new QVBoxLayout(rehearsalWidget);
	rehearsalLayout->setContentsMargins(0, 0, 0, 4);
	rehearsalLabel = new QLabel(rehearsalWidget);
	rehearsalLabel->setObjectName(QStringLiteral("rehearsalLabel"));
	rehearsalLabel->setAlignment(Qt::AlignCenter);
	rehearsalLabel->setWordWrap(true);
	rehearsalLayout->addWidget(rehearsalLabel);
	outer->addWidget(rehearsalWidget);

	bottomViewWidget = new QWidget(form);
	bottomViewWidget->setObjectName(QStringLiteral("bottomViewWidget"));
	auto *bottomLayout = new QVBoxLayout(bottomViewWidget);
	bottomLayout->setContentsMargins(0, 0, 0, 0);
	bottomLayout->setSpacing(0);
	placeholderLabel = new QLabel(bottomViewWidget);
	placeholderLabel->setObjectName(QStringLiteral("placehoderLabel"));
	bottomLayout->addWidget(placeholderLabel);

	saveWidget = new QWidget(bottomViewWidget);
	saveWidget->setObjectName(QStringLiteral("saveWidget"));
	auto *saveLayout = new QHBoxLayout(saveWidget);
	saveLayout->setContentsMargins(0, 0, 0, 0);
	saveLayout->addItem(new QSpacerItem(30, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	saveInLabel = new QLabel(saveWidget);
	saveInLabel->setObjectName(QStringLiteral("saveInLabel"));
	saveInLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	saveLayout->addWidget(saveInLabel);
	savePushButton = new QPushButton(saveWidget);
	savePushButton->setObjectName(QStringLiteral("savePushButton"));
	savePushButton->setFocusPolicy(Qt::NoFocus);
	saveLayout->addWidget(savePushButton);
	saveLayout->addItem(new QSpacerItem(30, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	bottomLayout->addWidget(saveWidget);

	// Takes the spare height, so the line and okButton stay at the bottom whatever is hidden above
	// them.
	bottomLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	lineView = new QLabel(bottomViewWidget);
	lineView->setObjectName(QStringLiteral("lineView"));
	bottomLayout->addWidget(lineView);
	okButton = new QPushButton(bottomViewWidget);
	okButton->setObjectName(QStringLiteral("okButton"));
	okButton->setFocusPolicy(Qt::StrongFocus);
	okButton->setProperty("UseFor", QStringLiteral("Ok"));
	bottomLayout->addWidget(okButton, 0, Qt::AlignHCenter);
	outer->addWidget(bottomViewWidget);

	saveInLabel->setText(tr("Live.End.Saved.in"));
}

// The output mode decides the key: Advanced, in any letter case, reads RecFilePath of AdvOut; any
// other mode, an empty one included, reads FilePath of SimpleOutput. The shown text and the click
// on the folder button each call this, so a click opens the folder set at that moment.
QString VTOLiveEndDialog::recordingFolder()
{
	const QString mode = end_profile_string("Output", "Mode");
	if (mode.compare(QLatin1String("Advanced"), Qt::CaseInsensitive) == 0)
		return end_profile_string("AdvOut", "RecFilePath");
	return end_profile_string("SimpleOutput", "FilePath");
}

void VTOLiveEndDialog::fillPage()
{
	const bool recordWhenStreaming = end_record_when_streaming();
	// A recording page shows the folder in any case, the other pages only when streaming also
	// records.
	saveWidget->setVisible(recordWhenStreaming || type == Record);

	QSizePolicy policy = rehearsalWidget->sizePolicy();
	policy.setRetainSizeWhenHidden(false);
	rehearsalWidget->setSizePolicy(policy);
	rehearsalLabel->setText(tr("torvushopping.liveinfo.rehearsal.endpage.content"));
	rehearsalWidget->setVisible(type == Rehearsal);

	const QString folder = recordingFolder();
	// Folder and tail are cut as one string. If it fits, the tail is still at the end; if not, the
	// text ends in an ellipsis and the tail is added back, which can make it wider than
	// k_end_save_width. The tooltip keeps the full path.
	QString shown =
		savePushButton->fontMetrics().elidedText(folder + k_end_save_tail, Qt::ElideRight, k_end_save_width);
	if (!shown.endsWith(k_end_save_tail))
		shown += k_end_save_tail;
	savePushButton->setText(shown);
	savePushButton->setToolTip(folder);

	switch (type) {
	case Record:
		titleLabel->setText(tr("broadcast.end.record"));
		break;
	case Rehearsal:
		titleLabel->setText(tr("broadcast.endpage.rehearsal.title"));
		break;
	// Any type other than Record and Rehearsal is treated as a live, here and at the end of this
	// method.
	default:
		titleLabel->setText(tr("broadcast.end.live"));
		break;
	}
	okButton->setText(tr("OK"));

	// These pages have no channel list, so the base height is fixed: 240 for a recording, and for
	// a rehearsal 261 with the folder line or 235 without. The return keeps addChannelRows from
	// running for them.
	if (type == Record || type == Rehearsal) {
		channelScroll->hide();
		const int base = type == Record ? 240 : (recordWhenStreaming ? 261 : 235);
		initSize(k_end_width, vto_get_platform_window_height_by_windows_height(base));
		placeholderLabel->setFixedHeight(0);
		return;
	}
	addChannelRows();
}

void VTOLiveEndDialog::addChannelRows()
{
	channelScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	int rows = 0;
	for (const QString &uuid : VTOPlatformApi::instance()->getLiveChannelUuids()) {
		// The row starts with the dialog as parent, but addWidget moves it under channelContents,
		// where updateRowTitles looks for it.
		auto *row = new VTOLiveEndItem(uuid, this);
		connect(row, &VTOLiveEndItem::tipButtonClick, this, &VTOLiveEndDialog::openTipView);
		channelLayout->addWidget(row);
		++rows;
	}
	// Up to three rows fit without scrolling; from the fourth on the bar stays visible.
	channelScroll->setVerticalScrollBarPolicy(rows < 4 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
	channelScroll->verticalScrollBar()->setEnabled(rows > 3);
	sizeChannelList(rows);
}

// The n rows need 70n + 5(n - 1) = 75n - 5. Two rows give a list of 145, a placeholder of 5 and a
// base of 240 + 150 = 390. Five rows give a list of 3 * 75 = 225, no placeholder and a base of
// 465, the same as three rows, so the window stops growing there. With no rows the list is hidden
// and the base stays 240.
void VTOLiveEndDialog::sizeChannelList(int rows)
{
	const int shown = rows > 3 ? 3 : rows;
	int base = 240;
	if (shown == 0) {
		channelScroll->hide();
	} else {
		channelScroll->setFixedHeight(rows <= 3 ? shown * k_end_row_pitch - 5 : 3 * k_end_row_pitch);
		placeholderLabel->setFixedHeight(rows <= 3 ? 5 : 0);
		base += shown * k_end_row_pitch;
	}
	initSize(k_end_width, vto_get_platform_window_height_by_windows_height(base));
	// The titles fit the widths the laid-out dialog gives the rows.
	QMetaObject::invokeMethod(
		this, [this] { updateRowTitles(); }, Qt::QueuedConnection);
}

// The children of channelContents also include its layout, which the cast leaves out. The queued
// call that leads here is tied to the dialog, so it is dropped if the dialog is gone before it
// runs.
void VTOLiveEndDialog::updateRowTitles()
{
	for (QObject *child : channelContents->children())
		if (auto *row = qobject_cast<VTOLiveEndItem *>(child))
			row->updateLiveTitle();
}

void VTOLiveEndDialog::okButtonClicked()
{
	vto_ui_step(false, k_end_dialog_module, "VTOEnd Dialog OK Button Click", "Click", __FILE__, __LINE__);
	close();
}

void VTOLiveEndDialog::openFileSavePath()
{
	const QUrl url = QUrl::fromLocalFile(recordingFolder());
	vto_ui_step(false, k_end_dialog_module, "VTOEnd Dialog openFileSavePath Click", "Click", __FILE__, __LINE__);
	if (!QDesktopServices::openUrl(url))
		log_warn(false, k_end_dialog_module, __FILE__, __LINE__, "openFileSavePath failed");
}

// The view lives on the stack: exec returns once it is closed, and it is destroyed right after.
void VTOLiveEndDialog::openTipView()
{
	VTOEndTipView view(this);
	view.exec();
}
