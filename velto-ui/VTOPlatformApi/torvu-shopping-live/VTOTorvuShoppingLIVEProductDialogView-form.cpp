/*
 * Builds the dialog's widget tree in plain code and fills in its translated texts. Local helpers
 * make the pieces that recur (tip pages, product lists, search bars) and hand their inner widgets
 * back through reference parameters, which setupUi points at members of the Ui class. setupUi
 * stacks a tab row, a line, three pages and a bottom bar; retranslateUi only writes texts into
 * those members, so setupUi has to run first. The alternative contents of a page, such as its list
 * and its error tips, share one layout and none is hidden here, so the dialog has to choose which
 * of them shows.
 */
#include "VTOTorvuShoppingLIVEProductDialogView-common.h"
#include "VTOTorvuShoppingLIVEProductDialogView.h"

#include "vertical-scroll-area.hpp"

#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/named-widget.hpp>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using vto::ui::named;

// Gives a gap of exactly h pixels. The spacer has no parent, so the caller must add it to a
// layout, which then owns it.
QSpacerItem *vGap(int h)
{
	return new QSpacerItem(20, h, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// Asks for no height of its own but expands, so it takes what the other items of a column leave
// and pushes them to the top. The layout it is added to owns it.
QSpacerItem *vStretch()
{
	return new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QLabel *tipLabel(QWidget *parent, const char *name)
{
	auto *label = named<QLabel>(parent, name);
	label->setAlignment(Qt::AlignCenter);
	// Wrapping lets a long translation grow downwards instead of forcing the page wider. The
	// noQuillbay tip turns it off again in setupUi.
	label->setWordWrap(true);
	return label;
}

// A page of a tip, an optional retry button and the rest of the height.
QWidget *tipPage(QWidget *parent, const char *name, const char *layoutName, int top, const char *labelName,
		 QLabel *&label, int gap, const char *buttonName, QPushButton **button)
{
	// The label always comes back through its reference. A null button pointer means a page
	// without a button, and gap and buttonName are then not read, which is why such callers pass 0
	// and nullptr.
	auto *page = named<QWidget>(parent, name);
	// The top margin sets how far down the tip starts: with 212 the label begins 212 pixels below
	// the page's upper edge, however tall the page is.
	auto *layout = vto::ui::named_layout<QVBoxLayout>(page, layoutName, 0, {0, top, 0, 0});
	label = tipLabel(page, labelName);
	layout->addWidget(label);
	if (button) {
		layout->addItem(vGap(gap));
		*button = named<QPushButton>(page, buttonName);
		layout->addWidget(*button, 0, Qt::AlignHCenter);
	}
	// Without this the label and button would be spread over the page's height instead of staying
	// together below the top margin.
	layout->addItem(vStretch());
	return page;
}

// A product list: a scroll area whose content holds the rows' layout above a spacer.
VScrollArea *productArea(QWidget *parent, const char *areaName, const char *contentName, const char *outerName,
			 const char *innerName, QWidget *&content, QVBoxLayout *&inner, int spacing,
			 const QMargins &margins)
{
	// Returns the area itself; the content widget and the rows' layout go back through content and
	// inner. Rows have to be created as children of content and added to inner, as the dialog's
	// takeRow does.
	auto *area = new VScrollArea(parent);
	area->setObjectName(QString::fromLatin1(areaName));
	area->setFrameShape(QFrame::NoFrame);
	// With no horizontal bar and a resizable widget, the content follows the width of the viewport
	// and only the height scrolls.
	area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	area->setWidgetResizable(true);
	content = named<QWidget>(area, contentName);
	auto *outer = vto::ui::named_layout<QVBoxLayout>(content, outerName);
	// Created without a parent on purpose of nesting: addLayout below makes it a child of outer.
	// Rows appended to inner later still land above the stretch, because the stretch belongs to
	// outer.
	inner = new QVBoxLayout();
	inner->setObjectName(QString::fromLatin1(innerName));
	inner->setSpacing(spacing);
	inner->setContentsMargins(margins);
	outer->addLayout(inner);
	outer->addItem(vStretch());
	// The area takes ownership of content here. The layouts are installed before this call, as
	// QScrollArea requires for its widget to show properly.
	area->setWidget(content);
	return area;
}

// Lays out edit, clear and search in one row and returns the frame around them. Both buttons are
// created visible, so hiding the clear button for an empty line is up to the text handlers.
QFrame *searchBar(QWidget *parent, const char *frameName, const char *layoutName, const char *editName,
		  const char *clearName, const char *searchName, VTOLineEdit *&edit, QPushButton *&clear,
		  QPushButton *&search)
{
	auto *frame = named<QFrame>(parent, frameName);
	frame->setFrameShape(QFrame::StyledPanel);
	frame->setFrameShadow(QFrame::Raised);
	frame->setMinimumHeight(60);
	auto *layout = vto::ui::named_layout<QHBoxLayout>(frame, layoutName, 0, {10, 1, 9, 1});
	layout->setSpacing(10);
	edit = named<VTOLineEdit>(frame, editName);
	// The edit is the only item with a stretch factor, so it takes the spare width while the
	// buttons keep the width they ask for.
	layout->addWidget(edit, 1);
	clear = named<QPushButton>(frame, clearName);
	layout->addWidget(clear);
	search = named<QPushButton>(frame, searchName);
	layout->addWidget(search);
	return frame;
}

} // namespace

// Expects an empty content widget and runs once for it, because it creates the whole tree under it
// and overwrites the members. The order of the addWidget calls is the order on screen and, for the
// stack, the page index.
void Ui::VTOTorvuShoppingLIVEProductDialogView::setupUi(QWidget *content)
{
	root = content;
	root->setObjectName(QStringLiteral("VTOTorvuShoppingLIVEProductDialogView"));
	verticalLayout = vto::ui::named_layout<QVBoxLayout>(root, "verticalLayout");

	tabWidget = named<QWidget>(root, "tabWidget");
	auto *tabs = vto::ui::named_layout<QHBoxLayout>(tabWidget, "horizontalLayout", 0, {43, 0, 0, 0});
	recentButton = named<QPushButton>(tabWidget, "recentButton");
	storeButton = named<QPushButton>(tabWidget, "storeButton");
	searchButton = named<QPushButton>(tabWidget, "searchButton");
	tabs->addWidget(recentButton);
	tabs->addSpacing(50);
	tabs->addWidget(storeButton);
	tabs->addSpacing(58);
	tabs->addWidget(searchButton);
	// The trailing stretch keeps the three tabs together at the left; the gaps between them are
	// deliberately separate values, 50 and 58.
	tabs->addStretch();
	verticalLayout->addWidget(tabWidget);
	hline1 = named<QWidget>(root, "hline1");
	verticalLayout->addWidget(hline1);
	stackedWidget = named<QStackedWidget>(root, "stackedWidget");
	// Only the stack has a stretch factor in this column, so extra dialog height goes to the pages
	// and not to the tab row or the bottom bar.
	verticalLayout->addWidget(stackedWidget, 1);

	// recent
	recentPage = named<QWidget>(stackedWidget, "recentPage");
	auto *recentLayout = vto::ui::named_layout<QVBoxLayout>(recentPage, "recentPageLayout");
	recentEmpty = named<QWidget>(recentPage, "recentEmpty");
	vto::ui::named_layout<QVBoxLayout>(recentEmpty, "recentEmptyLayout")
		->addWidget(recentEmptyTipsLabel = tipLabel(recentEmpty, "recentEmptyTipsLabel"));
	// The empty tip, the list and the no-network tip are siblings in this one layout. Exactly one
	// should be visible at a time, otherwise they divide the page's height between them.
	recentLayout->addWidget(recentEmpty);
	recentScrollAreaWidget = named<QWidget>(recentPage, "recentScrollAreaWidget");
	recentScrollArea =
		productArea(recentScrollAreaWidget, "recentScrollArea", "recentContent", "recentContentLayout1",
			    "recentContentLayout", recentContent, recentContentLayout, 20, QMargins(24, 0, 0, 20));
	// The 20 pixels at the top lie outside the scroll area, so the gap under the tabs stays put
	// while the rows scroll.
	vto::ui::named_layout<QVBoxLayout>(recentScrollAreaWidget, "verticalLayout_5", 0, {0, 20, 0, 0})
		->addWidget(recentScrollArea);
	recentLayout->addWidget(recentScrollAreaWidget);
	recentNoNet = tipPage(recentPage, "recentNoNet", "recentNoNetLayout", 212, "recentNoNetTipsLabel",
			      recentNoNetTipsLabel, 11, "recentNoNetRetryButton", &recentNoNetRetryButton);
	recentLayout->addWidget(recentNoNet);
	stackedWidget->addWidget(recentPage);

	// store
	storePage = named<QWidget>(stackedWidget, "storePage");
	auto *storeLayout = vto::ui::named_layout<QVBoxLayout>(storePage, "storePageLayout");
	storeWidget = named<QWidget>(storePage, "storeWidget");
	auto *storeRow = vto::ui::named_layout<QHBoxLayout>(storeWidget, "horizontalLayout_6", 0, {24, 25, 24, 0});
	storeNameWidgetContainer = named<QWidget>(storeWidget, "storeNameWidgetContainer");
	auto *container = vto::ui::named_layout<QHBoxLayout>(storeNameWidgetContainer, "horizontalLayout_10");
	storeNameWidget = named<QWidget>(storeNameWidgetContainer, "storeNameWidget");
	horizontalLayout_9 = vto::ui::named_layout<QHBoxLayout>(storeNameWidget, "horizontalLayout_9");
	// horizontalLayout_9 is a member, unlike most layouts here, so its spacing between name and
	// icon can be read after setup.
	horizontalLayout_9->setSpacing(10);
	storeNameLabel = named<QLabel>(storeNameWidget, "storeNameLabel");
	// A long name gives way (and is elided) instead of widening the dialog.
	storeNameLabel->setMinimumWidth(1);
	storeNameIconLabel = named<QLabel>(storeNameWidget, "storeNameIconLabel");
	horizontalLayout_9->addWidget(storeNameLabel);
	horizontalLayout_9->addWidget(storeNameIconLabel);
	container->addWidget(storeNameWidget);
	storeNameWidgetSpacer = named<QWidget>(storeNameWidgetContainer, "storeNameWidgetSpacer");
	// The spacer takes the free width, so the name and its icon keep their natural size at the
	// left. The clickable storeNameWidget therefore ends right behind the icon.
	storeNameWidgetSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	container->addWidget(storeNameWidgetSpacer);
	// The name's side gets all the spare width, which pushes the change-store button to the right
	// edge.
	storeRow->addWidget(storeNameWidgetContainer, 1);
	storeChangeStoreButtonContainer = named<QWidget>(storeWidget, "storeChangeStoreButtonContainer");
	vto::ui::named_layout<QHBoxLayout>(storeChangeStoreButtonContainer, "horizontalLayout_11", 0, {20, 0, 0, 0})
		->addWidget(storeChangeStoreButton =
				    named<QPushButton>(storeChangeStoreButtonContainer, "storeChangeStoreButton"));
	storeRow->addWidget(storeChangeStoreButtonContainer);
	storeLayout->addWidget(storeWidget);

	storeSearchBarWidget = named<QWidget>(storePage, "storeSearchBarWidget");
	storeSearchBar = searchBar(storeSearchBarWidget, "storeSearchBar", "horizontalLayout_3",
				   "storeSearchBarLineEdit", "storeSearchBarClearButton", "storeSearchBarSearchButton",
				   storeSearchBarLineEdit, storeSearchBarClearButton, storeSearchBarSearchButton);
	vto::ui::named_layout<QHBoxLayout>(storeSearchBarWidget, "horizontalLayout_7", 0, {24, 21, 24, 0})
		->addWidget(storeSearchBar);
	storeLayout->addWidget(storeSearchBarWidget);

	storeScrollAreaWidget = named<QWidget>(storePage, "storeScrollAreaWidget");
	storeScrollArea =
		productArea(storeScrollAreaWidget, "storeScrollArea", "storeContent", "storeContentLayout1",
			    "storeContentLayout", storeContent, storeContentLayout, 20, QMargins(24, 0, 0, 20));
	vto::ui::named_layout<QVBoxLayout>(storeScrollAreaWidget, "verticalLayout_9", 0, {0, 20, 0, 0})
		->addWidget(storeScrollArea);
	storeLayout->addWidget(storeScrollAreaWidget, 1);

	// tipPage fills the label and button members through its parameters while the argument is
	// evaluated, so all three members are set once this statement ends.
	storeLayout->addWidget(storeNoNetWidget = tipPage(storePage, "storeNoNetWidget", "verticalLayout_7", 212,
							  "storeNoNetLabel", storeNoNetLabel, 11, "storeNoNetButton",
							  &storeNoNetButton));
	storeLayout->addWidget(storeSearchNoNetWidget =
				       tipPage(storePage, "storeSearchNoNetWidget", "verticalLayout_13", 153,
					       "storeSearchNoNetLabel", storeSearchNoNetLabel, 11,
					       "storeSearchNoNetButton", &storeSearchNoNetButton));
	noQuillbayWidget = tipPage(storePage, "noQuillbayWidget", "verticalLayout_3", 212, "noQuillbayTipLabel",
				   noQuillbayTipLabel, 11, "noQuillbayButton", &noQuillbayButton);
	// This tip departs from the helper's centred text: its lines are aligned left within the label
	// while the label as a block is centred on the page. Turning the wrapping off leaves line
	// breaks to the translated text itself.
	noQuillbayTipLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	// The cast holds because tipPage installs a QVBoxLayout, and setAlignment finds the label
	// because tipPage has already added it.
	static_cast<QVBoxLayout *>(noQuillbayWidget->layout())->setAlignment(noQuillbayTipLabel, Qt::AlignHCenter);
	noQuillbayTipLabel->setWordWrap(false);
	storeLayout->addWidget(noQuillbayWidget, 1);
	storeLayout->addWidget(storeApiFailedWidget = tipPage(storePage, "storeApiFailedWidget", "verticalLayout_10",
							      153, "storeApiFailedTipabel", storeApiFailedTipabel, 11,
							      "storeApiFailedRetryButton", &storeApiFailedRetryButton));
	// No button on this page, so the null pointer makes tipPage skip the gap and the button.
	storeLayout->addWidget(noStoreSearchResultWidget =
				       tipPage(storePage, "noStoreSearchResultWidget", "verticalLayout_12", 153,
					       "noStoreSearchResultTipLabel", noStoreSearchResultTipLabel, 0, nullptr,
					       nullptr));
	storeLayout->addWidget(noStoreProductsWidget =
				       tipPage(storePage, "noStoreProductsWidget", "verticalLayout_4", 176,
					       "noStoreProductsTipLabel", noStoreProductsTipLabel, 0, nullptr, nullptr),
			       1);
	stackedWidget->addWidget(storePage);

	// search
	searchPage = named<QWidget>(stackedWidget, "searchPage");
	auto *searchLayout = vto::ui::named_layout<QVBoxLayout>(searchPage, "searchPageLayout");
	searchSearchBarWidget = named<QWidget>(searchPage, "searchSearchBarWidget");
	searchSearchBar =
		searchBar(searchSearchBarWidget, "searchSearchBar", "horizontalLayout_4", "searchSearchBarLineEdit",
			  "searchSearchBarClearButton", "searchSearchBarSearchButton", searchSearchBarLineEdit,
			  searchSearchBarClearButton, searchSearchBarSearchButton);
	vto::ui::named_layout<QHBoxLayout>(searchSearchBarWidget, "horizontalLayout_8", 0, {24, 20, 24, 0})
		->addWidget(searchSearchBar);
	searchLayout->addWidget(searchSearchBarWidget);
	contentsWidget = named<QWidget>(searchPage, "contentsWidget");
	contentsWidget->setMinimumHeight(400);
	auto *contents = vto::ui::named_layout<QVBoxLayout>(contentsWidget, "verticalLayout_2");
	titleWidget = named<QWidget>(contentsWidget, "titleWidget");
	// A click on the title area takes the keyboard focus away from the search line. The dialog
	// also moves the focus here when a search starts.
	titleWidget->setFocusPolicy(Qt::ClickFocus);
	vto::ui::named_layout<QVBoxLayout>(titleWidget, "verticalLayout_6", 0, {29, 20, 0, 20})
		->addWidget(searchTitleLabel = named<QLabel>(titleWidget, "searchTitleLabel"));
	contents->addWidget(titleWidget);
	// The keyword list and the result list both live in contentsWidget with stretch 1. The visible
	// one fills the space below the title; with both visible they would share it equally.
	searchKeywordsScrollArea =
		productArea(contentsWidget, "searchKeywordsScrollArea", "searchKeywordsContent",
			    "searchKeywordsContentLayout1", "searchKeywordsContentLayout", searchKeywordsContent,
			    searchKeywordsContentLayout, 10, QMargins(29, 0, 29, 20));
	contents->addWidget(searchKeywordsScrollArea, 1);
	searchScrollArea =
		productArea(contentsWidget, "searchScrollArea", "searchContent", "searchContentLayout1",
			    "searchContentLayout", searchContent, searchContentLayout, 20, QMargins(24, 0, 0, 20));
	contents->addWidget(searchScrollArea, 1);
	searchLayout->addWidget(contentsWidget, 1);
	searchLayout->addWidget(searchNoNetWidget = tipPage(searchPage, "searchNoNetWidget", "verticalLayout_8", 183,
							    "searchNoNetLabel", searchNoNetLabel, 10,
							    "searchNoNetButton", &searchNoNetButton),
				1);
	// Built by hand, not with tipPage: the label itself gets the stretch and holds its text at the
	// top, so there is no spacer below it.
	emptySearchResultWidget = named<QWidget>(searchPage, "emptySearchResultWidget");
	auto *empty =
		vto::ui::named_layout<QVBoxLayout>(emptySearchResultWidget, "verticalLayout_11", 0, {0, 183, 0, 0});
	emptySearchResultLabel = named<QLabel>(emptySearchResultWidget, "emptySearchResultLabel");
	emptySearchResultLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
	emptySearchResultLabel->setWordWrap(true);
	empty->addWidget(emptySearchResultLabel, 1);
	searchLayout->addWidget(emptySearchResultWidget, 1);
	stackedWidget->addWidget(searchPage);

	// bottom
	bottomWidget = named<QWidget>(root, "bottomWidget");
	auto *bottom = vto::ui::named_layout<QHBoxLayout>(bottomWidget, "horizontalLayout_2", 0, {40, 1, 29, 1});
	bottom->setSpacing(10);
	countTipWidget = named<QWidget>(bottomWidget, "countTipWidget");
	vto::ui::named_layout<QHBoxLayout>(countTipWidget, "horizontalLayout_5")
		->addWidget(countTipLabel = named<QLabel>(countTipWidget, "countTipLabel"));
	bottom->addWidget(countTipWidget, 1);
	okButton = named<QPushButton>(bottomWidget, "okButton");
	// The role is kept as a dynamic property on each button, independent of its object name and
	// its translated text.
	okButton->setProperty("useFor", QStringLiteral("Ok"));
	cancelButton = named<QPushButton>(bottomWidget, "cancelButton");
	cancelButton->setProperty("useFor", QStringLiteral("Cancel"));
	bottom->addWidget(okButton);
	bottom->addWidget(cancelButton);
	// The bar is added to the root layout, not to a page, so the count and the buttons stay in
	// place when the tab changes.
	verticalLayout->addWidget(bottomWidget);

	// The index follows the addWidget calls above: 0 is recent, 1 is store, 2 is search.
	// Reordering the pages changes which one the dialog starts on.
	stackedWidget->setCurrentIndex(2);
}

// Only writes texts, so it can run again after a language change. Such a run also puts the
// placeholder back into storeNameLabel and empties emptySearchResultLabel, so both have to be
// filled again afterwards.
void Ui::VTOTorvuShoppingLIVEProductDialogView::retranslateUi(QWidget *dialog)
{
	// The context is fixed to the dialog's class name. Qt returns the key itself when no
	// translation is found, so a missing entry shows up as its key on screen.
	const auto tr = [](const char *key) {
		return QCoreApplication::translate("VTOTorvuShoppingLIVEProductDialogView", key);
	};
	dialog->setWindowTitle(tr("TorvuShoppingLive.ProductDialog.Title"));
	recentButton->setText(tr("TorvuShoppingLive.ProductDialog.RecentButton"));
	storeButton->setText(tr("TorvuShoppingLive.ProductDialog.StoreButton"));
	searchButton->setText(tr("TorvuShoppingLive.ProductDialog.SearchButton"));
	recentEmptyTipsLabel->setText(tr("TorvuShoppingLive.ProductDialog.Recent.NoProduct"));
	for (QLabel *label : {recentNoNetTipsLabel, storeNoNetLabel, storeSearchNoNetLabel, searchNoNetLabel})
		label->setText(tr("TorvuShoppingLive.LiveInfo.Product.NoNetTip"));
	// The button of the failed store search is in this list although its label is not in the one
	// above: it shares the retry text but has its own tip.
	for (QPushButton *button : {recentNoNetRetryButton, storeNoNetButton, storeSearchNoNetButton,
				    storeApiFailedRetryButton, searchNoNetButton})
		button->setText(tr("Retry"));
	storeNameLabel->setText(tr("Store Name"));
	storeChangeStoreButton->setText(tr("TorvuShoppingLive.ProductDialog.Store.ChangeStore"));
	storeSearchBarLineEdit->setPlaceholderText(tr("TorvuShoppingLive.ProductDialog.Store.SearchBar.Guide"));
	noQuillbayTipLabel->setText(tr("TorvuShoppingLive.ProductDialog.Store.NoStoreTip"));
	noQuillbayButton->setText(tr("TorvuShoppingLive.ProductDialog.Store.NoStore.Connect"));
	storeApiFailedTipabel->setText(tr("TorvuShoppingLive.ProductDialog.SearchApiFailed"));
	noStoreSearchResultTipLabel->setText(tr("TorvuShoppingLive.ProductDialog.NoSearchResult"));
	noStoreProductsTipLabel->setText(tr("TorvuShoppingLive.ProductDialog.Store.NoProductTip"));
	searchSearchBarLineEdit->setPlaceholderText(tr("TorvuShoppingLive.ProductDialog.Search.SearchBar.Guide"));
	// Replaced as the keyword list is first shown.
	emptySearchResultLabel->setText(QString());
	okButton->setText(tr("OK"));
	cancelButton->setText(tr("Cancel"));
}
