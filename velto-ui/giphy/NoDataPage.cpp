/*
 * Builds the page shown in place of a sticker list that is empty or lost its network, and the
 * scroll area that owns this page. The area makes the page once, hidden, and passes its retry
 * click on, so a picker can deal with the area alone. The page and the loading layer are children
 * placed by hand, not by a layout, and therefore a resize of the area has to lay both again. Page
 * type and message are set separately: showing a type leaves the last text in place.
 */
#include "NoDataPage.h"

#include "locale.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

NoDataPage::NoDataPage(QWidget *parent) : QFrame(parent)
{
	setAttribute(Qt::WA_NativeWindow);
	setCursor(Qt::ArrowCursor);
	auto *outer = new QVBoxLayout(this);
	outer->setContentsMargins(0, 0, 0, 0);
	outer->setSpacing(0);
	auto *inner = new QVBoxLayout;
	inner->setContentsMargins(0, 0, 0, 0);
	inner->setSpacing(18);
	inner->setAlignment(Qt::AlignHCenter);

	icon = new QLabel(this);
	icon->setObjectName(QStringLiteral("iconNoData"));
	text = new QLabel(this);
	text->setObjectName(QStringLiteral("textNoData"));
	text->setAlignment(Qt::AlignCenter);
	// A text that says what to configure is longer than a side panel is wide.
	text->setWordWrap(true);
	retry = new QPushButton(lookup_text("Retry"), this);
	retry->setObjectName(QStringLiteral("networkErrorRetryBtn"));
	retry->setFocusPolicy(Qt::NoFocus);
	connect(retry, &QPushButton::clicked, this, &NoDataPage::retryClicked);
	bottomSpace = new QLabel(this);
	bottomSpace->setObjectName(QStringLiteral("noDataPageBottomSpace"));

	inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	inner->addWidget(icon, 0, Qt::AlignHCenter);
	inner->addWidget(text, 0, Qt::AlignHCenter);
	inner->addWidget(retry, 0, Qt::AlignHCenter);
	inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	outer->addLayout(inner);
	outer->addWidget(bottomSpace, 0, Qt::AlignHCenter);
	// Comes last because it touches the icon and the button, which must exist by then; it also
	// starts the page with Retry hidden.
	SetPageType(NoData);
}

void NoDataPage::SetPageType(int type)
{
	// The property is the only store of the type, read back by PageTypeValue. A style sheet rule
	// on a property is not applied again by itself when the value changes, so the flush has to
	// follow the write.
	icon->setProperty("pageType", type);
	vto_flush_style(icon);
	if (type == NoData)
		retry->hide();
	else if (type == NetworkError)
		retry->show();
}

void NoDataPage::resizeEvent(QResizeEvent *event)
{
	// A page 300 wide gives the text at most 260; the max keeps a page narrower than 40 from
	// asking for a negative width.
	text->setMaximumWidth(std::max(0, event->size().width() - 40));
	text->adjustSize();
	QFrame::resizeEvent(event);
}

int NoDataPage::PageTypeValue() const
{
	return icon->property("pageType").toInt();
}

void NoDataPage::SetNoDataTipText(const QString &value)
{
	text->setText(value);
	text->adjustSize();
}

QString NoDataPage::TipText() const
{
	return text->text();
}

bool NoDataPage::RetryVisible() const
{
	// isHidden tells what SetPageType chose even while the page itself is not shown, where
	// isVisible would be false.
	return !retry->isHidden();
}

ScrollAreaWithNoDataTip::ScrollAreaWithNoDataTip(QWidget *parent) : VTOFloatScrollBarScrollArea(parent)
{
	setAttribute(Qt::WA_NativeWindow);
	setCursor(Qt::ArrowCursor);
	page = new NoDataPage(this);
	page->setObjectName(QStringLiteral("pageNoData"));
	page->hide();
	connect(page, &NoDataPage::retryClicked, this, &ScrollAreaWithNoDataTip::retryClicked);
}

void ScrollAreaWithNoDataTip::layPage()
{
	page->move(0, 0);
	page->resize(size());
	page->raise();
	page->update();
}

void ScrollAreaWithNoDataTip::SetNoDataPageVisible(bool visible)
{
	page->setVisible(visible);
	page->SetPageType(NoDataPage::NoData);
	layPage();
}

void ScrollAreaWithNoDataTip::SetNetworkErrorPageVisible(bool visible)
{
	page->setVisible(visible);
	page->SetPageType(NoDataPage::NetworkError);
	layPage();
}

void ScrollAreaWithNoDataTip::ShowNetworkErrorPage()
{
	SetNetworkErrorPageVisible(true);
}

void ScrollAreaWithNoDataTip::HideNoDataPage()
{
	page->hide();
}

void ScrollAreaWithNoDataTip::SetNoDataTipText(const QString &text)
{
	page->SetNoDataTipText(text);
}

void ScrollAreaWithNoDataTip::SetNetworkErrorTipText(const QString &text)
{
	page->SetNoDataTipText(text);
}

void ScrollAreaWithNoDataTip::fitLoadingLayer()
{
	if (!loadingLayer)
		return;
	// An area of 400×300 gets a layer of 398×299 at x 1, which leaves one pixel free at the left,
	// right and bottom.
	loadingLayer->resize(width() - 2, height() - 1);
	loadingLayer->move(1, 0);
}

void ScrollAreaWithNoDataTip::ShowLoading()
{
	// Made on the first call and kept for later ones; until then fitLoadingLayer and HideLoading
	// have nothing to do.
	if (!loadingLayer) {
		loadingLayer = new QFrame(this);
		loadingLayer->setObjectName(QStringLiteral("scrollAreaLoadingLayer"));
		loadingLayer->setAttribute(Qt::WA_MouseTracking);
		auto *layout = new QVBoxLayout(loadingLayer);
		auto *icon = new QLabel(loadingLayer);
		icon->setObjectName(QStringLiteral("scrollAreaLoadingIcon"));
		layout->addWidget(icon, 0, Qt::AlignCenter);
	}
	fitLoadingLayer();
	loadingEvent.startLoadingTimer(loadingLayer->findChild<QLabel *>(QStringLiteral("scrollAreaLoadingIcon")), 100);
	loadingLayer->show();
	loadingLayer->raise();
}

void ScrollAreaWithNoDataTip::HideLoading()
{
	if (!loadingLayer)
		return;
	loadingLayer->hide();
	loadingEvent.stopLoadingTimer();
}

void ScrollAreaWithNoDataTip::resizeEvent(QResizeEvent *event)
{
	layPage();
	fitLoadingLayer();
	VTOFloatScrollBarScrollArea::resizeEvent(event);
}

void SetLoadingVisible(ScrollAreaWithNoDataTip *area, bool visible)
{
	if (!area)
		return;
	if (visible)
		area->ShowLoading();
	else
		area->HideLoading();
}
