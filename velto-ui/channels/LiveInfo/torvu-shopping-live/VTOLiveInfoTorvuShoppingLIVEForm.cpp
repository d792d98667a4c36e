/*
 * Builds the dialog's widget tree by hand and stores the widgets the dialog needs in the members
 * of the Ui struct. From top to bottom there is a title row, a scroll area with the form rows, and
 * a frame with the buttons. Only structure, sizes and fixed captions are set here; the captions of
 * required fields, the handlers and the values come from the dialog. Layouts kept as members are
 * those the dialog works on afterwards, for instance to reorder the buttons.
 */
#include "VTOLiveInfoTorvuShoppingLIVEForm.h"
#include <libwidgetkit/named-widget.hpp>

#include "vertical-scroll-area.hpp"

#include <QCoreApplication>

namespace {

// The Ui struct has no tr() of its own. Naming the dialog's class as context makes the lookup use
// the same translation entries as tr() inside the dialog.
QString tsf_formText(const char *key)
{
	return QCoreApplication::translate("VTOLiveInfoTorvuShoppingLIVE", key);
}

// A vertical gap that neither grows nor shrinks.
QSpacerItem *tsf_gap(int height)
{
	return new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// Takes the free width of a row; one before a widget pushes it right, one on each side centres it.
QSpacerItem *tsf_stretch()
{
	return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A form row: a label, a stretch, then the field.
QHBoxLayout *tsf_row(const char *name, int spacing = 0)
{
	// Has no parent yet; it gets one when addLayout puts it into another layout. The default
	// QMargins are all 0.
	return vto::ui::named_layout<QHBoxLayout>(nullptr, name, spacing, QMargins());
}

} // namespace

namespace Ui {

// Must run once before any other member of the struct is used. The names given to the widgets are
// part of the contract: the dialog's on_..._clicked slots are matched against them.
void VTOLiveInfoTorvuShoppingLIVE::setupUi(QWidget *content)
{
	// A child of content but not in a layout of it; the caller adds it to one.
	form = vto::ui::named<QWidget>(content, "VTOLiveInfoTorvuShoppingLIVE");
	form->resize(1220, 766);
	// The form is not a window itself; the dialog copies this title to its own.
	form->setWindowTitle(tsf_formText("LiveInfo.liveinformation"));
	verticalLayout_3 = vto::ui::named_layout<QVBoxLayout>(form, "verticalLayout_3", 0, QMargins());

	nvtTitleWidget = vto::ui::named<QWidget>(form, "nvtTitleWidget");
	auto *titleLayout =
		vto::ui::named_layout<QVBoxLayout>(nvtTitleWidget, "verticalLayout_2", 0, QMargins(0, 30, 0, 0));
	horizontalLayout_3 = tsf_row("horizontalLayout_3");
	// Lines the title up with the 25-pixel left margin of the scrolled content below.
	horizontalLayout_3->addItem(new QSpacerItem(25, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	dualWidget = vto::ui::named<VTOLiveInfoDualWidget>(nvtTitleWidget, "dualWidget");
	horizontalLayout_3->addWidget(dualWidget, 0, Qt::AlignLeft | Qt::AlignVCenter);
	titleLayout->addLayout(horizontalLayout_3);
	titleLayout->addItem(tsf_gap(18));
	verticalLayout_3->addWidget(nvtTitleWidget);

	scrollArea = vto::ui::named<VScrollArea>(form, "scrollArea");
	scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	// The content widget follows the width of the visible area, so the geometry set below is only
	// a starting size.
	scrollArea->setWidgetResizable(true);
	scrollArea->setFrameShape(QFrame::NoFrame);
	scrollAreaWidgetContents = vto::ui::named<QWidget>(scrollArea, "scrollAreaWidgetContents");
	scrollAreaWidgetContents->setGeometry(0, 0, 1218, 689);
	// The right margin is not final: the dialog changes it when the vertical scroll bar appears or
	// disappears.
	verticalLayout = vto::ui::named_layout<QVBoxLayout>(scrollAreaWidgetContents, "verticalLayout", 0,
							    QMargins(25, 0, 25, 0));
	// Keeps the content at least as large as its rows need, so a low window brings up the scroll
	// bar instead of squeezing the rows.
	verticalLayout->setSizeConstraint(QLayout::SetMinimumSize);
	QWidget *area = scrollAreaWidgetContents;

	auto *thumbRow = tsf_row("horizontalLayout_6");
	thumbnaiBg = vto::ui::named<QWidget>(area, "thumbnaiBg");
	thumbnaiBg->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	auto *thumbLayout = vto::ui::named_layout<QHBoxLayout>(thumbnaiBg, "horizontalLayout_7", 5, QMargins());
	// With the stretch after the star, this centres image button and star as a pair.
	thumbLayout->addItem(tsf_stretch());
	// The leading :: takes the class from the global namespace, since this code is inside
	// namespace Ui.
	thumbnailButton = vto::ui::named<::VTOSelectImageButton>(thumbnaiBg, "thumbnailButton");
	thumbnailButton->setProperty("platform", tsf_formText("Channels.torvu_shopping_live"));
	thumbLayout->addWidget(thumbnailButton);
	starLabel = vto::ui::named<QLabel>(thumbnaiBg, "starLabel");
	starLabel->setText(QStringLiteral("*"));
	// Top alignment puts the star beside the upper corner of the image, as the mark of a required
	// field.
	starLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
	thumbLayout->addWidget(starLabel);
	thumbLayout->addItem(tsf_stretch());
	thumbRow->addWidget(thumbnaiBg);
	verticalLayout->addLayout(thumbRow);

	verticalLayout->addItem(tsf_gap(3));
	guideLabel = vto::ui::named<QLabel>(area, "guideLabel");
	guideLabel->setAlignment(Qt::AlignCenter);
	// The label's height stays reserved while it is hidden, so the schedule row does not move.
	QSizePolicy keep = guideLabel->sizePolicy();
	keep.setRetainSizeWhenHidden(true);
	guideLabel->setSizePolicy(keep);
	verticalLayout->addWidget(guideLabel);

	verticalLayout->addItem(tsf_gap(14));
	// The label and link button stay together at the left, 5 pixels apart, while the stretch
	// pushes the schedule box to the right.
	auto *scheduleRow = tsf_row("horizontalLayout_2");
	scheduleLabel = vto::ui::named<QLabel>(area, "scheduleLabel");
	scheduleLabel->setText(tsf_formText("LiveInfo.Youtube.scheduled.title"));
	scheduleRow->addWidget(scheduleLabel);
	scheduleRow->addItem(new QSpacerItem(5, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	linkButton = vto::ui::named<PressRestoreButton<QPushButton>>(area, "linkButton");
	linkButton->setFixedSize(20, 20);
	linkButton->setToolTip(tsf_formText("torvushopping.copy.url.tip"));
	scheduleRow->addWidget(linkButton);
	scheduleRow->addItem(tsf_stretch());
	scheCombox = vto::ui::named<VTOScheduleCombox>(area, "scheCombox");
	scheCombox->setProperty("platform", tsf_formText("TorvuShopping"));
	scheduleRow->addWidget(scheCombox);
	verticalLayout->addLayout(scheduleRow);

	verticalLayout->addItem(tsf_gap(10));
	auto *guideRow = tsf_row("horizontalLayout_18");
	// Only a leading stretch, so the guide text stands on the right, under the schedule box.
	guideRow->addItem(tsf_stretch());
	scheduleGuideLabel = vto::ui::named<QLabel>(area, "scheduleGuideLabel");
	// Rich text lets the guide contain links; the dialog opens the store page when one is
	// activated.
	scheduleGuideLabel->setTextFormat(Qt::RichText);
	scheduleGuideLabel->setWordWrap(true);
	scheduleGuideLabel->setFocusPolicy(Qt::StrongFocus);
	guideRow->addWidget(scheduleGuideLabel);
	verticalLayout->addLayout(guideRow);
	// Unlike the other gaps this one is a member, so it can still be reached after the set-up, and
	// its vertical policy is Minimum instead of Fixed.
	scheduleGuideSpacer = new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
	verticalLayout->addItem(scheduleGuideSpacer);

	auto *titleRow = tsf_row("horizontalLayout_4");
	// Has no text yet: setupLabels in the dialog fills it with the caption and an asterisk, as it
	// does for the summary, date, search and notify labels.
	liveTitleLabel = vto::ui::named<QLabel>(area, "liveTitleLabel");
	titleRow->addWidget(liveTitleLabel);
	titleRow->addItem(tsf_stretch());
	lineEditTitle = vto::ui::named<VTOLineEdit>(area, "lineEditTitle");
	lineEditTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	lineEditTitle->setPlaceholderText(tsf_formText("torvushopping.liveinfo.title.placeholder"));
	titleRow->addWidget(lineEditTitle);
	verticalLayout->addLayout(titleRow);

	verticalLayout->addItem(tsf_gap(10));
	auto *summaryRow = tsf_row("horizontalLayout_10");
	summaryLabel = vto::ui::named<QLabel>(area, "summaryLabel");
	summaryRow->addWidget(summaryLabel);
	summaryRow->addItem(tsf_stretch());
	summaryLineEdit = vto::ui::named<VTOLineEdit>(area, "summaryLineEdit");
	summaryLineEdit->setPlaceholderText(tsf_formText("torvushopping.liveinfo.summary.placeholder"));
	summaryRow->addWidget(summaryLineEdit);
	verticalLayout->addLayout(summaryRow);
	// The palette is copied, changed in one role and set back, so the other colours of the fields
	// stay as they were.
	for (VTOLineEdit *edit : {lineEditTitle, summaryLineEdit}) {
		QPalette palette = edit->palette();
		palette.setColor(QPalette::PlaceholderText, QColor(102, 102, 102));
		edit->setPalette(palette);
	}

	// The row is a widget of its own with the 10-pixel gap as its top margin, so hiding it removes
	// row and gap together. The search and notify rows are built the same way.
	dateItemWidget = vto::ui::named<QWidget>(area, "dateItemWidget");
	auto *dateRow =
		vto::ui::named_layout<QHBoxLayout>(dateItemWidget, "horizontalLayout_9", 10, QMargins(0, 10, 0, 0));
	dateLabel = vto::ui::named<QLabel>(dateItemWidget, "dateLabel");
	dateRow->addWidget(dateLabel);
	dateRow->addItem(tsf_stretch());
	dateBgWidget = vto::ui::named<QWidget>(dateItemWidget, "dateBgWidget");
	// A fixed size, so the pickers do not spread when the window gets wider.
	dateBgWidget->setFixedSize(555, 40);
	// Kept as a member because the dialog moves apButton to its end for languages other than
	// Korean.
	horizontalLayout_8 = vto::ui::named_layout<QHBoxLayout>(dateBgWidget, "horizontalLayout_8", 10, QMargins());
	yearButton = vto::ui::named<VTOShoppingCalenderCombox>(dateBgWidget, "yearButton");
	apButton = vto::ui::named<VTOShoppingCalenderCombox>(dateBgWidget, "apButton");
	horizontalLayout_8->addWidget(yearButton);
	horizontalLayout_8->addWidget(apButton);
	// Hour, colon and minute have a layout of their own, so they stay together and 4 pixels apart
	// wherever the AM/PM button goes.
	horizontalLayout_12 = tsf_row("horizontalLayout_12", 4);
	hourButton = vto::ui::named<VTOShoppingCalenderCombox>(dateBgWidget, "hourButton");
	colonLabel = vto::ui::named<QLabel>(dateBgWidget, "colonLabel");
	colonLabel->setAlignment(Qt::AlignCenter);
	minuteButton = vto::ui::named<VTOShoppingCalenderCombox>(dateBgWidget, "minuteButton");
	horizontalLayout_12->addWidget(hourButton);
	horizontalLayout_12->addWidget(colonLabel);
	horizontalLayout_12->addWidget(minuteButton);
	horizontalLayout_8->addLayout(horizontalLayout_12);
	for (VTOShoppingCalenderCombox *button : {yearButton, apButton, hourButton, minuteButton})
		button->setText(QStringLiteral("PushButton"));
	dateRow->addWidget(dateBgWidget, 0, Qt::AlignLeft);
	verticalLayout->addWidget(dateItemWidget);

	searchSettingWidget = vto::ui::named<QWidget>(area, "searchSettingWidget");
	auto *searchRow = vto::ui::named_layout<QHBoxLayout>(searchSettingWidget, "horizontalLayout_15", 0,
							     QMargins(0, 10, 0, 0));
	auto *searchTitleWidget = vto::ui::named<QWidget>(searchSettingWidget, "searchTitleWidget");
	auto *searchTitleRow =
		vto::ui::named_layout<QHBoxLayout>(searchTitleWidget, "horizontalLayout_14", 5, QMargins());
	searchTitleLabel = vto::ui::named<QLabel>(searchTitleWidget, "searchTitleLabel");
	searchTitleLabel->setWordWrap(true);
	searchIcon = vto::ui::named<QPushButton>(searchTitleWidget, "searchIcon");
	searchTitleRow->addWidget(searchTitleLabel);
	searchTitleRow->addWidget(searchIcon);
	searchTitleRow->addItem(tsf_stretch());
	// Radio buttons exclude one another among siblings of one parent. This widget makes allow and
	// disallow a group of their own, so choosing one of them leaves the notify choice alone.
	auto *searchRadioWidget = vto::ui::named<QWidget>(searchSettingWidget, "searchRadioWidget");
	auto *searchRadioRow =
		vto::ui::named_layout<QHBoxLayout>(searchRadioWidget, "horizontalLayout_13", 10, QMargins());
	// Neither search button is checked here, in contrast to the notify pair, so the initial choice
	// has to be set afterwards.
	radioButton_allow = vto::ui::named<VTORadioButton>(searchRadioWidget, "radioButton_allow");
	radioButton_allow->setText(tsf_formText("torvushopping.liveinfo.search.allow"));
	radioButton_disallow = vto::ui::named<VTORadioButton>(searchRadioWidget, "radioButton_disallow");
	radioButton_disallow->setText(tsf_formText("torvushopping.liveinfo.search.disallow"));
	searchRadioRow->addWidget(radioButton_allow, 0, Qt::AlignLeft | Qt::AlignVCenter);
	searchRadioRow->addWidget(radioButton_disallow, 0, Qt::AlignLeft | Qt::AlignVCenter);
	searchRadioRow->addItem(tsf_stretch());
	searchRow->addWidget(searchTitleWidget);
	searchRow->addWidget(searchRadioWidget);
	verticalLayout->addWidget(searchSettingWidget);

	notifyWidget = vto::ui::named<QWidget>(area, "notifyWidget");
	auto *notifyRow =
		vto::ui::named_layout<QHBoxLayout>(notifyWidget, "horizontalLayout_17", 0, QMargins(0, 10, 0, 0));
	auto *notifyTitleWidget = vto::ui::named<QWidget>(notifyWidget, "notifyTitleWidget");
	auto *notifyTitleRow =
		vto::ui::named_layout<QHBoxLayout>(notifyTitleWidget, "horizontalLayout_16", 5, QMargins());
	notifyLabel = vto::ui::named<QLabel>(notifyTitleWidget, "notifyLabel");
	helpLabel = vto::ui::named<VTOHelpIcon>(notifyTitleWidget, "helpLabel");
	notifyTitleRow->addWidget(notifyLabel);
	notifyTitleRow->addWidget(helpLabel);
	notifyTitleRow->addItem(tsf_stretch());
	// The separate parent for the notify pair; without it these two and the search buttons could
	// clear each other.
	notifyRadioButtonWidget = vto::ui::named<QWidget>(notifyWidget, "notifyRadioButtonWidget");
	auto *notifyRadioRow =
		vto::ui::named_layout<QHBoxLayout>(notifyRadioButtonWidget, "horizontalLayout_11", 10, QMargins());
	sendRadioButton = vto::ui::named<VTORadioButton>(notifyRadioButtonWidget, "sendRadioButton");
	sendRadioButton->setText(tsf_formText("torvushopping.liveinfo.notify.send"));
	// Sending is the default; checking the other button clears this one.
	sendRadioButton->setChecked(true);
	notSendRadioButton = vto::ui::named<VTORadioButton>(notifyRadioButtonWidget, "notSendRadioButton");
	notSendRadioButton->setText(tsf_formText("torvushopping.liveinfo.notify.not.send"));
	notifyRadioRow->addWidget(sendRadioButton);
	notifyRadioRow->addWidget(notSendRadioButton);
	notifyRadioRow->addItem(tsf_stretch());
	notifyRow->addWidget(notifyTitleWidget);
	notifyRow->addWidget(notifyRadioButtonWidget);
	verticalLayout->addWidget(notifyWidget);

	auto *productRow = tsf_row("horizontalLayout_5");
	productWidget = vto::ui::named<::VTOLiveInfoTorvuShoppingLIVEProductList>(area, "productWidget");
	productRow->addWidget(productWidget);
	// Stretch 1 gives the product list the height that is left over, while the rows above keep
	// theirs.
	verticalLayout->addLayout(productRow, 1);
	// Set only now that the content has its layout: a layout added after setWidget would leave the
	// content invisible. The scroll area owns the widget from here on.
	scrollArea->setWidget(scrollAreaWidgetContents);
	// Being the one part with a stretch factor, the scroll area takes up changes in window height;
	// title and buttons keep their height.
	verticalLayout_3->addWidget(scrollArea, 1);

	bottomFrame = vto::ui::named<QFrame>(form, "bottomFrame");
	bottomFrame->setFrameShape(QFrame::StyledPanel);
	bottomFrame->setFrameShadow(QFrame::Raised);
	// Kept as a member so the dialog can move Cancel behind OK when it is not preparing a
	// broadcast.
	horizontalLayout =
		vto::ui::named_layout<QHBoxLayout>(bottomFrame, "horizontalLayout", 10, QMargins(0, 0, 30, 0));
	// Pushes the buttons to the right, up to the 30-pixel margin.
	horizontalLayout->addItem(tsf_stretch());
	cancelButton = vto::ui::named<QPushButton>(bottomFrame, "cancelButton");
	cancelButton->setText(tsf_formText("Cancel"));
	cancelButton->setFocusPolicy(Qt::StrongFocus);
	// Names the button's role independently of its translated text; the other two buttons carry
	// the same property.
	cancelButton->setProperty("useFor", QStringLiteral("Cancel"));
	rehearsalButton = vto::ui::named<QPushButton>(bottomFrame, "rehearsalButton");
	rehearsalButton->setText(tsf_formText("Rehearsal"));
	rehearsalButton->setProperty("useFor", QStringLiteral("Rehearsal"));
	okButton = vto::ui::named<QPushButton>(bottomFrame, "okButton");
	okButton->setText(tsf_formText("OK"));
	okButton->setFocusPolicy(Qt::StrongFocus);
	okButton->setProperty("useFor", QStringLiteral("Ok"));
	// The order of this list is the order on screen: Cancel, Rehearsal, OK.
	for (QPushButton *button : {cancelButton, rehearsalButton, okButton}) {
		// Push buttons in a dialog are auto-default, so Enter in a text field could press one;
		// switching that off keeps Enter from cancelling or starting anything.
		button->setAutoDefault(false);
		horizontalLayout->addWidget(button);
	}
	// Added to the outer layout, not to the scrolled content, so the buttons stay in view however
	// far the form is scrolled.
	verticalLayout_3->addWidget(bottomFrame);
}

} // namespace Ui
