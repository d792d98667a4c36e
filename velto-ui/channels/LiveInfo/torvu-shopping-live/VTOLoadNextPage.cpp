/*
 * Listens to the vertical scroll bar of an area and asks for the next page once, when the value
 * nears the maximum.
 */
#include "VTOLoadNextPage.h"

#include <QScrollArea>
#include <QScrollBar>

VTOLoadNextPage::VTOLoadNextPage(QScrollArea *scrollArea) : QObject(scrollArea)
{
	m_scrollBar = scrollArea->verticalScrollBar();
	m_valueConnection =
		connect(m_scrollBar, &QScrollBar::valueChanged, this, &VTOLoadNextPage::onScrollValueChanged);
}

VTOLoadNextPage::~VTOLoadNextPage()
{
	disconnect(m_valueConnection);
}

void VTOLoadNextPage::onScrollValueChanged(int value)
{
	if (m_loadRequested)
		return;
	// With a maximum of 500 and the threshold of 15, the first value that fires is 485.
	if (value >= m_scrollBar->maximum() - m_threshold) {
		// Set before the signal, so a slot that moves the scroll bar cannot fire it again.
		m_loadRequested = true;
		emit loadNextPage();
	}
}

void VTOLoadNextPage::createLoadNextPage(VTOLoadNextPage *&object, QScrollArea *scrollArea)
{
	object = new VTOLoadNextPage(scrollArea);
}

void VTOLoadNextPage::deleteObject(VTOLoadNextPage *&object)
{
	if (!object)
		return;
	VTOLoadNextPage *old = object;
	object = nullptr;
	delete old;
}
