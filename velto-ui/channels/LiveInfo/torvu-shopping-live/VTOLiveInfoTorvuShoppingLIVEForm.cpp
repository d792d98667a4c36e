#include "VTOLiveInfoTorvuShoppingLIVEForm.h"

#include "vertical-scroll-area.hpp"

#include <QCoreApplication>

namespace {

QString tsf_formText(const char *key)
{
	return QCoreApplication::translate("VTOLiveInfoTorvuShoppingLIVE", key);
}

template<class Widget> Widget *tsf_named(QWidget *parent, const char *name)
{
	auto *widget = new Widget(parent);
	widget->setObjectName(QLatin1String(name));
	return widget;
}

template<class Layout> Layout *tsf_boxOf(QWidget *parent, const char *name, int spacing, const QMargins &margins)
{
	auto *layout = parent ? new Layout(parent) : new Layout();
	layout->setObjectName(QLatin1String(name));
	layout->setSpacing(spacing);
	layout->setContentsMargins(margins);
	return layout;
}

QSpacerItem *tsf_gap(int height)
{
	return new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

QSpacerItem *tsf_stretch()
{
	return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A form row: a label, a stretch, then the field.
QHBoxLayout *tsf_row(const char *name, int spacing = 0)
{
	return tsf_boxOf<QHBoxLayout>(nullptr, name, spacing, QMargins());
}

} // namespace

namespace Ui {

void VTOLiveInfoTorvuShoppingLIVE::setupUi(QWidget *content)
{
	form = tsf_named<QWidget>(content, "VTOLiveInfoTorvuShoppingLIVE");
	form->resize(1220, 766);
	form->setWindowTitle(tsf_formText("LiveInfo.liveinformation"));
	verticalLayout_3 = tsf_boxOf<QVBoxLayout>(form, "verticalLayout_3", 0, QMargins());

	nvtTitleWidget = tsf_named<QWidget>(form, "nvtTitleWidget");
	auto *titleLayout = tsf_boxOf<QVBoxLayout>(nvtTitleWidget, "verticalLayout_2", 0, QMargins(0, 30, 0, 0));
	horizontalLayout_3 = tsf_row("horizontalLayout_3");
	horizontalLayout_3->addItem(new QSpacerItem(25, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	dualWidget = tsf_named<VTOLiveInfoDualWidget>(nvtTitleWidget, "dualWidget");
	horizontalLayout_3->addWidget(dualWidget, 0, Qt::AlignLeft | Qt::AlignVCenter);
	titleLayout->addLayout(horizontalLayout_3);
	titleLayout->addItem(tsf_gap(18));
	verticalLayout_3->addWidget(nvtTitleWidget);

	scrollArea = tsf_named<VScrollArea>(form, "scrollArea");
	scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	scrollArea->setWidgetResizable(true);
	scrollArea->setFrameShape(QFrame::NoFrame);
	scrollAreaWidgetContents = tsf_named<QWidget>(scrollArea, "scrollAreaWidgetContents");
	scrollAreaWidgetContents->setGeometry(0, 0, 1218, 689);
	verticalLayout = tsf_boxOf<QVBoxLayout>(scrollAreaWidgetContents, "verticalLayout", 0, QMargins(25, 0, 25, 0));
	verticalLayout->setSizeConstraint(QLayout::SetMinimumSize);
	QWidget *area = scrollAreaWidgetContents;

	auto *thumbRow = tsf_row("horizontalLayout_6");
	thumbnaiBg = tsf_named<QWidget>(area, "thumbnaiBg");
	thumbnaiBg->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	auto *thumbLayout = tsf_boxOf<QHBoxLayout>(thumbnaiBg, "horizontalLayout_7", 5, QMargins());
	thumbLayout->addItem(tsf_stretch());
	thumbnailButton = tsf_named<::VTOSelectImageButton>(thumbnaiBg, "thumbnailButton");
	thumbnailButton->setProperty("platform", tsf_formText("Channels.torvu_shopping_live"));
	thumbLayout->addWidget(thumbnailButton);
	starLabel = tsf_named<QLabel>(thumbnaiBg, "starLabel");
	starLabel->setText(QStringLiteral("*"));
	starLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
	thumbLayout->addWidget(starLabel);
	thumbLayout->addItem(tsf_stretch());
	thumbRow->addWidget(thumbnaiBg);
	verticalLayout->addLayout(thumbRow);

	verticalLayout->addItem(tsf_gap(3));
	guideLabel = tsf_named<QLabel>(area, "guideLabel");
	guideLabel->setAlignment(Qt::AlignCenter);
	QSizePolicy keep = guideLabel->sizePolicy();
	keep.setRetainSizeWhenHidden(true);
	guideLabel->setSizePolicy(keep);
	verticalLayout->addWidget(guideLabel);

	verticalLayout->addItem(tsf_gap(14));
	auto *scheduleRow = tsf_row("horizontalLayout_2");
	scheduleLabel = tsf_named<QLabel>(area, "scheduleLabel");
	scheduleLabel->setText(tsf_formText("LiveInfo.Youtube.scheduled.title"));
	scheduleRow->addWidget(scheduleLabel);
	scheduleRow->addItem(new QSpacerItem(5, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	linkButton = tsf_named<PressRestoreButton<QPushButton>>(area, "linkButton");
	linkButton->setFixedSize(20, 20);
	linkButton->setToolTip(tsf_formText("torvushopping.copy.url.tip"));
	scheduleRow->addWidget(linkButton);
	scheduleRow->addItem(tsf_stretch());
	scheCombox = tsf_named<VTOScheduleCombox>(area, "scheCombox");
	scheCombox->setProperty("platform", tsf_formText("TorvuShopping"));
	scheduleRow->addWidget(scheCombox);
	verticalLayout->addLayout(scheduleRow);

	verticalLayout->addItem(tsf_gap(10));
	auto *guideRow = tsf_row("horizontalLayout_18");
	guideRow->addItem(tsf_stretch());
	scheduleGuideLabel = tsf_named<QLabel>(area, "scheduleGuideLabel");
	scheduleGuideLabel->setTextFormat(Qt::RichText);
	scheduleGuideLabel->setWordWrap(true);
	scheduleGuideLabel->setFocusPolicy(Qt::StrongFocus);
	guideRow->addWidget(scheduleGuideLabel);
	verticalLayout->addLayout(guideRow);
	scheduleGuideSpacer = new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
	verticalLayout->addItem(scheduleGuideSpacer);

	auto *titleRow = tsf_row("horizontalLayout_4");
	liveTitleLabel = tsf_named<QLabel>(area, "liveTitleLabel");
	titleRow->addWidget(liveTitleLabel);
	titleRow->addItem(tsf_stretch());
	lineEditTitle = tsf_named<VTOLineEdit>(area, "lineEditTitle");
	lineEditTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	lineEditTitle->setPlaceholderText(tsf_formText("torvushopping.liveinfo.title.placeholder"));
	titleRow->addWidget(lineEditTitle);
	verticalLayout->addLayout(titleRow);

	verticalLayout->addItem(tsf_gap(10));
	auto *summaryRow = tsf_row("horizontalLayout_10");
	summaryLabel = tsf_named<QLabel>(area, "summaryLabel");
	summaryRow->addWidget(summaryLabel);
	summaryRow->addItem(tsf_stretch());
	summaryLineEdit = tsf_named<VTOLineEdit>(area, "summaryLineEdit");
	summaryLineEdit->setPlaceholderText(tsf_formText("torvushopping.liveinfo.summary.placeholder"));
	summaryRow->addWidget(summaryLineEdit);
	verticalLayout->addLayout(summaryRow);
	for (VTOLineEdit *edit : {lineEditTitle, summaryLineEdit}) {
		QPalette palette = edit->palette();
		palette.setColor(QPalette::PlaceholderText, QColor(102, 102, 102));
		edit->setPalette(palette);
	}

	dateItemWidget = tsf_named<QWidget>(area, "dateItemWidget");
	auto *dateRow = tsf_boxOf<QHBoxLayout>(dateItemWidget, "horizontalLayout_9", 10, QMargins(0, 10, 0, 0));
	dateLabel = tsf_named<QLabel>(dateItemWidget, "dateLabel");
	dateRow->addWidget(dateLabel);
	dateRow->addItem(tsf_stretch());
	dateBgWidget = tsf_named<QWidget>(dateItemWidget, "dateBgWidget");
	dateBgWidget->setFixedSize(555, 40);
	horizontalLayout_8 = tsf_boxOf<QHBoxLayout>(dateBgWidget, "horizontalLayout_8", 10, QMargins());
	yearButton = tsf_named<VTOShoppingCalenderCombox>(dateBgWidget, "yearButton");
	apButton = tsf_named<VTOShoppingCalenderCombox>(dateBgWidget, "apButton");
	horizontalLayout_8->addWidget(yearButton);
	horizontalLayout_8->addWidget(apButton);
	horizontalLayout_12 = tsf_row("horizontalLayout_12", 4);
	hourButton = tsf_named<VTOShoppingCalenderCombox>(dateBgWidget, "hourButton");
	colonLabel = tsf_named<QLabel>(dateBgWidget, "colonLabel");
	colonLabel->setAlignment(Qt::AlignCenter);
	minuteButton = tsf_named<VTOShoppingCalenderCombox>(dateBgWidget, "minuteButton");
	horizontalLayout_12->addWidget(hourButton);
	horizontalLayout_12->addWidget(colonLabel);
	horizontalLayout_12->addWidget(minuteButton);
	horizontalLayout_8->addLayout(horizontalLayout_12);
	for (VTOShoppingCalenderCombox *button : {yearButton, apButton, hourButton, minuteButton})
		button->setText(QStringLiteral("PushButton"));
	dateRow->addWidget(dateBgWidget, 0, Qt::AlignLeft);
	verticalLayout->addWidget(dateItemWidget);

	searchSettingWidget = tsf_named<QWidget>(area, "searchSettingWidget");
	auto *searchRow = tsf_boxOf<QHBoxLayout>(searchSettingWidget, "horizontalLayout_15", 0, QMargins(0, 10, 0, 0));
	auto *searchTitleWidget = tsf_named<QWidget>(searchSettingWidget, "searchTitleWidget");
	auto *searchTitleRow = tsf_boxOf<QHBoxLayout>(searchTitleWidget, "horizontalLayout_14", 5, QMargins());
	searchTitleLabel = tsf_named<QLabel>(searchTitleWidget, "searchTitleLabel");
	searchTitleLabel->setWordWrap(true);
	searchIcon = tsf_named<QPushButton>(searchTitleWidget, "searchIcon");
	searchTitleRow->addWidget(searchTitleLabel);
	searchTitleRow->addWidget(searchIcon);
	searchTitleRow->addItem(tsf_stretch());
	auto *searchRadioWidget = tsf_named<QWidget>(searchSettingWidget, "searchRadioWidget");
	auto *searchRadioRow = tsf_boxOf<QHBoxLayout>(searchRadioWidget, "horizontalLayout_13", 10, QMargins());
	radioButton_allow = tsf_named<VTORadioButton>(searchRadioWidget, "radioButton_allow");
	radioButton_allow->setText(tsf_formText("torvushopping.liveinfo.search.allow"));
	radioButton_disallow = tsf_named<VTORadioButton>(searchRadioWidget, "radioButton_disallow");
	radioButton_disallow->setText(tsf_formText("torvushopping.liveinfo.search.disallow"));
	searchRadioRow->addWidget(radioButton_allow, 0, Qt::AlignLeft | Qt::AlignVCenter);
	searchRadioRow->addWidget(radioButton_disallow, 0, Qt::AlignLeft | Qt::AlignVCenter);
	searchRadioRow->addItem(tsf_stretch());
	searchRow->addWidget(searchTitleWidget);
	searchRow->addWidget(searchRadioWidget);
	verticalLayout->addWidget(searchSettingWidget);

	notifyWidget = tsf_named<QWidget>(area, "notifyWidget");
	auto *notifyRow = tsf_boxOf<QHBoxLayout>(notifyWidget, "horizontalLayout_17", 0, QMargins(0, 10, 0, 0));
	auto *notifyTitleWidget = tsf_named<QWidget>(notifyWidget, "notifyTitleWidget");
	auto *notifyTitleRow = tsf_boxOf<QHBoxLayout>(notifyTitleWidget, "horizontalLayout_16", 5, QMargins());
	notifyLabel = tsf_named<QLabel>(notifyTitleWidget, "notifyLabel");
	helpLabel = tsf_named<VTOHelpIcon>(notifyTitleWidget, "helpLabel");
	notifyTitleRow->addWidget(notifyLabel);
	notifyTitleRow->addWidget(helpLabel);
	notifyTitleRow->addItem(tsf_stretch());
	notifyRadioButtonWidget = tsf_named<QWidget>(notifyWidget, "notifyRadioButtonWidget");
	auto *notifyRadioRow = tsf_boxOf<QHBoxLayout>(notifyRadioButtonWidget, "horizontalLayout_11", 10, QMargins());
	sendRadioButton = tsf_named<VTORadioButton>(notifyRadioButtonWidget, "sendRadioButton");
	sendRadioButton->setText(tsf_formText("torvushopping.liveinfo.notify.send"));
	sendRadioButton->setChecked(true);
	notSendRadioButton = tsf_named<VTORadioButton>(notifyRadioButtonWidget, "notSendRadioButton");
	notSendRadioButton->setText(tsf_formText("torvushopping.liveinfo.notify.not.send"));
	notifyRadioRow->addWidget(sendRadioButton);
	notifyRadioRow->addWidget(notSendRadioButton);
	notifyRadioRow->addItem(tsf_stretch());
	notifyRow->addWidget(notifyTitleWidget);
	notifyRow->addWidget(notifyRadioButtonWidget);
	verticalLayout->addWidget(notifyWidget);

	auto *productRow = tsf_row("horizontalLayout_5");
	productWidget = tsf_named<::VTOLiveInfoTorvuShoppingLIVEProductList>(area, "productWidget");
	productRow->addWidget(productWidget);
	verticalLayout->addLayout(productRow, 1);
	scrollArea->setWidget(scrollAreaWidgetContents);
	verticalLayout_3->addWidget(scrollArea, 1);

	bottomFrame = tsf_named<QFrame>(form, "bottomFrame");
	bottomFrame->setFrameShape(QFrame::StyledPanel);
	bottomFrame->setFrameShadow(QFrame::Raised);
	horizontalLayout = tsf_boxOf<QHBoxLayout>(bottomFrame, "horizontalLayout", 10, QMargins(0, 0, 30, 0));
	horizontalLayout->addItem(tsf_stretch());
	cancelButton = tsf_named<QPushButton>(bottomFrame, "cancelButton");
	cancelButton->setText(tsf_formText("Cancel"));
	cancelButton->setFocusPolicy(Qt::StrongFocus);
	cancelButton->setProperty("useFor", QStringLiteral("Cancel"));
	rehearsalButton = tsf_named<QPushButton>(bottomFrame, "rehearsalButton");
	rehearsalButton->setText(tsf_formText("Rehearsal"));
	rehearsalButton->setProperty("useFor", QStringLiteral("Rehearsal"));
	okButton = tsf_named<QPushButton>(bottomFrame, "okButton");
	okButton->setText(tsf_formText("OK"));
	okButton->setFocusPolicy(Qt::StrongFocus);
	okButton->setProperty("useFor", QStringLiteral("Ok"));
	for (QPushButton *button : {cancelButton, rehearsalButton, okButton}) {
		button->setAutoDefault(false);
		horizontalLayout->addWidget(button);
	}
	verticalLayout_3->addWidget(bottomFrame);
}

} // namespace Ui
